#pragma once
// The scroll areas of the pages: see-through, without a frame, the content
// resized with the area; a form page's holds one column at most 600 px wide
// in the middle and has no horizontal bar.

class QMargins;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

struct CentredScrollColumn {
  QScrollArea* scroll = nullptr;
  QVBoxLayout* column = nullptr;  // no margins of its own
};

QScrollArea* makePageScrollArea();
// The same for a content that only ever scrolls up and down.
QScrollArea* makeVerticalPageScrollArea();

CentredScrollColumn makeCentredScrollColumn(const QMargins& margins, int spacing);

}  // namespace zelmora::ui
