#pragma once
// Organizations, business units, staff members and roles, translations, payment methods, scoped settings and devices: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateReferences {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearReferencesOnSignOut();

 protected:
  AppStateReferences() = default;
  ~AppStateReferences() = default;
  AppStateReferences(const AppStateReferences&) = delete;
  AppStateReferences& operator=(const AppStateReferences&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
