#include "state/check_editing/app_state_model_check_editing.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/guest_table.h"
#include "records/pending_operation.h"
#include "records/serving.h"
#include "services/checks/check_guards.h"
#include "services/pricing/pricing_engine.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora {

std::optional<checks::CheckIssue> AppStateCheckEditing::getCheckCreationIssue() const {
  const auto unavailable = std::optional<checks::CheckIssue>(checks::CheckIssue::settingsUnavailable);
  const std::optional<QString> prefix = self().getCloudPrefix();
  if (!prefix || prefix->isEmpty()) return unavailable;
  const std::optional<QString> orgId = self().getTerminalOrganization();
  const std::optional<OrganizationFacts> org = orgId ? _organizationFacts(*orgId) : std::nullopt;
  if (!org || org->cloudPrefix != prefix || org->businessUnits.empty()) return unavailable;
  const std::vector<BusinessUnitFacts> units = _businessUnitFacts();
  for (const QString& id : org->businessUnits) {
    if (id.isEmpty()) return unavailable;
    const bool loaded = std::any_of(units.begin(), units.end(),
                                    [&](const BusinessUnitFacts& u) { return u.id == id && u.cloudPrefix == prefix; });
    if (!loaded) return unavailable;
  }
  return std::nullopt;
}

std::shared_ptr<sales::GuestTable> AppStateCheckEditing::_tableForOrder(const check_editing::OrderForCheck& order) const {
  const std::optional<QString> organization = self().getTerminalOrganization();
  if (order.tableId) {
    auto table = self().getTableById(*order.tableId);
    if (table && table->organizationId == organization) return table;
  }
  if (!order.tableName) return nullptr;
  auto table = self().getTableByNameAndHallName(*order.tableName, order.hallName.value_or(QString()));
  if (table && table->organizationId == organization) return table;
  return nullptr;
}

std::optional<QString> AppStateCheckEditing::_hallNameOfCheckEditing(const QString& hallId) const {
  const auto hall = self().getHallById(hallId);
  return hall ? std::optional<QString>(hall->name) : std::nullopt;
}

QCoro::Task<AppStateCheckEditing::CheckPtr> AppStateCheckEditing::createNewCheck(NewCheckOptions options) {
  // One creation at a time, from the issue test to the stored check.
  AsyncLock::Guard guard = co_await _checkCreationLock.lock();
  CheckPtr check = co_await _createNewCheckLocked(std::move(options));
  co_return check;
}

