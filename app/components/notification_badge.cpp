/*
 * Lays a count pill over a child widget and makes room for the part that sticks out. relayout does
 * the geometry: it measures child and pill, turns the overhang into margins and a minimum size,
 * places the child, and only then places the pill, whose position is read from the child's
 * geometry. It runs on construction, on a changed count, on a resize and on a layout request of
 * the child.
 */
#include "components/notification_badge.h"

#include "components/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {
// The pill, a widget of its own so that it lies over the child.
class Bubble final : public QWidget {
 public:
  Bubble(NotificationBadge* badge, qreal textSize) : QWidget(badge), _badge(badge), _textSize(textSize) {
    // Clicks on the pill go through to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("badgeBubble"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(theme::red);
    // Half the height gives round ends, up to a radius of 30: a pill 20 high gets 10.
    const qreal radius = std::min<qreal>(30, r.height() / 2);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(theme::white);
    p.setFont(theme::font(int(std::round(_textSize)), QFont::Bold));
    p.drawText(r, Qt::AlignCenter, _badge->bubbleText());
  }

 private:
  NotificationBadge* _badge;
  qreal _textSize;
};
}  // namespace

NotificationBadge::NotificationBadge(qint64 count, QWidget* child, qreal top, qreal right, qreal minWidth,
                                     qreal minHeight, qreal textSize, QWidget* parent)
    : QWidget(parent),
      _count(count),
      _child(child),
      _top(top),
      _right(right),
      _minWidth(minWidth),
      _minHeight(minHeight),
      _textSize(textSize) {
  setObjectName(QStringLiteral("notificationBadge"));
  child->setParent(this);
  child->installEventFilter(this);
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  relayout();
}

void NotificationBadge::setCount(qint64 count) {
  if (count == _count) return;
  _count = count;
  relayout();
  update();
}

QSizeF NotificationBadge::pillSize() const {
  QFont f = theme::font(int(std::round(_textSize)), QFont::Bold);
  const qreal textW = QFontMetricsF(f).horizontalAdvance(bubbleText());
  const qreal textH = QFontMetricsF(f).height();
  // The 10 is 5 on each side: a text 12 wide needs 22, unless _minWidth is larger.
  return {std::max(_minWidth, textW + 10), std::max(_minHeight, textH)};
}

void NotificationBadge::relayout() {
  // Room for the part of the pill that sticks out above and beyond the child.
  const QSize childSize = _child->sizeHint().expandedTo(_child->minimumSize());
  const QSizeF pill = pillSize();
  // A child of 24 x 24 with _top -4, _right -6 and a pill of 18 x 16 gets 4 above and 6 at the
  // right. Below and at the left the sums are negative and give 0, so the minimum size is 30 x 28.
  const int padTop = int(std::ceil(std::max<qreal>(0, -_top)));
  const int padRight = int(std::ceil(std::max<qreal>(0, -_right)));
  const int padBottom = int(std::ceil(std::max<qreal>(0, _top + pill.height() - childSize.height())));
  const int padLeft = int(std::ceil(std::max<qreal>(0, pill.width() - childSize.width() + _right)));
  setContentsMargins(padLeft, padTop, padRight, padBottom);
  setMinimumSize(childSize.width() + padLeft + padRight, childSize.height() + padTop + padBottom);
  _child->setGeometry(padLeft, padTop, childSize.width(), childSize.height());
  // Created once and then kept; a count of 0 only hides it.
  if (!_bubble) _bubble = new Bubble(this, _textSize);
  _bubble->setVisible(_count > 0);
  if (_count > 0) {
    _bubble->setGeometry(bubbleRect().toAlignedRect());
    _bubble->raise();
    _bubble->update();
  }
  updateGeometry();
}

QRectF NotificationBadge::bubbleRect() const {
  if (_count <= 0) return {};
  const QSizeF pill = pillSize();
  const QRect c = _child->geometry();
  // In the example of relayout the child lies at 0, 4, so the right edge is 0 + 24 + 6 = 30 and
  // the pill spans 12 to 30, starting at height 0.
  const qreal rightEdge = c.x() + c.width() - _right;
  return {rightEdge - pill.width(), c.y() + _top, pill.width(), pill.height()};
}

void NotificationBadge::paintEvent(QPaintEvent*) {}

void NotificationBadge::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

bool NotificationBadge::eventFilter(QObject* watched, QEvent* event) {
  // The filter shows this widget the layout requests that are sent to the child.
  if (watched == _child && event->type() == QEvent::LayoutRequest) relayout();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora::ui
