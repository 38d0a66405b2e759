#pragma once
// Check creation, recorded check changes, check lines and moving lines: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateCheckEditing {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearCheckEditingOnSignOut();

 protected:
  AppStateCheckEditing() = default;
  ~AppStateCheckEditing() = default;
  AppStateCheckEditing(const AppStateCheckEditing&) = delete;
  AppStateCheckEditing& operator=(const AppStateCheckEditing&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
