#pragma once
// API endpoints and the cloud information: hosts, apiType, discovery: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateEndpoints {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearEndpointsOnSignOut();

 protected:
  AppStateEndpoints() = default;
  ~AppStateEndpoints() = default;
  AppStateEndpoints(const AppStateEndpoints&) = delete;
  AppStateEndpoints& operator=(const AppStateEndpoints&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
