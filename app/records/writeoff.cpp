/*
 * Builds write-offs in two ways, from JSON the cloud sent and from the values of a form on the
 * terminal, and writes both kinds out through the same toJson. fromRow adds only the reading of
 * "_id" to fromJson. A new write-off has no id, so its technical name is what tells it apart until
 * the cloud gives it one.
 */
#include "records/writeoff.h"

#include "records/record_json.h"
#include "records/stock_document.h"
#include "utils/technical_name.h"

namespace zelmora::stock {

namespace rj = sales::rj;

std::shared_ptr<Writeoff> Writeoff::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("writeoff", "a map");
  auto out = std::make_shared<Writeoff>();
  out->id = std::move(id);
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  // Without a list to copy, the record keeps the empty list it was created with.
  if (const Json* items = json::optArray(json, "items")) out->items = *items;
  out->organizationId = rj::reqText(json, "organizationId");
  out->warehouseId = rj::optText(json, "warehouseId");
  out->losses = rj::optNumber(json, "losses");
  out->imageLink = rj::optText(json, "imageLink");
  out->comments = rj::optText(json, "comments");
  out->createdDateTime = rj::optDateTime(json, "createdDateTime");
  out->staffName = rj::optText(json, "staffName");
  out->staffId = rj::optText(json, "staffId");
  out->category = rj::optText(json, "category");
  out->writeoffTechnicalName = rj::optText(json, "writeoffTechnicalName");
  return out;
}

std::shared_ptr<Writeoff> Writeoff::fromRow(const Json& row) {
  if (!row.is_object()) json::fail("writeoff", "a map");
  // The id is required of a row, while fromJson accepts none from its caller.
  return fromJson(row, json::reqString(row, "_id"));
}

Json Writeoff::toJson() const {
  rj::ObjectWriter w(13);
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  // The field is public and can hold another kind of value. Writing an empty list then keeps the
  // output readable by fromJson, which refuses "items" that is not a list.
  w.put("items", items.is_array() ? items : Json::array());
  w.put("organizationId", u8(organizationId));
  w.put("warehouseId", rj::text(warehouseId));
  w.put("losses", rj::number(losses));
  w.put("imageLink", rj::text(imageLink));
  w.put("comments", rj::text(comments));
  w.put("createdDateTime", document_json::utcIsoJson(createdDateTime));
  w.put("staffName", rj::text(staffName));
  w.put("staffId", rj::text(staffId));
  w.put("category", rj::text(category));
  w.put("writeoffTechnicalName", rj::text(writeoffTechnicalName));
  return w.take();
}

QString Writeoff::toString() const {
  return qs(jsonText(items)) + QStringLiteral(" (id: ") + rj::show(id) + QStringLiteral(", category: ") +
         rj::show(category) + QStringLiteral(", organizationId: ") + organizationId +
         QStringLiteral(", createdDateTime: ") + rj::show(createdDateTime) + u')';
}

std::shared_ptr<Writeoff> Writeoff::generateNewWriteoff(std::optional<QString> category, QString cloudPrefix,
                                                        std::optional<QString> comments,
                                                        std::optional<DateTime> createdDateTime, Json items,
                                                        std::optional<sales::Number> losses, QString organizationId,
                                                        std::optional<QString> staffId,
                                                        std::optional<QString> staffName,
                                                        std::optional<QString> warehouseId) {
  auto out = std::make_shared<Writeoff>();
  out->category = std::move(category);
  // This has to come before the move on the next line, which leaves the prefix unspecified. Each
  // call makes another name, so a retry must send the same record again instead of generating a
  // new one.
  out->writeoffTechnicalName = newCheckTechnicalName(cloudPrefix);  // prefix "_" UUID "_" epoch ms
  out->cloudPrefix = std::move(cloudPrefix);
  out->comments = std::move(comments);
  // The time is the caller's, so it need not agree with the milliseconds inside the technical
  // name.
  out->createdDateTime = std::move(createdDateTime);
  // Anything but a list is dropped for an empty one.
  out->items = items.is_array() ? std::move(items) : Json::array();
  out->losses = std::move(losses);
  out->organizationId = std::move(organizationId);
  out->staffId = std::move(staffId);
  out->staffName = std::move(staffName);
  out->warehouseId = std::move(warehouseId);
  return out;
}

}  // namespace zelmora::stock
