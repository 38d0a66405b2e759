/*
 * Reads a guest from JSON, writes it back and starts a new one from a phone number. Both readers
 * end in the overload that takes the id, so the field rules exist once.
 */
#include "records/guest.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Guest> Guest::fromJson(const Json& json) {
  // Tested before reqId looks for a key, so that a value that is no map is reported as a bad
  // guest.
  if (!json.is_object()) json::fail("guest", "a map");
  return fromJson(json, rj::reqId(json));
}

// Uses the given id and ignores any "_id" in the map. This is also the way to read a guest written
// with a null "_id", which the other overload rejects.
std::shared_ptr<Guest> Guest::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("guest", "a map");
  auto g = std::make_shared<Guest>();
  g->id = id;
  g->realId = rj::optText(json, "realId");
  g->phone = json::reqString(json, "phone");
  g->name = rj::optText(json, "name");
  g->address = rj::optText(json, "address");
  g->blacklist = rj::optFlag(json, "blacklist");
  g->hardGuest = rj::optFlag(json, "hardGuest");
  g->personalDiscount = rj::optNumber(json, "personalDiscount");
  g->birthdate = rj::optDateTime(json, "birthdate");
  g->freeDelivery = rj::optFlag(json, "freeDelivery");
  g->bonus = rj::optNumber(json, "bonus");
  g->gross = rj::optNumber(json, "gross");
  g->barcode = rj::optText(json, "barcode");
  g->gradeId = rj::optText(json, "gradeId");
  return g;
}

Json Guest::toJson() const {
  rj::ObjectWriter w(keyCount);
  // A guest not yet in the cloud has no id.
  w.put("_id", id.isEmpty() ? Json(nullptr) : Json(u8(id)));
  w.put("realId", rj::text(realId));
  w.put("phone", u8(phone));
  w.put("name", rj::text(name));
  w.put("address", rj::text(address));
  w.put("blacklist", rj::flag(blacklist));
  w.put("hardGuest", rj::flag(hardGuest));
  w.put("personalDiscount", rj::number(personalDiscount));
  w.put("birthdate", rj::dateText(birthdate));
  w.put("freeDelivery", rj::flag(freeDelivery));
  w.put("bonus", rj::number(bonus));
  w.put("gross", rj::number(gross));
  w.put("barcode", rj::text(barcode));
  w.put("gradeId", rj::text(gradeId));
  return w.take();
}

Guest Guest::fromPhone(const QString& phone) {
  Guest g;
  g.phone = phone;
  // A new guest starts with a bonus of 0, not an unknown one; the other optional fields stay
  // absent and are written as null.
  g.bonus = Number(0);
  return g;
}

}  // namespace zelmora::sales
