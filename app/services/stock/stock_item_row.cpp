/*
 * Converts a stock row between its kept JSON, the text of its field and the numbers behind them,
 * and works out what the warehouse holds of it. In portions the typed count is portionQuantity and
 * `quantity` follows from it through portionWeight; otherwise the typed number is `quantity`
 * itself. Picking an item, typing and changing the unit all edit the same row in place, and a pick
 * or an accepted unit change returns the text to show.
 */
#include "services/stock/stock_item_row.h"

#include "records/measurement_item.h"
#include "utils/number_text.h"

#include <QRegularExpression>

namespace zelmora::stock {

namespace {

// Strict about types: a missing key, a null and the text "5" all give none.
std::optional<double> number(const Json& map, const char* key) {
  const Json* v = map.is_object() ? json::member(map, key) : nullptr;
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<QString> text(const Json& map, const char* key) {
  const Json* v = map.is_object() ? json::member(map, key) : nullptr;
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

// None is written as null, so toMap always puts out the same keys.
Json numberJson(const std::optional<double>& v) { return v ? Json(*v) : Json(); }

std::optional<QString> gramUnitId(const StockRowUnits& units) {
  return units.gramUnit ? units.gramUnit->id : std::nullopt;
}

}  // namespace

std::optional<double> parseStockQuantity(const QString& input) {
  // After the comma is turned into a point, "12", "12." and "12,5" pass; ".5", "-3", "1e3" and
  // "1,234.5" do not.
  static const QRegularExpression decimal(QStringLiteral("^[0-9]+([.][0-9]*)?$"));
  QString t = input.trimmed();
  t.replace(u',', u'.');
  if (!decimal.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = t.toDouble(&ok);
  // Digits alone can still be too large for a double.
  if (!ok) return std::nullopt;
  return v;
}

StockItemRow StockItemRow::fromMap(const Json& map, QString* fieldText) {
  StockItemRow row;
  row.itemId = text(map, "itemId");
  row.type = text(map, "type");
  row.quantityUnit = text(map, "quantityUnit");
  row.portionQuantity = number(map, "portionQuantity");
  row.portionWeight = number(map, "portionWeight");
  row.itemName = text(map, "itemName");
  row.measurementItemId = text(map, "measurementItemId");
  const std::optional<double> quantity = number(map, "quantity");
  QString shown;
  // A missing or zero quantity leaves the row without one and the field blank, even if a portion
  // count was kept.
  if (quantity && *quantity != 0) {
    row.quantity = quantity;
    // A kept row comes back as it was typed: "500", not "500.0".
    const std::optional<double> typed = row.inPortions() ? row.portionQuantity : row.quantity;
    if (typed) shown = typedNumberText(*typed);
  }
  if (fieldText) *fieldText = shown;
  return row;
}

Json StockItemRow::toMap() const {
  Json out = Json::object();
  out["itemId"] = textOrNull(itemId);
  out["itemName"] = textOrNull(itemName);
  out["measurementItemId"] = textOrNull(measurementItemId);
  out["quantity"] = numberJson(quantity);
  out["quantityUnit"] = textOrNull(quantityUnit);
  out["portionQuantity"] = numberJson(portionQuantity);
  out["portionWeight"] = numberJson(portionWeight);
  out["maximumQuantity"] = maximumQuantity;
  out["costsPerOrganization"] = costsPerOrganization;
  out["type"] = textOrNull(type);
  return out;
}

QString StockItemRow::fieldText() const {
  const std::optional<double> shown = inPortions() ? portionQuantity : quantity;
  return shown ? numberText(*shown) : QString();
}

QString StockItemRow::pick(const Json& item, const StockRowUnits& units) {
  itemName = text(item, "itemName");
  itemId = text(item, "itemId");
  type = text(item, "type");
  quantityUnit.reset();
  portionQuantity.reset();
  // The weight belongs to the former item. Left in place, it would stop measurementItemChanged
  // from asking for the new item's weight.
  portionWeight.reset();
  const Json* costs = item.is_object() ? json::member(item, "costsPerOrganization") : nullptr;
  costsPerOrganization = costs ? *costs : Json();
  measurementItemId = text(item, "measurementItemId");
  if (!measurementItemId) measurementItemId = gramUnitId(units);
  // The quantity survives the pick and is shown as a plain number, no longer in portions.
  return quantity ? numberText(*quantity) : QString();
}

void StockItemRow::quantityChanged(const QString& input) {
  const std::optional<double> typed = parseStockQuantity(input);
  if (inPortions()) {
    portionQuantity = typed;
    // Three portions of 250 make a quantity of 750. Unreadable input clears both numbers.
    quantity = typed && portionWeight ? std::optional<double>(*typed * *portionWeight) : std::nullopt;
  } else {
    quantity = typed;
  }
}

std::optional<QString> StockItemRow::measurementItemChanged(const QString& unitId, const StockRowUnits& units) {
  if (unitId == u"portion") {
    if (!portionWeight && itemId && units.preparationPortionWeight) {
      portionWeight = units.preparationPortionWeight(*itemId);
    }
    // None refuses the change and leaves unit and quantities as they were; it also keeps zero out
    // of the division below.
    if (!portionWeight || *portionWeight <= 0) return std::nullopt;
    // The quantity stays and the count follows: 750 at 250 a portion shows as 3.
    portionQuantity = quantity ? std::optional<double>(*quantity / *portionWeight) : std::nullopt;
    quantityUnit = QStringLiteral("portion");
    measurementItemId = gramUnitId(units);
  } else {
    // The quantity is not converted: 3 portions of 250 become 750 in the new unit. The portion
    // weight stays for a later switch back.
    quantityUnit.reset();
    portionQuantity.reset();
    measurementItemId = unitId;
  }
  return fieldText();
}

double stockRowAvailability(const Json& rowMap, const WarehouseReportIndex* report, const StockRowUnits& units) {
  if (!report) return 0;
  const std::optional<QString> type = text(rowMap, "type");
  const std::optional<QString> itemId = text(rowMap, "itemId");
  if (!itemId) return 0;
  double available = 0;
  if (type == u"ingredient") {
    available = report->latestQuantity(ReportKind::Ingredients, *itemId);
  } else if (type == u"preparation") {
    available = report->latestQuantity(ReportKind::Preparations, *itemId);
  } else {
    // A row of another type, or of none, has nothing available.
    return 0;
  }
  const std::optional<QString> unitId = text(rowMap, "measurementItemId");
  const MeasurementItemPtr unit = unitId && units.unitById ? units.unitById(*unitId) : nullptr;
  // 5000 in the root unit with a weight of 1000 gives 5. Without a known unit or a weight other
  // than zero, the root amount is returned undivided.
  if (unit && unit->weightInRoot && unit->weightInRoot->toDouble() != 0) available /= unit->weightInRoot->toDouble();
  return available;
}

}  // namespace zelmora::stock