QCoro::Task<AppStateCheckEditing::CheckPtr> AppStateCheckEditing::_createNewCheckLocked(NewCheckOptions options) {
  if (const auto issue = getCheckCreationIssue()) throw checks::CheckBlockedException(*issue);

  std::optional<qint64> quoteCents;
  if (options.order) {
    const pricing::GuestOrderFacts facts = options.order->quoteFacts();
    quoteCents = pricing::PricingEngine::_guestOrderQuoteCents(&facts);
  }

  const std::optional<QString> cloudPrefix = self().getCloudPrefix();
  const std::optional<QString> orgId = self().getTerminalOrganization();
  const std::optional<OrganizationFacts> org = orgId ? _organizationFacts(*orgId) : std::nullopt;
  const AppStateShifts::ShiftList shifts = self().getCurrentShifts();
  sales::FiscalGroupList groups;
  for (const BusinessUnitFacts& unit : _businessUnitFacts()) {
    if (!org || std::find(org->businessUnits.begin(), org->businessUnits.end(), unit.id) == org->businessUnits.end())
      continue;
    // The unit's open shift: the last match in key order.
    AppStateShifts::ShiftPtr shift;
    for (const auto& s : shifts)
      if (s->businessUnitId == unit.id) shift = s;
    groups.push_back(sales::FiscalGroup::generateNewFiscalGroup(
        unit.id, unit.inn, unit.nds, unit.taxationType, sales::Number(qint64(groups.size() + 1)),
        shift ? shift->shiftNumber : std::nullopt,
        shift ? std::optional<QString>(shift->shiftTechnicalName) : std::nullopt));
    groups.back()->giftCertificateCents = 0;
    groups.back()->giftBankPending = false;
    groups.back()->giftCancellationPending = false;
  }

  const auto [staffName, staffId] = _signedInStaffOfCheckEditing();
  CheckPtr check = sales::Check::generateNewCheck(cloudPrefix.value_or(QString()), std::move(groups), staffName,
                                                  staffId, orgId, self().getTerminalId());

  if (!options.order && org && org->allowMultipleDiscounts) {
    check->discountCalculationMode = QString::fromLatin1(sales::Check::stackedDiscountMode);
    check->appliedDiscounts = sales::DiscountList{};
  }
  if (options.transferSource) {
    check->discountCalculationMode = options.transferSource->discountCalculationMode;
    if (pricing::PricingEngine::usesStackedDiscounts(*options.transferSource))
      check->appliedDiscounts = sales::DiscountList{};
    else
      check->appliedDiscounts.reset();
  }

  // The number is used up even by a check that is never saved.
  self().loadElectronicQueueNumberFromStorage();
  const int queueNumber = check_editing::nextElectronicQueueNumber(self().electronicQueueNumber());
  co_await self().saveElectronicQueueNumberToStorage(double(queueNumber));
  check->electronicQueueNumber = sales::Number(qint64(queueNumber));

  if (options.order) {
    const check_editing::OrderForCheck& order = *options.order;
    std::shared_ptr<sales::Discount> found;
    if (order.foundDiscountId) {
      for (const auto& d : self().discounts())
        if (d && d->id == order.foundDiscountId) found = d;
    }
    const std::shared_ptr<sales::GuestTable> table = _tableForOrder(order);
    std::optional<check_editing::OrderTable> orderTable;
    std::optional<QString> hallName;
    if (table) {
      orderTable = check_editing::OrderTable{table->id, table->name, table->hallId};
      const std::optional<QString> hallId = table->hallId ? table->hallId : order.hallId;
      if (hallId) hallName = _hallNameOfCheckEditing(*hallId);
    } else if (order.hallId) {
      hallName = _hallNameOfCheckEditing(*order.hallId);
    }
    check_editing::applyOrderToCheck(*check, order, quoteCents, found, orderTable, hallName);
  }

  std::vector<PendingOperation> operations;
  operations.push_back(_checkOperation(*check, check->toJson(), QStringLiteral("CREATE_NEW_CHECK")));

  const bool tableMode = _tableModeOnOfCheckEditing();
  const std::shared_ptr<sales::GuestTable> currentTable = self().getCurrentTable();
  if (currentTable && tableMode && !check->tableId && !check->tableName && !check->hallId && !check->hallName) {
    check->tableId = currentTable->id;
    check->hallId = currentTable->hallId;
    check->tableName = currentTable->name;
    check->hallName = currentTable->hallId ? _hallNameOfCheckEditing(*currentTable->hallId) : std::nullopt;
    _raiseCheckOperationNumber(*check);
    const Json extra = {{"tableName", textOrNull(check->tableName)},
                        {"hallName", textOrNull(check->hallName)},
                        {"tableId", textOrNull(check->tableId)},
                        {"hallId", textOrNull(check->hallId)}};
    operations.push_back(
        _checkOperation(*check, _checkOperationData(*check, extra), QStringLiteral("UPDATE_CHECK_TABLE")));
  }

  if ((tableMode || check->tableId || check->tableName) && !options.doNotCreateServingsAndTablePersons) {
    auto serving = std::make_shared<sales::Serving>();
    serving->servingNumber = sales::Number(qint64(1));
    check->servings = {serving};
    const size_t firstServingOperation = operations.size();
    _raiseCheckOperationNumber(*check);
    operations.push_back(_checkOperation(*check, _checkOperationData(*check, Json{{"servingNumber", 1}}),
                                         QStringLiteral("ADD_SERVING_TO_CHECK")));
    for (int person = 1; person <= options.guestsNumber; ++person) {
      _raiseCheckOperationNumber(*check);
      serving->tablePersonsNumbers->push_back(sales::Number(qint64(person)));
      operations.push_back(_checkOperation(
          *check, _checkOperationData(*check, Json{{"tablePersonNumber", person}, {"servingNumber", 1}}),
          QStringLiteral("ADD_TABLE_PERSON_TO_SERVING")));
    }
    // The serving's guest list is one list: every operation shows it complete.
    const Json servings = check->toJson()["servings"];
    for (size_t i = firstServingOperation; i < operations.size(); ++i) {
      auto data = std::make_shared<Json>(operations[i].data());
      (*data)["check"]["servings"] = servings;
      operations[i].operationData = data;
    }
  }

  if (options.doNotSave) co_return check;

  if (!check->servings.empty()) {
    self().setSelectedServingNumber(1);
    self().setSelectedTablePersonNumber(1);
  }
  self().setLastUpdateTime(appClock().now());
  self().addMultiplePendingOps(operations);
  self().addToTerminalLocalChecks(check);
  co_await self().setCurrentCheck(check);
  _startTablesReload();
  if (!options.doNotCompletePendingOperations) _startQueueDelivery();
  co_return check;
}

}  // namespace zelmora
