/*
 * Connects the check area to the rest of the state through _neighbours, a set of replaceable
 * callbacks filled with defaults at construction. The defaults answer from the local store where
 * it holds the value, and otherwise with a neutral result such as false, nothing or an empty list.
 * The other methods call through these callbacks, so replacing one changes their behaviour without
 * touching them. Sign-out resets the check state but leaves the callbacks in place.
 */
#include "models/app_state_model_checks.h"

#include "models/app_state_model.h"
#include "models/check.h"
#include "services/checks/checks_repository.h"
#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {
// Gives null when the store is not installed or the box is missing or closed, so callers treat all
// three as no stored data.
store::Box* openBox(const char* name) {
  store::Store* s = store::Store::instance();
  if (!s) return nullptr;
  store::Box* b = s->box(QString::fromLatin1(name));
  return b && b->isOpen() ? b : nullptr;
}

// Started and not waited for; a failure is logged, never raised.
QCoro::Task<void> sendCurrentCheckMark(checks::ChecksRepository* repository, checks::RelayBoxAddress box,
                                       QString terminalId, std::optional<QString> name, AppStateModel* state) {
  // Nobody awaits this task, so an exception must end here. The box address, terminal id and name
  // are held by value because the caller may return at the first wait; the repository and the
  // state object are raw pointers and must outlive the request.
  try {
    const std::optional<Json> answer = co_await repository->markCheckAsCurrentOnBox(name, box, terminalId);
    // {"error": null} counts as success. No answer, an answer that is not an object, or a non-null
    // error marks the box connection as lost; success leaves the flag as it was.
    if (!answer || !answer->is_object() || (answer->contains("error") && !(*answer)["error"].is_null())) {
      state->setBoxConnectionAlive(false);
    }
  } catch (...) {
    state->setBoxConnectionAlive(false);
  }
}
}  // namespace

AppStateModel& AppStateChecks::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateChecks::self() const { return static_cast<const AppStateModel&>(*this); }

// Only stores the callbacks. Those that use self() must not run before the whole AppStateModel is
// constructed.
AppStateChecks::AppStateChecks() : _checksRepository(std::make_unique<checks::ChecksRepository>()) {
  _installDefaultNeighbours();
}

AppStateChecks::~AppStateChecks() = default;

// A missing value and one that is not text both give nullopt, as does a closed box.
std::optional<QString> AppStateChecks::_storedText(const char* key) const {
  store::Box* b = openBox(store::boxes::cloudInformationBox);
  if (!b) return std::nullopt;
  const store::Value v = b->get(QString::fromLatin1(key));
  if (!v.isText()) return std::nullopt;
  return v.toText();
}

// Read from the store on every call (the session keys of cloudInformationBox).
std::optional<QString> AppStateChecks::_checksTerminalId() const { return _storedText("terminalId"); }
std::optional<QString> AppStateChecks::_checksTerminalOrganization() const {
  return _storedText("terminalOrganization");
}

