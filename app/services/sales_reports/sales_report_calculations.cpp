/*
 * Turns check and fiscal-group records, whose amounts may be absent, into settled sums in currency
 * units or whole cents. The paid sum of a group bounds both its gift part and the gift share of
 * its return, and those two feed the check-level credit and the money returned. The full-return
 * test relies on the ordered lines first and on the check's own totals second. The scope tests at
 * the end pick the pairs that the collecting function gathers.
 */
#include "services/sales_reports/sales_report_calculations.h"

#include "utils/money.h"

#include <algorithm>

namespace zelmora::sales_reports {

namespace {

// In currency units, far below one cent: it absorbs the drift of double sums, so a remainder such
// as 4e-15 still counts as nothing left.
constexpr double salesTolerance = 1e-7;

__extension__ typedef __int128 SalesWide;

double salesOrZero(const std::optional<sales::Number>& n) { return n ? n->toDouble() : 0.0; }

}  // namespace

qint64 centsOf(double units) { return money::toCents(units).value_or(0); }

double salesGroupPaid(const sales::FiscalGroup& group) {
  if (group.paidTotal) return group.paidTotal->toDouble();
  if (group.paymentMethods) {
    double sum = 0;
    for (const auto& [tender, amount] : *group.paymentMethods) sum += amount.toDouble();
    return sum;
  }
  return 0;
}

// The inner max keeps the upper bound from falling below 0, since std::clamp needs an ordered
// range.
qint64 salesGroupGiftCents(const sales::FiscalGroup& group) {
  const qint64 paidCents = centsOf(salesGroupPaid(group));
  return std::clamp<qint64>(group.giftCertificateCents, 0, std::max<qint64>(paidCents, 0));
}

// Splits the return in proportion: gift × return / paid, with half the divisor added before the
// truncating division. Paid 1000, gift 500 and return 333 give (166500 + 500) / 1000 = 167. The
// early exit also keeps the divisor above zero.
qint64 salesGroupGiftReturnedCents(const sales::FiscalGroup& group) {
  const qint64 paidCents = centsOf(salesGroupPaid(group));
  if (paidCents <= 0) return 0;
  const qint64 returnCents = std::clamp<qint64>(centsOf(salesOrZero(group.fiscalReturnAmount)), 0, paidCents);
  const qint64 gift = salesGroupGiftCents(group);
  // Both factors are at most the paid cents: the product is formed in 128 bits.
  const SalesWide product = SalesWide(gift) * returnCents + paidCents / 2;
  return qint64(product / paidCents);
}

double salesGiftCredit(const sales::Check& check, bool retained) {
  qint64 cents = 0;
  for (const auto& group : check.fiscalGroups) {
    if (!group) continue;
    cents += salesGroupGiftCents(*group);
    if (retained) cents -= salesGroupGiftReturnedCents(*group);
  }
  return double(cents) / 100.0;
}

double salesMoneyReturned(const sales::Check& check) {
  double total = 0;
  bool groupReturn = false;
  for (const auto& group : check.fiscalGroups) {
    if (!group) continue;
    const double r = salesOrZero(group->fiscalReturnAmount);
    if (r <= 0) continue;
    const double p = std::max(salesGroupPaid(*group), 0.0);
    double m = std::min(r, p) - double(salesGroupGiftReturnedCents(*group)) / 100.0;
    if (m < 0) m = 0;
    total += m;
    // Set even when the money part is 0: paid 50, gift 50 and return 20 leave no money, and the
    // check-level fallback must not count that return again.
    groupReturn = true;
  }
  if (groupReturn) return total;
  // A return recorded on the check alone counts as money up to what was paid.
  return std::min(std::max(salesOrZero(check.fiscalReturnAmount), 0.0), std::max(salesOrZero(check.checkPaidTotal), 0.0));
}

double salesOptionAddPrice(const sales::ModifierOption& option, const QString& organizationId) {
  if (option.addPriceWithDiscounts) return option.addPriceWithDiscounts->toDouble();
  // An organization that is listed without a price falls through to the base price.
  if (const auto* byOrganization =
          option.addPricesPerOrganization ? option.addPricesPerOrganization->find(organizationId) : nullptr;
      byOrganization && *byOrganization)
    return (*byOrganization)->toDouble();
  return salesOrZero(option.addPrice);
}

bool salesCheckFullyReturned(const sales::Check& check) {
  const double r = salesOrZero(check.fiscalReturnAmount);
  if (r <= 0) return false;
  double lineSum = 0;
  double unreturned = 0;
  bool lineReturn = false;
  const QString organization = check.organizationId.value_or(QString());
  for (const auto& line : check.productsOrdered) {
    if (!line) continue;
    const double q = salesOrZero(line->quantity);
    if (q <= 0) continue;
    double unit = line->priceWithDiscounts ? line->priceWithDiscounts->toDouble() : salesOrZero(line->price);
    for (const auto& modifier : line->modifiers) {
      if (!modifier) continue;
      for (const auto& option : modifier->options) {
        if (!option) continue;
        const double aq = salesOrZero(option->appliedQuantity);
        if (aq <= 0) continue;
        const double add = salesOptionAddPrice(*option, organization);
        unit = unit + add * aq;
      }
    }
    if (unit <= 0) continue;
    const double t = unit * q;
    lineSum += t;
    const double l = salesOrZero(line->fiscalReturnAmount);
    // The returned amount is capped per line, so an excess on one line cannot hide an unreturned
    // remainder on another.
    unreturned += t - std::min(std::max(l, 0.0), t);
    if (l > 0) lineReturn = true;
  }
  // Once a line carries a return, the lines decide alone; the comparison with the paid total
  // serves checks whose return was recorded only as a sum.
  if (lineReturn && lineSum > salesTolerance) return unreturned <= salesTolerance;
  const double p = salesOrZero(check.checkPaidTotal);
  if (p > 0) return r >= p - salesTolerance;
  return false;
}

bool checkOfShiftScope(const sales::Check& check, const sales::Shift& shift) {
  if (check.deleted.value_or(false)) return false;
  if (check.cloudPrefix != shift.cloudPrefix) return false;
  return check.organizationId && *check.organizationId == shift.organizationId;
}

bool groupOfShift(const sales::FiscalGroup& group, const sales::Shift& shift) {
  return group.shiftTechnicalName && *group.shiftTechnicalName == shift.shiftTechnicalName;
}

// The pairs hold raw pointers into the listed checks and stay valid only while those checks and
// their groups live.
std::vector<ShiftPaymentGroup> shiftPaymentGroups(const CheckList& checks, const sales::Shift& shift) {
  std::vector<ShiftPaymentGroup> pairs;
  forEachShiftPaymentGroup(checks, shift, [&](const ShiftPaymentGroup& pair) { pairs.push_back(pair); });
  return pairs;
}

}  // namespace zelmora::sales_reports
