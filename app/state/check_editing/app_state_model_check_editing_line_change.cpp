#include "state/check_editing/app_state_model_check_editing.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "services/check_editing/check_edit_error.h"
#include "services/check_editing/check_lines.h"
#include "services/checks/check_guards.h"
#include "utils/clock.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zelmora {

namespace {

// The app-wide serving or guest as the operation carries it: whole numbers as integers.
Json lineChangeSelectionJson(const std::optional<double>& value) {
  if (!value) return Json();
  if (std::isfinite(*value) && std::trunc(*value) == *value && std::fabs(*value) < 9.0e15)
    return Json(qint64(*value));
  return Json(*value);
}

}  // namespace

AppStateCheckEditing::CheckPtr AppStateCheckEditing::_latestOfLineChange(CheckPtr check) const {
  // The record of the same check a change stored as current meanwhile (read
  // without resolving the current check again, which has effects of its own).
  const CheckPtr& current = self().currentCheckInMemory();
  if (current && current != check && current->checkTechnicalName == check->checkTechnicalName) return current;
  return check;
}

void AppStateCheckEditing::ensureLineChangeAllowed(const sales::Check& check) const {
  try {
    self().ensureCheckCanBeEdited(check);
  } catch (const checks::CheckBlockedException& e) {
    throw check_editing::CheckEditError(e.userText());
  } catch (const checks::CheckStateError& e) {
    throw check_editing::CheckEditError(e.userText());
  }
  // A closed, deleted or paid check keeps its lines, whoever asks.
  if (check.closedDateTime || check.deleted.value_or(false) || self()._hasCommittedPayment(check))
    check_editing::refuseEdit(check_editing::texts::checkChangeForbidden);
}

QCoro::Task<CheckLineChange> AppStateCheckEditing::changeLineInCheck(CheckPtr check, LinePtr line,
                                                                     std::optional<QString> uniqueIdInCheck,
                                                                     Json diff) {
  if (!check || !line) check_editing::refuseEdit(check_editing::texts::checkChangeForbidden);
  AsyncLock::Guard guard = co_await _lineChangeLock.lock();
  check = _latestOfLineChange(std::move(check));
  // Every refusal comes before anything is queued or counted.
  ensureLineChangeAllowed(*check);

  // The change is made on copies: a refusal or a failed queue write leaves
  // the stored check and the caller's line as they were.
  CheckPtr changed = check->makeCopy();
  LinePtr newLine = line->makeCopy();
  self().setLastUpdateTime(appClock().now());
  _raiseCheckOperationNumber(*changed);
  if (newLine->constructorId && (!changed->constructorQuantityMap || changed->constructorQuantityMap->is_null()))
    changed->constructorQuantityMap = std::make_shared<Json>(Json{{u8(*newLine->constructorId), 1}});
  if (const auto org = self().getTerminalOrganization()) {
    if (const auto* entry = newLine->pricesPerOrganization->find(*org); entry && *entry) newLine->price = **entry;
  }
  refreshProductDataAndPricesWithDiscounts(changed, newLine);
  newLine->uniqueIdInCheck = uniqueIdInCheck ? *uniqueIdInCheck : uuidV4();
  const LinePtr stored = check_editing::putLineIntoCheck(*changed, newLine, newLine->uniqueIdInCheck);

  Json extra = Json::object();
  extra["product"] = stored->toJson();
  extra["servingNumber"] = lineChangeSelectionJson(self().getSelectedServingNumber());
  extra["tablePersonNumber"] = lineChangeSelectionJson(self().getSelectedTablePersonNumber());
  extra["diff"] = diff.is_null() ? Json::object() : std::move(diff);
  extra["uniqueIdInCheck"] = stored->uniqueIdInCheck ? Json(u8(*stored->uniqueIdInCheck)) : Json();
  const PendingOperation operation =
      _checkOperation(*changed, _checkOperationData(*changed, extra), QStringLiteral("ADD_PRODUCT_TO_CHECK"));
  co_await self().addToPendingOperations(operation);

  co_await _storeCheckAfterLineChange(changed);
  _startQueueDelivery();
  co_return CheckLineChange{changed, stored};
}

QCoro::Task<AppStateCheckEditing::CheckPtr> AppStateCheckEditing::deleteLineFromCheck(CheckPtr check,
                                                                                     QString uniqueIdInCheck,
                                                                                     QString productName) {
  if (!check) check_editing::refuseEdit(check_editing::texts::checkChangeForbidden);
  AsyncLock::Guard guard = co_await _lineChangeLock.lock();
  check = _latestOfLineChange(std::move(check));
  ensureLineChangeAllowed(*check);

  CheckPtr changed = check->makeCopy();
  self().setLastUpdateTime(appClock().now());
  _raiseCheckOperationNumber(*changed);
  auto& lines = changed->productsOrdered;
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const LinePtr& l) { return l && l->uniqueIdInCheck == uniqueIdInCheck; }),
              lines.end());

  Json extra = Json::object();
  extra["uniqueIdInCheck"] = u8(uniqueIdInCheck);
  extra["productName"] = u8(productName);
  extra["servingNumber"] = lineChangeSelectionJson(self().getSelectedServingNumber());
  extra["tablePersonNumber"] = lineChangeSelectionJson(self().getSelectedTablePersonNumber());
  const PendingOperation operation =
      _checkOperation(*changed, _checkOperationData(*changed, extra), QStringLiteral("DELETE_PRODUCT_FROM_CHECK"));
  co_await self().addToPendingOperations(operation);
  _startQueueDelivery();
  co_await self().setCurrentCheck(changed);
  co_return changed;
}

}  // namespace zelmora
