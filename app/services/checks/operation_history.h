#pragma once
// The readable history of a check or a reservation: one entry per operation
// record of the cloud's log, each a map {textObject, type, historyLabel,
// createdDateTime}, whose text parts (greenPart, redPart, boldPartOne,
// regularPart, boldPartTwo, discountSpans) are drawn in that order.
//
//   HistoryLookups lookups{productName, discountById, "RUB"};
//   std::vector<Json> entries = getOperationHistory(lookups, records, checkName, {}, &catalog);

#include "records/sales_fwd.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::checks {

// What the texts look up in the terminal's catalog.
struct HistoryLookups {
  // The catalog product's name, none when the catalog has no such product.
  std::function<std::optional<QString>(const QString& realId)> productName;
  std::function<std::shared_ptr<sales::Discount>(const QString& id)> discountById;
  QString currencyCode = QStringLiteral("RUB");
};

// `catalog` null: the Russian texts. Records newest first; the entries keep that order.
std::vector<Json> getOperationHistory(const HistoryLookups& lookups, const std::vector<Json>& records,
                                      const std::optional<QString>& checkTechnicalName,
                                      const std::optional<QString>& reservationId,
                                      const l10n::AppLocalizations* catalog = nullptr);

// The six parts of a check record; `fiscalReturnIncrease` is what the walk
// over the records found for a MARK_CHECK_FISCAL_RETURNED record.
Json getCheckOperationText(const HistoryLookups& lookups, const Json& record, const l10n::AppLocalizations* catalog,
                           std::optional<double> fiscalReturnIncrease = std::nullopt);

// The parts maps of a reservation record (each with only the parts it fills).
std::vector<Json> getReservationOperationText(const Json& record, const l10n::AppLocalizations* catalog,
                                              const QString& currencyCode = QStringLiteral("RUB"));

std::optional<QString> _historyLabel(const std::optional<QString>& label, const l10n::AppLocalizations* catalog);
QStringList _historyDiscounts(const HistoryLookups& lookups, const Json* value, const l10n::AppLocalizations* catalog);
// Runs [{"text": ..., "bold": ...}] telling which discounts were added and removed.
Json _historyDiscountChanges(const HistoryLookups& lookups, const Json* from, const Json* to,
                             const l10n::AppLocalizations* catalog, const std::optional<QString>& productName);
bool sameRule(const Json& a, const Json& b);

// A money amount with exactly two decimals, halves away from zero.
QString historyTwoDecimals(double amount);

}  // namespace zelmora::checks
