/*
 * Reads a staff role from its JSON map, writes it back and copies it. The access modules stay
 * decoded JSON behind a shared pointer.
 */
#include "records/role.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Role> Role::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("role", "a map");
  auto r = std::make_shared<Role>();
  r->id = rj::reqId(json);
  r->name = rj::reqText(json, "name");
  r->cloudPrefix = rj::reqText(json, "cloudPrefix");
  r->accessModules = std::make_shared<Json>(json::reqObject(json, "accessModules"));
  return r;
}

Json Role::toJson() const {
  rj::ObjectWriter w(4);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("accessModules", accessModules ? *accessModules : Json::object());
  return w.take();
}

std::shared_ptr<Role> Role::makeCopy() const {
  // The member-wise copy still shares the access-module pointer, so the next line replaces it;
  // otherwise editing one role's modules would change the other's.
  auto r = std::make_shared<Role>(*this);
  r->accessModules = rj::copyOf(accessModules);
  return r;
}

QString Role::toString() const { return name + u"(id: " + id + u", name: " + name + u')'; }

}  // namespace zelmora::sales
