#pragma once
// The staff area of AppStateModel: the attendance journals, the shift
// schedule and the roles it filters by, loaded on the shared list-load slot.

#include "state/list_load_slot.h"
#include "utils/task_fwd.h"

#include <memory>

namespace zelmora::staff {
class CheckinsRepository;
class CheckoutsRepository;
struct CheckinsAnswer;
struct CheckoutsAnswer;
}  // namespace zelmora::staff

namespace zelmora {

class AppStateModel;

class AppStateStaff {
 public:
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

  std::unique_ptr<staff::CheckinsRepository> _checkinsRepository;
  std::unique_ptr<staff::CheckoutsRepository> _checkoutsRepository;
};

}  // namespace zelmora
