/*
 * Converts a draught tap, together with the keg connected to it, to and from JSON. The keg does
 * its own reading, writing and copying; a null pointer stands for a free tap throughout.
 */
#include "records/draft_tap.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<DraftTap> DraftTap::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("taps element", "a map");
  auto t = std::make_shared<DraftTap>();
  t->id = rj::reqId(json);
  t->cloudPrefix = rj::optText(json, "cloudPrefix");
  t->organizationId = rj::reqText(json, "organizationId");
  t->name = rj::reqText(json, "name");
  t->hasKegHistory = rj::exactlyTrue(json, "hasKegHistory");
  // A missing key and a JSON null both leave the tap free, which matches the null that toJson
  // writes for it.
  if (json.contains("currentKeg") && !json["currentKeg"].is_null()) t->currentKeg = TapKeg::fromJson(json["currentKeg"]);
  return t;
}

Json DraftTap::toJson() const {
  rj::ObjectWriter w(6);
  w.put("_id", u8(id));
  w.put("cloudPrefix", rj::text(cloudPrefix));
  w.put("organizationId", u8(organizationId));
  w.put("name", u8(name));
  w.put("hasKegHistory", hasKegHistory);
  w.put("currentKeg", currentKeg ? currentKeg->toJson() : Json());
  return w.take();
}

std::shared_ptr<DraftTap> DraftTap::makeCopy() const {
  auto t = std::make_shared<DraftTap>(*this);
  // The member-wise copy shares the keg with this tap; copying the keg too keeps a later change to
  // one tap's keg out of the other.
  if (currentKeg) t->currentKeg = currentKeg->makeCopy();
  return t;
}

}  // namespace zelmora::sales
