#pragma once
// The body of a form page: a see-through scroll area without a frame or a
// horizontal bar, holding one column at most 600 px wide in the middle.

class QMargins;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

struct CentredScrollColumn {
  QScrollArea* scroll = nullptr;
  QVBoxLayout* column = nullptr;  // no margins of its own
};

CentredScrollColumn makeCentredScrollColumn(const QMargins& margins, int spacing);

}  // namespace zelmora::ui
