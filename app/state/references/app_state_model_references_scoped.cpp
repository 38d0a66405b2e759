/*
 * Connects organizations, business units and devices to the scoped settings cache. Each list is
 * described by a ScopedList made of its name, a row reader and callbacks to the public getter and
 * setter. The cloud loads pass that description to `_loadScopedList`, which wraps one repository
 * refresh in a loading job. The restore step hands the same descriptions to the cache to fill
 * lists without a fetch.
 */
#include "state/references/app_state_model_references.h"

#include "state/app_state_model.h"
#include "services/references/business_units_repository.h"
#include "services/references/devices_repository.h"
#include "services/references/organizations_repository.h"
#include "services/references/settings_repository.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zelmora {

namespace {
// The scoped lists' names: the cache's keys and what the tick asks about.
const QString devicesList = QStringLiteral("devices");
// The name serves as cache key and as the start of the job name, so a change here alters both.
const QString organizationsList = QStringLiteral("organizations");
const QString businessUnitsList = QStringLiteral("businessUnits");
}  // namespace

// T is deduced from the reader and the accessors, so a reader of one type cannot be paired with
// the list of another. The callbacks hold `this`, and the description must therefore not outlive
// the object. The setters used here send no notice; that is left to the callers.
template <typename T>
references::ScopedList AppStateReferences::_scopedList(
    QString name, std::shared_ptr<T> (*read)(const Json&),
    const std::vector<std::shared_ptr<T>>& (AppStateReferences::*get)() const,
    void (AppStateReferences::*set)(std::vector<std::shared_ptr<T>>)) {
  return references::scopedList<T>(
      std::move(name), read, [this, get]() -> const std::vector<std::shared_ptr<T>>& { return (this->*get)(); },
      [this, set](std::vector<std::shared_ptr<T>> list) { (this->*set)(std::move(list)); });
}

references::ScopedList AppStateReferences::_organizationsScopedList() {
  return _scopedList(organizationsList, &sales::Organization::fromJson,
                     &AppStateReferences::organizations, &AppStateReferences::setOrganizations);
}

references::ScopedList AppStateReferences::_businessUnitsScopedList() {
  return _scopedList(businessUnitsList, &sales::BusinessUnit::fromJson,
                     &AppStateReferences::businessUnits, &AppStateReferences::setBusinessUnits);
}

references::ScopedList AppStateReferences::_devicesScopedList() {
  return _scopedList(devicesList, &sales::PrinterDevice::fromRow, &AppStateReferences::devices,
                     &AppStateReferences::setDevices);
}

QCoro::Task<void> AppStateReferences::_loadScopedList(references::ScopedList list, std::optional<QString> wantedHash,
                                                      _ScopedFetch fetch, bool force, _HashSetter setHash) {
  // Built before `list` is moved into the refresh below, which leaves its name unspecified.
  // "devices" gives "devices job".
  const QString job = list.name + QStringLiteral(" job");
  // Read once, so the fetch uses the host that was set when the load began.
  const QString host = _referencesApiHost();
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    // Built outside the co_await: GCC 12 mishandles lambda temporaries with captures inside one.
    QCoro::Task<void> refresh = _settingsRepository->refresh(
        std::move(list), std::move(wantedHash),
        [fetch = std::move(fetch), host] { return fetch(host, kReferenceBoundMs); }, force,
        [this, setHash](std::optional<QString> hash) { return (this->*setHash)(std::move(hash)); },
        [this] { _markCloudUnreachable(); }, [this] { return referencesGeneration(); });
    co_await refresh;
  } catch (...) {
    // Held back instead of leaving at once, so that the job started above is ended on failure too;
    // the caller then gets the same exception.
    error = std::current_exception();
  }
  self()._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

// Returns the task of `_loadScopedList` directly; the wanted hash is copied out of `info` first,
// and without `info` there is none. bind_front stores a plain pointer to the repository, which
// this object owns, and leaves the host and the deadline to be filled in by the load.
QCoro::Task<void> AppStateReferences::loadOrganizations(std::optional<CloudInformation> info) {
  return _loadScopedList(
      _organizationsScopedList(), info ? info->latestOrganizationsHash : std::nullopt,
      std::bind_front(&references::OrganizationsRepository::loadOrganizationsWithToken, _organizationsRepository.get()),
      false, &AppStateReferences::setOrganizationsHash);
}

QCoro::Task<void> AppStateReferences::loadBusinessUnits(std::optional<CloudInformation> info) {
  return _loadScopedList(
      _businessUnitsScopedList(), info ? info->latestBusinessUnitsHash : std::nullopt,
      std::bind_front(&references::BusinessUnitsRepository::loadBusinessUnitsWithToken, _businessUnitsRepository.get()),
      false, &AppStateReferences::setBusinessUnitsHash);
}

// The one load of the three that lets its caller choose `force`; organizations and business units
// pass false.
QCoro::Task<void> AppStateReferences::_loadDeviceSettings(std::optional<CloudInformation> info, bool force) {
  return _loadScopedList(
      _devicesScopedList(), info ? info->latestDevicesHash : std::nullopt,
      std::bind_front(&references::DevicesRepository::loadDevicesByTerminalToken, _devicesRepository.get()), force,
      &AppStateReferences::setDevicesHash);
}

void AppStateReferences::_restoreScopedReferenceLists() {
  // Asked every tick: the lists are built only when one was not yet filled for this scope.
  const auto scope = references::SettingsScope::current();
  // Without a current scope nothing is restored or marked, so a later tick tries again.
  if (!scope) return;
  // Read once, so all three lists are checked and restored against the same generation even if the
  // counter moves meanwhile.
  const qint64 generation = referencesGeneration();
  const auto restore = [&](references::ScopedList (AppStateReferences::*list)(), const QString& name) {
    // Asks by name alone, which avoids building the description and its callbacks on ticks where
    // the list is already filled. A new scope or generation is asked about afresh.
    if (!_settingsRepository->restoredFor(name, *scope, generation))
      _settingsRepository->restore((this->*list)(), *scope, generation);
  };
  // Each list is checked by itself, so one that is already restored does not keep the others from
  // being filled.
  restore(&AppStateReferences::_devicesScopedList, devicesList);
  restore(&AppStateReferences::_organizationsScopedList, organizationsList);
  restore(&AppStateReferences::_businessUnitsScopedList, businessUnitsList);
}

}  // namespace zelmora
