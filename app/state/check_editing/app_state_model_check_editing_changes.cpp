/*
 * Records changes to a check's header, discounts, deletion and marking codes. A recorded change
 * runs its guards first, sets the fields, raises the revision counter and only then builds the
 * operation, because the operation copies the counter and the whole check. Header changes and
 * deletion queue the operation before storing the check, while updateCheckDiscount stores first
 * and queues afterwards. The two select methods work on copies and record nothing: their result
 * shows the choice, and a refusal leaves by exception with no operation queued.
 */
#include "state/check_editing/app_state_model_check_editing.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/checked_km_code.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "services/check_editing/check_edit_error.h"
#include "services/checks/check_guards.h"
#include "services/pricing/pricing_engine.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <set>

namespace zelmora {

namespace {

namespace ce = check_editing;

// Answers a new list without the entries of that id, duplicates included. Null entries are dropped
// too, so callers can dereference what they get, and no list gives an empty one.
sales::DiscountList withoutDiscount(const std::optional<sales::DiscountList>& list, const sales::Discount& discount) {
  sales::DiscountList out;
  if (list)
    for (const auto& d : *list)
      if (d && d->id != discount.id) out.push_back(d);
  return out;
}

}  // namespace

QCoro::Task<void> AppStateCheckEditing::_finishHeaderChange(CheckPtr check, bool asCurrent) {
  // Callers queue their operation before coming here, so the delivery started now can already find
  // it.
  _startQueueDelivery();
  co_await self().updateInLocalChecks(check);
  // Named first: a temporary inside a co_await operand is not safe with this compiler.
  CheckPtr current;
  // When asCurrent is false the pointer stays null, which leaves no check selected.
  if (asCurrent) current = check;
  co_await self().setCurrentCheck(current);
}

QCoro::Task<void> AppStateCheckEditing::updateCheckOpenedBy(CheckPtr check, std::optional<QString> openedBy,
                                                            std::optional<QString> openedById) {
  self().ensureCheckCanBeEdited(*check);
  check->openedBy = openedBy;
  check->openedById = openedById;
  // Has to stand between the field changes and _checkOperation, which reads both the new number
  // and the new fields.
  _raiseCheckOperationNumber(*check);
  const Json extra = {{"openedBy", textOrNull(openedBy)}, {"openedById", textOrNull(openedById)}};
  PendingOperation operation =
      _checkOperation(*check, _checkOperationData(*check, extra), QStringLiteral("UPDATE_CHECK_STAFF"));
  co_await self().addToPendingOperations(operation);
  // The check leaves this staff member's screen.
  co_await _finishHeaderChange(check, false);
  self().setCurrentTable(nullptr);
  _startTablesReload();
}

QCoro::Task<void> AppStateCheckEditing::updateCheckTable(CheckPtr check, std::optional<QString> tableName,
                                                         std::optional<QString> hallName) {
  self().ensureCheckCanBeEdited(*check);
  check->tableName = tableName;
  check->hallName = hallName;
  const std::shared_ptr<sales::GuestTable> table =
      self().getTableByNameAndHallName(tableName.value_or(QString()), hallName.value_or(QString()));
  // Assigned in either case, so the id of the previous table never survives a name that matches no
  // loaded table.
  check->tableId = table ? std::optional<QString>(table->id) : std::nullopt;
  // The table's own hall wins over the hall name. The name is looked up only when there is no
  // table or it has no hall, and if that fails too the hall id is cleared.
  if (table && table->hallId) {
    check->hallId = table->hallId;
  } else {
    const auto hall = hallName ? self().getHallByName(*hallName) : nullptr;
    check->hallId = hall ? std::optional<QString>(hall->id) : std::nullopt;
  }
  _raiseCheckOperationNumber(*check);
  const Json extra = {{"tableName", textOrNull(check->tableName)},
                      {"hallName", textOrNull(check->hallName)},
                      {"tableId", textOrNull(check->tableId)},
                      {"hallId", textOrNull(check->hallId)}};
  PendingOperation operation =
      _checkOperation(*check, _checkOperationData(*check, extra), QStringLiteral("UPDATE_CHECK_TABLE"));
  co_await self().addToPendingOperations(operation);
  co_await _finishHeaderChange(check, true);
  // A null table is passed on as it is, so an unmatched name also clears the selected table.
  self().setCurrentTable(table);
  _startTablesReload();
}

QCoro::Task<void> AppStateCheckEditing::updateCheckCommentAndBadge(CheckPtr check) {
  // The caller has already written the comment and badge into the check; this method only records
  // and stores them.
  self().ensureCheckCanBeEdited(*check);
  _raiseCheckOperationNumber(*check);
  const Json extra = {{"comments", textOrNull(check->comments)}, {"badgeString", textOrNull(check->badgeString)}};
  PendingOperation operation =
      _checkOperation(*check, _checkOperationData(*check, extra), QStringLiteral("UPDATE_CHECK_COMMENT"));
  co_await self().addToPendingOperations(operation);
  co_await _finishHeaderChange(check, true);
  _startTablesReload();
}

AppStateCheckEditing::CheckPtr AppStateCheckEditing::selectCheckDiscount(const CheckPtr& check,
                                                                        const DiscountPtr& discount, bool selected) {
  if (!self().canEditCheckPrices(*check)) ce::refuseEdit(ce::texts::paidOrOnlineForbidden);
  const auto engine = checkEditingPricingEngine();
  // The threshold and percentage tests apply to selecting only, so a discount that no longer
  // qualifies can still be taken off.
  if (selected && !engine.meetsDiscountActivationThreshold(*check, *discount)) ce::refuseEdit(ce::texts::belowThreshold);
  // Exactly 100 percent passes, while 100.5 or a value that is not finite is refused.
  if (selected && discount->type == u"check_percentage" &&
      (!std::isfinite(discount->amount.toDouble()) || discount->amount.toDouble() > 100))
    ce::refuseEdit(ce::texts::badDiscountKind);
  CheckPtr copy = check->makeCopy();
  if (pricing::PricingEngine::usesStackedDiscounts(*copy)) {
    copy->appliedDiscount.reset();
    // Removing before adding keeps one entry per id: selecting A in the list A, B gives B, A. The
    // single discount is cleared because a stacked check uses the list.
    sales::DiscountList list = withoutDiscount(copy->appliedDiscounts, *discount);
    if (selected) list.push_back(discount->makeCopy());
    copy->appliedDiscounts = list;
  } else {
    // Without stacking there is one place: selecting replaces the discount in it, and deselecting
    // empties it without comparing ids.
    copy->appliedDiscount = selected ? discount->makeCopy() : nullptr;
  }
  // Validation and pricing run on the copy, so a refusal leaves the caller's check as it was.
  engine._validateCheckDiscountTotal(*copy);
  engine.refreshCheckProductsPricesWithDiscounts(*copy);
  return copy;
}

QCoro::Task<void> AppStateCheckEditing::updateCheckDiscount(CheckPtr check, bool afterTransfer, bool completePending) {
  self().ensureCheckCanBeEdited(*check);
  if (!self().canEditCheckPrices(*check)) ce::refuseEdit(ce::texts::discountsForbidden);
  const auto engine = checkEditingPricingEngine();
  engine._validateCheckDiscountTotal(*check);
  engine.refreshCheckProductsPricesWithDiscounts(*check);
  _raiseCheckOperationNumber(*check);
  co_await self().updateInLocalChecks(check);
  co_await self().setCurrentCheck(check);
  // Decides the operation type: no single discount and an empty or absent list make it a
  // DELETE_CHECK_DISCOUNT, anything else an update.
  const bool remains = check->appliedDiscount || (check->appliedDiscounts && !check->appliedDiscounts->empty());
  Json extra = Json::object();
  extra["appliedDiscount"] = check->appliedDiscount ? check->appliedDiscount->toJson() : Json(nullptr);
  if (afterTransfer) extra["afterTransfer"] = true;
  // An empty list is still sent, and only an absent one leaves the key out; appliedDiscount is
  // always present, as null when there is none.
  if (check->appliedDiscounts) extra["appliedDiscounts"] = sales::discountListToJson(*check->appliedDiscounts);
  const QString type = remains ? QStringLiteral("UPDATE_CHECK_DISCOUNT") : QStringLiteral("DELETE_CHECK_DISCOUNT");
  PendingOperation operation = _checkOperation(*check, _checkOperationData(*check, extra), type);
  co_await self().addToPendingOperationsDurable(operation);
  _startTablesReload();
  if (completePending) _startQueueDelivery();
}

AppStateCheckEditing::LinePtr AppStateCheckEditing::selectProductDiscount(const CheckPtr& check, const LinePtr& line,
                                                                         const DiscountPtr& discount, bool selected) {
  LinePtr copy = line->makeCopy();
  sales::DiscountList list = withoutDiscount(copy->appliedDiscounts, *discount);
  if (selected) list.push_back(discount->makeCopy());
  // Each remaining discount, not just the new one, is spread over the full line again: with
  // quantity 3 each gets 3, with no quantity 0. The old totals no longer fit and are cleared.
  for (const auto& d : list) {
    d->appliedQuantity = copy->quantity ? *copy->quantity : sales::Number(qint64(0));
    d->appliedTotalCents.reset();
  }
  copy->appliedDiscounts = list;
  // Called for its exceptions only: it prices a copy of its own, so the line answered here has not
  // been repriced.
  validateProductDiscountSelection(check, copy);
  return copy;
}

void AppStateCheckEditing::validateProductDiscountSelection(const CheckPtr& check, const LinePtr& line) {
  if (!self().canEditCheckPrices(*check)) ce::refuseEdit(ce::texts::checkChangeForbidden);
  // A trial run: the line goes into a copy of the check, the copy is priced and then thrown away.
  // The selection is valid if nothing raises.
  CheckPtr copy = check->makeCopy();
  LinePtr put = line->makeCopy();
  bool replaced = false;
  // Without this test two absent ids would compare equal, and a new line would replace the first
  // line that has no id.
  if (put->uniqueIdInCheck) {
    // Taken by reference so that the assignment changes the entry in the list and not a local
    // pointer.
    for (auto& l : copy->productsOrdered)
      if (l && l->uniqueIdInCheck == put->uniqueIdInCheck) {
        l = put;
        replaced = true;
        break;
      }
  }
  if (!replaced) copy->productsOrdered.push_back(put);
  checkEditingPricingEngine().refreshCheckProductsPricesWithDiscounts(*copy);
}

bool AppStateCheckEditing::incompleteCheckHasPaymentEvidence(const sales::Check& check) const {
  return self().hasPendingGiftPayment(check) || self().hasUnsettledCardOperation(check.checkTechnicalName) ||
         self()._hasCommittedPayment(check) || ce::checkRecordHasPaymentEvidence(check);
}

QCoro::Task<void> AppStateCheckEditing::markCheckDeleted(CheckPtr check) {
  // The stored record can differ from the one passed in, so payments are looked for in both; the
  // caller's check stands in when none is stored.
  CheckPtr stored = self().getLocalCheckByTechnicalName(check->checkTechnicalName);
  if (!stored) stored = check;
  const std::optional<checks::CheckIssue> issue = self().getCheckIssue(*check);
  // A check of a different venue is refused outright. Other issues block the deletion only
  // together with payment evidence, as tested below.
  bool refused = issue == checks::CheckIssue::differentVenue || self().hasPendingGiftPayment(*stored);
  for (const auto& g : stored->fiscalGroups)
    if (g && g->giftCertificateCents >= 1 && valueOr0(g->paidTotal) > valueOr0(g->fiscalReturnAmount)) refused = true;
  refused = refused || self().hasUnsettledCardOperation(check->checkTechnicalName) ||
            (issue && incompleteCheckHasPaymentEvidence(*check));
  // Money taken for the check goes back through a fiscal return before the check may go.
  refused = refused || ce::hasUnreturnedPaymentEvidence(*stored) || ce::hasUnreturnedPaymentEvidence(*check);
  if (refused) ce::refuseEdit(ce::texts::finishPaymentFirst);

  _raiseCheckOperationNumber(*check);
  // Both fields are set before the operation is built, so the queued check already shows as
  // deleted and closed.
  check->deleted = true;
  check->closedDateTime = appClock().now();
  PendingOperation operation =
      _checkOperation(*check, _checkOperationData(*check, Json::object()), QStringLiteral("MARK_CHECK_DELETED"));
  co_await self().addToPendingOperations(operation);
  co_await self().updateInLocalChecks(check);
  CheckPtr none;
  co_await self().setCurrentCheck(none);
  _startTablesReload();
  _startQueueDelivery();
  self().notify(area::checkEditing);
}

bool AppStateCheckEditing::canUpdateProductMarking(const sales::Check& check, const sales::Product& line) const {
  if (check.closedDateTime || check.deleted.value_or(false) || !line.uniqueIdInCheck) return false;
  // A line with alcoholKran qualifies by itself; others need needCheckMark without
  // checkMarkByGtin.
  if (!line.alcoholKran && !(line.needCheckMark && !line.checkMarkByGtin)) return false;
  if (self().hasUnsettledCardOperation(check.checkTechnicalName) || self().hasPendingGiftPayment(check))
    return false;
  // The line's own fiscal group has to be unpaid and unprinted. A line without a group number, or
  // whose group is not in the check, ends in false.
  for (const auto& g : check.fiscalGroups)
    if (g && line.fiscalGroupNumber && g->fiscalGroupNumber == *line.fiscalGroupNumber && !g->paidTotal &&
        !g->fiscalPrinted.value_or(false))
      return true;
  return false;
}

QCoro::Task<void> AppStateCheckEditing::updateProductMarkingCodes(
    CheckPtr check, QString uniqueIdInCheck, std::vector<std::shared_ptr<sales::CheckedKmCode>> codes,
    bool ignoreMarkCheckError) {
  self().ensureCheckCanBeEdited(*check);
  LinePtr line;
  for (const auto& l : check->productsOrdered)
    if (l && l->uniqueIdInCheck == uniqueIdInCheck) {
      line = l;
      break;
    }
  if (!line || !canUpdateProductMarking(*check, *line)) ce::refuseEdit(ce::texts::checkChangeForbidden);

  // The new codes are tried on a copy, so a refusal below leaves the line in the check unchanged.
  LinePtr copy = line->makeCopy();
  copy->kmCodesObjects = codes;
  copy->ignoreMarkCheckError = line->alcoholKran ? false : ignoreMarkCheckError;
  if (!copy->hasCompleteMarkingCodes()) ce::refuseEdit(ce::texts::codeCountMismatch);
  if (!line->alcoholKran && !ignoreMarkCheckError) {
    std::set<QString> taken;
    for (const auto& other : check->productsOrdered) {
      // The line itself is skipped, so entering its own codes again is not taken for a duplicate.
      if (!other || other == line) continue;
      for (const auto& c : other->kmCodesObjects)
        if (c) taken.insert(c->code);
    }
    for (const auto& c : codes)
      if (c && taken.count(c->code)) ce::refuseEdit(ce::texts::codeAlreadyAdded);
  }

  _raiseCheckOperationNumber(*check);
  // Starts from the line as it is and overwrites the codes and the flag, so "product" carries the
  // new codes while "check" keeps the previous ones.
  Json product = line->toJson();
  Json codesJson = Json::array();
  for (const auto& c : codes) codesJson.push_back(c ? c->toJson() : Json(nullptr));
  product["kmCodesObjects"] = codesJson;
  product["ignoreMarkCheckError"] = copy->ignoreMarkCheckError;
  Json extra = Json::object();
  extra["product"] = product;
  extra["servingNumber"] = line->servingNumber ? line->servingNumber->toJson() : Json(nullptr);
  extra["tablePersonNumber"] = line->tablePersonNumber ? line->tablePersonNumber->toJson() : Json(nullptr);
  // Passing the check compares the copy with this record and not with whichever check is currently
  // selected.
  extra["diff"] = generateProductDiffWithCurrentCheck(*copy, uniqueIdInCheck, check.get());
  extra["uniqueIdInCheck"] = u8(uniqueIdInCheck);
  // "check" shows the line's previous codes: the record is taken before the line changes.
  PendingOperation operation =
      _checkOperation(*check, _checkOperationData(*check, extra), QStringLiteral("ADD_PRODUCT_TO_CHECK"));
  co_await self().addToPendingOperations(operation);

  // The line changes only after the queue has taken the operation; if queuing raises, it keeps its
  // previous codes.
  line->kmCodesObjects = codes;
  line->ignoreMarkCheckError = copy->ignoreMarkCheckError;
  co_await self().setCurrentCheck(check);
  self().setLastUpdateTime(appClock().now());
}

}  // namespace zelmora
