/*
 * Carries a form row from its JSON map into a ProducedItemRow, through the edits and back, then
 * checks and filters the maps for sending. The row holds the total `quantity` and, while
 * `quantityUnit` is "portion", the portion count and weight as well, so an edit in portions
 * recalculates the total. A missing number is a null Json and a missing text an empty optional,
 * which is how an unfinished row is recognised later. The checks read maps, so an edit has to go
 * through `toMap` before they can see it.
 */
#include "services/stock/produced_item_row.h"

#include "services/stock/stock_document_form.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <cmath>

namespace zelmora::stock {

namespace {

std::optional<QString> textAt(const Json& map, const char* key) { return json::lenientText(map, key); }

// A missing key, a map that is no object and a value of another type all give null, so callers
// only need to test `is_number`.
Json numberAt(const Json& map, const char* key) {
  const Json* v = map.is_object() ? json::member(map, key) : nullptr;
  return v && v->is_number() ? *v : Json();
}

Json textJson(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(); }

bool isInteger(const Json& n) { return n.is_number_integer() || n.is_number_unsigned(); }

// 3 × 250 stays the integer 750, while 3 × 0.5 becomes the real 1.5.
Json product(const Json& a, const Json& b) {
  if (isInteger(a) && isInteger(b)) return Json(a.get<qint64>() * b.get<qint64>());
  return Json(a.get<double>() * b.get<double>());
}

bool isZero(const Json& n) { return n.is_number() && n.get<double>() == 0; }

}  // namespace

// The pattern admits no sign, exponent or leading point, so "-1" and ".5" give null. "2," turns
// into "2.", which passes and is read as a real.
Json readProducedQuantity(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[0-9]+([.][0-9]*)?$"));
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  if (!number.match(t).hasMatch()) return Json();
  if (!t.contains(QLatin1Char('.'))) {
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Digits too long for a qint64 fail here and are read as a real below.
    if (ok) return Json(v);
  }
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return Json();
  return Json(v);
}

QString producedNumberText(const Json& n) {
  if (n.is_number_integer()) return numberText(qint64(n.get<qint64>()));
  if (n.is_number_unsigned()) return QString::number(n.get<quint64>());
  if (n.is_number_float()) return numberText(n.get<double>());
  return {};
}

ProducedItemRow ProducedItemRow::fromMap(const Json& map, QString* shown) {
  ProducedItemRow row;
  row.itemId = textAt(map, "itemId");
  row.type = textAt(map, "type");
  row.quantityUnit = textAt(map, "quantityUnit");
  row.portionQuantity = numberAt(map, "portionQuantity");
  row.portionWeight = numberAt(map, "portionWeight");
  if (auto name = textAt(map, "itemName")) row.name = name;
  if (auto unit = textAt(map, "measurementItemId")) row.measurementItemId = unit;
  const Json quantity = numberAt(map, "quantity");
  // A stored 0 is dropped to null, so the field opens empty instead of showing "0".
  if (quantity.is_number() && !isZero(quantity)) row.quantity = quantity;
  if (shown) *shown = row.quantityText();
  return row;
}

Json ProducedItemRow::toMap() const {
  Json map = Json::object();
  map["itemId"] = textJson(itemId);
  map["itemName"] = textJson(name);
  map["measurementItemId"] = textJson(measurementItemId);
  map["quantity"] = quantity;
  map["quantityUnit"] = textJson(quantityUnit);
  map["portionQuantity"] = portionQuantity;
  map["portionWeight"] = portionWeight;
  map["type"] = textJson(type);
  return map;
}

QString ProducedItemRow::quantityText() const {
  if (inPortions()) return producedNumberText(portionQuantity);
  return producedNumberText(quantity);
}

// The total survives the change of item: a row of 2 portions of 250 keeps 500 and now shows 500,
// because it is no longer in portions.
void ProducedItemRow::pick(const Json& item, const ProducedItemUnits& units) {
  name = textAt(item, "itemName");
  itemId = textAt(item, "itemId");
  type = textAt(item, "type");
  quantityUnit.reset();
  portionQuantity = Json();
  portionWeight = Json();
  measurementItemId = textAt(item, "measurementItemId");
  if (!measurementItemId) {
    if (type == QStringLiteral("preparation")) measurementItemId = units.gramId;
    if (type == QStringLiteral("product")) measurementItemId = units.pieceId;
  }
}

// In portions the typed value is the count and the total follows from it: 3 portions of 250 make
// 750. Without a value or a weight the total becomes null, which `producedRowComplete` rejects.
void ProducedItemRow::quantityChanged(const Json& value) {
  if (inPortions()) {
    portionQuantity = value;
    quantity = value.is_number() && portionWeight.is_number() ? product(value, portionWeight) : Json();
  } else {
    quantity = value;
  }
}

void ProducedItemRow::measurementItemChanged(const QString& unitId, const ProducedItemUnits& units) {
  if (unitId == QStringLiteral("portion")) {
    Json weight = portionWeight;
    if (!weight.is_number() && itemId && units.preparationPortionWeight) {
      if (const std::optional<double> w = units.preparationPortionWeight(*itemId)) weight = Json(*w);
    }
    // Leaves the row wholly unchanged when no positive weight is known; this also keeps the
    // division below from dividing by zero.
    if (!weight.is_number() || !(weight.get<double>() > 0)) return;
    portionWeight = weight;
    portionQuantity = quantity.is_number() ? Json(quantity.get<double>() / weight.get<double>()) : Json();
    quantityUnit = QStringLiteral("portion");
    measurementItemId = units.gramId;
    return;
  }
  // The number in `quantity` is not converted to the new unit. `portionWeight` stays, so a return
  // to portions needs no new lookup.
  quantityUnit.reset();
  portionQuantity = Json();
  measurementItemId = unitId;
}

bool producedRowComplete(const Json& map) {
  const Json quantity = numberAt(map, "quantity");
  if (!quantity.is_number() || isZero(quantity)) return false;
  if (!textAt(map, "measurementItemId")) return false;
  const auto id = textAt(map, "itemId");
  const auto name = textAt(map, "itemName");
  return id && !id->isEmpty() && name && !name->isEmpty();
}

namespace {
bool hiddenRow(const Json& map) {
  const Json* hidden = map.is_object() ? json::member(map, "hidden") : nullptr;
  return hidden && hidden->is_boolean() && hidden->get<bool>();
}
}  // namespace

bool producedRowsValid(const std::vector<Json>& rows) {
  bool any = false;
  for (const Json& row : rows) {
    if (hiddenRow(row)) continue;
    if (!producedRowComplete(row)) return false;
    any = true;
  }
  return any;
}

Json producedItemsToSend(const std::vector<Json>& rows) {
  Json out = Json::array();
  for (const Json& row : rows)
    if (!hiddenRow(row)) out.push_back(row);
  return out;
}

bool sameProduction(const Json& listed, const Json& sent) {
  if (json::lenientText(listed, "organizationId") != json::lenientText(sent, "organizationId")) return false;
  return sameStockDocument(listed, sent, "producedItems");
}

}  // namespace zelmora::stock
