/*
 * Reads a write-off reason from JSON and writes it back under the same four keys. The id is handed
 * to fromJson by its caller, or by fromRow, which takes it from the row.
 */
#include "records/writeoff_category.h"

#include "records/record_json.h"

namespace zelmora::stock {

namespace rj = sales::rj;

std::shared_ptr<WriteoffCategory> WriteoffCategory::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("writeoff category", "a map");
  auto out = std::make_shared<WriteoffCategory>();
  out->id = id;
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->name = rj::reqText(json, "name");
  // An absent order stays empty and does not become 0, which would be a sort key of its own.
  out->order = rj::optNumber(json, "order");
  return out;
}

std::shared_ptr<WriteoffCategory> WriteoffCategory::fromRow(const Json& row) {
  // Reading "_id" below needs a map, and fromJson checks only afterwards.
  if (!row.is_object()) json::fail("writeoff category", "a map");
  return fromJson(row, rj::reqId(row));
}

Json WriteoffCategory::toJson() const {
  rj::ObjectWriter w(4);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("order", rj::number(order));
  return w.take();
}

QString WriteoffCategory::toString() const {
  return name + QStringLiteral(" (id: ") + id + QStringLiteral(", order: ") + rj::show(order) + u')';
}

}  // namespace zelmora::stock
