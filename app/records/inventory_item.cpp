/*
 * Reads one item of a checklist and writes it back. The weekday flags travel from reader to writer
 * as a list of pairs, which keeps the order in which they were met, and takesPartOn searches that
 * list from the front. The limits and the latest value are passed through without being compared
 * with each other.
 */
#include "records/inventory_item.h"

#include "records/record_json.h"
#include "records/stock_document.h"

namespace zelmora::stock {

namespace rj = sales::rj;
namespace dj = document_json;

namespace {

std::vector<std::pair<QString, bool>> weekdaysFromJson(const Json& json) {
  std::vector<std::pair<QString, bool>> out;
  const Json* map = json::member(json, "weekdayParticipationMap");
  // An absent or null map gives an empty list, for which takesPartOn answers false on every day.
  if (!map || map->is_null()) return out;
  if (!map->is_object()) json::fail("weekdayParticipationMap", "a map");
  for (const auto& [key, value] : map->items()) {
    // A null value keeps this false, but the day is still listed: {"monday": null} is read as
    // monday off and goes back out as the text "false".
    bool on = false;
    if (value.is_boolean()) {
      on = value.get<bool>();
    } else if (value.is_string() && (value.get<std::string>() == "true" || value.get<std::string>() == "false")) {
      // The terminal writes the map back with texts; they must read back as the same days.
      on = value.get<std::string>() == "true";
    } else if (!value.is_null()) {
      // Reached by numbers, lists, maps and other texts. The texts are matched exactly, so "True"
      // fails as well, and the failure names the weekday key.
      json::fail(key, "a boolean");
    }
    out.emplace_back(qs(key), on);
  }
  return out;
}

}  // namespace

InventoryItem InventoryItem::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("inventory item", "a map");
  InventoryItem out;
  out.cloudPrefix = rj::reqText(json, "cloudPrefix");
  out.ingredientId = rj::reqText(json, "ingredientId");
  out.measurementItemId = rj::reqText(json, "measurementItemId");
  out.weekdayParticipationMap = weekdaysFromJson(json);
  out.warningLimit = rj::optNumber(json, "warningLimit");
  out.warningMaxLimit = rj::optNumber(json, "warningMaxLimit");
  out.latestValue = rj::optNumber(json, "latestValue");
  out.quantityUnit = rj::optText(json, "quantityUnit");
  out.latestValueUpdateDateTime = dj::dateTime(json, "latestValueUpdateDateTime");
  return out;
}

Json InventoryItem::toJson() const {
  rj::ObjectWriter w(9);
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("ingredientId", u8(ingredientId));
  w.put("measurementItemId", u8(measurementItemId));
  // Unlike the limits, which go out as null when absent, an unset or empty unit leaves its key
  // out; the map then has eight keys instead of nine.
  if (quantityUnit && !quantityUnit->isEmpty()) w.put("quantityUnit", u8(*quantityUnit));
  rj::ObjectWriter days(weekdayParticipationMap.size());
  for (const auto& [day, on] : weekdayParticipationMap) days.put(u8(day), on ? "true" : "false");
  w.put("weekdayParticipationMap", days.take());
  w.put("warningLimit", rj::number(warningLimit));
  w.put("warningMaxLimit", rj::number(warningMaxLimit));
  w.put("latestValue", rj::number(latestValue));
  w.put("latestValueUpdateDateTime", dj::plainJson(latestValueUpdateDateTime));
  return w.take();
}

bool InventoryItem::takesPartOn(const QString& weekday) const {
  // The comparison is case-sensitive, so "Monday" does not find "monday". A day that is not listed
  // counts as off.
  for (const auto& [day, on] : weekdayParticipationMap)
    if (day == weekday) return on;
  return false;
}

QString InventoryItem::toString() const {
  QStringList days;
  // The + operators bind before <<, so each day becomes a single list entry holding its name and
  // flag.
  for (const auto& [day, on] : weekdayParticipationMap) days << day + u": " + rj::show(on);
  return u"(cloudPrefix: " + cloudPrefix + u", ingredientId: " + ingredientId + u", latestValue: " +
         rj::show(latestValue) + u", warningLimit: " + rj::show(warningLimit) + u", measurementItemId: " +
         measurementItemId + u", weekdayParticipationMap: {" + days.join(QStringLiteral(", ")) + u"})";
}

}  // namespace zelmora::stock
