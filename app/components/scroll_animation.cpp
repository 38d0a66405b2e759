/*
 * Drives a scroll bar from a periodic timer. animateTo records the start, end and time, and each
 * tick works out the position from the clock until the time is up.
 */
#include "components/scroll_animation.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace zelmora::ui {

ScrollAnimation::ScrollAnimation(QScrollArea* area) : QObject(area), _area(area) {
  setObjectName(QStringLiteral("scrollAnimation"));
}

ScrollAnimation* ScrollAnimation::of(QScrollArea* area) {
  if (!area) return nullptr;
  auto* existing = area->findChild<ScrollAnimation*>(QString(), Qt::FindDirectChildrenOnly);
  // The constructor makes the new object a child of the area, so the next call finds it and the
  // area deletes it.
  return existing ? existing : new ScrollAnimation(area);
}

int ScrollAnimation::target() const {
  if (isRunning()) return _to;
  return _area ? _area->verticalScrollBar()->value() : 0;
}

void ScrollAnimation::animateTo(int target, int ms, const QEasingCurve& curve) {
  if (!_area) return;
  _from = _area->verticalScrollBar()->value();
  _to = target;
  // At least 1 ms, because tick divides by it.
  _ms = std::max(ms, 1);
  _curve = curve;
  _startMs = appClock().monotonicMs();
  _timer.startPeriodic(16, [this] { tick(); });
}

void ScrollAnimation::tick() {
  if (!_area) {
    _timer.stop();
    return;
  }
  // Progress follows elapsed time, not the number of ticks: 100 ms into a 200 ms move gives 0.5,
  // and a late tick catches up.
  const double t = std::clamp(double(appClock().monotonicMs() - _startMs) / _ms, 0.0, 1.0);
  const double value = _from + (_to - _from) * _curve.valueForProgress(t);
  // The scroll bar keeps the value within its range, which may still be
  // growing or shrinking with the content's layout.
  _area->verticalScrollBar()->setValue(int(std::lround(value)));
  if (t >= 1.0) _timer.stop();
}

}  // namespace zelmora::ui
