/*
 * Reads and writes a transfer, leaving the fields shared with other stock documents to the base
 * class: readFields takes them in, and writeHead and writeTrail put them around the three keys
 * written here.
 */
#include "records/transfer.h"

#include "records/record_json.h"
#include "records/stock_document.h"

namespace zelmora::stock {

namespace dj = document_json;
namespace rj = sales::rj;

std::shared_ptr<Transfer> Transfer::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("transfer", "a map");
  auto out = std::make_shared<Transfer>();
  out->readFields(json, std::move(id));
  out->transferItems = dj::value(json, "transferItems");
  return out;
}

std::shared_ptr<Transfer> Transfer::fromRow(const Json& row) {
  // Checked here too, because "_id" is read before fromJson makes its own check.
  if (!row.is_object()) json::fail("transfer", "a map");
  return fromJson(row, dj::text(row, "_id"));
}

Json Transfer::toJson() const {
  rj::ObjectWriter w(15);
  writeHead(w);
  w.put("sourceWarehouseId", dj::textJson(sourceWarehouseId));
  w.put("targetWarehouseId", dj::textJson(targetWarehouseId));
  w.put("transferItems", transferItems);
  writeTrail(w);
  return w.take();
}

}  // namespace zelmora::stock
