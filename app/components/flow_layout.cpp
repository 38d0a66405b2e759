/*
 * Flows items into rows within a given width. One routine, arrange, serves both measuring and
 * placing, so the height promised by heightForWidth matches what setGeometry lays out at that
 * width. The minimum size is that of the largest single item plus margins, since rows can break
 * between items.
 */
#include "components/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace zelmora::ui {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing, ItemHeight itemHeight)
    : QLayout(parent), _h(horizontalSpacing), _v(verticalSpacing), _itemHeight(itemHeight) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt hands that ownership to the caller, here for deletion.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < int(_items.size()) ? _items[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= int(_items.size())) return nullptr;
  QLayoutItem* item = _items[std::size_t(index)];
  _items.erase(_items.begin() + index);
  return item;
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : _items) {
    if (item->isEmpty()) continue;  // a hidden widget takes no room
    QSize hint = item->sizeHint();
    // An item wider than the row is narrowed to it; the floor of 1 keeps the width positive when
    // margins use up the area.
    hint.setWidth(std::min(hint.width(), std::max(1, area.width())));
    if (_itemHeight == ItemHeight::ForWidth && item->hasHeightForWidth()) hint.setHeight(item->heightForWidth(hint.width()));
    // The first item of a row never wraps, which would leave an empty row. QRect::right() is x +
    // width - 1, hence the + 1: in a width of 100 with spacing 10, items of 40 and 50 end at
    // exactly 100 and share a row.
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
