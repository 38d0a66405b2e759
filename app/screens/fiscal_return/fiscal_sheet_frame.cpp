/*
 * Builds the layout that the return and correction sheets stand in, and gives them a way to close
 * themselves and to report errors. The sheet owns the created widgets through Qt parents; the
 * frame returned to the caller holds bare pointers that are valid only while the sheet lives.
 */
#include "screens/fiscal_return/fiscal_sheet_frame.h"

#include "components/app_bar.h"
#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/navigator.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::fiscal_return {

FiscalSheetFrame layOutFiscalSheet(QWidget* sheet, const QString& title, QWidget* content, int minimumScrollHeight,
                                   const char* buttonName, std::function<void()> onPressed) {
  FiscalSheetFrame frame;
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 16);
  column->setSpacing(0);
  auto* bar = new ui::AppBar;
  bar->setTitle(title);
  column->addWidget(bar);

  frame.scroll = new QScrollArea;
  frame.scroll->setWidgetResizable(true);
  frame.scroll->setFrameShape(QFrame::NoFrame);
  frame.scroll->setWidget(content);
  frame.scroll->setMinimumHeight(minimumScrollHeight);
  column->addWidget(frame.scroll, 1);

  frame.button = new ui::LoadingButton(buttonName);
  frame.button->setMinimumHeight(52);
  // With the sheet as the connection's context, the callback is disconnected when the sheet is
  // destroyed.
  QObject::connect(frame.button, &QPushButton::clicked, sheet, std::move(onPressed));
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setContentsMargins(16, 8, 16, 0);
  buttonRow->addWidget(frame.button);
  column->addLayout(buttonRow);
  return frame;
}

std::function<void()> fiscalSheetCloser(QWidget* sheet) {
  // The closer can be kept longer than the sheet, so it holds a guarded pointer and does nothing
  // once the sheet, its navigator or its route is gone.
  return [self = QPointer<QWidget>(sheet)] {
    if (!self) return;
    if (ui::Navigator* nav = ui::Navigator::of(self)) {
      if (ui::Route* route = nav->routeOf(self)) nav->popRoute(route);
    }
  };
}

void showFiscalSheetError(const QString& message) {
  // Dropping a QCoro task doesn't cancel it, so the dialog outlives this call.
  QCoro::Task<void> shown = ui::DialogManager::showErrorDialog(message);
}

}  // namespace zelmora::fiscal_return
