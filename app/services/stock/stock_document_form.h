#pragma once
// The rules of the transfer and realization forms, without widgets: the
// document date's window, the picker's date-time, an item's availability in
// the source warehouse, the form's validity and the rows it sends.

#include "services/stock/stock_item_row.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QDate>
#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::stock {

// Not later than `now` and not earlier than 365 days (31,536,000 s) before it.
bool stockDocumentDateValid(const DateTime& value, const DateTime& now);

// The picker's value: `day` at the typed hour and minute (zero seconds) when
// both read as whole numbers in range and the result passes the date window.
std::optional<DateTime> stockPickerDateTime(QDate day, const QString& hour, const QString& minute,
                                            const DateTime& now);

// What the source warehouse holds of an item in `unitId`: the last entry of
// the ingredients and then the preparations list with that id, divided by the
// unit's weight in the root when it has one; 0 without a report.
double stockFormAvailability(const QString& itemId, const std::optional<QString>& unitId,
                             const WarehouseReportIndex* report, const StockRowUnits& units);

struct StockFormFacts {
  bool dateAccepted = true;
  DateTime date;
  DateTime now;
  QString sourceWarehouseId;
  QString targetWarehouseId;
  bool targetRequired = true;
  // Of the source warehouse (a source not found does not allow them).
  bool allowNegativeMoves = false;
  const std::vector<Json>* rows = nullptr;
  const WarehouseReportIndex* report = nullptr;
  StockRowUnits units;
};

bool isHiddenRow(const Json& row);
// Whether the form may be sent: the date, the warehouses, at least one row
// that is not deleted, and every such row with an item, a loaded unit and a
// quantity that is not zero and, unless the source may go negative, not
// above what the source holds.
bool stockFormValid(const StockFormFacts& facts);
// The rows not deleted, in form order, as kept.
Json sentRows(const std::vector<Json>& rows);
// A new row as the add button appends it.
Json newStockRow();

// Whether `listed`, a document of the cloud's list, is the one `sent`: the
// same creation time to the second, staff member, warehouses and rows (under
// `rowsKey`: item, unit, quantity and portions).
bool sameStockDocument(const Json& listed, const Json& sent, const char* rowsKey);

}  // namespace zelmora::stock
