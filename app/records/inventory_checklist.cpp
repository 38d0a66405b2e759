/*
 * Reads a stocktake together with its items from a JSON map and writes both back. Reading is all
 * or nothing: the first field or item that fails ends the call before an object is returned. The
 * status text and the item index are kept as received and are not compared with the items.
 */
#include "records/inventory_checklist.h"

#include "records/record_json.h"
#include "records/stock_document.h"

namespace zelmora::stock {

namespace rj = sales::rj;
namespace dj = document_json;

std::shared_ptr<InventoryChecklist> InventoryChecklist::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("inventory checklist", "a map");
  auto out = std::make_shared<InventoryChecklist>();
  out->id = std::move(id);
  out->name = rj::reqText(json, "name");
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->organizationId = rj::reqText(json, "organizationId");
  out->warehouseId = rj::optText(json, "warehouseId");
  out->cookingPlaceId = rj::reqText(json, "cookingPlaceId");
  out->type = rj::optText(json, "type");
  out->startedDateTime = dj::dateTime(json, "startedDateTime");
  out->finishedDateTime = dj::dateTime(json, "finishedDateTime");
  // An absent or null index leaves the default 0, the first item. A number such as 2.0 fails,
  // since it is held as a floating-point value. The range is not checked, so compare the index
  // with the size of items before using it.
  if (const Json* index = json::member(json, "activeItemIndex"); index && !index->is_null()) {
    if (!index->is_number_integer()) json::fail("activeItemIndex", "an integer");
    out->activeItemIndex = index->get<qint64>();
  }
  out->status = rj::optText(json, "status");
  // A missing list, null and an empty list all give no items, and toJson writes each of them as
  // [].
  if (const Json* items = json::member(json, "items"); items && !items->is_null()) {
    if (!items->is_array()) json::fail("items", "a list");
    out->items.reserve(items->size());
    for (const Json& item : *items) out->items.push_back(InventoryItem::fromJson(item));
  }
  return out;
}

Json InventoryChecklist::toJson() const {
  rj::ObjectWriter w(12);
  w.put("_id", rj::text(id));
  w.put("name", u8(name));
  w.put("activeItemIndex", activeItemIndex);
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("organizationId", u8(organizationId));
  w.put("warehouseId", rj::text(warehouseId));
  w.put("cookingPlaceId", u8(cookingPlaceId));
  w.put("type", rj::text(type));
  Json list = Json::array();
  // Json has no reserve of its own, so get_ref reaches the array inside it.
  list.get_ref<Json::array_t&>().reserve(items.size());
  // The vector's order is kept, because activeItemIndex refers to positions in it.
  for (const InventoryItem& item : items) list.push_back(item.toJson());
  w.put("items", std::move(list));
  w.put("startedDateTime", dj::plainJson(startedDateTime));
  w.put("finishedDateTime", dj::plainJson(finishedDateTime));
  w.put("status", rj::text(status));
  return w.take();
}

QString InventoryChecklist::toString() const {
  return name + u" (id: " + rj::show(id) + u", name: " + name + u", startedDateTime: " + rj::show(startedDateTime) +
         u", organizationId: " + organizationId + u", cookingPlaceId: " + cookingPlaceId + u")";
}

}  // namespace zelmora::stock
