/*
 * Reads suppliers and customers of the stock documents from JSON and writes them in two shapes:
 * the full record, and a short item map for pickers. Both readers end in fromJson, which takes the
 * id from its caller.
 */
#include "records/counteragent.h"

#include "records/record_json.h"

namespace zelmora::stock {

namespace rj = sales::rj;

std::shared_ptr<Counteragent> Counteragent::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("counteragent", "a map");
  auto out = std::make_shared<Counteragent>();
  out->id = id;
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->name = rj::reqText(json, "name");
  out->type = rj::optText(json, "type");
  return out;
}

std::shared_ptr<Counteragent> Counteragent::fromRow(const Json& row) {
  // Checked here as well as in fromJson, because reqId reads the row before fromJson is entered.
  if (!row.is_object()) json::fail("counteragent", "a map");
  return fromJson(row, rj::reqId(row));
}

Json Counteragent::toJson() const {
  rj::ObjectWriter w(4);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("type", rj::text(type));
  return w.take();
}

Json Counteragent::toItemMap() const {
  rj::ObjectWriter w(3);
  w.put("itemId", u8(id));
  w.put("itemName", u8(name));
  // A fixed word naming the kind of item; the supplier or customer role in the field type is not
  // part of this map.
  w.put("type", "counteragent");
  return w.take();
}

QString Counteragent::toString() const {
  return u'{' + name + u", id: " + id + u", type: " + rj::show(type) + u'}';
}

}  // namespace zelmora::stock
