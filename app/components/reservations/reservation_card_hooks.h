#pragma once
// What the reservation card opens lives with the screens: the product page.
// The reservations screen fills it (app/screens/reservations); an empty hook
// leaves a product tap without effect.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"

#include <functional>
#include <memory>

class QWidget;

namespace zelmora::ui {

struct ReservationCardHooks {
  // ProductPage in a full-height sheet.
  std::function<void(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Product> product)> openProductPage;

  static ReservationCardHooks& instance();
};

}  // namespace zelmora::ui
