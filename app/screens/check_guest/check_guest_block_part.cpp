// The guest block takes its place at the top of the editor's discount-and-move panel.

#include "screens/check_editor/check_panel.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/check_guest/check_guest_block.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

namespace {

const bool checkGuestBlockInstalled = [] {
  CheckDiscountsAndMovePanel::guestOfTheCheckBlock() =
      [](CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check,
         const std::vector<std::shared_ptr<sales::Discount>>& discounts) -> QWidget* {
    AppStateModel& model = editor.editorState().model();
    // The rule closes the block only when the panel lists discounts below it.
    const bool discountsBelow = model.staffHasAccessToKassaDangerous() && !discounts.empty();
    return new CheckGuestBlock(model, std::move(check), discountsBelow);
  };
  return true;
}();

}  // namespace

}  // namespace zelmora::ui
