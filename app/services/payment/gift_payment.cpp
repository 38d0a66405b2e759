/*
 * Divides a check's gift amount over its fiscal groups and divides a return over the tenders of
 * one group, in integer cents so that the parts add up exactly. For a payment, getGiftPaymentCents
 * works out what each group can take and which shares are already settled, and allocateGiftPayment
 * spreads the remainder. For a return, giftReturnTender splits the returned total before and after
 * the return and answers with the difference. Nothing is stored between calls, and a rule that
 * cannot be met is raised as GiftPaymentRuleError.
 */
#include "services/payment/gift_payment.h"

#include "records/check.h"
#include "records/product.h"
#include "utils/json.h"
#include "utils/money.h"

#include <algorithm>

namespace zelmora::payment {

namespace {

// A pointer lets callers tell a group with a share of 0 from a group with no entry.
const qint64* giftCentsOf(const GroupCents& map, qint64 number) {
  for (const auto& [n, cents] : map)
    if (n == number) return &cents;
  return nullptr;
}

qint64 giftSumOf(const GroupCents& map) {
  qint64 sum = 0;
  for (const auto& entry : map) sum += entry.second;
  return sum;
}

// The pro-rata share rounded half up: (part × x + whole ÷ 2) ÷ whole, integer division.
qint64 giftProRataHalfUp(qint64 part, qint64 x, qint64 whole) {
  // Adding half of `whole` before the division does the rounding: 333 of 1000 applied to 500 is
  // (166500 + 500) ÷ 1000 = 167, where plain division gives 166. `whole` must not be 0.
  const std::optional<qint64> product = money::checkedMul(part, x);
  const std::optional<qint64> lifted = product ? money::checkedAdd(*product, whole / 2) : std::nullopt;
  if (lifted) return *lifted / whole;
  // Beyond 64 bits (no real check gets there): the truncated share.
  return money::mulDiv(part, x, whole).value_or(0);
}

}  // namespace

// The base class gets the text as UTF-8 for what(), and the QString is kept for display.
GiftPaymentRuleError::GiftPaymentRuleError(const QString& message)
    : std::runtime_error(u8(message)), _message(message) {}

qint64 toPaymentCents(std::optional<double> amount) {
  if (!amount) return 0;
  return money::toCents(*amount).value_or(0);
}

qint64 toPaymentCents(const std::optional<sales::Number>& amount) {
  return amount ? toPaymentCents(std::optional<double>(amount->toDouble())) : 0;
}

GroupCents allocateGiftPayment(qint64 amount, const GroupCents& capacities, const GroupCents& fixed) {
  GroupCents result = fixed;
  // Fixed shares are taken off first. A negative rest means they already exceed the amount.
  qint64 rest = amount - giftSumOf(fixed);
  GroupCents free;
  for (const auto& entry : capacities)
    if (!giftCentsOf(fixed, entry.first)) free.push_back(entry);
  qint64 remainingCapacity = giftSumOf(free);
  if (rest < 0 || rest > remainingCapacity) throw GiftPaymentRuleError(QString::fromUtf8(giftAmountTooLargeText));
  // Each share is taken from what is still left, so rounding losses move on to later groups. For
  // 100 over three groups of 300: 100 × 300 ÷ 900 = 33, then 67 × 300 ÷ 600 = 33, then 34 × 300 ÷
  // 300 = 34. With non-negative capacities no share exceeds its group's capacity.
  for (const auto& [number, capacity] : free) {
    qint64 share = 0;
    // Once no capacity is left the share stays 0, which also avoids dividing by zero.
    if (remainingCapacity != 0) share = money::mulDiv(rest, capacity, remainingCapacity).value_or(0);
    result.emplace_back(number, share);
    remainingCapacity -= capacity;
    rest -= share;
  }
  return result;
}

namespace {

// The cumulative split of `x` returned cents over the tenders, "prepaid" first.
sales::CentsMap giftCumulativeSplit(const sales::TenderMap& tenders, qint64 paidCents, qint64 giftCents, qint64 x) {
  // With 1000 paid, 400 of it "prepaid" and 600 by card, returning 250 gives 400 × 250 ÷ 1000 =
  // 100 to "prepaid" and 150 to the card. An amount outside 0 to `paidCents` is clamped.
  const qint64 clamped = std::clamp<qint64>(x, 0, paidCents);
  const sales::Number* prepaid = tenders.find(QStringLiteral("prepaid"));
  // A "prepaid" tender's own amount takes precedence; `giftCents` is used when there is no such
  // tender.
  const qint64 prepaidCents = prepaid ? toPaymentCents(std::optional<sales::Number>(*prepaid)) : giftCents;
  const qint64 prepaidPart = giftProRataHalfUp(prepaidCents, clamped, paidCents);
  sales::CentsMap split;
  split.set(QStringLiteral("prepaid"), prepaidPart);
  qint64 rest = clamped - prepaidPart;
  for (const auto& [name, value] : tenders) {
    if (name == QLatin1String("prepaid")) continue;
    const qint64 tenderCents = toPaymentCents(std::optional<sales::Number>(value));
    const qint64 take = std::max<qint64>(0, std::min(rest, tenderCents));
    split.set(name, take);
    rest -= take;
  }
  // A remainder means the tenders hold less than the group was paid, or "prepaid" holds more than
  // that.
  if (rest != 0) throw GiftPaymentRuleError(QString::fromUtf8(giftReturnMismatchText));
  return split;
}

}  // namespace

sales::TenderMap giftReturnTender(const sales::TenderMap& tenders, qint64 paidCents, qint64 giftCents,
                                  qint64 returnedCents, qint64 returnCents) {
  if (paidCents <= 0) throw GiftPaymentRuleError(QString::fromUtf8(giftReturnMismatchText));
  // Subtracting two cumulative splits keeps rounding from drifting over partial returns. In the
  // example above, 83 more after 250 makes 333: "prepaid" goes from 100 to 133 and the card from
  // 150 to 200, so this return gives 33 and 50.
  const sales::CentsMap before = giftCumulativeSplit(tenders, paidCents, giftCents, returnedCents);
  const sales::CentsMap after = giftCumulativeSplit(tenders, paidCents, giftCents, returnedCents + returnCents);
  sales::TenderMap answer;
  for (const auto& [name, cents] : after) {
    const qint64* earlier = before.find(name);
    answer.set(name, sales::Number(money::centsToUnits(cents - (earlier ? *earlier : 0))));
  }
  return answer;
}

bool groupSellsGiftCertificate(const sales::Check& check, qint64 fiscalGroupNumber) {
  for (const auto& line : check.productsOrdered) {
    if (!line || !line->fiscalGroupNumber || line->fiscalGroupNumber->toInt() != fiscalGroupNumber) continue;
    if (line->isGiftCertificate()) return true;
  }
  return false;
}

qint64 getGiftPaymentCents(const sales::Check& check, const sales::FiscalGroup& group, const GiftShareInputs& inputs) {
  if (check.appliedGiftCents <= 0) return 0;
  const bool online = check.onlineOrderId.has_value();
  GroupCents capacities;
  GroupCents fixed;
  for (const auto& g : check.fiscalGroups) {
    if (!g) continue;
    const qint64 number = g->fiscalGroupNumber.toInt();
    // Without a `groupTotal` function each capacity is 0.
    qint64 capacity = inputs.groupTotal ? toPaymentCents(std::optional<double>(inputs.groupTotal(check, *g))) : 0;
    if (!online) {
      if (groupSellsGiftCertificate(check, number)) {
        capacity = 0;
      } else {
        const qint64 prepaid = inputs.reservationPrepaymentCents ? inputs.reservationPrepaymentCents(*g) : 0;
        // The inner min keeps a negative prepayment from raising the capacity, and the outer max
        // stops a large one from making it negative.
        capacity = std::max<qint64>(0, std::min(capacity - prepaid, capacity));
      }
    }
    capacities.emplace_back(number, capacity);
    // A share is frozen once the group is paid, or once it has a redemption request and no paid
    // total yet. Recomputing it then would disagree with what was already reserved.
    const bool paid = g->paidTotal && g->paidTotal->toDouble() > 0;
    if (paid || (g->giftRedemptionRequestId && !g->paidTotal)) fixed.emplace_back(number, g->giftCertificateCents);
  }
  qint64 amount = check.appliedGiftCents;
  // The amount is held between the frozen shares and the full capacity, the range
  // allocateGiftPayment accepts: 1000 on two free groups of 300 and 500 becomes 800. An online
  // order's amount is not adjusted, so it can raise the error.
  if (!online) {
    const qint64 lower = giftSumOf(fixed);
    qint64 upper = 0;
    for (const auto& [number, capacity] : capacities) {
      const qint64* own = giftCentsOf(fixed, number);
      upper += own ? *own : capacity;
    }
    amount = std::max(lower, std::min(amount, upper));
  }
  const GroupCents shares = allocateGiftPayment(amount, capacities, fixed);
  const qint64* share = giftCentsOf(shares, group.fiscalGroupNumber.toInt());
  return share ? *share : 0;
}

}  // namespace zelmora::payment
