#pragma once
// Session, sign-out, terminal flags, device preferences, staff rights and navigation items: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateSession {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearSessionOnSignOut();

 protected:
  AppStateSession() = default;
  ~AppStateSession() = default;
  AppStateSession(const AppStateSession&) = delete;
  AppStateSession& operator=(const AppStateSession&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
