/*
 * Turns a kitchen station into and out of its JSON record. The caller hands in the id beside the
 * map, while toJson writes it back under "_id". Absent optional values are filled in on writing,
 * so a record that is read and written again need not equal its source.
 */
#include "records/cooking_place.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<CookingPlace> CookingPlace::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("cookingPlace", "a map");
  auto c = std::make_shared<CookingPlace>();
  c->id = id;
  c->cloudPrefix = rj::reqText(json, "cloudPrefix");
  c->name = rj::reqText(json, "name");
  c->roles = rj::optList(json, "roles");
  c->readinessControl = rj::optFlag(json, "readinessControl");
  c->printChecks = rj::optFlag(json, "printChecks");
  c->iconLink = rj::optText(json, "iconLink");
  return c;
}

Json CookingPlace::toJson() const {
  rj::ObjectWriter w;
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  // Absent roles go out as an empty list and absent flags as false; a reader of the output can't
  // tell "not set" from "empty" or "off".
  w.put("roles", roles ? *roles : Json::array());
  w.put("printChecks", printChecks.value_or(false));
  w.put("readinessControl", readinessControl.value_or(false));
  w.put("iconLink", rj::text(iconLink));
  return w.take();
}

std::shared_ptr<CookingPlace> CookingPlace::makeCopy() const {
  auto c = std::make_shared<CookingPlace>(*this);
  // The member-wise copy still points at this station's roles, so the pointer is replaced with the
  // result of copyOf.
  c->roles = rj::copyOf(roles);
  return c;
}

QString CookingPlace::toString() const {
  return u"{cloudPrefix: " + cloudPrefix + u", readinessControl: " + rj::show(readinessControl) + u", roles: " +
         rj::show(roles) + u", name: " + name + u"}";
}

}  // namespace zelmora::sales
