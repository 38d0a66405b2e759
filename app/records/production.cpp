#include "records/production.h"

#include "records/record_json.h"
#include "records/stock_document.h"

namespace zelmora::stock {

namespace dj = document_json;
namespace rj = sales::rj;

std::shared_ptr<Production> Production::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("production", "a map");
  auto out = std::make_shared<Production>();
  out->id = std::move(id);
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->organizationId = dj::text(json, "organizationId");
  out->warehouseId = dj::text(json, "warehouseId");
  out->producedItems = dj::value(json, "producedItems");
  if (!out->producedItems.is_null() && !out->producedItems.is_array()) json::fail("producedItems", "a list");
  out->staffId = dj::text(json, "staffId");
  out->staffName = dj::text(json, "staffName");
  out->createdDateTime = dj::dateTime(json, "createdDateTime");
  return out;
}

std::shared_ptr<Production> Production::fromRow(const Json& row) {
  if (!row.is_object()) json::fail("production", "a map");
  return fromJson(row, dj::text(row, "_id"));
}

Json Production::toJson() const {
  rj::ObjectWriter w(8);
  w.put("_id", dj::textJson(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("organizationId", dj::textJson(organizationId));
  w.put("warehouseId", dj::textJson(warehouseId));
  w.put("producedItems", producedItems);
  w.put("staffId", dj::textJson(staffId));
  w.put("staffName", dj::textJson(staffName));
  w.put("createdDateTime", dj::utcIsoJson(createdDateTime));
  return w.take();
}

QString Production::toString() const {
  return id.value_or(QStringLiteral("null")) + QStringLiteral(" (organizationId: ") +
         organizationId.value_or(QStringLiteral("null")) + QStringLiteral(", items: ") + qs(producedItems.dump()) +
         QStringLiteral(")");
}

}  // namespace zelmora::stock
