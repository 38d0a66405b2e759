// What a check costs now: totals in each state of a check, the check-level
// discounts of the single-discount mode, promo coupons and online quotes.

#include "services/pricing/fiscal_cents.h"
#include "services/pricing/line_fields.h"
#include "services/pricing/pricing_engine.h"
#include "services/pricing/pricing_error.h"
#include "services/pricing/pricing_memo.h"
#include "services/pricing/record_access.h"

#include "records/check.h"
#include "records/coupon.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/money.h"

#include <algorithm>
#include <cmath>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

// Null for an id the context does not know; callers treat that as no coupon.
std::shared_ptr<s::Coupon> PricingEngine::couponById(const QString& id) const {
  for (const auto& coupon : _context.coupons)
    if (coupon->id == id) return coupon;
  return nullptr;
}

namespace {

// The certificate spent on a check, in cents; the payment spreads it over the
// fiscal groups' positions.
qint64 certificateCents(const s::Check& check) {
  // A missing or negative certificate takes nothing off.
  const double certificate = numOr(check.appliedCertificate, 0);
  return certificate > 0 ? centsOf(certificate, texts::badCertificateAmount) : 0;
}

}  // namespace

// The amount due is what the fiscal positions will charge, to the cent: each
// position is rounded on its own, and so is the amount spread over them.
double PricingEngine::getCheckTotal(const CheckPtr& checkPtr) const {
  // The first case that fits decides: frozen snapshot, online quote, stacked discounts, then the
  // single-discount sum.
  if (!checkPtr) return 0;
  s::Check& check = *checkPtr;
  // Comes before the rest so that a frozen check is never repriced or given a discount below.
  if (hasFrozenFiscalSnapshot(check)) return getFrozenCheckTotal(check);
  // The quote already is the full price, so only the certificate comes off: 125000 cents with a
  // certificate of 250 gives 1250 - 250 = 1000.
  if (const auto quote = _checkGuestQuoteCents(check))
    return double(*quote) / 100 - numOr(check.appliedCertificate, 0);
  if (usesStackedDiscounts(check)) {
    // Tested before the refresh, so a check with a committed payment keeps its prices.
    if (hasCommittedPayment(check)) return getFrozenCheckTotal(check);
    _refreshStackedPrices(check);
    const double t = getFrozenCheckTotal(check);
    // An aggregator's order is fiscalized at its prices: only a certificate comes off.
    const qint64 taken = truthy(check.thirdPartyOrder) ? certificateCents(check)
                                                       : centsOf(_stackedRedemption(check, t), texts::overdraw);
    // Subtracted in whole cents to keep binary fractions out of the result: 99.90 with 1000 cents
    // taken is 9990 - 1000 = 8990, so 89.90.
    return double(centsOf(t, texts::allocationFailed) - taken) / 100;
  }

  // This writes to the caller's check, not to a copy: the discount found by id stays attached, and
  // the repricing copy made below carries it. An unknown id changes nothing.
  if (!check.appliedDiscount && check.foundDiscountId) {
    if (auto found = discountById(*check.foundDiscountId)) check.appliedDiscount = found;
  }
  try {
    auto copy = mergedRepricingCopy(check);
    const auto reckoning = reckonFiscalPositions(*copy);
    std::vector<qint64> nets;
    nets.reserve(reckoning.positions.size() + 2);
    for (const auto& p : reckoning.positions) nets.push_back(p.netCents);
    // The amount spread over the positions and the certificate join the sum as negative entries.
    // Positions of 10050 and 4999 with 500 and 1000 taken off give 13549 cents, so 135.49. If
    // checkedSum yields no value, the live sum below is used, as after a PricingError.
    nets.push_back(-reckoning.amount);
    nets.push_back(-certificateCents(check));
    if (const auto due = money::checkedSum(nets)) return double(*due) / 100;
  } catch (const PricingError&) {
    // A check that cannot be prepared sends no positions; it shows its live sum.
  }
  return liveSingleDiscountTotal(check);
}

