/*
 * Slides a content widget sideways to uncover a button at the trailing edge. The event filter, set
 * on the content, its descendants and the row itself, turns a left-button drag into an offset.
 * Dragging, releasing, open() and close() pass through setOffset, which clamps the offset and lets
 * place() move both widgets. A click on the button closes the row before the signal goes out.
 */
#include "components/swipe_action_row.h"

#include "components/theme.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {

// A white waste bin, the row's delete action. Drawn once per size: a new
// pixmap per row would leave one more entry in the application's pixmap cache
// at every repaint of the rows.
QIcon swipeBinIcon(int side) {
  const QString key = QStringLiteral("zelmora-swipe-bin:%1").arg(side);
  QPixmap pm;
  if (QPixmapCache::find(key, &pm)) return QIcon(pm);
  pm = QPixmap(side, side);
  pm.fill(theme::transparent);
  {
    // The inner scope ends the painter before the pixmap is cached and handed to the icon.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::white, side / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double s = side;
    p.drawLine(QPointF(s * 0.2, s * 0.27), QPointF(s * 0.8, s * 0.27));
    p.drawLine(QPointF(s * 0.4, s * 0.17), QPointF(s * 0.6, s * 0.17));
    QPainterPath bin;
    bin.moveTo(s * 0.28, s * 0.27);
    bin.lineTo(s * 0.33, s * 0.85);
    bin.lineTo(s * 0.67, s * 0.85);
    bin.lineTo(s * 0.72, s * 0.27);
    p.drawPath(bin);
    p.drawLine(QPointF(s * 0.45, s * 0.4), QPointF(s * 0.46, s * 0.72));
    p.drawLine(QPointF(s * 0.55, s * 0.4), QPointF(s * 0.54, s * 0.72));
  }
  QPixmapCache::insert(key, pm);
  return QIcon(pm);
}

// Distance a drag must exceed before it counts as a swipe; smaller movements stay taps.
constexpr int kSwipeSlop = 8;

}  // namespace

SwipeActionRow::SwipeActionRow(QWidget* content, double actionShare, QColor actionColour, QWidget* parent)
    : QWidget(parent), _content(content), _share(std::clamp(actionShare, 0.05, 1.0)), _colour(std::move(actionColour)) {
  setObjectName(QStringLiteral("swipeActionRow"));
  _action = new QPushButton(this);
  _action->setObjectName(QStringLiteral("swipeAction"));
  _action->setIcon(swipeBinIcon(24));
  _action->setIconSize(QSize(24, 24));
  _action->setCursor(Qt::PointingHandCursor);
  _action->setFlat(true);
  _action->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; }").arg(_colour.name()));
  _action->hide();
  connect(_action, &QPushButton::clicked, this, [this] {
    // Closing first means that a slot already sees isOpen() as false, and nothing here touches the
    // row after the signal.
    close();
    Q_EMIT actionTriggered();
  });
  _content->setParent(this);
  _content->show();
  watch(_content);
  // Presses on the row's own free parts count too.
  installEventFilter(this);
}

// A child that accepts a mouse event keeps it from reaching its parents, so the filter goes on
// every widget below, not just on the top one.
void SwipeActionRow::watch(QObject* object) {
  object->installEventFilter(this);
  for (QObject* child : object->children())
    if (child->isWidgetType()) watch(child);
}

// With a width of 360 and a share of 0.3 this is 108. The lower bound of 1 keeps the range used by
// setOffset valid while the row has no width.
int SwipeActionRow::actionWidth() const { return std::max(1, int(std::lround(width() * _share))); }

void SwipeActionRow::setSwipeEnabled(bool enabled) {
  _enabled = enabled;
  if (!enabled) close();
}

void SwipeActionRow::open() {
  if (_enabled) setOffset(actionWidth());
}

void SwipeActionRow::close() { setOffset(0); }

void SwipeActionRow::setOffset(int offset) {
  _offset = std::clamp(offset, 0, actionWidth());
  place();
}

// The content keeps the full row width and is only shifted; the action stays at the trailing edge.
// At width 360, share 0.3 and offset 50, the content starts at x = -50 and the action at 252.
// Right to left, they start at 50 and 0.
void SwipeActionRow::place() {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int shift = rtl ? _offset : -_offset;
  _content->setGeometry(shift, 0, width(), height());
  const int w = actionWidth();
  _action->setGeometry(rtl ? 0 : width() - w, 0, w, height());
  _action->setVisible(_offset > 0);
  if (_offset > 0) _action->raise();
  update();
}

QSize SwipeActionRow::sizeHint() const { return _content->sizeHint(); }
QSize SwipeActionRow::minimumSizeHint() const { return _content->minimumSizeHint(); }
bool SwipeActionRow::hasHeightForWidth() const { return _content->hasHeightForWidth(); }
int SwipeActionRow::heightForWidth(int width) const { return _content->heightForWidth(width); }

void SwipeActionRow::resizeEvent(QResizeEvent*) {
  // A narrower row has a narrower action, so the offset is cut to fit: 108 at width 360 becomes 60
  // at width 200 with a share of 0.3.
  _offset = std::min(_offset, actionWidth());
  place();
}

void SwipeActionRow::paintEvent(QPaintEvent*) {
  if (_offset <= 0) return;
  // Only the revealed part: the content keeps its own face.
  QPainter p(this);
  p.fillRect(_action->geometry(), _colour);
}

bool SwipeActionRow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded: {
      auto* added = static_cast<QChildEvent*>(event)->child();
      // Widgets added to the content later are watched too. The row's own direct children are left
      // out here.
      if (added && added->isWidgetType() && watched != this) watch(added);
      break;
    }
    // The press is only recorded and still reaches its widget, because a tap and a swipe cannot be
    // told apart yet.
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      _pressed = e->button() == Qt::LeftButton;
      _swiping = false;
      _pressPos = e->globalPosition();
      _startOffset = _offset;
      break;
    }
    case QEvent::MouseMove: {
      if (!_pressed || !_enabled) break;
      auto* e = static_cast<QMouseEvent*>(event);
      const QPointF d = e->globalPosition() - _pressPos;
      const bool rtl = layoutDirection() == Qt::RightToLeft;
      // Positive means opening in both layout directions: left to right, a drag from x = 300 to
      // 250 gives 50.
      const double towardsLeading = rtl ? d.x() : -d.x();
      // A swipe must be more horizontal than vertical: (-10, 4) starts one, (-10, 12) and (-8, 0)
      // do not. Once started it lasts until release, whatever the later direction.
      if (!_swiping && std::abs(d.x()) > kSwipeSlop && std::abs(d.x()) > std::abs(d.y())) _swiping = true;
      if (_swiping) {
        setOffset(_startOffset + int(std::lround(towardsLeading)));
        // Swallowed, so the widget under the pointer does not react to the drag as well.
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      // Kept before the reset, since the state must be clear for the next press while this release
      // still has to know what it ends.
      const bool swiped = _swiping;
      _pressed = false;
      _swiping = false;
      // With an action width of 108, a release at 54 opens the row and one at 53 closes it. The
      // release is swallowed so that it does not click the content.
      if (swiped) {
        // Past half the action it stays open, else it closes.
        setOffset(_offset * 2 >= actionWidth() ? actionWidth() : 0);
        return true;
      }
      // A tap on the moved content closes the row first.
      if (_offset > 0 && watched != _action) {
        close();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora::ui
