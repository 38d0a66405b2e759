// Fills the online-order card's hooks with the screens that exist: the
// product page, the order details page, the card actions and the courier sheet.

#include "screens/online_orders/order_widget_hooks_fill.h"

#include "components/navigator.h"
#include "components/order_item/order_widget.h"

#include <QPointer>
#include "components/order_item/order_card_actions.h"
#include "components/order_item/order_widget_hooks.h"
#include "screens/online_orders/courier_assignment_sheet.h"
#include "screens/order_menu/order_menu_page.h"
#include "screens/order_menu/product_page.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

namespace {

const bool orderWidgetHooksFilled = [] {
  OrderWidgetHooks& hooks = OrderWidgetHooks::instance();
  hooks.openProductPage = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Product> product) {
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    ProductPage::open(navigator ? navigator : Navigator::root(), model, std::move(product));
  };
  hooks.orderMenuPage = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Order> order, QString source,
                          std::optional<int> period) {
    QPointer<OrderWidget> card(qobject_cast<OrderWidget*>(context));
    OrderMenuPage* page = OrderMenuPage::open(context, model, std::move(order), std::move(source), period);
    // The card shows what the page changed once the page goes.
    QObject::connect(page, &QObject::destroyed, [card] {
      if (card) card->rebuild();
    });
  };
  hooks.cardActionsFooter = [](OrderWidget& card, AppStateModel& model) -> QWidget* {
    return OrderCardActions::buildButtonsFooter(card, model);
  };
  OrderCardActions::courierSheet() = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Order> order) {
    QPointer<OrderWidget> card(qobject_cast<OrderWidget*>(context));
    CourierAssignmentSheet::open(context, model, std::move(order), [card, &model] {
      if (card) card->rebuild();
      model.notify();
    });
  };
  return true;
}();

}  // namespace

void registerOrderWidgetHooks() { (void)orderWidgetHooksFilled; }

}  // namespace zelmora::ui
