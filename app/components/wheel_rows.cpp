/*
 * Turns drags, taps and scrolls into a whole number of rows for turn, the one place that calls
 * rowTurned. During a drag only _dragOffset changes; the index moves on release, once the offset
 * is cleared. Subclasses supply the row texts and receive the new index.
 */
#include "components/wheel_rows.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

int wrapWheelIndex(int index, int count) {
  if (count <= 0) return 0;
  // The remainder keeps the sign of index: -1 % 12 is -1, which becomes 11.
  const int r = index % count;
  return r < 0 ? r + count : r;
}

WheelRows::WheelRows(int count, bool wraps, QWidget* parent)
    : QWidget(parent), _count(std::max(1, count)), _wraps(wraps) {}

int WheelRows::placed(int index) const {
  return _wraps ? wrapWheelIndex(index, _count) : std::clamp(index, 0, _count - 1);
}

void WheelRows::setRowIndex(int index) {
  _index = placed(index);
  update();
}

void WheelRows::setRowCount(int count) {
  _count = std::max(1, count);
  // Places the old index again: row 30 cut to 28 rows becomes 27 when clamped, 2 when wrapped.
  setRowIndex(_index);
}

void WheelRows::turn(int rows) {
  if (rows == 0) return;
  const int next = placed(_index + rows);
  // Pushing against an end, or a full lap of a ring, reports nothing.
  if (next == _index) return;
  _index = next;
  update();
  rowTurned(_index);
}

void paintWheelBand(QPainter& p, const QRect& area) {
  const int rowHeight = WheelRows::rowHeight;
  p.setPen(Qt::NoPen);
  p.setBrush(theme::isDarkMode() ? theme::glint(30) : theme::shade(18));
  p.drawRoundedRect(QRectF(area.x() + 4, area.y() + area.height() / 2.0 - rowHeight / 2.0, area.width() - 8, rowHeight), 8, 8);
}

void WheelRows::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  const double mid = height() / 2.0;
  // A height of 170 gives 5 / 2 + 2 = 4 rows each side; the extra ones fill the edges during a
  // short drag.
  const int shown = height() / rowHeight / 2 + 2;
  for (int k = -shown; k <= shown; ++k) {
    int i = _index + k;
    if (_wraps) {
      i = wrapWheelIndex(i, _count);
    } else if (i < 0 || i >= _count) {
      continue;
    }
    const double centre = mid + k * rowHeight + _dragOffset;
    const double distance = std::min(1.0, std::abs(centre - mid) / (height() / 2.0));
    QColor c = dark ? theme::white : theme::black;
    c.setAlphaF(1.0 - 0.75 * distance);
    p.setPen(c);
    p.setFont(theme::font(k == 0 && _dragOffset == 0 ? 20 : 18));
    p.drawText(QRectF(0, centre - rowHeight / 2.0, width(), rowHeight), Qt::AlignCenter, rowText(i));
  }
}

void WheelRows::mousePressEvent(QMouseEvent* e) {
  e->accept();
  _dragging = true;
  _moved = false;
  _pressY = e->position().y();
  _dragOffset = 0;
}

void WheelRows::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (!_dragging) return;
  _dragOffset = e->position().y() - _pressY;
  // Stays set if the finger returns, so that release turns nothing instead of counting as a tap.
  if (std::abs(_dragOffset) > 4) _moved = true;
  update();
}

void WheelRows::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (!_dragging) return;
  _dragging = false;
  // Dragging up 70 pixels gives +2 rows; a tap 55 pixels below the middle also gives +2.
  const int rows = _moved ? -int(std::lround(_dragOffset / rowHeight))
                          : int(std::lround((e->position().y() - height() / 2.0) / rowHeight));
  _dragOffset = 0;
  update();
  turn(rows);
}

void WheelRows::wheelEvent(QWheelEvent* e) {
  e->accept();
  _wheelRest += e->angleDelta().y() / 120.0;
  // Truncates and keeps the remainder, so two deltas of 60 make one row.
  const int rows = int(_wheelRest);
  _wheelRest -= rows;
  turn(-rows);
}

}  // namespace zelmora::ui