// Works in plain doubles and rounds once at the end, so it can differ by cents from the sum of
// separately rounded positions.
double PricingEngine::liveSingleDiscountTotal(const s::Check& check) const {
  const bool marketplace = check.yandexEatsOrderId.has_value();
  double sum = 0;
  for (const auto& line : items(check.productsOrdered)) {
    double lineSum = getProductPriceWithDiscount(line, check);
    for (const auto& group : items(line->modifiers)) {
      for (const auto& option : items(deref(group).options)) {
        const double n = numOr(option->appliedQuantity, 0);
        // An option without a count or without a base price is skipped, on marketplace orders too,
        // even if it has a marketplace price.
        if (!option->appliedQuantity || !(n > 0) || !(getModifierOptionPriceWithoutDiscount(*option) > 0)) continue;
        if (marketplace) {
          // A marketplace option without its own marketplace price adds nothing.
          if (option->yandexEatsPrice) lineSum += numOr(option->yandexEatsPrice, 0) * n;
        } else {
          lineSum += getModifierOptionPriceWithDiscount(line, option, &check) * n;
        }
      }
    }
    // Option counts are per unit of the line: a line at 200 with two options of 30, ordered 3
    // times, is (200 + 60) * 3 = 780.
    sum += lineSum * numOr(line->quantity, 0);
  }
  const double bonus = numOr(check.appliedBonus, 0);
  const double certificate = numOr(check.appliedCertificate, 0);
  double redemption = bonus != 0 ? bonus : 0;
  if (certificate > 0) redemption += certificate;
  // A coupon counts only when neither bonus nor certificate is set. Its share is the drop it
  // causes: 780 lowered to 700 gives a redemption of 80.
  if (bonus == 0 && certificate == 0)
    redemption = sum - applyCoupons(items(check.productsOrdered), check.selectedPromocodeId, sum);
  double a = sum - redemption;
  // Comes off after the redemption, but its size and threshold are worked out from the
  // undiscounted total, not from what is left in a. Third-party orders get no check discount.
  if (!truthy(check.thirdPartyOrder) && check.appliedDiscount && check.appliedDiscount->isCheckDiscount() &&
      meetsDiscountActivationThreshold(check, *check.appliedDiscount))
    a -= _checkDiscountAmount(check, *check.appliedDiscount);
  return money::roundToCents(a);
}

namespace {

// Coupons are not part of this; only bonus and a positive certificate are counted.
double redeemed(const s::Check& check) {
  double out = numOr(check.appliedBonus, 0);
  const double certificate = numOr(check.appliedCertificate, 0);
  if (certificate > 0) out += certificate;
  return out;
}

}  // namespace

namespace {

// Lines at the price linePrice gives, their options at their own undiscounted prices.
template <typename LinePrice>
double totalWithUndiscountedOptions(const PricingEngine& engine, const s::Check& check, LinePrice linePrice) {
  // Marketplace option prices are not used here, whatever the order's origin.
  double sum = 0;
  for (const auto& line : items(check.productsOrdered)) {
    double lineSum = linePrice(*line);
    for (const auto& group : items(line->modifiers)) {
      for (const auto& option : items(deref(group).options)) {
        const double n = numOr(option->appliedQuantity, 0);
        const double base = engine.getModifierOptionPriceWithoutDiscount(*option);
        if (n > 0 && base > 0) lineSum += base * n;
      }
    }
    sum += lineSum * numOr(line->quantity, 0);
  }
  return sum;
}

}  // namespace

// The base for discount thresholds and percentage check discounts, so one discount does not shift
// the base of another.
double PricingEngine::_originalCheckTotal(const s::Check& check) const {
  return totalWithUndiscountedOptions(*this, check,
                                      [this](const s::Product& line) { return getProductPriceWithoutDiscount(line); });
}

// Neither rounded nor held at 0; a redemption above the sum gives a negative result.
double PricingEngine::getCheckTotalWithoutDiscounts(const s::Check& check) const {
  return _originalCheckTotal(check) - redeemed(check);
}

// The personal discount lowers the lines only; their options stay at full price.
double PricingEngine::getCheckTotalWithoutDiscountsAfterPersonalDiscount(const s::Check& check) const {
  const double sum = totalWithUndiscountedOptions(
      *this, check, [this, &check](const s::Product& line) { return getProductPriceWithPersonalDiscount(line, check); });
  return sum - redeemed(check);
}

bool PricingEngine::meetsDiscountActivationThreshold(const s::Check& check, const s::Discount& discount) const {
  return meetsThreshold(check, discount, nullptr);
}

// With a pass, the check's undiscounted total is summed once for all its discounts.
bool PricingEngine::meetsThreshold(const s::Check& check, const s::Discount& discount, StackedPass* pass) const {
  // Other discounts have no threshold to meet.
  if (!discount.isCheckDiscount()) return true;
  const double m = numOr(discount.minCheckTotal, 0);
  // A missing or zero minimum passes without summing the check.
  if (m == 0) return true;
  // A minimum that is negative or not a finite number is never met.
  if (!std::isfinite(m) || m < 0) return false;
  double original = 0;
  if (pass) {
    // The pass remembers the sum, so it must serve a single check whose lines and prices do not
    // change while it is in use.
    if (!pass->originalTotal) pass->originalTotal = _originalCheckTotal(check);
    original = *pass->originalTotal;
  } else {
    original = _originalCheckTotal(check);
  }
  // Compared in whole cents, and reaching the minimum is enough: 1000.00 meets a minimum of 1000,
  // 999.99 does not. An amount that has no cent value fails the test.
  const auto total = money::toCents(original);
  const auto threshold = money::toCents(m);
  return total && threshold && *total >= *threshold;
}

