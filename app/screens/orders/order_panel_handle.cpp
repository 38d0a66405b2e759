/*
 * Turns a long press on a narrow strip into a resize gesture reported through callbacks. A press
 * starts a timer; if it fires with the button still down, started runs, moves are reported from
 * then on and the release calls ended. A shorter press calls nothing. The panel's width and the
 * highlight set by setResizing() are left to the owner.
 */
#include "screens/orders/order_panel_handle.h"

#include "screens/orders/floor_plan_icons.h"
#include "screens/orders/floor_plan_theme.h"
#include "utils/clock.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelmora::ui {

OrderPanelHandle::OrderPanelHandle(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _callbacks(std::move(callbacks)), _timer(std::make_unique<ClockTimer>()) {
  setObjectName(QStringLiteral("panelHandle"));
  setFixedSize(9, 60);
  setCursor(Qt::SizeHorCursor);
}

OrderPanelHandle::~OrderPanelHandle() = default;

void OrderPanelHandle::setResizing(bool resizing) {
  if (_resizing == resizing) return;
  _resizing = resizing;
  update();
}

void OrderPanelHandle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFloorPlanIcon(p, FloorPlanIcon::verticalDots, QRectF(rect()).adjusted(0, 20, 0, -20),
                     _resizing ? floor_plan_theme::handleActive : floor_plan_theme::handle);
}

void OrderPanelHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  _longPress = false;
  _timer->startSingleShot(pressMs, [this] {
    if (!_pressed) return;
    _longPress = true;
    if (_callbacks.started) _callbacks.started();
  });
}

void OrderPanelHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!_longPress || !window()) return;
  // Window coordinates don't shift when the handle itself moves during the gesture.
  const double x = window()->mapFromGlobal(event->globalPosition()).x();
  if (_callbacks.moved) _callbacks.moved(x);
}

void OrderPanelHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _timer->stop();
  // Read before the flags are cleared, so ended follows only a press that became long.
  const bool ended = _longPress;
  _pressed = _longPress = false;
  if (ended && _callbacks.ended) _callbacks.ended();
}

}  // namespace zelmora::ui
