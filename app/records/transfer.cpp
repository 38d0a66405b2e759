#include "records/transfer.h"

#include "records/record_json.h"
#include "records/stock_document.h"

namespace zelmora::stock {

namespace dj = document_json;
namespace rj = sales::rj;

std::shared_ptr<Transfer> Transfer::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("transfer", "a map");
  auto out = std::make_shared<Transfer>();
  out->id = std::move(id);
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->sourceWarehouseId = dj::text(json, "sourceWarehouseId");
  out->targetWarehouseId = dj::text(json, "targetWarehouseId");
  out->transferItems = dj::value(json, "transferItems");
  out->useRetailPricesInIngredients = dj::exactlyTrue(json, "useRetailPricesInIngredients");
  out->status = dj::text(json, "status");
  out->staffId = dj::text(json, "staffId");
  out->staffName = dj::text(json, "staffName");
  out->acceptedStaffId = dj::text(json, "acceptedStaffId");
  out->acceptedStaffName = dj::text(json, "acceptedStaffName");
  out->rejectedStaffId = dj::text(json, "rejectedStaffId");
  out->rejectedStaffName = dj::text(json, "rejectedStaffName");
  out->createdDateTime = dj::dateTime(json, "createdDateTime");
  out->acceptedDateTime = dj::dateTime(json, "acceptedDateTime");
  out->rejectedDateTime = dj::dateTime(json, "rejectedDateTime");
  return out;
}

std::shared_ptr<Transfer> Transfer::fromRow(const Json& row) {
  if (!row.is_object()) json::fail("transfer", "a map");
  return fromJson(row, dj::text(row, "_id"));
}

Json Transfer::toJson() const {
  rj::ObjectWriter w(15);
  w.put("_id", dj::textJson(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("sourceWarehouseId", dj::textJson(sourceWarehouseId));
  w.put("targetWarehouseId", dj::textJson(targetWarehouseId));
  w.put("transferItems", transferItems);
  w.put("status", dj::textJson(status));
  w.put("staffId", dj::textJson(staffId));
  w.put("staffName", dj::textJson(staffName));
  w.put("acceptedStaffId", dj::textJson(acceptedStaffId));
  w.put("acceptedStaffName", dj::textJson(acceptedStaffName));
  w.put("rejectedStaffId", dj::textJson(rejectedStaffId));
  w.put("rejectedStaffName", dj::textJson(rejectedStaffName));
  w.put("createdDateTime", dj::utcIsoJson(createdDateTime));
  w.put("acceptedDateTime", dj::plainJson(acceptedDateTime));
  w.put("rejectedDateTime", dj::plainJson(rejectedDateTime));
  return w.take();
}

}  // namespace zelmora::stock
