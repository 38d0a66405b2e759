#include "screens/shipments/shipment_pages.h"

#include "l10n/localization.h"
#include "screens/settings/settings_placeholder_page.h"

namespace zelmora::ui {

namespace {
ShipmentReceptionPageBuilder& receptionBuilder() {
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
  auto* page = new SettingsPlaceholderPage(QStringLiteral("RecognitionOperationsPage"), QString());
  page->setObjectName(page->page());
  page->setTitleText(l10n::l10n(page).terminal9fda9a9b76());  // "Поставки"
  return page;
}

QWidget* buildShipmentFormPage(const ShipmentFormPageContext& context) {
  if (formBuilder()) return formBuilder()(context);
  auto* page = new SettingsPlaceholderPage(QStringLiteral("ShipmentFormPage"), QString());
  page->setObjectName(page->page());
  page->setTitleText(l10n::l10n(page).terminal6bf2f67b63());  // "Поставка"
  return page;
}

}  // namespace zelmora::ui
