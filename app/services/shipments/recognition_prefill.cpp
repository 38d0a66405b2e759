/*
 * Turns a recognition operation into rows, and each row into a recalculated shipment line.
 * getRecognitionIngredients pairs mapped rows with the document's raw rows by name, and builds new
 * rows from unpaired raw ones with readRecognisedNumber and recognisedUnitName.
 * recognisedShipmentLine then copies a row's known keys, sets the net price where it can and
 * leaves the remaining amounts to ShipmentCosts::recalculateItem. The functions keep no data
 * between calls.
 */
#include "services/shipments/recognition_prefill.h"

#include "services/shipments/shipment_costs.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace zelmora::shipments {

namespace {

// A key's value, null when the row lacks it.
Json rowValue(const Json& row, const char* key) {
  if (!row.is_object()) return Json();
  const Json* v = json::member(row, key);
  return v ? *v : Json();
}

bool rowHas(const Json& row, const char* key) { return !rowValue(row, key).is_null(); }

QString withoutSpaces(QString text) {
  text.removeIf([](QChar c) { return c.isSpace(); });
  return text;
}

// A raw row that reads as goods: a real name, not a total or a tax line, and some amount.
bool rawRowMakesLine(const Json& raw) {
  const Json name = rowValue(raw, "name");
  if (!name.is_string()) return false;
  const QString text = qs(name.get<std::string>());
  // Spaces are left out of the length, so a name such as "a b" counts as two characters and is
  // dropped.
  if (withoutSpaces(text).size() < 3) return false;
  if (text.contains(u"к оплате", Qt::CaseInsensitive) || text.contains(u"ндс", Qt::CaseInsensitive)) return false;
  // A key that is not null is enough, even if its text later fails to read as a number.
  return rowHas(raw, "quantity") || rowHas(raw, "cost") || rowHas(raw, "totalItemCost");
}

Json trimmedText(const Json& value) {
  if (!value.is_string()) return Json();
  return Json(u8(qs(value.get<std::string>()).trimmed()));
}

Json newRowFromRaw(const Json& raw, std::size_t index, const UnitIdByName& unitIdByName) {
  Json row = Json::object();
  row["ingredientId"] = nullptr;
  row["ingredientName"] = nullptr;
  row["originalName"] = rowValue(raw, "name");
  row["matchingName"] = trimmedText(rowValue(raw, "matchingName"));
  // This is the position among the raw rows. Mapped rows carry `recognitionIngredientIndex`
  // instead, which points into the operation's `ingredients`.
  row["recognitionSourceIndex"] = index;
  row["quantity"] = readRecognisedNumber(rowValue(raw, "quantity"));
  row["cost"] = readRecognisedNumber(rowValue(raw, "cost"));
  row["totalItemCost"] = readRecognisedNumber(rowValue(raw, "totalItemCost"));
  row["taxType"] = readRecognisedNumber(rowValue(raw, "taxType"));
  std::optional<QString> unitId;
  // The unit id stays null when the raw unit is not text, when no lookup was given or when the
  // lookup finds nothing.
  if (const auto name = recognisedUnitName(rowValue(raw, "measurementItem")); name && unitIdByName)
    unitId = unitIdByName(*name);
  row["measurementItemId"] = textOrNull(unitId);
  return row;
}

}  // namespace

Json readRecognisedNumber(const Json& value) {
  if (value.is_null()) return Json();
  QString text = value.is_string() ? qs(value.get<std::string>()) : qs(jsonText(value));
  // Spaces go before the patterns are tried, so "1 234" reads as 1234. "1.234,5" turns into
  // "1.234.5", matches neither pattern and gives null.
  text.removeIf([](QChar c) { return c.isSpace() || c == u'|'; });
  text.replace(u',', u'.');
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  // Whole numbers stay integers in the JSON. A run of digits too long for qint64 falls through and
  // is read as a double.
  if (integer.match(text).hasMatch()) {
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok) return Json(whole);
  }
  if (!decimal.match(text).hasMatch()) return Json();
  bool ok = false;
  const double x = text.toDouble(&ok);
  // Text can match the pattern and still overflow, as "1e999" does; it gives null.
  if (!ok || !std::isfinite(x)) return Json();
  return Json(x);
}

std::optional<QString> recognisedUnitName(const Json& raw) {
  if (!raw.is_string()) return std::nullopt;
  QString text = qs(raw.get<std::string>());
  text.removeIf([](QChar c) {
    return c.isSpace() || c == u'.' || c == u'_' || c == u'|' || c == QChar(0x2014) || c == QChar(0x2013) || c == u'-';
  });
  text = text.toLower();
  // The whole text must equal a packaging word: "Упак." is reduced to "упак" and gives "шт", but
  // "упаковка" stays as it is.
  for (const char16_t* packaging : {u"порц", u"упак", u"кор", u"рул", u"набор"})
    if (text == QStringView(packaging)) return QStringLiteral("шт");
  return text;
}

