#pragma once
// What the online orders' grid and the archive's grid share: the column rule,
// the spacing around the cards, and the scroll area the cards sit in.

#include <QSize>

class QScrollArea;
class QWidget;

namespace zelmora::ui::order_grid {

constexpr int spacing = 8;
constexpr int sideMargin = 7;
constexpr int firstRowSpace = 65;
constexpr int lastCardMargin = 40;

// 1 or 2 columns on a phone (shortest side below 600), 2 or 3 on a tablet.
int columnsFor(QSize screen);

// A frameless, transparent scroll area over `owner` with no bars, holding a
// `content` widget the grid sizes itself.
QScrollArea* makeScroll(QWidget* owner, const char* scrollName, const char* contentName, QWidget** content);

}  // namespace zelmora::ui::order_grid
