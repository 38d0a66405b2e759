/*
 * Sets up a wrapping number wheel and paints its band beneath the rows the base class draws.
 */
#include "components/wrapping_wheel_picker.h"

#include <QPainter>

#include <algorithm>

namespace zelmora::ui {

WrappingWheelPicker::WrappingWheelPicker(int first, int last, int initial, QWidget* parent)
    : WheelRows(std::max(1, last - first + 1), true, parent), _first(first) {
  setObjectName(QStringLiteral("wrappingWheelPicker"));
  setMinimumSize(70, rowHeight * 3);
  setValue(initial);
}

void WrappingWheelPicker::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before the base class paints the same widget.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintWheelBand(p, rect());
  }
  WheelRows::paintEvent(event);
}

}  // namespace zelmora::ui
