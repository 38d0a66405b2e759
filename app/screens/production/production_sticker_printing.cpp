/*
 * Turns a production document into sticker texts and runs them through the label printers of its
 * organization. productionStickers() builds one text set per item, and printProductionStickers()
 * finds the printers, builds the texts and awaits the run. Failures in building the texts come
 * back as a note instead of an exception.
 */
#include "screens/production/production_sticker_printing.h"

#include "components/stock_document_presentation.h"
#include "records/printer_device.h"
#include "screens/labels/sticker_form.h"
#include "services/labels/production_stickers.h"
#include "services/labels/sticker_printer_connection.h"
#include "services/labels/sticker_texts.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

std::vector<labels::ProductionStickerTexts> productionStickers(const QWidget* context, const AppStateModel& model,
                                                               const stock::Production& production) {
  std::vector<labels::ProductionStickerTexts> out;
  if (!production.producedItems.is_array()) return out;
  const StateStickerCatalog catalog(model);
  // Without a creation time this is a default value that only feeds the text builder; both dates
  // made from it are overwritten below.
  const DateTime made = production.createdDateTime.value_or(DateTime());
  for (const Json& item : production.producedItems) {
    if (!item.is_object()) continue;
    std::optional<QString> portions;
    // Other units leave `portions` unset.
    if (json::lenientText(item, "quantityUnit") == QStringLiteral("portion"))
      portions = stockDocumentQuantity(context, item);
    labels::ProductionStickerTexts texts = labels::productionStickerTexts(item, made, catalog, portions);
    if (!production.createdDateTime) {
      texts.manufactured = QStringLiteral("Дата изготовления: -");
      texts.useBy = QStringLiteral("Годен до: -");
    }
    out.push_back(std::move(texts));
  }
  return out;
}

bool stickerPrintersAvailable(const AppStateModel& model, const std::optional<QString>& organizationId) {
  return !labels::organizationStickerPrinters(model.devices(), organizationId.value_or(QString())).empty();
}

QCoro::Task<std::optional<QString>> printProductionStickers(QPointer<QWidget> context, AppStateModel& model,
                                                            std::shared_ptr<labels::StickerPrinterConnection> connection,
                                                            stock::Production production) {
  auto printers = labels::organizationStickerPrinters(model.devices(), production.organizationId.value_or(QString()));
  // No printers or no items is not a failure: the caller gets no note.
  if (printers.empty() || !production.producedItems.is_array() || production.producedItems.empty()) co_return std::nullopt;
  std::vector<labels::ProductionStickerTexts> stickers;
  try {
    // Context and model are read before the co_await below and not after it, so the waiting run
    // does not rely on them here.
    stickers = productionStickers(context, model, production);
  } catch (...) {
    const QString failure = errorText(std::current_exception());
    debugLog(u"Could not build the production stickers: " + failure);
    co_return failure;
  }
  QCoro::Task<labels::StickerRunResult> running =
      labels::printProductionStickers(std::move(connection), std::move(printers), std::move(stickers));
  const labels::StickerRunResult result = co_await std::move(running);
  // A failure is logged here and the note for the user comes from message().
  if (result.failure) debugLog(u"Could not print the production stickers: " + *result.failure);
  co_return result.message();
}

}  // namespace zelmora::ui
