/*
 * Carries a scan from its keys to a changed check: block text, product lookup, a fresh line, then
 * the guarded change. Refusals come back as text to show, and an empty optional means that nothing
 * stands in the way or that the line was added.
 */
#include "screens/scanning/scanned_product_line.h"

#include "records/check.h"
#include "records/product.h"
#include "services/check_editing/check_edit_error.h"
#include "services/checks/check_guards.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

QString scan_texts::productNotFound(const QString& key) {
  return QStringLiteral("Товар с артикулом ") + key + QStringLiteral(" не найден.");
}

std::optional<QString> scanBlockText(AppStateModel& state, const sales::Check& check) {
  // An issue wins over a pending payment when both apply.
  if (const auto issue = state.getCheckIssue(check)) return checks::checkIssueReasonMessage(*issue);
  if (state.isCheckPaymentPending(check.checkTechnicalName)) return QString::fromUtf8(checks::texts::cardPaymentPending);
  return std::nullopt;
}

std::shared_ptr<sales::Product> findScannedProduct(const AppStateModel& state, const scanning::ScannedCodeKeys& keys) {
  if (!keys.hasKey()) return nullptr;
  return state.getProductByBarcode(keys.itemCode, keys.barcode, keys.gtin);
}

std::shared_ptr<sales::Product> scannedLine(const sales::Product& product, const std::optional<qint64>& weight) {
  auto line = product.makeCopy();
  // With a weight of 250, a product sold by weight gets quantity 250 and a piece product gets 1. A
  // weighed product scanned without a weight also gets 1.
  line->setQuantity(sales::Number(product.sellByWeight && weight ? *weight : qint64(1)));
  return line;
}

QCoro::Task<std::optional<QString>> addScannedLine(AppStateModel& state, std::shared_ptr<sales::Check> check,
                                                   std::shared_ptr<sales::Product> line) {
  const QString forbidden = QString::fromUtf8(check_editing::texts::checkChangeForbidden);
  // The selector's add guards hold for scans too, before anything changes.
  if (!check || !state.canAddOrRemoveProductsToCheck()) co_return forbidden;
  // The table name alone decides which guard is asked.
  const bool tableCheck = check->tableName.has_value();
  const bool allowed = tableCheck ? state.canAddOrRemoveProductFromServing(*line, QStringLiteral("add"))
                                  : state.canAddOrRemoveProductFromCheck(*line, QStringLiteral("add"));
  if (!allowed) co_return forbidden;
  try {
    Json diff = state.generateProductDiffWithCurrentCheck(*line, std::nullopt);
    auto change = state.changeLineInCheck(check, line, std::nullopt, std::move(diff));
    // Awaited inside the try, so a PricingError thrown after a suspension also becomes text; other
    // exceptions pass on to the caller.
    co_await std::move(change);
  } catch (const pricing::PricingError& refused) {
    co_return refused.userText();
  }
  co_return std::nullopt;
}

}  // namespace zelmora::ui
