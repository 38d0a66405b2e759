/*
 * Keeps one write-off row as a JSON map and applies the form's actions to it: picking an item,
 * choosing a unit, typing an amount and clearing. Each action gathers its changes in a map and
 * merges them through update, so keys it does not name survive. `amount` is the quantity that
 * validation and the limit check read, even when the user counts portions. In portions the typed
 * number goes to `portionQuantity`, and `amount` is derived from it through `portionWeight`. The
 * field texts are always computed from the map after the merge.
 */
#include "services/stock/writeoff_draft_item.h"

#include "records/measurement_item.h"
#include "records/writeoff.h"
#include "utils/number_text.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zelmora::stock {

namespace {

// A key holding null counts as absent, but an empty text counts as present.
bool present(const Json& data, const char* key) {
  const Json* v = data.is_object() ? json::member(data, key) : nullptr;
  return v && !v->is_null();
}

Json idOrNull(const MeasurementItemPtr& unit) { return unit ? textOrNull(unit->id) : Json(); }
Json nameOrNull(const MeasurementItemPtr& unit) { return unit ? Json(u8(unit->name)) : Json(); }

Json numberOrNull(const std::optional<double>& v) { return v ? Json(*v) : Json(); }

}  // namespace

std::optional<double> writeoffNumber(const Json& data, const char* key) {
  const Json* v = data.is_object() ? json::member(data, key) : nullptr;
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<QString> writeoffText(const Json& data, const char* key) {
  const Json* v = data.is_object() ? json::member(data, key) : nullptr;
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

void WriteoffDraftItem::update(const Json& changes) {
  if (!data.is_object()) data = Json::object();
  if (!changes.is_object()) return;
  // A null in `changes` overwrites the old value and keeps the key; nothing is erased from the
  // map.
  for (auto it = changes.begin(); it != changes.end(); ++it) data[it.key()] = it.value();
}

// The amount must be a finite number above 0, so a row whose text did not parse, which stores
// null, is not valid.
bool WriteoffDraftItem::isValid() const {
  if (!present(data, "itemId") || !present(data, "itemName") || !present(data, "measurementItemId")) return false;
  const std::optional<QString> type = writeoffText(data, "type");
  if (!type || (*type != u"ingredient" && *type != u"preparation" && *type != u"product")) return false;
  const std::optional<double> amount = writeoffNumber(data, "amount");
  return amount && std::isfinite(*amount) && *amount > 0;
}

bool WriteoffDraftItem::inPortions() const { return writeoffText(data, "quantityUnit") == u"portion"; }

Json WriteoffDraftItem::toJson() const {
  Json out = Json::object();
  out["data"] = data;
  out["photo"] = textOrNull(photo);
  out["writeoff"] = writeoff ? writeoff->toJson() : Json();
  out["sent"] = sent;
  return out;
}

WriteoffDraftItem WriteoffDraftItem::fromJson(const Json& kept) {
  WriteoffDraftItem row;
  if (!kept.is_object()) json::fail("kept write-off row", "a map");
  row.data = json::reqObject(kept, "data");
  row.photo = json::optString(kept, "photo");
  if (const Json* w = json::member(kept, "writeoff"); w && !w->is_null()) row.writeoff = Writeoff::fromJson(*w, std::nullopt);
  const Json* sent = json::member(kept, "sent");
  // A missing or non-boolean flag reads as not sent.
  row.sent = sent && sent->is_boolean() && sent->get<bool>();
  return row;
}

Json parseWriteoffAmount(const QString& input) {
  static const QRegularExpression decimal(QStringLiteral("^[0-9]+([.][0-9]*)?$"));
  QString t = input;
  t.replace(u',', u'.');
  if (!decimal.match(t).hasMatch()) return Json();
  if (!t.contains(u'.')) {
    bool ok = false;
    const qint64 whole = t.toLongLong(&ok);
    // Digits too long for 64 bits fall through and are read as a double.
    if (ok) return Json(whole);
  }
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return Json();
  return Json(v);
}

QString writeoffNumberText(const Json& value) {
  // Integers are tested first because is_number is true for them too, and they would otherwise be
  // printed through double.
  if (value.is_number_integer()) return numberText(value.get<qint64>());
  if (value.is_number()) return numberText(value.get<double>());
  return QString();
}

QString writeoffAmountText(const Json& data) {
  const Json* v = data.is_object() ? json::member(data, "amount") : nullptr;
  return v ? writeoffNumberText(*v) : QString();
}

QString writeoffFieldText(const Json& data) {
  if (writeoffText(data, "quantityUnit") == u"portion") {
    const Json* v = json::member(data, "portionQuantity");
    return v ? writeoffNumberText(*v) : QString();
  }
  return writeoffAmountText(data);
}

// The amount is left out of the changes, so a number typed before the pick stays with the new
// item.
QString writeoffPickItem(WriteoffDraftItem& row, const Json& picked, const WriteoffRowUnits& units) {
  // The unit lookup gets just the new type and id, so the previous item's unit and portions cannot
  // influence it.
  Json probe = Json::object();
  probe["type"] = picked.is_object() ? picked.value("type", Json()) : Json();
  probe["itemId"] = picked.is_object() ? picked.value("itemId", Json()) : Json();
  const std::vector<MeasurementItemPtr> list = units.available ? units.available(probe, false, std::nullopt)
                                                               : std::vector<MeasurementItemPtr>{};
  // The first unit offered becomes the row's unit; without one, both unit keys are set to null.
  const MeasurementItemPtr first = list.empty() ? nullptr : list.front();
  Json changes = Json::object();
  changes["quantityUnit"] = nullptr;
  changes["portionQuantity"] = nullptr;
  // The old weight has to go: writeoffChooseUnit prefers a weight already in the row and would
  // apply it to the new item.
  changes["portionWeight"] = nullptr;
  changes["itemId"] = probe["itemId"];
  changes["itemName"] = picked.is_object() ? picked.value("itemName", Json()) : Json();
  changes["type"] = probe["type"];
  changes["measurementItemId"] = idOrNull(first);
  changes["measurementItemName"] = nameOrNull(first);
  row.update(changes);
  return writeoffAmountText(row.data);
}

// The amount survives here as well, and the returned text shows it.
QString writeoffClearForMode(WriteoffDraftItem& row) {
  Json changes = Json::object();
  for (const char* key : {"quantityUnit", "portionQuantity", "portionWeight", "itemId", "itemName", "type",
                          "measurementItemId", "measurementItemName"})
    changes[key] = nullptr;
  row.update(changes);
  return writeoffAmountText(row.data);
}

QString writeoffChooseUnit(WriteoffDraftItem& row, const sales::MeasurementItem& unit, const WriteoffRowUnits& units) {
  Json changes = Json::object();
  if (unit.id == u"portion") {
    // A weight kept in the row wins, and the catalog is asked only when there is none.
    std::optional<double> weight = writeoffNumber(row.data, "portionWeight");
    if (!weight) {
      const std::optional<QString> id = writeoffText(row.data, "itemId");
      if (id && units.preparationPortionWeight) weight = units.preparationPortionWeight(*id);
    }
    const std::optional<double> amount = writeoffNumber(row.data, "amount");
    changes["quantityUnit"] = "portion";
    changes["portionWeight"] = numberOrNull(weight);
    // The amount itself stays as it is: 500 with a portion weight of 250 becomes 2 portions.
    // Without an amount or with a weight of 0 the count is null, which avoids a division by zero.
    changes["portionQuantity"] =
        amount && weight && *weight != 0 ? Json(*amount / *weight) : Json();
    // Portions are derived from grams, so the row's real unit becomes the gram unit.
    changes["measurementItemId"] = idOrNull(units.gramUnit);
    changes["measurementItemName"] = nameOrNull(units.gramUnit);
  } else {
    // `portionWeight` is left in place, so switching back to portions finds it again.
    changes["quantityUnit"] = nullptr;
    changes["portionQuantity"] = nullptr;
    changes["measurementItemId"] = textOrNull(unit.id);
    changes["measurementItemName"] = u8(unit.name);
  }
  row.update(changes);
  return writeoffFieldText(row.data);
}

void writeoffAmountTyped(WriteoffDraftItem& row, const QString& text) {
  const Json v = parseWriteoffAmount(text);
  Json changes = Json::object();
  if (row.inPortions()) {
    const std::optional<double> weight = writeoffNumber(row.data, "portionWeight");
    changes["portionQuantity"] = v;
    // Typing 3 with a portion weight of 250 stores an amount of 750. Without a weight the typed
    // count is kept, but the amount becomes null and the row is not valid.
    changes["amount"] = v.is_number() && weight ? Json(v.get<double>() * *weight) : Json();
  } else {
    changes["amount"] = v;
  }
  row.update(changes);
}

bool writeoffOverLimit(const Json& data, std::optional<double> available) {
  const std::optional<double> amount = writeoffNumber(data, "amount");
  // An unknown amount or availability is never over the limit, and neither is an amount equal to
  // what is available.
  return amount && available && *amount > *available;
}

QString writeoffAvailableValue(const Json& data, double available) {
  double shown = available;
  if (writeoffText(data, "quantityUnit") == u"portion") {
    const std::optional<double> weight = writeoffNumber(data, "portionWeight");
    // An availability of 1000 with a portion weight of 250 is shown as "4.00"; without a usable
    // weight the value stays undivided.
    if (weight && *weight != 0) shown = available / *weight;
  }
  return QString::number(shown, 'f', 2);
}

}  // namespace zelmora::stock