// The same sums as on a copy of the check without its gift-certificate lines,
// taken over the other lines in their order.
double PricingEngine::checkDiscountAmount(const s::Check& check, const s::Discount& discount, StackedPass* pass) const {
  if (!pass) return _checkDiscountAmount(check, discount);
  if (!pass->originalTotalWithoutGifts) {
    const auto& lines = items(check.productsOrdered);
    const bool hasGift = std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l->isGiftCertificate(); });
    if (!hasGift) {
      // Without gift lines both totals are the same, so a sum already made by meetsThreshold() is
      // reused, and one made here serves it later.
      if (!pass->originalTotal) pass->originalTotal = _originalCheckTotal(check);
      pass->originalTotalWithoutGifts = *pass->originalTotal;
    } else {
      // A bare check with just the lines is enough, because _originalCheckTotal() reads nothing
      // else from it. The line pointers are shared, not cloned.
      s::Check others;
      for (const auto& line : lines)
        if (!line->isGiftCertificate()) others.productsOrdered.push_back(line);
      pass->allGifts = others.productsOrdered.empty();
      pass->originalTotalWithoutGifts = _originalCheckTotal(others);
    }
  }
  // Needed for fixed discounts: a zero total would cancel a percentage by itself, but a fixed
  // amount would still be returned.
  if (pass->allGifts) return 0;
  // The total times the percentage is already a number of cents: 1234.56 at 10 percent is 12345.6,
  // rounded to 12346, so 123.46.
  if (discount.type == QStringLiteral("check_percentage"))
    return money::roundToWholeUnits(*pass->originalTotalWithoutGifts * numOr(discount.amount, 0)) / 100;
  return numOr(discount.amount, 0);
}

// The variant without a pass sums the check on each call. With gift lines it filters a copy, so
// the caller's check keeps its lines.
double PricingEngine::_checkDiscountAmount(const s::Check& check, const s::Discount& discount) const {
  const auto& lines = items(check.productsOrdered);
  const bool hasGift = std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l->isGiftCertificate(); });
  std::shared_ptr<s::Check> copy;
  const s::Check* base = &check;
  if (hasGift) {
    copy = check.makeCopy();
    decltype(copy->productsOrdered) others;
    for (const auto& line : items(copy->productsOrdered))
      if (!line->isGiftCertificate()) others.push_back(line);
    // A check of gift certificates alone gets no discount, not even a fixed one.
    if (others.empty()) return 0;
    copy->productsOrdered = others;
    base = copy.get();
  }
  if (discount.type == QStringLiteral("check_percentage"))
    return money::roundToWholeUnits(_originalCheckTotal(*base) * numOr(discount.amount, 0)) / 100;
  return numOr(discount.amount, 0);
}

void PricingEngine::_validateCheckDiscountTotal(const s::Check& check) const {
  // Runs on a copy because getCheckTotal() can change the check it is given, for instance by
  // attaching the found discount.
  const double total = getCheckTotal(check.makeCopy());
  if (!std::isfinite(total) || total < 0) refuse(texts::overdraw);
}

// A line qualifies by its own id or by any category above it. A line without realId can match by
// category only.
bool PricingEngine::isCouponApplicableToProduct(const s::Product& line, const s::Coupon& coupon) const {
  if (line.isGiftCertificate()) return false;
  for (const auto& id : items(coupon.productsAvailable))
    if (line.realId && *line.realId == id) return true;
  const auto& categories = items(coupon.categoriesAvailable);
  // A coupon with no categories does not fit everything: past the product ids, it fits nothing.
  if (categories.empty()) return false;
  for (const auto& id : getProductCategoryAndAncestorIds(line))
    if (std::find(categories.begin(), categories.end(), id) != categories.end()) return true;
  return false;
}

// One suitable line is enough; an empty list has none.
bool PricingEngine::isCouponAvailable(const std::vector<LinePtr>& lines, const s::Coupon& coupon) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const LinePtr& line) { return isCouponApplicableToProduct(*line, coupon); });
}

