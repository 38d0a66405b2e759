#pragma once
// Moves a scroll area's vertical position to a target over a short time, on
// the app clock. A new move takes over from wherever a running one has got to.

#include "utils/clock.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

class QScrollArea;

namespace zelmora::ui {

class ScrollAnimation final : public QObject {
  Q_OBJECT

 public:
  // The animation of `area` (a child of it, made on first use).
  static ScrollAnimation* of(QScrollArea* area);

  void animateTo(int target, int ms, const QEasingCurve& curve);
  bool isRunning() const { return _timer.isActive(); }
  // Where the running move ends, or the present position.
  int target() const;

 private:
  explicit ScrollAnimation(QScrollArea* area);
  void tick();

  QPointer<QScrollArea> _area;
  ClockTimer _timer;
  QEasingCurve _curve;
  int _from = 0;
  int _to = 0;
  int _ms = 0;
  qint64 _startMs = 0;
};

}  // namespace zelmora::ui
