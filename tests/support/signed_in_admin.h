#pragma once
// A cashier with the admin flag signed in to the state object, as the
// fixtures and benchmarks of screens that ask for rights need one.

#include "records/staff_member.h"
#include "state/app_state_model.h"

#include <memory>

namespace zelmora::testing {

// `modules` null leaves the access modules unset; `roleId` null leaves the role.
inline void signInKassaAdmin(AppStateModel& state, const Json& modules, const char* id = "admin",
                             const char* name = "Админ", const char* roleId = nullptr) {
  auto admin = std::make_shared<sales::StaffMember>();
  admin->id = QString::fromLatin1(id);
  admin->name = QString::fromUtf8(name);
  admin->kassaAdmin = true;
  if (roleId) admin->roleId = QString::fromLatin1(roleId);
  if (!modules.is_null()) admin->accessModules = std::make_shared<Json>(modules);
  state.setAuthenticatedStaffMember(admin);
}

}  // namespace zelmora::testing
