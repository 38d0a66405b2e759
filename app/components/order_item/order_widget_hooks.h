#pragma once
// What the online-order card opens or carries lives with the screens and the
// issues that build them: the product page, the order details page
// (OrderMenuPage) and the card's actions footer. The online-orders screen
// fills what exists (app/screens/online_orders/order_widget_hooks.cpp); an
// empty hook leaves its part out: a pencil that opens nothing, an empty footer.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zelmora::ui {

class OrderWidget;

struct OrderWidgetHooks {
  // ProductPage in a full-height sheet.
  std::function<void(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Product> product)> openProductPage;
  // OrderMenuPage(order, source, period) in a modal bottom sheet at its natural height
  // ("recent" with the card's period tab, "archive" without one).
  std::function<void(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Order> order, QString source,
                     std::optional<int> period)>
      orderMenuPage;
  // The card actions: the footer's content for the card (null: nothing), built with the card.
  std::function<QWidget*(OrderWidget& card, AppStateModel& model)> cardActionsFooter;

  static OrderWidgetHooks& instance();
};

}  // namespace zelmora::ui
