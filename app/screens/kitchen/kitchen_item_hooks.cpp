// Fills the kitchen card's hooks with the screens it opens: the product page,
// the check comment sheet and, once built in, the label printing.

#include "components/kitchen_item/kitchen_item_hooks.h"

#include "components/navigator.h"
#include "screens/check_editor/check_comment.h"
#include "screens/order_menu/product_page.h"

namespace zelmora::ui {

namespace {

const bool kitchenItemHooksFilled = [] {
  KitchenItemHooks& hooks = KitchenItemHooks::instance();
  hooks.openProductPage = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Product> product) {
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    ProductPage::open(navigator ? navigator : Navigator::root(), model, std::move(product));
  };
  hooks.openCheckComment = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check) {
    showCheckCommentSheet(context, model, std::move(check));
  };
  return true;
}();

}  // namespace

// The grid's page calls this, so the linker keeps this file.
void registerKitchenItemHooks() { (void)kitchenItemHooksFilled; }

}  // namespace zelmora::ui
