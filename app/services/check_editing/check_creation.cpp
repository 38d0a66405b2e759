/*
 * Turns an online or kiosk order into the data of its check, and later judges from the check's
 * records whether money was taken and whether it was given back. The order is read and never
 * changed; the check is written in place. Both payment questions combine the check's own sums with
 * those of its fiscal groups, and null groups are skipped. The first question ignores returns,
 * while the second weighs them.
 */
#include "services/check_editing/check_creation.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "services/checks/check_guards.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora::check_editing {

namespace s = zelmora::sales;

namespace {

// Without `paid > 0` a group with no payment would pass as returned, since 0 >= 0. Paid 500 with
// 200 returned is not a full return.
bool groupFullyReturned(const s::FiscalGroup& g) {
  const double paid = valueOr0(g.paidTotal);
  return paid > 0 && valueOr0(g.fiscalReturnAmount) >= paid;
}

}  // namespace

int nextElectronicQueueNumber(const std::optional<double>& stored) {
  // Refusing NaN, infinity and 300 or more here also keeps the later conversion to int in range.
  // Stored 299 gives 300, 300 gives 100, and 20 moves to 21, which is then raised to 100.
  if (!stored || !std::isfinite(*stored) || !(*stored < lastElectronicQueueNumber)) return firstElectronicQueueNumber;
  // A stored number below the range (or a fraction) still moves on by one.
  const double next = std::floor(*stored) + 1;
  return next < firstElectronicQueueNumber ? firstElectronicQueueNumber : int(next);
}

pricing::GuestOrderFacts OrderForCheck::quoteFacts() const {
  pricing::GuestOrderFacts f;
  f.id = id;
  f.internal = internal;
  f.thirdPartyOrder = thirdPartyOrder.value_or(false);
  f.yandexEatsOrderId = yandexEatsOrderId;
  f.kioskApiKey = kioskApiKey;
  f.appliedGiftCents = appliedGiftCents;
  f.hasGiftCertificateLine = hasGiftCertificateLine;
  f.totalCost = totalCost;
  return f;
}

void applyOrderToCheck(s::Check& check, const OrderForCheck& order, const std::optional<qint64>& quoteCents,
                       const std::shared_ptr<s::Discount>& foundDiscount, const std::optional<OrderTable>& table,
                       const std::optional<QString>& hallNameOfTable) {
  // The presence of the key decides, so a present but empty key still counts as a kiosk order. The
  // queue number is copied for kiosk orders alone.
  if (!order.kioskApiKey) {
    check.online = true;
  } else {
    check.online = false;
    check.electronicQueueNumber = order.electronicQueueNumber;
    check.kioskApiKey = QString::fromLatin1(kioskCheckMarker);
  }
  // Bank references go to the first group. An absent one leaves the group's value alone, whereas
  // the plain assignments below also overwrite with absent values.
  if (!check.fiscalGroups.empty() && check.fiscalGroups.front()) {
    auto& first = *check.fiscalGroups.front();
    if (order.kioskRRN) first.bankPaymentRRN = order.kioskRRN;
    if (order.kioskAuthCode) first.bankPaymentAuthCode = order.kioskAuthCode;
  }
  check.payInApp = order.payInApp;
  check.appliedBonus = order.appliedBonus;
  check.appliedGiftCents = order.appliedGiftCents;
  check.appliedPersonalDiscount = order.appliedPersonalDiscount;
  check.makeUntilDateTime = order.makeUntilDateTime;
  check.takeaway = order.takeaway;
  check.selectedPromocodeId = order.selectedPromocodeId;
  check.selectedPromocodeName = order.selectedPromocodeName;
  check.foundDiscountId = order.foundDiscountId;
  check.onlineOrderNumber = order.orderNumber;
  check.yandexEatsOrderId = order.yandexEatsOrderId;
  check.thirdPartyOrder = order.thirdPartyOrder;
  // A deep copy, so later changes to the order's map do not reach the check.
  check.constructorQuantityMap =
      order.constructorQuantityMap ? std::make_shared<Json>(*order.constructorQuantityMap) : nullptr;
  check.clientId = order.clientId;
  check.clientName = order.clientName;
  check.clientPhone = order.clientPhone;
  check.comments = order.clientComments;
  check.appliedDiscount = foundDiscount;
  check.onlineOrderId = order.id;
  check.onlineOrderTotalCents = quoteCents;
  check.yookassaPaymentId = order.paymentId;

  // Each field falls back separately: a table with an id but no name gives its own id together
  // with the order's name.
  check.tableId = table && table->tableId ? table->tableId : order.tableId;
  check.tableName = table && table->tableName ? table->tableName : order.tableName;
  check.hallId = table && table->hallId ? table->hallId : order.hallId;
  check.hallName = hallNameOfTable ? hallNameOfTable : order.hallName;

  if (order.takeaway && order.takeaway->toDouble() == 2)
    check.clientAddress = order.deliveryAddressText.isEmpty() ? order.clientAddress : order.deliveryAddressText;
}

bool checkRecordHasPaymentEvidence(const s::Check& check) {
  if (valueOr0(check.checkPaidTotal) > 0 || check.payInApp.value_or(false) || check.yookassaPaymentId) return true;
  for (const auto& g : check.fiscalGroups) {
    if (!g) continue;
    if (g->bankPaymentRRN || g->bankPaymentAuthCode || g->fiscalNumber || g->fiscalSign) return true;
    if (g->reservationPrepayments && !g->reservationPrepayments->empty()) return true;
  }
  return false;
}

bool hasUnreturnedPaymentEvidence(const s::Check& check) {
  const double checkPaid = valueOr0(check.checkPaidTotal);
  const bool checkReturnedInFull = checkPaid > 0 && valueOr0(check.fiscalReturnAmount) >= checkPaid;
  bool paidGroups = false;
  // Starts true even when no group was paid, so it means something only together with
  // `paidGroups`.
  bool allPaidGroupsReturned = true;
  for (const auto& g : check.fiscalGroups) {
    if (!g || valueOr0(g->paidTotal) <= 0) continue;
    paidGroups = true;
    if (!groupFullyReturned(*g)) allPaidGroupsReturned = false;
  }
  // Paid groups tell the returns apart; without one only the check's own sums do.
  if (checkPaid > 0 && !checkReturnedInFull && !paidGroups) return true;
  // Money taken online goes back with the check's return in full.
  if ((check.payInApp.value_or(false) || check.yookassaPaymentId) && !checkReturnedInFull &&
      !(paidGroups && allPaidGroupsReturned))
    return true;
  // A group without a paid total is not "returned", so its receipt or bank reference still counts
  // here, even when the check's own sum was returned in full.
  for (const auto& g : check.fiscalGroups) {
    if (!g || groupFullyReturned(*g)) continue;
    // A paid total, a tender, a paper certificate or a printed receipt.
    if (checks::isGroupCommitted(*g)) return true;
    if (g->fiscalSign || g->fiscalNumber || g->bankPaymentRRN || g->bankPaymentAuthCode) return true;
    if (g->reservationPrepayments && !g->reservationPrepayments->empty()) return true;
  }
  return false;
}

}  // namespace zelmora::check_editing
