/*
 * Validates the stock document forms, builds their rows and recognises a sent document among
 * listed ones. `stockFormValid` is the gate before sending: it checks date, warehouses and each
 * row that is not hidden, comparing quantities with the leftovers through `stockFormAvailability`.
 * `sentRows` skips the same hidden rows, so what was checked is what goes out. The current time
 * comes in as an argument, which lets the picker and the form apply one date rule.
 */
#include "services/stock/stock_document_form.h"

#include "records/measurement_item.h"

#include <QRegularExpression>

#include <cmath>

namespace zelmora::stock {

namespace {

constexpr qint64 yearSeconds = 31'536'000;

// Accepts one or two digits, so "7" and "07" are both 7; an empty text, a sign or a space gives
// none.
std::optional<int> wholeNumber(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  return text.toInt();
}

const Json* field(const Json& map, const char* key) {
  return map.is_object() ? json::member(map, key) : nullptr;
}

std::optional<QString> text(const Json& map, const char* key) {
  const Json* v = field(map, key);
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

std::optional<double> number(const Json& map, const char* key) {
  const Json* v = field(map, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// A missing key equals an explicit null, but neither equals 0 or an empty text. Numbers are
// compared as reals, so 2 and 2.0 match.
bool sameValue(const Json& a, const Json& b, const char* key) {
  const Json* x = field(a, key);
  const Json* y = field(b, key);
  const bool xNone = !x || x->is_null();
  const bool yNone = !y || y->is_null();
  if (xNone || yNone) return xNone == yNone;
  if (x->is_number() && y->is_number()) return x->get<double>() == y->get<double>();
  return *x == *y;
}

// The fraction of a second is cut off, so times that differ only below the second still match.
// Floor rounds downwards before 1970 as well: -0.5 s becomes -1.
std::optional<qint64> createdSecond(const Json& document) {
  const std::optional<QString> t = text(document, "createdDateTime");
  if (!t) return std::nullopt;
  const std::optional<DateTime> parsed = DateTime::tryParse(*t);
  if (!parsed) return std::nullopt;
  return qint64(std::floor(double(parsed->microsecondsSinceEpoch()) / 1e6));
}

}  // namespace

// Both ends are included: exactly `now` and exactly 365 days before it are valid.
bool stockDocumentDateValid(const DateTime& value, const DateTime& now) {
  if (value > now) return false;
  return !(value < now.addSeconds(-yearSeconds));
}

// The text is checked for range before the DateTime is built, so 24:00 or 12:60 gives none instead
// of reaching the constructor.
std::optional<DateTime> stockPickerDateTime(QDate day, const QString& hour, const QString& minute,
                                            const DateTime& now) {
  const std::optional<int> h = wholeNumber(hour);
  const std::optional<int> m = wholeNumber(minute);
  if (!h || !m || *h > 23 || *m > 59 || !day.isValid()) return std::nullopt;
  const DateTime value = DateTime::local(day.year(), day.month(), day.day(), *h, *m);
  if (!stockDocumentDateValid(value, now)) return std::nullopt;
  return value;
}

// Expresses the leftover in the chosen unit: 1500 with a `weightInRoot` of 1000 leaves 1.5. An
// unknown unit or a weight of 0 leaves the amount undivided, and no report means nothing is
// available.
double stockFormAvailability(const QString& itemId, const std::optional<QString>& unitId,
                             const WarehouseReportIndex* report, const StockRowUnits& units) {
  if (!report) return 0;
  double available = report->latestQuantity(itemId);
  const MeasurementItemPtr unit = unitId && units.unitById ? units.unitById(*unitId) : nullptr;
  if (unit && unit->weightInRoot && unit->weightInRoot->toDouble() != 0) available /= unit->weightInRoot->toDouble();
  return available;
}

bool isHiddenRow(const Json& row) {
  const Json* hidden = field(row, "hidden");
  return hidden && hidden->is_boolean() && hidden->get<bool>();
}

// A missing report makes availability 0, so any positive quantity fails unless negative moves are
// allowed. Rows that are all hidden, or no rows at all, are not valid either.
bool stockFormValid(const StockFormFacts& f) {
  if (!f.dateAccepted || !stockDocumentDateValid(f.date, f.now)) return false;
  if (f.sourceWarehouseId.isEmpty()) return false;
  if (f.targetRequired && f.targetWarehouseId.isEmpty()) return false;
  if (!f.rows) return false;
  bool anyRow = false;
  for (const Json& row : *f.rows) {
    if (isHiddenRow(row)) continue;
    anyRow = true;
    const std::optional<double> quantity = number(row, "quantity");
    if (!quantity || *quantity == 0) return false;
    const std::optional<QString> unitId = text(row, "measurementItemId");
    // A unit that is not loaded cannot be compared with the leftovers.
    if (!unitId || !f.units.unitById || !f.units.unitById(*unitId)) return false;
    const std::optional<QString> itemId = text(row, "itemId");
    const std::optional<QString> itemName = text(row, "itemName");
    if (!itemId || itemId->isEmpty() || !itemName || itemName->isEmpty()) return false;
    if (!f.allowNegativeMoves && *quantity > stockFormAvailability(*itemId, unitId, f.report, f.units)) return false;
  }
  return anyRow;
}

Json sentRows(const std::vector<Json>& rows) {
  Json out = Json::array();
  for (const Json& row : rows)
    if (!isHiddenRow(row)) out.push_back(row);
  return out;
}

// The null values keep a fresh row from passing `stockFormValid` until item, quantity and unit are
// filled in.
Json newStockRow() {
  Json row = Json::object();
  row["itemId"] = nullptr;
  row["itemName"] = nullptr;
  row["hidden"] = false;
  row["quantity"] = nullptr;
  row["measurementItemId"] = nullptr;
  return row;
}

// Documents without a readable creation time never match, even when both lack it. Rows are
// compared by position, so the same items in another order count as a different document.
bool sameStockDocument(const Json& listed, const Json& sent, const char* rowsKey) {
  const std::optional<qint64> a = createdSecond(listed);
  if (!a || a != createdSecond(sent)) return false;
  for (const char* key : {"staffId", "sourceWarehouseId", "targetWarehouseId"})
    if (!sameValue(listed, sent, key)) return false;
  const Json* x = field(listed, rowsKey);
  const Json* y = field(sent, rowsKey);
  if (!x || !y || !x->is_array() || !y->is_array() || x->size() != y->size()) return false;
  for (std::size_t i = 0; i < x->size(); ++i)
    for (const char* key : {"itemId", "measurementItemId", "quantity", "quantityUnit", "portionQuantity"})
      if (!sameValue((*x)[i], (*y)[i], key)) return false;
  return true;
}

}  // namespace zelmora::stock