Json getRecognitionIngredients(const stock::RecognitionOperation* operation, const UnitIdByName& unitIdByName) {
  Json result = Json::array();
  if (!operation) return result;
  std::vector<Json> mapped;
  if (operation->ingredients.is_array()) {
    std::size_t index = 0;
    for (const Json& element : operation->ingredients) {
      if (element.is_object()) {
        Json row = element;
        row["recognitionIngredientIndex"] = index;
        mapped.push_back(std::move(row));
      }
      // The index also counts elements that are not objects, so it stays a position in the
      // operation's own array and not in `mapped`.
      ++index;
    }
  }
  const Json& raws = operation->ingredientsObjects;
  // Without raw rows there is no document order to follow, so the mapped rows keep their own.
  if (operation->type == QStringLiteral("CHECK") || !raws.is_array() || raws.empty()) {
    for (Json& row : mapped) result.push_back(std::move(row));
    return result;
  }
  // The mapped rows not yet taken, by their name, in their order (absent names alike).
  std::map<std::string, std::deque<std::size_t>> byName;
  // Names must match exactly, with no trimming or case folding. Rows that share a name queue up in
  // order.
  for (std::size_t m = 0; m < mapped.size(); ++m) byName[jsonText(rowValue(mapped[m], "originalName"))].push_back(m);
  std::vector<bool> taken(mapped.size(), false);
  for (std::size_t i = 0; i < raws.size(); ++i) {
    const Json& raw = raws[i];
    // Each match uses up one mapped row. With mapped rows Milk, Milk and raw rows Milk, Bread,
    // Milk, the result is the first mapped Milk, a new row for Bread if it has an amount, then the
    // second Milk.
    if (const auto it = byName.find(jsonText(rowValue(raw, "name"))); it != byName.end() && !it->second.empty()) {
      const std::size_t m = it->second.front();
      it->second.pop_front();
      // The row is moved out below, so this mark keeps the last loop from adding its emptied
      // remains.
      taken[m] = true;
      result.push_back(std::move(mapped[m]));
      continue;
    }
    if (rawRowMakesLine(raw)) result.push_back(newRowFromRaw(raw, i, unitIdByName));
  }
  // Mapped rows that no raw row claimed go last, so none is lost.
  for (std::size_t m = 0; m < mapped.size(); ++m)
    if (!taken[m]) result.push_back(std::move(mapped[m]));
  return result;
}

Json recognisedShipmentLine(const Json& row, const OffersUnit& offersUnit) {
  Json line = Json::object();
  for (const char* key : {"ingredientId", "ingredientName", "originalName"}) line[key] = rowValue(row, key);
  line["matchingName"] = trimmedText(rowValue(row, "matchingName"));
  line["recognizedIngredientId"] = rowValue(row, "ingredientId");
  for (const char* key : {"recognitionIngredientIndex", "recognitionSourceIndex", "quantity", "taxType"})
    line[key] = rowValue(row, key);
  const std::optional<QString> ingredientId = json::lenientText(line, "ingredientId");
  const std::optional<QString> unitId = row.is_object() ? json::lenientText(row, "measurementItemId") : std::nullopt;
  // A unit the ingredient does not offer becomes null, as does any unit when no check was given.
  // ShipmentForm::isShipmentValid then refuses the line until a unit is chosen.
  line["measurementItemId"] = unitId && offersUnit && offersUnit(ingredientId, *unitId) ? Json(u8(*unitId)) : Json();
  line["previousCost"] = rowValue(row, "previousCost");
  line["totalItemCost"] = rowValue(row, "totalItemCost");
  line["cost"] = rowValue(row, "cost");
  const double q = ShipmentCosts::number(line, "quantity").value_or(0);
  const double t = ShipmentCosts::number(line, "totalItemCost").value_or(0);
  const double v = ShipmentCosts::number(line, "taxType").value_or(0);
  // A total of 240 for 2 units at rate 0.2 gives 240 / (2 × 1.2) = 100 net. It must be set before
  // recalculateItem, which prefers `baseCost` to `cost`. Without a positive quantity and total the
  // key stays absent and recalculateItem uses its own fallbacks.
  if (q > 0 && t > 0) line["baseCost"] = t / (q * (1 + v));
  ShipmentCosts::recalculateItem(line);
  return line;
}

}  // namespace zelmora::shipments
