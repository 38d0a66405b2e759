/*
 * Reads, writes, copies and prints the settings of one business unit. fromJson fails on a value
 * that is not an object, and toJson writes the same 13 keys back. Most flags are optional members,
 * so unset stays distinct from false.
 */
#include "records/business_unit.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<BusinessUnit> BusinessUnit::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("businessUnit", "a map");
  auto b = std::make_shared<BusinessUnit>();
  b->id = rj::reqId(json);
  b->cloudPrefix = rj::reqText(json, "cloudPrefix");
  b->name = rj::reqText(json, "name");
  b->inn = rj::optText(json, "inn");
  b->taxationType = rj::optNumber(json, "taxationType");
  b->nds = rj::optNumber(json, "nds");
  b->fiscalization = rj::optFlag(json, "fiscalization");
  // Unlike the other flags, this one has a default: an absent key reads as true, and toJson then
  // writes that true, so a round trip adds the key.
  b->cashFiscalization = rj::optFlag(json, "cashFiscalization").value_or(true);
  b->chestniyZnak = rj::optFlag(json, "chestniyZnak");
  b->chestniyZnakTspiot = rj::optFlag(json, "chestniyZnakTspiot");
  b->chestniyZnakKktToken = rj::optText(json, "chestniyZnakKktToken");
  b->chestniyZnakCdnList = rj::optList(json, "chestniyZnakCdnList");
  b->rememberCashierAtOpening = rj::optFlag(json, "rememberCashierAtOpening");
  return b;
}

Json BusinessUnit::toJson() const {
  rj::ObjectWriter w(13);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("inn", rj::text(inn));
  w.put("taxationType", rj::number(taxationType));
  w.put("nds", rj::number(nds));
  w.put("fiscalization", rj::flag(fiscalization));
  w.put("cashFiscalization", cashFiscalization);
  w.put("chestniyZnak", rj::flag(chestniyZnak));
  w.put("chestniyZnakTspiot", rj::flag(chestniyZnakTspiot));
  w.put("chestniyZnakKktToken", rj::text(chestniyZnakKktToken));
  w.put("chestniyZnakCdnList", rj::value(chestniyZnakCdnList));
  w.put("rememberCashierAtOpening", rj::flag(rememberCashierAtOpening));
  return w.take();
}

std::shared_ptr<BusinessUnit> BusinessUnit::makeCopy() const {
  auto b = std::make_shared<BusinessUnit>(*this);
  // The member-wise copy above shares the pointer to the list; without this line both units would
  // hold one list.
  b->chestniyZnakCdnList = rj::copyOf(chestniyZnakCdnList);
  return b;
}

// Leaves out chestniyZnakKktToken, which must not reach a log.
QString BusinessUnit::toString() const {
  return u'{' + name + u", inn: " + rj::show(inn) + u", id: " + id + u", taxationType: " + rj::show(taxationType) +
         u", nds: " + rj::show(nds) + u", cdnList: " + rj::show(chestniyZnakCdnList) + u'}';
}

}  // namespace zelmora::sales
