/*
 * Builds money transactions in two ways, from a JSON map or fresh from given arguments, and writes
 * either kind back to JSON. The id always comes from outside the map, so a fresh transaction has
 * none until someone sets it. The amount stays a Number from reading to writing and is not turned
 * into a double on the way.
 */
#include "records/transaction.h"

#include "records/record_json.h"
#include "utils/clock.h"
#include "utils/technical_name.h"

namespace zelmora::sales {

std::shared_ptr<Transaction> Transaction::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("transaction", "a map");
  auto t = std::make_shared<Transaction>();
  // An "_id" inside the map is not read, although toJson writes one. A caller reading back such a
  // map has to pass the id itself.
  t->id = id;
  t->cloudPrefix = rj::reqText(json, "cloudPrefix");
  t->type = rj::reqText(json, "type");
  // The prefix, type and amount are the required values; the fields below are read as optional.
  t->amount = rj::reqNumber(json, "amount");
  t->transactionTechnicalName = rj::optText(json, "transactionTechnicalName");
  t->organizationId = rj::optText(json, "organizationId");
  t->transactionCategoryId = rj::optText(json, "transactionCategoryId");
  t->shiftTechnicalName = rj::optText(json, "shiftTechnicalName");
  t->businessUnitId = rj::optText(json, "businessUnitId");
  t->createdDateTime = rj::optDateTime(json, "createdDateTime");
  t->comments = rj::optText(json, "comments");
  t->staffCreatedName = rj::optText(json, "staffCreatedName");
  return t;
}

Json Transaction::toJson() const {
  rj::ObjectWriter w(12);
  // The key is written even for a transaction that has no id yet.
  w.put("_id", rj::text(id));
  w.put("transactionTechnicalName", rj::text(transactionTechnicalName));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("shiftTechnicalName", rj::text(shiftTechnicalName));
  w.put("businessUnitId", rj::text(businessUnitId));
  w.put("organizationId", rj::text(organizationId));
  w.put("transactionCategoryId", rj::text(transactionCategoryId));
  w.put("amount", amount.toJson());
  w.put("type", u8(type));
  // As held: a local value without a zone letter, a UTC one with "Z".
  w.put("createdDateTime", rj::dateIso(createdDateTime));
  w.put("comments", rj::text(comments));
  w.put("staffCreatedName", rj::text(staffCreatedName));
  return w.take();
}

QString Transaction::toString() const {
  // Leaves out the cloud prefix, category, technical name, creation time and staff name, so two
  // different transactions can print alike.
  return u"{id: " + rj::show(id) + u", amount: " + amount.toString() + u", type: " + type + u", businessUnitId: " +
         rj::show(businessUnitId) + u", shiftTechnicalName: " + rj::show(shiftTechnicalName) +
         u", organizationId: " + rj::show(organizationId) + u", comments: " + rj::show(comments) + u'}';
}

// The arguments are taken over as they are, with no check of type or amount. The id and
// organizationId are not set here, so a caller that needs them must fill them in afterwards.
std::shared_ptr<Transaction> Transaction::generateNewTransaction(const NewTransaction& args) {
  auto t = std::make_shared<Transaction>();
  // The name is generated on each call rather than taken from the arguments, so a repeated call
  // makes a further transaction and does not return the first.
  t->transactionTechnicalName = newTechnicalName();
  // The time comes from the application clock, and toJson later writes it without converting its
  // zone.
  t->createdDateTime = appClock().now();
  t->amount = args.amount;
  t->type = args.type;
  t->cloudPrefix = args.cloudPrefix;
  t->businessUnitId = args.businessUnitId;
  t->shiftTechnicalName = args.shiftTechnicalName;
  t->transactionCategoryId = args.transactionCategoryId;
  t->comments = args.comments;
  t->staffCreatedName = args.staffCreatedName;
  return t;
}

}  // namespace zelmora::sales
