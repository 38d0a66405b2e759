#pragma once
// The pages the shipments page leads to, until their area is built: the
// reception hub behind the add button (where new shipments start) and the
// shipment form. Their area installs the builders here; without one a page
// that names it opens. The shipments list reloads when the hub closes.

#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <functional>

class QWidget;

namespace zelmora::ui {

struct ShipmentReceptionPageContext {
  AppStateModel& model;
};
using ShipmentReceptionPageBuilder = std::function<QWidget*(const ShipmentReceptionPageContext&)>;

struct ShipmentFormPageContext {
  AppStateModel& model;
  Json recognitionOperation;       // the operation the form is filled from; null for one entered by hand
  std::function<void()> onSaved;   // after the cloud took the shipment
};
using ShipmentFormPageBuilder = std::function<QWidget*(const ShipmentFormPageContext&)>;

// Null removes a builder.
void setShipmentReceptionPageBuilder(ShipmentReceptionPageBuilder builder);
void setShipmentFormPageBuilder(ShipmentFormPageBuilder builder);
QWidget* buildShipmentReceptionPage(const ShipmentReceptionPageContext& context);
QWidget* buildShipmentFormPage(const ShipmentFormPageContext& context);

}  // namespace zelmora::ui
