#pragma once
// The staff area of AppStateModel: the attendance journals, the shift
// schedule and the roles it filters by, loaded on the shared list-load slot.

#include "state/list_load_slot.h"
#include "utils/task_fwd.h"

#include <memory>
#include <vector>

namespace zelmora::sales {
class Role;
class StaffMember;
}  // namespace zelmora::sales

namespace zelmora::staff {
class ScheduleItem;
class ScheduleRepository;
class CheckinsRepository;
class CheckoutsRepository;
struct CheckinsAnswer;
struct CheckoutsAnswer;
}  // namespace zelmora::staff

namespace zelmora {

class AppStateModel;

class AppStateStaff {
 public:
  // ---- Schedule ----
  using ScheduleList = std::vector<std::shared_ptr<staff::ScheduleItem>>;
  using RoleList = std::vector<std::shared_ptr<sales::Role>>;

  // Each cancels the list load pending in the shared slot and takes its place;
  // a load that a later one cancels answers its empty list marked cancelled.
  QCoro::Task<ListLoad<ScheduleList>> loadSchedule();
  // A failed roles load is an empty list (a cloud without roles).
  QCoro::Task<ListLoad<RoleList>> loadRoles();
  // `showsInSchedule` exactly true.
  static bool roleVisibleInSchedule(const sales::Role& role);
  // `showsInSchedule` exactly true, or the signed-in member.
  bool staffVisibleInSchedule(const sales::StaffMember& member) const;
  staff::ScheduleRepository& scheduleRepository() { return *_scheduleRepository; }


  // ---- Attendance journals ------------------------------------------------
  // The check-ins (with the lateness of the period) and the check-outs of the
  // date bar's period and the bottom bar's organization (none: all). A load
  // superseded by a newer list load answers `cancelled`.
  QCoro::Task<ListLoad<staff::CheckinsAnswer>> loadCheckinsAndLates();
  QCoro::Task<ListLoad<staff::CheckoutsAnswer>> loadCheckouts();
  staff::CheckinsRepository& checkinsRepository() { return *_checkinsRepository; }
  staff::CheckoutsRepository& checkoutsRepository() { return *_checkoutsRepository; }

 protected:
  AppStateStaff();
  ~AppStateStaff();

 private:
  AppStateModel& self();
  const AppStateModel& self() const;

  std::unique_ptr<staff::ScheduleRepository> _scheduleRepository;
  std::unique_ptr<staff::CheckinsRepository> _checkinsRepository;
  std::unique_ptr<staff::CheckoutsRepository> _checkoutsRepository;
};

}  // namespace zelmora
