#include "state/staff/app_state_model_staff.h"

#include "records/organization.h"
#include "records/role.h"
#include "records/schedule_item.h"
#include "records/staff_member.h"
#include "services/references/roles_repository.h"
#include "services/staff/checkins_repository.h"
#include "services/staff/checkouts_repository.h"
#include "services/staff/schedule_repository.h"
#include "state/app_state_model.h"
#include "state/list_load_slot_task.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

AppStateStaff::AppStateStaff()
    : _scheduleRepository(std::make_unique<staff::ScheduleRepository>()),
      _checkinsRepository(std::make_unique<staff::CheckinsRepository>()),
      _checkoutsRepository(std::make_unique<staff::CheckoutsRepository>()) {}

AppStateStaff::~AppStateStaff() = default;

AppStateModel& AppStateStaff::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateStaff::self() const { return static_cast<const AppStateModel&>(*this); }

// ---- Schedule ----

namespace {

bool showsInSchedule(const sales::JsonPtr& modules) {
  if (!modules || !modules->is_object()) return false;
  const auto it = modules->find("showsInSchedule");
  return it != modules->end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<AppStateStaff::RoleList> scheduleRoles(references::RolesRepository& repository, QString host) {
  QCoro::Task<references::ListAnswer<sales::Role>> loading = repository.loadRolesByToken(std::move(host));
  references::ListAnswer<sales::Role> answer = co_await std::move(loading);
  if (answer.error) co_return AppStateStaff::RoleList{};
  co_return std::move(answer.items);
}

}  // namespace

QCoro::Task<ListLoad<AppStateStaff::ScheduleList>> AppStateStaff::loadSchedule() {
  AppStateModel& s = self();
  QCoro::Task<ScheduleList> request = _scheduleRepository->loadScheduleByToken(s.getCloudApiUrl());
  QCoro::Task<ListLoad<ScheduleList>> slotted = runInListLoadSlot(s.listLoadSlot(), std::move(request), ScheduleList{});
  ListLoad<ScheduleList> days = co_await std::move(slotted);
  co_return days;
}

QCoro::Task<ListLoad<AppStateStaff::RoleList>> AppStateStaff::loadRoles() {
  AppStateModel& s = self();
  QCoro::Task<RoleList> request = scheduleRoles(s.rolesRepository(), s.getCloudApiUrl());
  QCoro::Task<ListLoad<RoleList>> slotted = runInListLoadSlot(s.listLoadSlot(), std::move(request), RoleList{});
  ListLoad<RoleList> roles = co_await std::move(slotted);
  co_return roles;
}

bool AppStateStaff::roleVisibleInSchedule(const sales::Role& role) { return showsInSchedule(role.accessModules); }

bool AppStateStaff::staffVisibleInSchedule(const sales::StaffMember& member) const {
  if (showsInSchedule(member.accessModules)) return true;
  const auto& signedIn = self().getAuthenticatedStaffMember();
  return signedIn && signedIn->id == member.id;
}



QCoro::Task<ListLoad<staff::CheckinsAnswer>> AppStateStaff::loadCheckinsAndLates() {
  AppStateModel& s = self();
  std::optional<QString> organizationId;
  if (const auto organization = s.getSelectedOrganization(true)) organizationId = organization->id;
  QCoro::Task<staff::CheckinsAnswer> request = _checkinsRepository->loadCheckinsAndLatesByToken(
      s.getCloudApiUrl(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd(), organizationId);
  QCoro::Task<ListLoad<staff::CheckinsAnswer>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), staff::CheckinsAnswer{});
  co_return co_await std::move(load);
}

QCoro::Task<ListLoad<staff::CheckoutsAnswer>> AppStateStaff::loadCheckouts() {
  AppStateModel& s = self();
  std::optional<QString> organizationId;
  if (const auto organization = s.getSelectedOrganization(true)) organizationId = organization->id;
  QCoro::Task<staff::CheckoutsAnswer> request = _checkoutsRepository->loadCheckoutsByToken(
      s.getCloudApiUrl(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd(), organizationId);
  QCoro::Task<ListLoad<staff::CheckoutsAnswer>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), staff::CheckoutsAnswer{});
  co_return co_await std::move(load);
}

}  // namespace zelmora
