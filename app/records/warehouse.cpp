/*
 * Reads a warehouse from JSON and writes it back under the same keys. fromRow takes the id out of
 * the row and passes the rest of the work to fromJson, which itself never looks at "_id".
 */
#include "records/warehouse.h"

#include "records/record_json.h"

namespace zelmora::stock {

namespace rj = sales::rj;

std::shared_ptr<Warehouse> Warehouse::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("warehouse", "a map");
  auto out = std::make_shared<Warehouse>();
  out->id = id;
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->name = rj::reqText(json, "name");
  out->organizationId = rj::optText(json, "organizationId");
  // An absent flag stays empty here and becomes false only in the allows... getters, so writing
  // the record back does not turn it into a stored false.
  out->allowNegativeMoves = rj::optFlag(json, "allowNegativeMoves");
  out->allowNegativeWriteoffs = rj::optFlag(json, "allowNegativeWriteoffs");
  return out;
}

std::shared_ptr<Warehouse> Warehouse::fromRow(const Json& row) {
  // The row must be a map before its "_id" can be read.
  if (!row.is_object()) json::fail("warehouse", "a map");
  return fromJson(row, rj::reqId(row));
}

Json Warehouse::toJson() const {
  rj::ObjectWriter w(6);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("organizationId", rj::text(organizationId));
  w.put("allowNegativeMoves", rj::flag(allowNegativeMoves));
  w.put("allowNegativeWriteoffs", rj::flag(allowNegativeWriteoffs));
  return w.take();
}

QString Warehouse::toString() const {
  return name + u" (organizationId: " + rj::show(organizationId) + u", id: " + id + u')';
}

}  // namespace zelmora::stock
