/*
 * Writes one counted value as a JSON map for sending and as a text for display. The unit decides
 * the form of the map: a count in portions adds three keys to the usual eight.
 */
#include "records/inventory_item_result.h"

#include "records/record_json.h"

namespace zelmora::stock {

namespace rj = sales::rj;

namespace {
Json optionalNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(); }
// Wrapped in an optional Number so that rj::show takes it the way it takes the optional numbers of
// other records.
QString shown(double v) { return rj::show(std::optional<sales::Number>(sales::Number(v))); }
}  // namespace

Json InventoryItemResult::toJson() const {
  rj::ObjectWriter w(11);
  w.put("_id", Json());
  w.put("cloudPrefix", rj::text(cloudPrefix));
  w.put("ingredientId", rj::text(ingredientId));
  w.put("measurementItemId", rj::text(measurementItemId));
  w.put("organizationId", rj::text(organizationId));
  w.put("cookingPlaceId", rj::text(cookingPlaceId));
  w.put("value", value);
  // Portion figures set without the unit "portion" are not sent. With that unit, a missing figure
  // goes out as null.
  if (inPortions()) {
    w.put("quantityUnit", "portion");
    w.put("portionQuantity", optionalNumber(portionQuantity));
    w.put("portionWeight", optionalNumber(portionWeight));
  }
  w.put("insertedDateTime", Json());
  return w.take();
}

QString InventoryItemResult::toString() const {
  return u"(value: " + shown(value) + u", id:" + rj::show(id) + u", cloudPrefix: " + rj::show(cloudPrefix) +
         u", ingredientId: " + rj::show(ingredientId) + u", measurementItemId: " + rj::show(measurementItemId) +
         u", cookingPlaceId: " + rj::show(cookingPlaceId) + u", organizationId: " + rj::show(organizationId) + u")";
}

}  // namespace zelmora::stock
