/*
 * Puts the spinner above a stretch that takes all spare height, so it keeps its distance from the
 * top at any window size while the layout centres it sideways.
 */
#include "screens/common/global_loading_widget.h"

#include "components/app_bar.h"
#include "components/loading_widget.h"

#include <QVBoxLayout>

namespace zelmora::ui {

GlobalLoadingWidget::GlobalLoadingWidget(QWidget* parent) : PageScreen(parent) {
  setObjectName(QStringLiteral("globalLoading"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 200, 0, 0);
  _spinner = new LoadingWidget(56);
  column->addWidget(_spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
  column->addStretch(1);
  setBody(body);
}

}  // namespace zelmora::ui
