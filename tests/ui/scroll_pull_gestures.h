#pragma once
// A finger's pulls on a kitchen-style scroll view, as mouse events: a drag
// past either edge (positive: the finger moves up) and further moves of a
// finger still down, delivered at once.

#include "components/kitchen_grid/kitchen_scroll_view.h"
#include "support/run_task.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <initializer_list>

namespace zelmora::ui::testing {

inline void pullScrollView(KitchenScrollView* view, double pull, bool release = true) {
  const QPoint start(view->width() / 2, view->height() / 2);
  const int sign = pull > 0 ? -1 : 1;
  QTest::mousePress(view, Qt::LeftButton, {}, start);
  QTest::mouseMove(view, start + QPoint(0, sign * 5));  // past the drag slop: the drag starts here
  const QPoint end = start + QPoint(0, sign * (5 + int(std::abs(pull))));
  QTest::mouseMove(view, start + QPoint(0, sign * (5 + int(std::abs(pull)) / 2)));
  QTest::mouseMove(view, end);
  zelmora::testing::pumpEvents();
  if (release) {
    QTest::mouseRelease(view, Qt::LeftButton, {}, end);
    zelmora::testing::pumpEvents();
  }
}

// The held finger moved up to `dy` past the drag slop from the middle, each move sent straight away.
inline void moveHeldFingerUp(QWidget* view, std::initializer_list<int> dys) {
  for (int dy : dys) {
    const QPointF at(view->width() / 2.0, view->height() / 2.0 - 5 - dy);
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
  }
}

}  // namespace zelmora::ui::testing
