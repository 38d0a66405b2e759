#pragma once
// The header row of the document cards (stock documents, EGAIS waybills,
// shipments, recognitions, reservations): the badge, the title over the
// subtitle, and the toggle, under the names tests and runs find them by. The
// parts are the caller's: each card draws its own badge and chevron.

#include <Qt>

class QLabel;
class QWidget;

namespace zelmora::ui {

struct CardHeaderParts {
  QWidget* badge = nullptr;
  QLabel* title = nullptr;
  QLabel* subtitle = nullptr;         // named as the header's subtitle
  QWidget* subtitleView = nullptr;    // or a view of the caller's shown in its place
  QWidget* toggle = nullptr;
  Qt::Alignment sideAlignment = Qt::AlignVCenter;  // of the badge and the toggle
};

// Lays the parts out in `header`: the badge, then the texts taking the rest of the width, then the toggle.
void layOutCardHeader(QWidget& header, const CardHeaderParts& parts);

}  // namespace zelmora::ui
