/*
 * Joins the state object to the check editing and pricing services: the methods read lists and
 * selections from AppStateModel through self() and hand them to service functions. Pricing calls
 * get an engine built from the lists loaded at that moment. A saved line change passes the guards,
 * goes into the caller's check and ends in _storeCheckAfterLineChange, which settles partial
 * discount selections, stores the check and reloads the tables. The operation helpers record the
 * check as it stands, so its fields and revision counter have to be final before they are called.
 */
#include "state/check_editing/app_state_model_check_editing.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/check_operation_number.h"
#include "records/business_unit.h"
#include "records/discount.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "services/check_editing/check_edit_error.h"
#include "services/check_editing/check_lines.h"
#include "services/pricing/line_parts.h"
#include "services/pricing/pricing_engine.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora {

namespace {

std::optional<sales::Number> selectionNumber(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  // The tests come before the cast because casting an infinite, NaN or too large double to qint64
  // is undefined. The bound lies just below 2^53 (about 9.007e15), up to which a double holds
  // whole numbers exactly.
  if (std::isfinite(*value) && std::trunc(*value) == *value && std::fabs(*value) < 9.0e15)
    return sales::Number(qint64(*value));
  return sales::Number(*value);
}

// Started and not waited for; a failure of the delivery never reaches the change.
QCoro::Task<void> deliverIgnoringFailure(AppStateModel* state) {
  // The catch sits inside the coroutine because the caller drops the task, so nobody would receive
  // an exception that left the body.
  try {
    co_await state->completePendingOperations();
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not deliver queued operations: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

// The cast has no run-time check: it holds only while the object really is an AppStateModel, which
// the protected constructor leaves to the deriving class.
AppStateModel& AppStateCheckEditing::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateCheckEditing::self() const { return static_cast<const AppStateModel&>(*this); }

AppStateCheckEditing::AppStateCheckEditing() = default;
AppStateCheckEditing::~AppStateCheckEditing() = default;

std::pair<std::optional<QString>, std::optional<QString>> AppStateCheckEditing::_signedInStaffOfCheckEditing() const {
  const auto& member = self().getAuthenticatedStaffMember();
  if (!member) return {};
  // Name first, id second: both have the same type, so a swap would still compile.
  return {member->name, member->id};
}

std::optional<AppStateCheckEditing::OrganizationFacts> AppStateCheckEditing::_organizationFacts(
    const QString& id) const {
  const auto org = self().getOrganizationById(id);
  if (!org) return std::nullopt;
  OrganizationFacts facts;
  facts.cloudPrefix = org->cloudPrefix;
  facts.businessUnits.assign(org->businessUnits.begin(), org->businessUnits.end());
  facts.allowMultipleDiscounts = org->allowMultipleDiscounts.value_or(false);
  return facts;
}

std::vector<AppStateCheckEditing::BusinessUnitFacts> AppStateCheckEditing::_businessUnitFacts() const {
  std::vector<BusinessUnitFacts> units;
  for (const auto& unit : self().businessUnits()) {
    // Null entries are skipped, so positions here need not match those in the state's list.
    if (!unit) continue;
    units.push_back(BusinessUnitFacts{unit->id, unit->cloudPrefix, unit->inn, unit->taxationType, unit->nds});
  }
  return units;
}

pricing::PricingContext AppStateCheckEditing::_pricingContext() const {
  const AppStateModel& state = self();
  pricing::PricingContext context;
  context.terminalOrganization = state.getTerminalOrganization();
  context.discounts = state.discounts();
  context.coupons = state.coupons();
  context.categories = state.categories();
  context.modifiers = state.modifiers();
  context.guards = state.pricingGuards();
  return context;
}

bool AppStateCheckEditing::_tableModeOnOfCheckEditing() const {
  // A failed read counts as table mode off, so _startTablesReload does nothing instead of failing
  // a change that is already stored.
  try {
    return self().tableModeOn();
  } catch (const std::exception&) {
    return false;  // a stored value that is not a flag
  }
}

void AppStateCheckEditing::_clearCheckEditingOnSignOut() {
  // Nothing of a session is kept here: the checks and the selections belong to
  // the check store, and a creation under way finishes on its own.
}

// Builds a new engine on each call; a method with several pricing steps keeps one in a local so
// that they share one context.
pricing::PricingEngine AppStateCheckEditing::checkEditingPricingEngine() const {
  return pricing::PricingEngine(_pricingContext());
}

sales::Number AppStateCheckEditing::_raiseCheckOperationNumber(sales::Check& check) {
  return sales::raiseCheckOperationNumber(check);
}

// Serializes the check at once, so later changes to it do not reach the data. A key in `extra`
// that is already present replaces the earlier value.
Json AppStateCheckEditing::_checkOperationData(const sales::Check& check, const Json& extra) {
  Json data = Json::object();
  data["check"] = check.toJson();
  data["checkTechnicalName"] = u8(check.checkTechnicalName);
  // Anything but an object adds nothing; an array would otherwise come out of items() under its
  // indexes as keys.
  if (extra.is_object())
    for (const auto& [key, value] : extra.items()) data[key] = value;
  return data;
}

PendingOperation AppStateCheckEditing::_checkOperation(const sales::Check& check, const Json& data,
                                                       const QString& type) const {
  // The revision number is read from the check here, so a change that raises it afterwards would
  // queue the old one.
  return PendingOperation::generateNewPendingOperationV3(check.checkHumanName, check.checkOperationNumber,
                                                         check.checkTechnicalName, data,
                                                         self().getTerminalId(), type);
}

void AppStateCheckEditing::_startTablesReload() {
  if (_tableModeOnOfCheckEditing()) self().startTablesReload();
}

void AppStateCheckEditing::_startQueueDelivery() { deliverIgnoringFailure(&self()); }

// ---- Check lines --------------------------------------------------------------

QCoro::Task<void> AppStateCheckEditing::upsertProductInCheck(CheckPtr check, LinePtr line,
                                                             std::optional<QString> uniqueIdInCheck, bool doNotSave) {
  // With doNotSave the line is put in without guards, storing or a tables reload, and the caller
  // answers for the rest.
  if (!doNotSave) {
    self().ensureCheckCanBeEdited(*check);
    // A closed, deleted or paid check keeps its lines, whoever asks.
    if (check->closedDateTime || check->deleted.value_or(false) || self()._hasCommittedPayment(*check))
      check_editing::refuseEdit(check_editing::texts::checkChangeForbidden);
  }
  check_editing::putLineIntoCheck(*check, line, uniqueIdInCheck);
  if (doNotSave) co_return;
  co_await _storeCheckAfterLineChange(check);
}

QCoro::Task<void> AppStateCheckEditing::_storeCheckAfterLineChange(CheckPtr check) {
  if (pricing::PricingEngine::usesStackedDiscounts(*check)) {
    // Looks for a partial selection first, so a check without one gets no extra discount operation
    // and no second raise of the counter.
    bool partial = false;
    for (const auto& l : check->productsOrdered)
      if (l && pricing::_hasPartialSelections(*l)) partial = true;
    if (partial) {
      // Expansion has to come first: updateCheckDiscount prices, records and stores the lines as
      // it finds them.
      pricing::_expandPartialSelections(*check);
      co_await updateCheckDiscount(check);
    }
  }
  self().setLastUpdateTime(appClock().now());
  co_await self().setCurrentCheck(check);
  _startTablesReload();
}

bool AppStateCheckEditing::checkIfModifiersAndDiscountsAreSame(const sales::Product& a, const sales::Product& b) {
  return check_editing::checkIfModifiersAndDiscountsAreSame(a, b);
}

Json AppStateCheckEditing::generateProductDiffWithCurrentCheck(const sales::Product& line,
                                                               const std::optional<QString>& uniqueIdInCheck,
                                                               const sales::Check* checkBefore) {
  // Declared outside the branch to keep the current check alive, because checkBefore is a raw
  // pointer into it until the diff is built.
  CheckPtr current;
  if (!checkBefore) {
    current = self().getCurrentCheck();
    if (!current) check_editing::refuseEdit(check_editing::texts::checkChangeForbidden);
    checkBefore = current.get();
  }
  // The serving and person come from the present selection even when the caller passes its own
  // check.
  return check_editing::generateProductDiff(*checkBefore, line, uniqueIdInCheck,
                                            selectionNumber(self().getSelectedServingNumber()),
                                            selectionNumber(self().getSelectedTablePersonNumber()));
}

QString AppStateCheckEditing::buildModifierSignature(const std::vector<std::shared_ptr<sales::Modifier>>& modifiers) {
  return check_editing::buildModifierSignature(modifiers);
}

void AppStateCheckEditing::refreshCheckProductsPricesWithDiscounts(sales::Check& check) const {
  checkEditingPricingEngine().refreshCheckProductsPricesWithDiscounts(check);
}

void AppStateCheckEditing::refreshProductDataAndPricesWithDiscounts(const CheckPtr& check, const LinePtr& line) const {
  // A null check or line is quietly ignored here, unlike in prepareCheckTransfer, which refuses
  // it.
  if (!check || !line) return;
  check_editing::refreshProductDataAndPrices(checkEditingPricingEngine(), *check, line,
                                             selectionNumber(self().getSelectedServingNumber()),
                                             selectionNumber(self().getSelectedTablePersonNumber()));
}

void AppStateCheckEditing::applyAutomatedDiscounts(const CheckPtr& check, const LinePtr& line) const {
  if (!check || !line) return;
  const auto engine = checkEditingPricingEngine();
  // The discounts are taken from the engine's own context, so the rules and the list belong to the
  // same load.
  check_editing::applyAutomatedDiscounts(engine, engine.context().discounts, *line);
}

// ---- Moving lines between checks ------------------------------------------------

check_editing::CheckTransfer AppStateCheckEditing::prepareCheckTransfer(const CheckPtr& source, const CheckPtr& target,
                                                                        const check_editing::TransferSelection& selection,
                                                                        bool toNewCheck) const {
  // refuseEdit leaves by exception, so both pointers can be dereferenced below.
  if (!source || !target) check_editing::refuseEdit(check_editing::texts::transferForbidden);
  const AppStateModel& state = self();
  return check_editing::prepareCheckTransfer(
      checkEditingPricingEngine(), [&state](const sales::Check& c) { return state.canEditCheckPrices(c); }, *source,
      *target, selection, toNewCheck);
}

Json AppStateCheckEditing::generateCheckTransferData(const sales::Check& source, const sales::Check& target,
                                                     const std::vector<std::pair<QString, LinePtr>>& moved) {
  return check_editing::generateCheckTransferData(source, target, moved);
}

}  // namespace zelmora
