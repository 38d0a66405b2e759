// Edit and payment guards: whether a check may be edited, repriced, have
// lines added or removed, and what stands in the way.

#include "state/app_state_model.h"
#include "state/checks/app_state_model_checks.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/direct_sber_run_rules.h"
#include "services/store/box.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>

namespace zelmora {

// Decides whether a check may be edited or repriced and whether its lines may change. Card
// payments are judged from two sources: the payment seam's recovery hold and the direct Sber
// operation records in cloudInformationBox. ensureCheckCanBeEdited throws with the reason, while
// the "can" methods answer with a bool for the caller to act on. The line guards add what the
// kitchen has already received and the quantity still available.
bool AppStateChecks::isCheckPaymentPending(const QString& checkTechnicalName) const {
  return _paymentSeam.paymentRecoveryHolds(checkTechnicalName);
}

// The recovery hold is asked first because it needs no store. After it, the terminals' records are
// searched until one holds a purchase of this check.
bool AppStateChecks::hasUnsettledCardOperation(const QString& checkTechnicalName) const {
  if (isCheckPaymentPending(checkTechnicalName)) return true;
  const store::Box* info = store::openedBox(store::boxes::cloudInformationBox);
  // With the box not open there is no record to read, so the hold above is the sole evidence.
  if (!info) return false;
  const std::optional<QString> organization = self().getTerminalOrganization();
  for (const auto& device : self().devices()) {
    if (!device || device->type != QLatin1String("BANK_TERMINAL") || device->organizationId != organization) continue;
    // An unset communicationThroughTrellion counts as a direct connection, so such a terminal is
    // still looked up.
    if (device->bankTerminalProtocol != QStringLiteral("sber") || device->communicationThroughTrellion.value_or(false))
      continue;
    // The name is read in place; only a record of this check is copied.
    const store::Value* record = info->peek(store::Key(bank::BankTerminalService::_directSberOperationKey(*device)));
    if (!record || !record->isMap()) continue;
    const store::Value* name = record->find(QStringLiteral("checkTechnicalName"));
    // The key is built from the device, not the check, so the record found may belong to another
    // check.
    if (!name || !name->isText() || name->textRef() != checkTechnicalName) continue;
    if (bank::direct::holdsCheckPurchase(record->toJson(), checkTechnicalName)) return true;
  }
  return false;
}

// The first obstacle found is returned, in the order venue, fiscal data, settings; nullopt means
// none was found.
std::optional<checks::CheckIssue> AppStateChecks::getCheckIssue(const sales::Check& check) const {
  using checks::CheckIssue;
  const std::optional<QString> cloudPrefix = self().getCloudPrefix();
  if (check.cloudPrefix != cloudPrefix) return CheckIssue::differentVenue;
  const std::optional<QString> terminalToken = self().getTerminalToken();
  // Without a terminal token the organization is not compared, and the cloud prefix alone decides
  // the venue.
  if (terminalToken && check.organizationId != _checksTerminalOrganization()) return CheckIssue::differentVenue;
  if (auto issue = checks::fiscalDataIssue(check)) return issue;
  // The id is dereferenced just below, so a check without one must end here.
  if (!check.organizationId) return CheckIssue::settingsUnavailable;
  // The cloud prefixes of the loaded organization and business units; none when not loaded.
  const auto org = self().getOrganizationById(*check.organizationId);
  const std::optional<QString> orgPrefix = org ? std::optional<QString>(org->cloudPrefix) : std::nullopt;
  // Settings that are not loaded and settings of another cloud prefix give the same issue.
  if (!orgPrefix || *orgPrefix != check.cloudPrefix) return CheckIssue::settingsUnavailable;
  for (const auto& g : check.fiscalGroups) {
    const auto unit = self().getBusinessUnitById(*g->businessUnitId);
    const std::optional<QString> unitPrefix = unit ? std::optional<QString>(unit->cloudPrefix) : std::nullopt;
    if (!unitPrefix || *unitPrefix != check.cloudPrefix) return CheckIssue::settingsUnavailable;
  }
  return std::nullopt;
}

void AppStateChecks::ensureCheckCanBeEdited(const sales::Check& check) const {
  // A blocking issue has its own exception type carrying the enum value; payment obstacles are
  // thrown as CheckStateError with a text.
  if (auto issue = getCheckIssue(check)) throw checks::CheckBlockedException(*issue);
  if (hasUnsettledCardOperation(check.checkTechnicalName))
    throw checks::CheckStateError(checks::texts::cardPaymentPending);
  const CheckPtr stored = getLocalCheckByTechnicalName(check.checkTechnicalName);
  // Gift payments are judged on the stored copy, as the passed object may differ from it. A check
  // not stored yet is judged by itself.
  const sales::Check& record = stored ? *stored : check;
  if (checks::hasPendingGiftPayment(record)) throw checks::CheckStateError(checks::texts::giftPaymentPending);
  if (checks::hasGiftPaidPart(record)) throw checks::CheckStateError(checks::texts::giftPartlyPaid);
}

bool AppStateChecks::canEditCheckPrices(const sales::Check& check) const {
  if (checks::hasPendingGiftPayment(check)) return false;
  if (hasUnsettledCardOperation(check.checkTechnicalName)) return false;
  if (checks::hasCommittedPayment(check)) return false;
  if (check.online == true) return false;
  return !check.onlineOrderId && !check.yandexEatsOrderId && !check.kioskApiKey;
}

bool AppStateChecks::canAddOrRemoveProductsToCheck() {
  if (_busyPrecheckOrKitchen()) return false;
  // getCurrentCheck may resolve or clear the current check, which is why this guard is not const.
  const CheckPtr current = getCurrentCheck();
  return current && !current->precheckPrintedDateTime && current->online != true;
}

bool AppStateChecks::canAddOrRemoveProductFromCheck(const sales::Product& line, const QString& action) {
  const CheckPtr current = getCurrentCheck();
  if (!current || !canEditCheckPrices(*current) || _busyPrecheckOrKitchen()) return false;
  const bool printsTickets = _shouldPrintCheckForProduct(line);
  // Without a table, one sending to the kitchen locks the ticket-printing lines of the whole
  // check. With a table, the next test locks just the lines already sent.
  if (!current->tableName && current->sentToKitchenDateTime && printsTickets) return false;
  if (line.sentToKitchen && printsTickets) return false;
  (void)action;  // adding and removing test the same availability
  return isAllowedToAddMore(line, true);
}

bool AppStateChecks::isAllowedToAddMore(const sales::Product& line, std::optional<bool> lessOrEqual) const {
  const std::optional<QString> org = _checksTerminalOrganization();
  // An unrestricted line depends on the catalog and needs an organization; a restricted line with
  // no quantity data is allowed.
  if (!line.restrictedQuantity) {
    if (!org) return false;
    return _catalogProductAvailable(line.realId, *org);
  }
  if (!line.quantityAvailableMap || !line.quantityAvailableMap->is_object() || !org) return true;
  const auto it = line.quantityAvailableMap->find(u8(*org));
  if (it == line.quantityAvailableMap->end() || it->is_null()) return true;
  // A null entry above means no limit, but a value that is not a number counts as 0 available.
  const double available = it->is_number() ? it->get<double>() : 0.0;
  const double quantity = line.quantityValue();
  // With 3 available, a quantity of 3 passes when lessOrEqual is true and fails otherwise; 2
  // passes both ways.
  return lessOrEqual == true ? quantity <= available : quantity < available;
}

bool AppStateChecks::canAddOrRemoveProductFromServing(const sales::Product& line, const QString& action) const {
  const CheckPtr& current = _currentCheck;
  if (!current || _busyPrecheckOrKitchen()) return false;
  std::shared_ptr<sales::Serving> selected;
  if (_selectedServingNumber) {
    for (const auto& s : current->servings) {
      if (s && s->servingNumber.toDouble() == *_selectedServingNumber) {
        // The loop goes on after a match, so a sent serving with the same number refuses even when
        // an unsent one came first.
        if (s->sentToKitchen == true) return false;
        if (!selected) selected = s;
      }
    }
  }
  // Other actions need neither a chosen guest nor available quantity.
  if (action != u"add") return true;
  if (!_selectedServingNumber || !_selectedTablePersonNumber || !selected) return false;
  bool hasGuest = false;
  for (const auto& person : *selected->tablePersonsNumbers) {
    if (person.toDouble() == *_selectedTablePersonNumber) hasGuest = true;
  }
  if (!hasGuest) return false;
  return isAllowedToAddMore(line, true);
}

checks::PricingGuards AppStateChecks::pricingGuards() const { return checks::pricingGuardsOfStore(); }

}  // namespace zelmora
