/*
 * Lays a spinner out inside a button that must not have a layout yet; the button owns both, so the
 * returned pointer dies with it.
 */
#include "screens/common/button_spinner.h"

#include "components/loading_widget.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zelmora::ui {

LoadingWidget* addButtonSpinner(QPushButton* button) {
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(0, 0, 0, 0);
  auto* spinner = new LoadingWidget(20, 0, theme::white, button);
  row->addWidget(spinner, 0, Qt::AlignCenter);
  return spinner;
}

}  // namespace zelmora::ui
