#include "screens/stock/stock_add_pages.h"

#include "l10n/localization.h"
#include "screens/settings/settings_placeholder_page.h"

namespace zelmora::ui {

namespace {
StockAddPageBuilder& transferAddBuilder() {
  static StockAddPageBuilder builder;
  return builder;
}
StockAddPageBuilder& realizationAddBuilder() {
  static StockAddPageBuilder builder;
  return builder;
}
}  // namespace

void setTransferAddPageBuilder(StockAddPageBuilder builder) { transferAddBuilder() = std::move(builder); }
void setRealizationAddPageBuilder(StockAddPageBuilder builder) { realizationAddBuilder() = std::move(builder); }

QWidget* buildTransferAddPage(const StockAddPageContext& context) {
  if (transferAddBuilder()) return transferAddBuilder()(context);
  auto* page = new SettingsPlaceholderPage(QStringLiteral("TransferAddPage"), QString());
  page->setTitleText(l10n::l10n(page).terminal1ccee2c259());  // "Перемещения"
  return page;
}

QWidget* buildRealizationAddPage(const StockAddPageContext& context) {
  if (realizationAddBuilder()) return realizationAddBuilder()(context);
  auto* page = new SettingsPlaceholderPage(QStringLiteral("RealizationAddPage"), QString());
  page->setTitleText(l10n::l10n(page).terminal19333edcfe());  // "Оптовые реализации"
  return page;
}

}  // namespace zelmora::ui
