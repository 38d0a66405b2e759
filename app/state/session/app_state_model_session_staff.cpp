// What the session reads of the staff member record: its id, access modules
// and cash-desk administrator flag.

#include "state/app_state_model.h"
#include "state/session/app_state_model_session.h"
#include "records/staff_member.h"

#include <nlohmann/json.hpp>

namespace zelmora {

namespace {
// A right holds only when the value is the flag true ("true" or 1 do not count).
bool grants(const Json* modules, const char* key) {
  // A missing record, or one that is not an object, grants nothing, and a key that is absent
  // counts as refused.
  if (!modules || !modules->is_object()) return false;
  const auto it = modules->find(key);
  return it != modules->end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

bool AppStateSession::staffAccess(const char* key) const {
  if (!_authenticatedStaffMember) return false;
  return grants(_authenticatedStaffMember->accessModules.get(), key);
}

// The entry in the staff list goes first and the signed-in record is only the fallback. A listed
// entry whose modules lack the flag answers false, even if the signed-in record grants it.
bool AppStateSession::staffUsesRetailPricesInWriteoffs() const {
  if (!_authenticatedStaffMember) return false;
  if (const Json* fromList = _cloudStaffAccessModules(_authenticatedStaffMember->id)) {
    return grants(fromList, "writeoffsRetailPrices");
  }
  return staffAccess("writeoffsRetailPrices");
}

bool AppStateSession::staffHasAccessToAllChecks() const {
  return _authenticatedStaffMember && _authenticatedStaffMember->kassaAdmin.value_or(false);
}

// Compare before the move: the old member is still needed for both tests. Null gives no id, so
// signing in, signing out and switching from one id to another all drop the check in memory, while
// a fresh record with the same id keeps it. Navigation is reset here only when nobody was signed
// in before; logoutStaffMember resets it itself.
void AppStateSession::setAuthenticatedStaffMember(StaffMemberPtr member) {
  if (!_authenticatedStaffMember && member) resetNavigationItems();
  const auto idOf = [](const StaffMemberPtr& m) { return m ? std::optional<QString>(m->id) : std::nullopt; };
  if (idOf(_authenticatedStaffMember) != idOf(member)) self().dropCurrentCheckInMemory();
  _authenticatedStaffMember = std::move(member);
}

AppStateSession::StaffMemberPtr AppStateSession::_staffMemberFromStaffInfo(const Json& info,
                                                                           const QString& cloudPrefix) const {
  auto member = std::make_shared<sales::StaffMember>();
  // A record without an id gets an empty string, which still differs from having no member at all.
  member->id = json::optString(info, "_id").value_or(QString());
  member->name = json::reqString(info, "name");
  member->fiscalName = json::optString(info, "fiscalName");
  member->roleId = json::reqString(info, "roleId");
  member->phoneNumber = json::optString(info, "phoneNumber");
  member->scheduleAdmin = json::optBool(info, "scheduleAdmin");
  member->kassaAdmin = json::optBool(info, "kassaAdmin");
  member->accessModules = std::make_shared<Json>(json::reqObject(info, "accessModules"));
  member->cloudPrefix = cloudPrefix;
  return member;
}

// Null means either no such id in the list or an entry without modules; callers treat both alike.
// The pointer owns nothing, so read it at once and don't keep it.
const Json* AppStateSession::_cloudStaffAccessModules(const QString& id) const {
  for (const auto& member : self().staffMembers()) {
    if (member && member->id == id) return member->accessModules.get();
  }
  return nullptr;
}

}  // namespace zelmora
