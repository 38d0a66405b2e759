#include "state/checks/app_state_model_checks.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/cooking_place.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "services/checks/checks_repository.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

AppStateModel& AppStateChecks::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateChecks::self() const { return static_cast<const AppStateModel&>(*this); }

AppStateChecks::AppStateChecks() : _checksRepository(std::make_unique<checks::ChecksRepository>()) {
  _installDefaultNeighbours();
}

AppStateChecks::~AppStateChecks() = default;

// The session's stored keys, read on every call.
std::optional<QString> AppStateChecks::_checksTerminalId() const { return self().getTerminalId(); }
std::optional<QString> AppStateChecks::_checksTerminalOrganization() const {
  return self().getTerminalOrganization();
}

void AppStateChecks::_installDefaultNeighbours() {
  Neighbours& n = _neighbours;
  n.signedInStaff = [this]() -> std::optional<StaffAccess> {
    const auto& member = self().getAuthenticatedStaffMember();
    if (!member) return std::nullopt;
    return StaffAccess{member->id, member->kassaAdmin.value_or(false)};
  };
  n.cloudPrefix = [this] { return self().getCloudPrefix(); };
  n.organizationCloudPrefix = [this](const QString& id) -> std::optional<QString> {
    const auto org = self().getOrganizationById(id);
    if (!org) return std::nullopt;
    return org->cloudPrefix;
  };
  n.businessUnitCloudPrefix = [this](const QString& id) -> std::optional<QString> {
    const auto unit = self().getBusinessUnitById(id);
    if (!unit) return std::nullopt;
    return unit->cloudPrefix;
  };
  n.relayBox = [this] { return self().terminalRelayBox(); };
  // The relay-box payment recovery is not built yet: nothing is held.
  n.paymentRecoveryHolds = [](const QString&) { return false; };
  n.precheckLoading = [this] { return self().getPrecheckLoading(); };
  n.sendToKitchenLoading = [this] { return self().sendToKitchenLoading() || _processingScannedQr; };
  n.shouldPrintCheckForProduct = [this](const sales::Product& line) {
    for (const QString& id : line.cookingPlaces) {
      const auto place = self().getCookingPlaceById(id);
      if (place && place->printChecks == true) return true;
    }
    return false;
  };
  n.catalogProductAvailable = [this](const std::optional<QString>& realId, const QString& organizationId) {
    for (const auto& product : self().products()) {
      if (product && product->realId == realId && product->isAvailableIn(organizationId)) return true;
    }
    return false;
  };
  n.pendingOperationsExist = [this] { return self().pendingOperationsExist(); };
  n.queuedCheckTechnicalNames = [this] { return self().queuedCheckTechnicalNames(); };
  n.markCheckAsCurrentOnBox = [this](const std::optional<QString>& name) {
    // Started and not waited for; the queue's member never fails.
    const std::optional<QString> technicalName = name;
    self().markCheckAsCurrentOnBox(technicalName);
  };
  // The reservation store is not built yet: no prepayment to record.
  n.applyCheckPrepayments = [](CheckPtr) -> QCoro::Task<void> { co_return; };
  // The kitchen display is not built yet: no local kitchen window to re-cut.
  n.refreshTerminalKitchenChecks = [] {};
  n.matchesKitchenFilters = [this](const sales::Check& check) {
    // Organization and staff filters of the kitchen list and the top menu's date range.
    if (self().getStaffToken()) {
      const std::optional<QString> org = _neighbours.selectedOrganizationId();
      if (org && check.organizationId != org) return false;
    } else if (check.organizationId != _checksTerminalOrganization()) {
      return false;
    }
    if (_selectedStaffMember && _selectedStaffMember->id && check.openedById != _selectedStaffMember->id) {
      return false;
    }
    const DateTime sort = _kitchenSortDate(check);
    if (sort < _neighbours.topMenuBegin() || sort > _neighbours.topMenuEnd()) return false;
    if (_neighbours.onlyOpenKitchenChecks() && (check.closedDateTime || check.deleted == true)) return false;
    return true;
  };
  n.organizationTimingControl = [this](const QString& id) {
    const auto org = self().getOrganizationById(id);
    return org && org->timingControl == true;
  };
  n.bringMediumPassForward = [this] { self().setNextMediumSyncAt(appClock().nowUtc()); };
  n.setNavigationItems = [this] { self().setNavigationItems(); };
  n.selectedOrganizationId = [this]() -> std::optional<QString> {
    const auto org = self().getSelectedOrganization(true);
    if (!org) return std::nullopt;
    return org->id;
  };
  n.topMenuBegin = [this] { return self().getTopMenuSelectedDateTimeBegin(); };
  n.topMenuEnd = [this] { return self().getTopMenuSelectedDateTimeEnd(); };
  n.onlyOpenKitchenChecks = [this] { return self().showOnlyOpenKitchenChecks.value_or(false); };
  n.mobileApiHost = [this]() -> std::optional<QString> {
    const QString& host = self().mobileApiHost();
    if (host.isEmpty()) return std::nullopt;
    return host;
  };
  n.displayModeTerminalId = [this] { return self().getDisplayModeTerminalId(); };
}

void AppStateChecks::_tellRelayBoxCurrentCheck(const std::optional<QString>& name) {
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
