#include "state/checks/app_state_model_checks.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/cooking_place.h"
#include "records/organization.h"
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
  _installDefaultSeams();
}

AppStateChecks::~AppStateChecks() = default;

// The session's stored keys, read on every call.
std::optional<QString> AppStateChecks::_checksTerminalId() const { return self().getTerminalId(); }
std::optional<QString> AppStateChecks::_checksTerminalOrganization() const {
  return self().getTerminalOrganization();
}

void AppStateChecks::_installDefaultSeams() {
  // Until the relay-box payment recovery is installed, nothing is held.
  _paymentSeam.paymentRecoveryHolds = [](const QString&) { return false; };
}

std::optional<AppStateChecks::StaffAccess> AppStateChecks::_signedInStaff() const {
  const auto& member = self().getAuthenticatedStaffMember();
  if (!member) return std::nullopt;
  return StaffAccess{member->id, member->kassaAdmin.value_or(false)};
}

bool AppStateChecks::_matchesKitchenFilters(const sales::Check& check) const {
  return self().matchesKitchenFilters(check);
}

bool AppStateChecks::_shouldPrintCheckForProduct(const sales::Product& line) const {
  for (const QString& id : line.cookingPlaces) {
    const auto place = self().getCookingPlaceById(id);
    if (place && place->printChecks == true) return true;
  }
  return false;
}

bool AppStateChecks::_catalogProductAvailable(const std::optional<QString>& realId,
                                              const QString& organizationId) const {
  // Through the catalog's index: a check's lines are asked one by one at every repaint.
  if (!realId) return false;
  const auto product = self().getProductByRealId(*realId);
  return product && product->isAvailableIn(organizationId);
}

// The selected organization of the top menu (none: all organizations).
std::optional<QString> AppStateChecks::_selectedOrganizationId() const {
  const auto org = self().getSelectedOrganization(true);
  if (!org) return std::nullopt;
  return org->id;
}

std::optional<QString> AppStateChecks::_checksMobileApiHost() const {
  const QString& host = self().mobileApiHost();
  if (host.isEmpty()) return std::nullopt;
  return host;
}

void AppStateChecks::_tellRelayBoxCurrentCheck(const std::optional<QString>& name) {
  try {
    // Started and not waited for; the queue's member never fails.
    const std::optional<QString> technicalName = name;
    self().markCheckAsCurrentOnBox(technicalName);
  } catch (...) {
    debugLog(u"Could not tell the relay box the current check: " + errorText(std::current_exception()));
  }
}

void AppStateChecks::_refreshKitchen() { self()._refreshTerminalKitchenChecks(); }
void AppStateChecks::_notify() { self().notify(area::checks); }

bool AppStateChecks::_busyPrecheckOrKitchen() const {
  // A send to the kitchen counts as running while a scanned code is processed.
  return self().getPrecheckLoading() || self().sendToKitchenLoading() || _processingScannedQr;
}

void AppStateChecks::_clearChecksOnSignOut() {
  _localChecks.clear();
  _localCheckIndex.clear();
  _currentCheck.reset();
  _currentCheckCleared = false;
  _legacyCleanedTerminalId.reset();
  _localChecksRead = false;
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
