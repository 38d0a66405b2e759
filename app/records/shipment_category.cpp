/*
 * Reads a shipment category from JSON and writes it back as three text keys. fromRow takes the id
 * from the row and leaves the rest to fromJson.
 */
#include "records/shipment_category.h"

#include "records/record_json.h"

namespace zelmora::stock {

namespace rj = sales::rj;

std::shared_ptr<ShipmentCategory> ShipmentCategory::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("shipment category", "a map");
  auto out = std::make_shared<ShipmentCategory>();
  out->id = id;
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->name = rj::reqText(json, "name");
  return out;
}

std::shared_ptr<ShipmentCategory> ShipmentCategory::fromRow(const Json& row) {
  if (!row.is_object()) json::fail("shipment category", "a map");
  // The id is required here, whereas Shipment::fromRow falls back to an empty one. fromJson itself
  // ignores any "_id" in the map.
  return fromJson(row, rj::reqId(row));
}

Json ShipmentCategory::toJson() const {
  rj::ObjectWriter w(3);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  return w.take();
}

QString ShipmentCategory::toString() const { return u'{' + name + QStringLiteral(", id: ") + id + u'}'; }

}  // namespace zelmora::stock
