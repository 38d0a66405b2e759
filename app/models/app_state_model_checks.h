#pragma once
// The check store: current and local checks, relay-box and remote checks, edit and payment guards: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateChecks {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearChecksOnSignOut();

 protected:
  AppStateChecks() = default;
  ~AppStateChecks() = default;
  AppStateChecks(const AppStateChecks&) = delete;
  AppStateChecks& operator=(const AppStateChecks&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
