/*
 * Converts a staff member to and from its cloud JSON and answers questions about tips codes and
 * access modules. Reading stops at the first required value that is missing or of a wrong kind.
 * The access modules sit behind a shared pointer, so copying a member needs more than a plain
 * field copy. The tips codes are stored as received and filtered only when asked for, which leaves
 * toJson free to write back the original text.
 */
#include "records/staff_member.h"

#include "records/record_json.h"

namespace zelmora::sales {

namespace {
std::optional<QString> printableCode(const std::optional<QString>& code) {
  // The comparison is exact and nothing is trimmed, so "NULL" or a single space still passes as a
  // code.
  if (!code || code->isEmpty() || *code == u"null") return std::nullopt;
  return code;
}
}  // namespace

std::shared_ptr<StaffMember> StaffMember::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("staffMember", "a map");
  auto s = std::make_shared<StaffMember>();
  s->cloudPrefix = rj::reqText(json, "cloudPrefix");
  s->id = rj::reqId(json);
  s->name = rj::reqText(json, "name");
  s->fiscalName = rj::optText(json, "fiscalName");
  s->roleId = rj::reqText(json, "roleId");
  s->inn = rj::optText(json, "inn");
  s->phoneNumber = rj::optText(json, "phoneNumber");
  s->tipsQrCode = rj::optText(json, "tipsQrCode");
  s->tipsQrCodeBmp = rj::optText(json, "tipsQrCodeBmp");
  s->tipsNetmonetCode = rj::optText(json, "tipsNetmonetCode");
  s->tipsQrCodeSber = rj::optText(json, "tipsQrCodeSber");
  s->tipsQrCodeSberBmp = rj::optText(json, "tipsQrCodeSberBmp");
  s->tipsSberCode = rj::optText(json, "tipsSberCode");
  s->orderInSchedule = rj::optNumber(json, "orderInSchedule");
  s->scheduleAdmin = rj::optFlag(json, "scheduleAdmin");
  s->kassaAdmin = rj::optFlag(json, "kassaAdmin");
  // The modules are required, unlike the optional fields above. They go into a Json object of this
  // member's own, not tied to the lifetime of the input.
  s->accessModules = std::make_shared<Json>(json::reqObject(json, "accessModules"));
  return s;
}

Json StaffMember::toJson() const {
  rj::ObjectWriter w(17);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("fiscalName", rj::text(fiscalName));
  w.put("roleId", u8(roleId));
  w.put("inn", rj::text(inn));
  w.put("phoneNumber", rj::text(phoneNumber));
  w.put("tipsQrCode", rj::text(tipsQrCode));
  w.put("tipsQrCodeBmp", rj::text(tipsQrCodeBmp));
  w.put("tipsNetmonetCode", rj::text(tipsNetmonetCode));
  w.put("tipsQrCodeSber", rj::text(tipsQrCodeSber));
  w.put("tipsQrCodeSberBmp", rj::text(tipsQrCodeSberBmp));
  w.put("tipsSberCode", rj::text(tipsSberCode));
  w.put("orderInSchedule", rj::number(orderInSchedule));
  w.put("scheduleAdmin", rj::flag(scheduleAdmin));
  w.put("kassaAdmin", rj::flag(kassaAdmin));
  // A member built without fromJson may have no map. An empty object is written then, since
  // fromJson demands an object under this key.
  w.put("accessModules", accessModules ? *accessModules : Json::object());
  return w.take();
}

std::shared_ptr<StaffMember> StaffMember::makeCopy() const {
  auto s = std::make_shared<StaffMember>(*this);
  // The copy constructor copies only the pointer, which would leave both members on one map, where
  // a change through one shows in the other. The pointer is therefore replaced.
  s->accessModules = rj::copyOf(accessModules);
  return s;
}

QString StaffMember::toString() const {
  // Shows the tips codes as stored, without the filter of netmonetTipsCode and sberTipsCode.
  return u'{' + name + u", orderInSchedule: " + rj::show(orderInSchedule) + u", tipsQrCodeSber: " +
         rj::show(tipsQrCodeSber) + u", tipsSberCode: " + rj::show(tipsSberCode) + u", tipsQrCode: " +
         rj::show(tipsQrCode) + u", tipsNetmonetCode: " + rj::show(tipsNetmonetCode) + u", roleId: " + roleId +
         u", has access to: " + rj::show(accessModules) + u'}';
}

Json StaffMember::toItemMap() const {
  rj::ObjectWriter w(3);
  w.put("itemId", u8(id));
  w.put("itemName", u8(name));
  w.put("type", "staff");
  return w.take();
}

std::optional<QString> StaffMember::netmonetTipsCode() const { return printableCode(tipsNetmonetCode); }
std::optional<QString> StaffMember::sberTipsCode() const { return printableCode(tipsSberCode); }

// The pointer leads into this member's own map, so it must not be used after that map is replaced,
// released or loses the key. A key that is present with a JSON null gives a pointer to that null,
// not nullptr.
const Json* StaffMember::accessModule(const char* key) const {
  if (!accessModules || !accessModules->is_object()) return nullptr;
  const auto it = accessModules->find(key);
  return it == accessModules->end() ? nullptr : &*it;
}

}  // namespace zelmora::sales
