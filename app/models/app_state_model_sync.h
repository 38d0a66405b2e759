#pragma once
// The sync passes: the 1 s tick and the small, medium and full passes: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateSync {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearSyncOnSignOut();

 protected:
  AppStateSync() = default;
  ~AppStateSync() = default;
  AppStateSync(const AppStateSync&) = delete;
  AppStateSync& operator=(const AppStateSync&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
