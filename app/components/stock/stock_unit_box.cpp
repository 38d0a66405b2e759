/*
 * Draws the rounded frame of a unit box and turns a release inside it into a call of the tap
 * callback; the content is left to whoever lays out the box.
 */
#include "components/stock/stock_unit_box.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelmora::ui {

StockUnitBox::StockUnitBox(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(48);
}

void StockUnitBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::lightGrey, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void StockUnitBox::mouseReleaseEvent(QMouseEvent* event) {
  // Accepted even outside the box, so the parent does not take the release as its own tap. Lifting
  // the finger outside cancels.
  event->accept();
  if (isEnabled() && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

}  // namespace zelmora::ui
