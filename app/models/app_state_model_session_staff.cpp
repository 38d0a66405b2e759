// What the session reads of the staff member record. Until the record is
// available, no staff member has any right.

#include "models/app_state_model.h"
#include "models/app_state_model_session.h"

#include <nlohmann/json.hpp>

namespace zelmora {

bool AppStateSession::staffAccess(const char* key) const {
  (void)key;
  return false;
}

bool AppStateSession::staffUsesRetailPricesInWriteoffs() const { return false; }

bool AppStateSession::staffHasAccessToAllChecks() const { return false; }

void AppStateSession::setAuthenticatedStaffMember(StaffMemberPtr member) {
  if (!_authenticatedStaffMember && member) resetNavigationItems();
  if (_authenticatedStaffMember != member) _dropCurrentCheckForSession();
  _authenticatedStaffMember = std::move(member);
}

AppStateSession::StaffMemberPtr AppStateSession::_staffMemberFromStaffInfo(const Json& info,
                                                                          const QString& cloudPrefix) const {
  (void)json::reqString(info, "name");
  (void)json::reqString(info, "roleId");
  (void)json::reqObject(info, "accessModules");
  (void)cloudPrefix;
  return nullptr;
}

}  // namespace zelmora
