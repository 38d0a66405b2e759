/*
 * Converts checklists and their nested tasks between JSON maps and shared objects, and renders
 * both as text. Checklist and ChecklistItem pass their task lists through the same three list
 * functions, which call back into ChecklistItem for each entry; this mutual recursion carries
 * sub-tasks to any depth. Nothing here catches a read failure, so one bad task deep in the tree
 * rejects the whole checklist.
 */
#include "records/checklist.h"

#include "records/record_json.h"
#include "records/stock_document.h"

namespace zelmora::checklists {

namespace rj = sales::rj;
namespace dj = stock::document_json;

// Skipped nulls close the gap: [a, null, b] gives a at 0 and b at 1, so positions in the result
// can differ from those in the JSON.
ChecklistItemList readChecklistItems(const Json& json, std::string_view key) {
  ChecklistItemList out;
  const Json* list = json::member(json, key);
  if (!list || list->is_null()) return out;
  if (!list->is_array()) json::fail(key, "a list");
  out.reserve(list->size());
  for (const Json& entry : *list) {
    if (entry.is_null()) continue;
    // ChecklistItem::fromJson checks for a map too, but failing here names the list's own key in
    // the error.
    if (!entry.is_object()) json::fail(key, "a list of maps");
    out.push_back(ChecklistItem::fromJson(entry));
  }
  return out;
}

Json checklistItemsJson(const ChecklistItemList& items) {
  Json list = Json::array();
  // The JSON value has no reserve of its own, so this reaches the array inside it.
  list.get_ref<Json::array_t&>().reserve(items.size());
  // Each pointer is dereferenced unchecked, so a task list must not hold null pointers;
  // readChecklistItems never adds one.
  for (const auto& item : items) list.push_back(item->toJson());
  return list;
}

QString showChecklistItems(const ChecklistItemList& items) {
  QStringList parts;
  for (const auto& item : items) parts << item->toString();
  return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

std::shared_ptr<ChecklistItem> ChecklistItem::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("checklist item", "a map");
  // A task's own id means nothing to the terminal; only its kind is checked.
  if (const Json* id = json::member(json, "_id"); id && !id->is_null() && !id->is_string()) json::fail("_id", "a text");
  auto out = std::make_shared<ChecklistItem>();
  out->itemText = rj::reqText(json, "itemText");
  out->status = rj::optText(json, "status");
  out->staffId = rj::optText(json, "staffId");
  out->staffName = rj::optText(json, "staffName");
  out->subItems = readChecklistItems(json, "subItems");
  out->doneDateTime = dj::dateTime(json, "doneDateTime");
  out->imageLink = rj::optText(json, "imageLink");
  return out;
}

Json ChecklistItem::toJson() const {
  // The 7 equals the number of keys put below; keep the two in step.
  rj::ObjectWriter w(7);
  w.put("itemText", u8(itemText));
  w.put("status", rj::text(status));
  w.put("imageLink", rj::text(imageLink));
  w.put("staffId", rj::text(staffId));
  w.put("staffName", rj::text(staffName));
  w.put("subItems", checklistItemsJson(subItems));
  w.put("doneDateTime", rj::dateIso(doneDateTime));
  return w.take();
}

QString ChecklistItem::toString() const {
  return itemText + u" (status: " + rj::show(status) + u", subItems: " + showChecklistItems(subItems) +
         u", staffName: " + rj::show(staffName) + u", doneDateTime: " + rj::show(doneDateTime) + u")";
}

std::shared_ptr<Checklist> Checklist::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("checklist", "a map");
  auto out = std::make_shared<Checklist>();
  // Taken as the caller passed it, absent included; an "_id" inside the map is not looked at here.
  out->id = std::move(id);
  out->name = rj::reqText(json, "name");
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->organizationId = rj::reqText(json, "organizationId");
  out->cookingPlaceId = rj::reqText(json, "cookingPlaceId");
  out->status = rj::optText(json, "status");
  out->staffId = rj::optText(json, "staffId");
  out->staffName = rj::optText(json, "staffName");
  out->items = readChecklistItems(json, "items");
  out->createdDateTime = dj::dateTime(json, "createdDateTime");
  out->doneDateTime = dj::dateTime(json, "doneDateTime");
  return out;
}

Json Checklist::toJson() const {
  rj::ObjectWriter w(11);
  w.put("_id", rj::text(id));
  w.put("name", u8(name));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("organizationId", u8(organizationId));
  w.put("cookingPlaceId", u8(cookingPlaceId));
  w.put("status", rj::text(status));
  w.put("staffId", rj::text(staffId));
  w.put("staffName", rj::text(staffName));
  w.put("items", checklistItemsJson(items));
  // The two instants go through different writers, so swapping one for the other changes the text
  // format that receivers get.
  w.put("createdDateTime", dj::plainJson(createdDateTime));
  w.put("doneDateTime", rj::dateIso(doneDateTime));
  return w.take();
}

QString Checklist::toString() const {
  return name + u" (status: " + rj::show(status) + u", items: " + showChecklistItems(items) +
         u", createdDateTime: " + rj::show(createdDateTime) + u", doneDateTime: " + rj::show(doneDateTime) + u")";
}

}  // namespace zelmora::checklists
