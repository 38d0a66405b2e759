/*
 * Makes the reception hub and the shipment form, giving each context to an installed builder if
 * there is one and otherwise to the real page.
 */
#include "screens/shipments/shipment_pages.h"

#include "screens/shipments/shipment_scan_document_page.h"

namespace zelmora::ui {

namespace {
ShipmentReceptionPageBuilder& receptionBuilder() {
  // A local static is made on first use, so setting a builder does not depend on start-up order.
  // An empty function tests false below, which is how null brings the real page back.
  static ShipmentReceptionPageBuilder builder;
  return builder;
}
ShipmentFormPageBuilder& formBuilder() {
  static ShipmentFormPageBuilder builder;
  return builder;
}
}  // namespace

void setShipmentReceptionPageBuilder(ShipmentReceptionPageBuilder builder) { receptionBuilder() = std::move(builder); }
void setShipmentFormPageBuilder(ShipmentFormPageBuilder builder) { formBuilder() = std::move(builder); }

QWidget* buildShipmentReceptionPage(const ShipmentReceptionPageContext& context) {
  if (receptionBuilder()) return receptionBuilder()(context);
  return new RecognitionOperationsPage(context.model, context.onShipmentSaved);
}

QWidget* buildShipmentFormPage(const ShipmentFormPageContext& context) {
  if (formBuilder()) return formBuilder()(context);
  ShipmentScanDocumentPage::Options options;
  options.onFinished = context.onSaved;
  options.startInForm = true;
  // A null operation skips this step and leaves the option empty. One that fromJson throws on must
  // not stop the form from opening.
  if (context.recognitionOperation.is_object()) {
    try {
      options.recognitionOperation = stock::RecognitionOperation::fromJson(
          context.recognitionOperation, json::lenientText(context.recognitionOperation, "_id"));
    } catch (...) {
      options.recognitionOperation.reset();  // a form by hand then
    }
  }
  options.keptShipment = context.keptShipment;
  return new ShipmentScanDocumentPage(context.model, std::move(options));
}

}  // namespace zelmora::ui
