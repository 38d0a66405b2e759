/*
 * Reads a guest grade from JSON, writes it back and prints it. The one-argument reader takes the
 * id from the map and passes it to the other, which does the rest.
 */
#include "records/guest_grade.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<GuestGrade> GuestGrade::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("grade", "a map");
  return fromJson(json, rj::reqId(json));
}

std::shared_ptr<GuestGrade> GuestGrade::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("grade", "a map");
  auto g = std::make_shared<GuestGrade>();
  g->id = id;
  g->name = json::reqString(json, "name");
  g->cashback = rj::optNumber(json, "cashback");
  return g;
}

Json GuestGrade::toJson() const {
  rj::ObjectWriter w(3);
  // Unlike a guest's, an empty id is written as empty text, not as null.
  w.put("_id", u8(id));
  w.put("name", u8(name));
  w.put("cashback", rj::number(cashback));
  return w.take();
}

QString GuestGrade::toString() const { return u"name: " + name + u", cashback: " + rj::show(cashback); }

}  // namespace zelmora::sales