double PricingEngine::applyCoupons(const std::vector<LinePtr>& lines, const std::optional<QString>& couponId,
                                   double total) const {
  // Without a usable coupon the total comes back unchanged, which the caller reads as a redemption
  // of 0.
  if (!couponId) return total;
  const auto coupon = couponById(*couponId);
  if (!coupon || !isCouponAvailable(lines, *coupon)) return total;
  int counter = 0;
  for (const auto& line : lines) {
    if (!isCouponApplicableToProduct(*line, *coupon)) continue;
    const double lowered = lowerTheTotalWithCoupon(*line, *coupon, total);
    if (lowered < total) {
      ++counter;
      // The limit counts lines here, not units. With a maximum of 2 and three matching lines, the
      // third stops the loop and the total lowered by the first two is returned. A line that does
      // not lower the total is not counted.
      if (coupon->maximumQuantity && counter > numOr(coupon->maximumQuantity, 0)) return total;
    }
    total = lowered;
  }
  return total;
}

// Returns the running total less this line's reduction, not the reduction itself. A coupon of any
// other type than the two handled below leaves the total as it was.
double PricingEngine::lowerTheTotalWithCoupon(s::Product& line, const s::Coupon& coupon, double total) const {
  const auto org = organizationPrice(line);
  const double p = org ? *org : numOr(line.price, 0);
  // The line itself is changed: the organization's price, if there is one, replaces its own, and
  // whoever shares the line sees that.
  line.price = s::Number(p);
  const double q = numOr(line.quantity, 0);
  // Caps the units of this one line: quantity 5 with a maximum of 2 discounts 2 units, and no
  // maximum discounts all 5.
  const double n = (!coupon.maximumQuantity || numOr(coupon.maximumQuantity, 0) >= q)
                       ? q
                       : numOr(coupon.maximumQuantity, 0);
  const double amount = numOr(coupon.amount, 0);
  const bool withOptions = truthy(coupon.includeModifiers);
  const auto eachOption = [&](auto fn) {
    if (!withOptions) return;
    for (const auto& group : items(line.modifiers))
      for (const auto& option : items(deref(group).options)) {
        const double count = numOr(option->appliedQuantity, 0);
        const double o = getModifierOptionPriceWithoutDiscount(*option);
        if (count > 0 && o > 0) fn(o, count);
      }
  };
  if (coupon.type == QStringLiteral("fix_price")) {
    // The coupon amount is the new unit price: 300 fixed at 199 for 2 units takes off 101 * 2 =
    // 202.
    total -= (p - amount) * n;
    // Included options become free on the discounted units: one option of 50 on 2 units takes off
    // another 100.
    eachOption([&](double o, double count) { total -= (o * count) * n; });
  } else if (coupon.type == QStringLiteral("percentage")) {
    // Ten percent of 300 on 2 units takes off 60; included options are lowered by the same rate.
    total -= (amount / 100) * p * n;
    eachOption([&](double o, double count) { total -= ((amount / 100) * (o * count)) * n; });
  }
  return total;
}

// No value means that the check is priced by the engine. A total that is present but out of range
// is refused and does not fall back to that.
std::optional<qint64> PricingEngine::_checkGuestQuoteCents(const s::Check& check) {
  if (!check.onlineOrderId || truthy(check.thirdPartyOrder) || check.yandexEatsOrderId) return std::nullopt;
  if (!check.onlineOrderTotalCents) return std::nullopt;
  const qint64 cents = *check.onlineOrderTotalCents;
  if (cents < 0 || cents > 1'000'000'000'000LL) refuse(texts::badOnlineTotal);
  return cents;
}

std::optional<qint64> PricingEngine::_guestOrderQuoteCents(const GuestOrderFacts* order) {
  if (!order || !order->id || order->internal || order->thirdPartyOrder || order->yandexEatsOrderId)
    return std::nullopt;
  // A kiosk order goes by its quote only when a gift is involved, either as an amount applied or
  // as a certificate line.
  if (order->kioskApiKey && order->appliedGiftCents <= 0 && !order->hasGiftCertificateLine) return std::nullopt;
  // A missing total becomes NaN, so the check below refuses it and it is not taken for an order
  // without a quote.
  const double total = order->totalCost.value_or(std::nan(""));
  if (!std::isfinite(total) || total < 0 || total > 10'000'000'000.0) refuse(texts::badOnlineTotal);
  const double scaled = total * 100;
  const auto cents = money::roundHalfAwayFromZero(scaled);
  // The total must be whole cents, apart from floating-point noise. 19.99 * 100 comes out a hair
  // under 1999 and passes; 12.345 gives 1234.5, which is half a cent from any whole number, and is
  // refused.
  if (!cents || std::fabs(scaled - double(*cents)) > 0.000001) refuse(texts::badOnlineTotal);
  return *cents;
}

}  // namespace zelmora::pricing