void AppStateChecks::_installDefaultNeighbours() {
  // Callbacks that need another neighbour look it up in _neighbours when called, not now, so one
  // replaced later is used at once. Those that capture this tie the set to this object.
  Neighbours& n = _neighbours;
  n.signedInStaff = [] { return std::optional<StaffAccess>(); };
  n.cloudPrefix = [this] { return _storedText("cloudPrefix"); };
  n.organizationCloudPrefix = [](const QString&) { return std::optional<QString>(); };
  n.businessUnitCloudPrefix = [](const QString&) { return std::optional<QString>(); };
  n.relayBox = [] { return std::optional<checks::RelayBoxAddress>(); };
  n.paymentRecoveryHolds = [](const QString&) { return false; };
  // By default, processing a scanned QR counts as both kinds of loading, so _busyPrecheckOrKitchen
  // is true meanwhile.
  n.precheckLoading = [this] { return _processingScannedQr; };
  n.sendToKitchenLoading = [this] { return _processingScannedQr; };
  n.shouldPrintCheckForProduct = [](const sales::Product&) { return false; };
  n.products = [] { return std::vector<std::shared_ptr<sales::Product>>(); };
  n.pendingOperationsExist = [this] {
    store::Box* b = openBox(store::boxes::pendingOperationsBox);
    const std::optional<QString> terminalId = _checksTerminalId();
    if (!b || !terminalId) return false;
    // The underscore is part of the prefix: terminal "12" looks for "12_" and so doesn't pick up
    // "123_x". Without a terminal id nothing counts as pending.
    const QString prefix = *terminalId + u'_';
    for (const store::Key& k : b->keys()) {
      if (!k.isInt() && k.text().startsWith(prefix)) return true;
    }
    return false;
  };
  n.queuedCheckTechnicalNames = [this] {
    std::vector<QString> names;
    store::Box* b = openBox(store::boxes::pendingOperationsBox);
    const std::optional<QString> terminalId = _checksTerminalId();
    if (!b || !terminalId) return names;
    const QString prefix = *terminalId + u'_';
    for (const store::Key& k : b->keys()) {
      if (k.isInt() || !k.text().startsWith(prefix)) continue;
      const store::Value v = b->get(k);
      // The name at the top level wins; the one inside operationData is used only when the first
      // is missing or not text. Entries with neither are left out, and a check with several queued
      // operations appears several times.
      if (const store::Value* name = v.find(QStringLiteral("checkTechnicalName")); name && name->isText()) {
        names.push_back(name->toText());
        continue;
      }
      const store::Value* data = v.find(QStringLiteral("operationData"));
      if (!data) continue;
      if (const store::Value* name = data->find(QStringLiteral("checkTechnicalName")); name && name->isText()) {
        names.push_back(name->toText());
      }
    }
    return names;
  };
  n.markCheckAsCurrentOnBox = [this](const std::optional<QString>& name) {
    const std::optional<checks::RelayBoxAddress> box = _neighbours.relayBox();
    // Without a relay box there is nobody to tell, and the connection flag stays untouched.
    if (!box) return;
    sendCurrentCheckMark(_checksRepository.get(), *box, _checksTerminalId().value_or(QString()), name, &self());
  };
  n.applyCheckPrepayments = [](CheckPtr) -> QCoro::Task<void> { co_return; };
  n.refreshTerminalKitchenChecks = [] {};
  n.matchesKitchenFilters = [this](const sales::Check& check) {
    // Organization and staff filters of the kitchen list; the date range when the top menu has one.
    const std::optional<QString> org = _neighbours.selectedOrganizationId();
    // A filter that is not set lets the check through; those that are set must all match.
    if (org && check.organizationId != org) return false;
    if (_selectedStaffMember && _selectedStaffMember->id && check.openedById != _selectedStaffMember->id) {
      return false;
    }
    const DateTime sort = _kitchenSortDate(check);
    // Both ends of the range are inclusive: a check whose sort date equals the begin or the end
    // stays in the list.
    if (auto begin = _neighbours.topMenuBegin(); begin && sort < *begin) return false;
    if (auto end = _neighbours.topMenuEnd(); end && sort > *end) return false;
    if (_neighbours.onlyOpenKitchenChecks() && (check.closedDateTime || check.deleted == true)) return false;
    return true;
  };
  n.organizationTimingControl = [](const QString&) { return false; };
  n.bringMediumPassForward = [] {};
  n.setNavigationItems = [] {};
  n.selectedOrganizationId = [] { return std::optional<QString>(); };
  n.topMenuBegin = [] { return std::optional<DateTime>(); };
  n.topMenuEnd = [] { return std::optional<DateTime>(); };
  n.onlyOpenKitchenChecks = [] { return false; };
  n.mobileApiHost = [this] { return _storedText("mobileApiHost"); };
  n.displayModeTerminalId = [this] { return _storedText("displayModeTerminalId"); };
}

void AppStateChecks::_tellRelayBoxCurrentCheck(const std::optional<QString>& name) {
  // Telling the box is a side task: an exception from the callback is logged here so that it can't
  // break off the caller's change of the current check.
  try {
    _neighbours.markCheckAsCurrentOnBox(name);
  } catch (...) {
    debugLog(u"Could not tell the relay box the current check: " + errorText(std::current_exception()));
  }
}

void AppStateChecks::_refreshKitchen() { _neighbours.refreshTerminalKitchenChecks(); }
void AppStateChecks::_notify() { self().notify(); }

bool AppStateChecks::_busyPrecheckOrKitchen() const {
  return _neighbours.precheckLoading() || _neighbours.sendToKitchenLoading();
}

void AppStateChecks::_clearChecksOnSignOut() {
  _localChecks.clear();
  _localCheckIndex.clear();
  _currentCheck.reset();
  _currentCheckCleared = false;
  _legacyCleanedTerminalId.reset();
  _selectedServingNumber.reset();
  _selectedTablePersonNumber.reset();
  _selectedStaffMember.reset();
  _processingScannedQr = false;
  _electronicQueueNumber.reset();
  _recentChecks.clear();
  _recentChecksLoaded = false;
  _recentChecksOrganizationId.reset();
  // The paging flags return to their state before a first load: older checks may exist, newer ones
  // do not, and the list stands at its head.
  _recentChecksHasOlder = true;
  _recentChecksHasNewer = false;
  _recentChecksAtHead = true;
  _recentChecksLoading = false;
  ++_recentChecksGeneration;  // an answer still in flight belongs to the old session
  _recentChecksRequestGeneration.reset();
  _lateKitchenItemCount = 0;
  _displayedActiveCheck.reset();
  _activeCheckChanged = false;
}

}  // namespace zelmora
