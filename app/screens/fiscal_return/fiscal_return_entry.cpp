/*
 * Opens a fiscal return or correction sheet for a check as a modal bottom sheet; both public
 * functions differ only in the sheet type they hand to one shared template.
 */
#include "screens/fiscal_return/fiscal_return_entry.h"

#include "components/bottom_sheet.h"
#include "components/navigator.h"
#include "screens/fiscal_return/fiscal_correction_sheet.h"
#include "screens/fiscal_return/fiscal_return_sheet.h"

namespace zelmora {

namespace {

template <class Sheet>
ui::Route* openFiscalSheet(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check) {
  ui::Navigator* navigator = context ? ui::Navigator::of(context) : ui::Navigator::root();
  // Checked before the sheet is built, so without a navigator or a check nothing is created and
  // the caller gets null.
  if (!navigator || !check) return nullptr;
  auto* sheet = new Sheet(model, std::move(check));
  // The sheet takes its own height and the user may dismiss it, even during a run.
  return ui::showModalBottomSheet(navigator, sheet, {.fullHeight = false, .dismissible = true});
}

}  // namespace

ui::Route* openFiscalReturnSheet(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check) {
  return openFiscalSheet<fiscal_return::FiscalReturnSheet>(context, model, std::move(check));
}

ui::Route* openFiscalCorrectionSheet(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check) {
  return openFiscalSheet<fiscal_return::FiscalCorrectionSheet>(context, model, std::move(check));
}

}  // namespace zelmora
