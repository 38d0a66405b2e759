#pragma once
// The staff area of AppStateModel: the attendance journals, the shift
// schedule and the roles it filters by, loaded on the shared list-load slot.

namespace zelmora {

class AppStateModel;

class AppStateStaff {
 protected:
  AppStateStaff() = default;
  ~AppStateStaff() = default;

 private:
  AppStateModel& self();
};

}  // namespace zelmora
