/*
 * Fills rows from left to right and wraps an item that would pass the right edge. One routine,
 * arrange, does both the measuring and the placing: heightForWidth runs it without applying,
 * setGeometry runs it applying, so the measured height matches the rows placed.
 */
#include "components/reservations/wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace zelmora::ui {

WrapLayout::WrapLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), _h(horizontalSpacing), _v(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves its items to the subclass to delete; takeAt gives null on an empty list, which
// ends the loop.
WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const { return index >= 0 && index < _items.size() ? _items.at(index) : nullptr; }

QLayoutItem* WrapLayout::takeAt(int index) { return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr; }

QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : _items) {
    if (item->widget() && item->widget()->isHidden()) continue;
    QSize hint = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
    // right() is x + width - 1, hence the + 1. At width 100 and spacing 8, items of 40, 40 and 30
    // start at 0, 48 and, as 96 + 30 passes 100, at 0 in the next row.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + _v;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + _h;
    rowHeight = std::max(rowHeight, hint.height());
  }
  return y + rowHeight - rect.y() + m.bottom();
}

}  // namespace zelmora::ui
