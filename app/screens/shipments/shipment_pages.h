#pragma once
// The pages the shipments page leads to: the reception hub behind the add
// button (where new shipments start) and the shipment form. A test may
// install builders of its own; null restores the real pages. The shipments
// list reloads when the hub closes and after a shipment entered from it is
// saved.

#include "services/stock/stock_document_submission.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <functional>
#include <optional>

class QWidget;

namespace zelmora::ui {

struct ShipmentReceptionPageContext {
  AppStateModel& model;
  std::function<void()> onShipmentSaved = {};
};
using ShipmentReceptionPageBuilder = std::function<QWidget*(const ShipmentReceptionPageContext&)>;

struct ShipmentFormPageContext {
  AppStateModel& model;
  Json recognitionOperation;       // the operation the form is filled from; null for one entered by hand
  std::function<void()> onSaved;   // after the cloud took the shipment
  std::optional<stock::KeptDocument> keptShipment = std::nullopt;  // a save a restart cut short
};
using ShipmentFormPageBuilder = std::function<QWidget*(const ShipmentFormPageContext&)>;

// Null removes a builder.
void setShipmentReceptionPageBuilder(ShipmentReceptionPageBuilder builder);
void setShipmentFormPageBuilder(ShipmentFormPageBuilder builder);
QWidget* buildShipmentReceptionPage(const ShipmentReceptionPageContext& context);
QWidget* buildShipmentFormPage(const ShipmentFormPageContext& context);

}  // namespace zelmora::ui
