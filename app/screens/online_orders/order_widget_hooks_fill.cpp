// Fills the online-order card's hooks with the screens that exist: the
// product page. The order details page and the card actions come with their
// own screens and fill their hooks there.

#include "screens/online_orders/order_widget_hooks_fill.h"

#include "components/navigator.h"
#include "components/order_item/order_widget_hooks.h"
#include "screens/order_menu/product_page.h"

namespace zelmora::ui {

namespace {

const bool orderWidgetHooksFilled = [] {
  OrderWidgetHooks& hooks = OrderWidgetHooks::instance();
  hooks.openProductPage = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Product> product) {
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    ProductPage::open(navigator ? navigator : Navigator::root(), model, std::move(product));
  };
  return true;
}();

}  // namespace

void registerOrderWidgetHooks() { (void)orderWidgetHooksFilled; }

}  // namespace zelmora::ui
