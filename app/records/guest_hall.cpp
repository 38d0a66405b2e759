/*
 * Reads a hall from a JSON map and writes it back under the same keys; the reader without an id
 * argument takes the id out of the map and hands the rest to the other one.
 */
#include "records/guest_hall.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<GuestHall> GuestHall::fromJson(const Json& json) {
  // Checked here as well as in the other overload, because reqId looks into the map before that
  // overload starts.
  if (!json.is_object()) json::fail("hall", "a map");
  return fromJson(json, rj::reqId(json));
}

std::shared_ptr<GuestHall> GuestHall::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("hall", "a map");
  auto h = std::make_shared<GuestHall>();
  h->id = id;
  h->cloudPrefix = rj::reqText(json, "cloudPrefix");
  h->name = rj::reqText(json, "name");
  h->organizationId = rj::optText(json, "organizationId");
  return h;
}

Json GuestHall::toJson() const {
  rj::ObjectWriter w(4);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("organizationId", rj::text(organizationId));
  return w.take();
}

QString GuestHall::toString() const { return name + u" (name: " + name + u", id: " + id + u')'; }

}  // namespace zelmora::sales
