/*
 * Carries a cash category between JSON and memory under the same keys. The id travels apart from
 * the map on the way in: fromJson takes it as an argument and does not look at "_id", while toJson
 * writes it there.
 */
#include "records/transaction_category.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<TransactionCategory> TransactionCategory::fromJson(const Json& json,
                                                                   const std::optional<QString>& id) {
  // Checked first, so that the key reads below run on a map.
  if (!json.is_object()) json::fail("transactionCategory", "a map");
  auto c = std::make_shared<TransactionCategory>();
  c->id = id;
  c->cloudPrefix = rj::reqText(json, "cloudPrefix");
  c->name = rj::reqText(json, "name");
  c->availableOnTerminal = json::reqBool(json, "availableOnTerminal");
  return c;
}

Json TransactionCategory::toJson() const {
  // The 4 equals the number of keys put below.
  rj::ObjectWriter w(4);
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("availableOnTerminal", availableOnTerminal);
  return w.take();
}

QString TransactionCategory::toString() const {
  return u"{id: " + rj::show(id) + u", name: " + name + u", availableOnTerminal: " + rj::show(availableOnTerminal) +
         u'}';
}

}  // namespace zelmora::sales
