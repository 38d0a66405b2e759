#include "components/wrapping_wheel_picker.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

int wrapWheelIndex(int index, int count) {
  if (count <= 0) return 0;
  const int r = index % count;
  return r < 0 ? r + count : r;
}

WrappingWheelPicker::WrappingWheelPicker(int first, int last, int initial, QWidget* parent)
    : QWidget(parent), _first(first), _count(std::max(1, last - first + 1)) {
  setObjectName(QStringLiteral("wrappingWheelPicker"));
  setMinimumSize(70, rowHeight * 3);
  setValue(initial);
}

void WrappingWheelPicker::setValue(int value) {
  _index = wrapWheelIndex(value - _first, _count);
  update();
}

void WrappingWheelPicker::turn(int rows) {
  if (rows == 0) return;
  const int next = wrapWheelIndex(_index + rows, _count);
  if (next == _index) return;
  _index = next;
  update();
  Q_EMIT valueChanged(value());
}

void WrappingWheelPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  const double mid = height() / 2.0;
  p.setPen(Qt::NoPen);
  p.setBrush(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 18));
  p.drawRoundedRect(QRectF(4, mid - rowHeight / 2.0, width() - 8, rowHeight), 8, 8);
  const int shown = height() / rowHeight / 2 + 2;
  for (int k = -shown; k <= shown; ++k) {
    const double centre = mid + k * rowHeight + _dragOffset;
    const double distance = std::min(1.0, std::abs(centre - mid) / (height() / 2.0));
    QColor c = dark ? Qt::white : Qt::black;
    c.setAlphaF(1.0 - 0.75 * distance);
    p.setPen(c);
    p.setFont(theme::font(k == 0 && _dragOffset == 0 ? 20 : 18));
    const int shownValue = _first + wrapWheelIndex(_index + k, _count);
    p.drawText(QRectF(0, centre - rowHeight / 2.0, width(), rowHeight), Qt::AlignCenter, QString::number(shownValue));
  }
}

void WrappingWheelPicker::mousePressEvent(QMouseEvent* e) {
  e->accept();
  _dragging = true;
  _moved = false;
  _pressY = e->position().y();
  _dragOffset = 0;
}

void WrappingWheelPicker::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (!_dragging) return;
  _dragOffset = e->position().y() - _pressY;
  if (std::abs(_dragOffset) > 4) _moved = true;
  update();
}

void WrappingWheelPicker::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (!_dragging) return;
  _dragging = false;
  // A drag turns by the rows it moved; a tap above or below the band turns to that row.
  const int rows = _moved ? -int(std::lround(_dragOffset / rowHeight))
                          : int(std::lround((e->position().y() - height() / 2.0) / rowHeight));
  _dragOffset = 0;
  update();
  turn(rows);
}

void WrappingWheelPicker::wheelEvent(QWheelEvent* e) {
  e->accept();
  _wheelRest += e->angleDelta().y() / 120.0;
  const int rows = int(_wheelRest);
  _wheelRest -= rows;
  turn(-rows);
}

}  // namespace zelmora::ui
