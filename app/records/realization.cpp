#include "records/realization.h"

#include "records/record_json.h"
#include "records/stock_document.h"

namespace zelmora::stock {

namespace dj = document_json;
namespace rj = sales::rj;

std::shared_ptr<Realization> Realization::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("realization", "a map");
  auto out = std::make_shared<Realization>();
  out->readFields(json, std::move(id));
  out->businessUnitId = dj::text(json, "businessUnitId");
  out->counteragentId = dj::text(json, "counteragentId");
  out->items = dj::value(json, "items");
  out->paid = dj::exactlyTrue(json, "paid");
  return out;
}

std::shared_ptr<Realization> Realization::fromRow(const Json& row) {
  if (!row.is_object()) json::fail("realization", "a map");
  return fromJson(row, dj::text(row, "_id"));
}

Json Realization::toJson() const {
  rj::ObjectWriter w(17);
  writeHead(w);
  w.put("sourceWarehouseId", dj::textJson(sourceWarehouseId));
  w.put("businessUnitId", dj::textJson(businessUnitId));
  w.put("targetWarehouseId", dj::textJson(targetWarehouseId));
  w.put("counteragentId", dj::textJson(counteragentId));
  w.put("items", items);
  writeTrail(w);
  return w.take();
}

}  // namespace zelmora::stock
