#pragma once
// The catalog: sync, whole-list loads, lookups and search, marking-code checks, availability: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateCatalog {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearCatalogOnSignOut();

 protected:
  AppStateCatalog() = default;
  ~AppStateCatalog() = default;
  AppStateCatalog(const AppStateCatalog&) = delete;
  AppStateCatalog& operator=(const AppStateCatalog&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
