/*
 * Scrolls one child widget by placing it at minus the offset, and reports scrolls to a single
 * callback. Left-button drags arrive through an application-wide event filter and become press,
 * move and release; a drag may take the offset outside minExtent to maxExtent, and a release out
 * there starts a timed spring back. Wheel steps stay within the range and finish in one call. A
 * drag let go past an edge reports its end once the spring has settled, unless a jump or a new
 * drag stops the spring first.
 */
#include "components/kitchen_grid/kitchen_scroll_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {
constexpr double kDragSlop = 4;
constexpr qint64 kSpringMs = 300;
constexpr qint64 kSpringStepMs = 16;
}  // namespace

KitchenScrollView::KitchenScrollView(QWidget* parent) : QWidget(parent), _content(new QWidget(this)) {
  setObjectName(QStringLiteral("kitchenScrollView"));
  _content->setObjectName(QStringLiteral("kitchenScrollContent"));
  // Drags that start on a card reach the view too: the card keeps its taps.
  qApp->installEventFilter(this);
}

KitchenScrollView::~KitchenScrollView() { qApp->removeEventFilter(this); }

double KitchenScrollView::maxExtent() const { return std::max(0, _contentHeight - height()); }

// Clamps at rest only: content that changes during a pull or a spring must not snap the offset,
// and springTick() brings it back into range itself.
void KitchenScrollView::setContentHeight(int height) {
  _contentHeight = height;
  if (!isScrolling()) _offset = std::clamp(_offset, minExtent(), maxExtent());
  place();
}

void KitchenScrollView::jumpTo(double offset) {
  _springTimer.stop();
  _offset = offset;
  place();
  report(KitchenScrollEvent::Kind::update, false);
}

void KitchenScrollView::place() {
  _content->setGeometry(0, -int(std::lround(_offset)), width(), std::max(_contentHeight, 1));
}

void KitchenScrollView::report(KitchenScrollEvent::Kind kind, bool dragging) {
  if (_onScroll) _onScroll(KitchenScrollEvent{kind, dragging});
}

void KitchenScrollView::resizeEvent(QResizeEvent*) {
  if (!isScrolling()) _offset = std::clamp(_offset, minExtent(), maxExtent());
  place();
}

void KitchenScrollView::wheelEvent(QWheelEvent* event) {
  if (_dragging) return;
  // One notch of 120 angle units moves 60 pixels; at an end the clamped target equals the offset
  // and nothing is reported.
  const double step = -event->angleDelta().y() / 120.0 * 60;
  const double target = std::clamp(_offset + step, minExtent(), maxExtent());
  if (target == _offset) return;
  report(KitchenScrollEvent::Kind::start, false);
  _offset = target;
  place();
  report(KitchenScrollEvent::Kind::update, false);
  report(KitchenScrollEvent::Kind::end, false);
  event->accept();
}

bool KitchenScrollView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !isVisible() || (widget != this && !isAncestorOf(widget))) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Global, because the content moves under the pointer and a card's local y would shift with it.
  const double y = mouse->globalPosition().y();
  switch (type) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) press(y);
      return false;  // the card under the finger still gets its press
    case QEvent::MouseMove:
      if (!_pressed || !(mouse->buttons() & Qt::LeftButton)) return false;
      return move(y);
    default:
      if (!_pressed || mouse->button() != Qt::LeftButton) return false;
      {
        // Read before release(), which clears the flag.
        const bool dragged = _dragging;
        release();
        return dragged;  // a drag is not a tap
      }
  }
}

void KitchenScrollView::press(double globalY) {
  _pressed = true;
  _dragging = false;
  _pressY = globalY;
  _pressOffset = _offset;
}

bool KitchenScrollView::move(double globalY) {
  const double delta = globalY - _pressY;
  if (!_dragging) {
    if (std::abs(delta) < kDragSlop) return false;
    // The drag counts from here, not from the press, so the content doesn't jump by the slop:
    // press at 200 with offset 50, start at 195, and y 185 gives 60. Reading the offset again also
    // picks up what a spring has moved since the press.
    _dragging = true;
    _springTimer.stop();
    _pressOffset = _offset;
    _pressY = globalY;
    report(KitchenScrollEvent::Kind::start, true);
    return true;
  }
  _offset = _pressOffset - delta;
  place();
  report(KitchenScrollEvent::Kind::update, true);
  return true;
}

void KitchenScrollView::release() {
  _pressed = false;
  if (!_dragging) return;
  _dragging = false;
  if (_offset < minExtent() || _offset > maxExtent()) {
    springBack();
  } else {
    report(KitchenScrollEvent::Kind::end, false);
  }
}

void KitchenScrollView::springBack() {
  _springFrom = _offset;
  _springTo = std::clamp(_offset, minExtent(), maxExtent());
  _springStartMs = appClock().monotonicMs();
  _springTimer.startPeriodic(kSpringStepMs, [this] { springTick(); });
}

void KitchenScrollView::springTick() {
  // Progress follows the clock, not the tick count, so late ticks don't slow the spring. At 150 ms
  // eased is 0.875, taking a pull from -80 to -10.
  const double t = std::clamp(double(appClock().monotonicMs() - _springStartMs) / kSpringMs, 0.0, 1.0);
  const double eased = 1 - std::pow(1 - t, 3);
  // The end may have moved (a load added checks): spring to where it is now.
  _springTo = std::clamp(_springTo, minExtent(), maxExtent());
  _offset = _springFrom + (_springTo - _springFrom) * eased;
  place();
  if (t >= 1) {
    // Stopped before the reports, so isScrolling() is already false when the callback runs.
    _springTimer.stop();
    _offset = _springTo;
    place();
    report(KitchenScrollEvent::Kind::update, false);
    report(KitchenScrollEvent::Kind::end, false);
    return;
  }
  report(KitchenScrollEvent::Kind::update, false);
}

}  // namespace zelmora::ui
