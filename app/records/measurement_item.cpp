/*
 * Reads a unit of measure from a JSON map and an id given by the caller, and writes it with that
 * id placed in the map. The root unit is referred to by id only and is not looked up here.
 */
#include "records/measurement_item.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<MeasurementItem> MeasurementItem::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("measurementItem", "a map");
  auto m = std::make_shared<MeasurementItem>();
  m->id = id;
  m->rootMeasurementItemId = rj::optText(json, "rootMeasurementItemId");
  m->name = rj::reqText(json, "name");
  m->cloudPrefix = rj::reqText(json, "cloudPrefix");
  // Read independently of the root id: a unit with one and without the other is accepted, so test
  // both before converting.
  m->weightInRoot = rj::optNumber(json, "weightInRoot");
  return m;
}

Json MeasurementItem::toJson() const {
  rj::ObjectWriter w;
  w.put("_id", rj::text(id));
  w.put("rootMeasurementItemId", rj::text(rootMeasurementItemId));
  w.put("name", u8(name));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("weightInRoot", rj::number(weightInRoot));
  return w.take();
}

QString MeasurementItem::toString() const {
  return name + u" (id: " + rj::show(id) + u", rootMeasurementItemId: " + rj::show(rootMeasurementItemId) +
         u", name: " + name + u", cloudPrefix: " + cloudPrefix + u")";
}

}  // namespace zelmora::sales
