// Freezing a check before payment: fiscal preparation, paper certificates per
// fiscal group, the guest bill of a stacked check and totals read from the
// frozen prices.

#include "services/pricing/fiscal_cents.h"
#include "services/pricing/line_fields.h"
#include "services/pricing/line_parts.h"
#include "services/pricing/pricing_engine.h"
#include "services/pricing/pricing_error.h"
#include "services/pricing/pricing_memo.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/gift_certificate_purchase.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/money.h"

#include <algorithm>
#include <cmath>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

void PricingEngine::refreshCheckProductsPricesWithDiscounts(s::Check& check) const {
  if (usesStackedDiscounts(check)) {
    if (!hasCommittedPayment(check)) _refreshStackedPrices(check);
    return;
  }
  for (const auto& line : items(check.productsOrdered)) {
    line->price = s::Number(getProductPriceWithoutDiscount(*line));
    line->priceWithDiscounts = s::Number(getProductPriceWithDiscount(line, check));
    for (const auto& group : items(line->modifiers))
      for (const auto& option : items(deref(group).options)) {
        if (const auto org = organizationOptionPrice(*option))
          option->addPrice = s::Number(*org);
        else if (!option->addPrice)
          option->addPrice = s::Number(qint64(0));
        option->addPriceWithDiscounts = s::Number(getModifierOptionPriceWithDiscount(line, option, &check));
      }
  }
}

void PricingEngine::validateGiftCertificates(const s::Check& check) const {
  const bool open = !check.closedDateTime && !anyGroupCommitted(check);
  for (const auto& line : items(check.productsOrdered)) {
    if (!line->isGiftCertificate()) continue;
    const double face = open ? getProductPriceWithoutDiscount(*line) : numOr(line->price, 0);
    const double q = numOr(line->quantity, 0);
    const auto& purchase = line->giftCertificatePurchase;
    bool ok = purchase && purchase->senderValid() && purchase->recipientValid() &&
              purchase->message.size() <= s::GiftCertificatePurchase::maxMessageLength;
    ok = ok && std::isfinite(q) && q > 0 && q <= 1000 && isWhole(q) && !truthy(line->sellByWeight) &&
         !truthy(line->sellByParts);
    const double scaled = face * 100;
    ok = ok && std::isfinite(face) && face > 0 && face <= 10'000'000'000.0 &&
         std::fabs(scaled - std::round(scaled)) <= 0.000001;
    if (!ok) refuse(texts::badGiftCertificate);
  }
}

PricingEngine::FiscalReckoning PricingEngine::reckonFiscalPositions(s::Check& copy) const {
  _coalesceFiscalParts(copy);
  const auto quote = _checkGuestQuoteCents(copy);
  double reduction = 0;
  // The positions the stacked calculation's freeze built of the lines it left.
  std::optional<std::vector<FiscalLine>> frozen;
  if (quote || truthy(copy.thirdPartyOrder)) {
    refreshCheckProductsPricesWithDiscounts(copy);
  } else if (usesStackedDiscounts(copy)) {
    // The copy is the preparation's own: it is priced in place, as a refresh would price a copy of it.
    calculateStackedPrices(copy, false, true, &frozen.emplace());
    const double t = getFrozenCheckTotal(copy);
    reduction = _stackedRedemption(copy, t, false);
  } else {
    refreshCheckProductsPricesWithDiscounts(copy);
    // As in the stacked mode, a coupon is never combined with bonuses or a certificate.
    const double bonus = numOr(copy.appliedBonus, 0);
    if (bonus > 0) {
      reduction = bonus;
    } else if (!(numOr(copy.appliedCertificate, 0) > 0)) {
      const double t = getCheckTotalWithoutDiscountsAfterPersonalDiscount(copy);
      reduction = t - applyCoupons(items(copy.productsOrdered), copy.selectedPromocodeId, t);
    }
    if (copy.appliedDiscount && copy.appliedDiscount->isCheckDiscount() &&
        meetsDiscountActivationThreshold(copy, *copy.appliedDiscount))
      reduction += _checkDiscountAmount(copy, *copy.appliedDiscount);
  }
  if (!std::isfinite(reduction)) refuse(texts::badReduction);

  FiscalReckoning out;
  // A coupon rewrites the lines' prices after the freeze: their positions are built again.
  out.positions = frozen && !copy.selectedPromocodeId ? std::move(*frozen) : buildFiscalLines(copy);
  if (quote) {
    std::vector<qint64> nets;
    for (const auto& p : out.positions) nets.push_back(p.netCents);
    const auto total = money::checkedSum(nets);
    if (!total) refuse(texts::allocationFailed);
    out.amount = *total - *quote;
  } else {
    out.amount = centsOf(reduction, texts::badReduction);
  }
  return out;
}

namespace {

// A stacked check whose reckoning is its calculation alone: no online quote,
// no aggregator's prices, and no coupon that rewrites its lines' prices.
bool reckonedByItsCalculation(const s::Check& check) {
  return PricingEngine::usesStackedDiscounts(check) && !PricingEngine::_checkGuestQuoteCents(check) &&
         !truthy(check.thirdPartyOrder) && !check.selectedPromocodeId;
}

}  // namespace

void PricingEngine::writePreparedTotals(s::Check& check, const std::vector<FiscalLine>& positions) {
  qint64 discountCents = 0;
  for (const auto& p : positions) discountCents += p.discountCents;
  check.discountTotal = s::Number(double(discountCents) / 100);
  check.checkPaidTotal = s::Number(getCheckPaidTotalFromFiscalGroups(check));
  for (const auto& group : items(check.fiscalGroups)) group->fiscalCalculationVersion = 1;
}

bool PricingEngine::prepareAsItHolds(s::Check& check) const {
  if (!reckonedByItsCalculation(check) || !refreshWritesWhatItHolds(check)) return false;
  // The steps of reckonFiscalPositions after the calculation, on the check
  // itself: the calculation would write what it holds. Without a coupon they
  // change nothing of it (building the positions writes the zero prices of
  // options without a price, which it holds already).
  const double t = getFrozenCheckTotal(check);
  const double reduction = _stackedRedemption(check, t, false);
  if (!std::isfinite(reduction)) refuse(texts::badReduction);
  auto positions = buildFiscalLines(check);
  const qint64 amount = centsOf(reduction, texts::badReduction);
  // Bonuses or a certificate come off the positions of copies.
  if (amount != 0) return false;
  _reduceFiscalLines(positions, amount);
  // The remembered reckoning found none of the check's records listed twice.
  if (!freezeLeavesEveryLineAsItIs(*this, check, positions, true)) return false;
  writePreparedTotals(check, positions);
  return true;
}

void PricingEngine::prepareCheckForFiscalPrinting(s::Check& check) const {
  validateGiftCertificates(check);
  if (hasCommittedPayment(check) || hasPendingGiftPayment(check)) return;
  // The payment screen prepares copies of a check it has priced.
  if (prepareAsItHolds(check)) return;

  // A line never priced is written a discounted price, so the check cannot
  // hold what its reckoning writes: the lines it alone holds are re-priced
  // themselves instead of copies, their values kept to be put back on a refusal.
  const auto& lines = check.productsOrdered;
  const bool unpriced =
      std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l && !l->priceWithDiscounts; });
  HeldLineValues held;
  auto copy = mergedRepricingCopy(check, unpriced ? &held : nullptr);
  auto reckoning = reckonFiscalPositions(*copy);
  auto& positions = reckoning.positions;
  _reduceFiscalLines(positions, reckoning.amount);
  // Nothing taken off a check the reckoning froze already: each of its lines
  // is one part at whole cents, and freezing it again would write it as it is.
  const bool frozen = reckoning.amount == 0 && freezeLeavesEveryLineAsItIs(*this, *copy, positions);
  if (!frozen) freezeFiscalLines(*copy, positions, true, true);

  // Written as it was, the check keeps its own records, and the written ones
  // are kept aside to tell the next time.
  if (!unpriced && frozen && reckonedByItsCalculation(check) && !check.appliedDiscount &&
      writesWhatItHeld(copy->productsOrdered, copy->appliedDiscounts, check.productsOrdered, check.appliedDiscounts)) {
    rememberWrittenAsHeld(check, std::move(copy->productsOrdered), std::move(copy->appliedDiscounts));
  } else {
    check.productsOrdered = std::move(copy->productsOrdered);
    check.appliedDiscounts = std::move(copy->appliedDiscounts);
  }
  held.release();
  writePreparedTotals(check, positions);
}

void PricingEngine::applyCertificateToFiscalGroup(double amount, s::Check& check, s::FiscalGroup& group) const {
  if (!std::isfinite(amount) || amount < 0) refuse(texts::badCertificateAmount);
  const double applied = numOr(group.appliedCertificate, 0);
  if (applied > 0) {
    if (amount == applied) return;
    refuse(texts::certificateAlreadyApplied);
  }
  if (amount == 0) return;

  auto copy = repricingCopy(check);
  const int number = int(group.fiscalGroupNumber.toInt());
  std::vector<FiscalLine> positions;
  for (auto& p : buildFiscalLines(*copy))
    if (p.fiscalGroupNumber == number) positions.push_back(std::move(p));
  _reduceFiscalLines(positions, centsOf(amount, texts::badCertificateAmount));
  freezeFiscalLines(*copy, positions, true, true);
  check.productsOrdered = std::move(copy->productsOrdered);
  group.appliedCertificate = s::Number(amount);
  group.fiscalCalculationVersion = 1;
}

double PricingEngine::getFrozenCheckTotal(const s::Check& check) {
  qint64 cents = 0;
  for (const auto& line : items(check.productsOrdered)) {
    const double q = numOr(line->quantity, 0);
    const double unit = line->priceWithDiscounts ? numOr(line->priceWithDiscounts, 0) : numOr(line->price, 0);
    cents += centsOf(unit * q, texts::allocationFailed);
    for (const auto& group : items(line->modifiers))
      for (const auto& option : items(deref(group).options)) {
        const double n = numOr(option->appliedQuantity, 0);
        if (!(n > 0)) continue;
        const double price =
            option->addPriceWithDiscounts ? numOr(option->addPriceWithDiscounts, 0) : numOr(option->addPrice, 0);
        cents += centsOf((price * n) * q, texts::allocationFailed);
      }
  }
  return double(cents) / 100;
}

double PricingEngine::_stackedRedemption(const s::Check& check, double total, bool includeCertificate) const {
  const double b = numOr(check.appliedBonus, 0);
  const double c = numOr(check.appliedCertificate, 0);
  if (!std::isfinite(b) || !std::isfinite(c) || b < 0 || c < 0) refuse(texts::badBonusOrCertificate);
  double r = 0;
  if (b > 0 || c > 0)
    r = b + (includeCertificate ? c : 0);
  else
    r = total - applyCoupons(items(check.productsOrdered), check.selectedPromocodeId, total);
  if (!std::isfinite(r) || r < 0 || r > total) refuse(texts::overdraw);
  return double(centsOf(r, texts::overdraw)) / 100;
}

PricingEngine::CheckPtr PricingEngine::prepareStackedPrecheck(const CheckPtr& check) const {
  if (!usesStackedDiscounts(*check)) return check;
  auto copy = check->makeCopy();
  if (hasCommittedPayment(*check)) {
    for (const auto& line : items(copy->productsOrdered)) {
      const auto selections = _stackedSelections(*line, *copy);
      const auto& own = items(line->appliedDiscounts);
      s::DiscountList list;
      for (const auto& d : selections) {
        auto entry = d->makeCopy();
        entry->appliedQuantity = quantityNumber(numOr(line->quantity, 0));
        const bool fromLine =
            std::any_of(own.begin(), own.end(), [&](const auto& x) { return x.get() == d.get(); });
        if (!fromLine) entry->appliedTotalCents.reset();
        list.push_back(entry);
      }
      line->appliedDiscounts = list;
      line->appliedDiscount.reset();
    }
  } else {
    _calculateStackedPrices(*copy, true);
  }
  for (const auto& line : items(copy->productsOrdered))
    if (!line->tablePersonNumber) line->tablePersonNumber = s::Number(qint64(1));
  return copy;
}

double PricingEngine::getProductFiscalAmount(const s::Product& line) {
  const double q = numOr(line.quantity, 0);
  const double unit = line.priceWithDiscounts ? numOr(line.priceWithDiscounts, 0) : numOr(line.price, 0);
  const double u = double(money::toCents(unit).value_or(0));
  double amount = u * q / 100;
  for (const auto& group : items(line.modifiers))
    for (const auto& option : items(deref(group).options)) {
      const double n = numOr(option->appliedQuantity, 0);
      if (!(n > 0)) continue;
      const double price =
          option->addPriceWithDiscounts ? numOr(option->addPriceWithDiscounts, 0) : numOr(option->addPrice, 0);
      const double o = double(money::toCents(price).value_or(0));
      amount += o * double(qint64(n)) * q / 100;
    }
  return amount;
}

bool PricingEngine::fiscalGroupHasNotReturnedProducts(const s::Check& check, const s::FiscalGroup& group) {
  for (const auto& line : items(check.productsOrdered)) {
    if (!line->fiscalGroupNumber || !(*line->fiscalGroupNumber == group.fiscalGroupNumber)) continue;
    if (getProductFiscalAmount(*line) > numOr(line->fiscalReturnAmount, 0)) return true;
  }
  return false;
}

double PricingEngine::getRetainedGroupCertificate(const s::Check& check, const s::FiscalGroup& group,
                                                  qint64 salesGroupGiftCents, qint64 salesGroupGiftReturnedCents) {
  if (truthy(check.deleted)) return 0;
  const double value =
      numOr(group.appliedCertificate, 0) + double(salesGroupGiftCents - salesGroupGiftReturnedCents) / 100;
  const double number = group.fiscalGroupNumber.toDouble();
  std::vector<std::shared_ptr<s::Product>> lines;
  for (const auto& line : items(check.productsOrdered))
    if (numOr(line->fiscalGroupNumber, 1) == number) lines.push_back(line);
  const bool anyReturn = std::any_of(lines.begin(), lines.end(), [](const auto& l) {
    return numOr(l->fiscalReturnAmount, 0) > 0 || numOr(l->fiscalReturnQuantity, 0) > 0;
  });
  if (anyReturn) {
    for (const auto& line : lines) {
      const qint64 fiscalCents = money::toCents(getProductFiscalAmount(*line)).value_or(0);
      const bool notReturned =
          fiscalCents < 1 ? numOr(line->quantity, 0) > numOr(line->fiscalReturnQuantity, 0)
                          : money::toCents(numOr(line->fiscalReturnAmount, 0)).value_or(0) < fiscalCents;
      if (notReturned) return value;
    }
    return 0;
  }
  const double paid = numOr(group.paidTotal, 0);
  if (paid > 0 && numOr(group.fiscalReturnAmount, 0) >= paid) return 0;
  return value;
}

double PricingEngine::getCheckPaidTotalFromFiscalGroups(const s::Check& check) {
  double total = 0;
  for (const auto& group : items(check.fiscalGroups)) total += numOr(group->paidTotal, 0);
  return total;
}

double PricingEngine::getCheckAppliedCertificateTotal(const s::Check& check) {
  double total = 0;
  for (const auto& group : items(check.fiscalGroups)) total += numOr(group->appliedCertificate, 0);
  return total;
}

std::optional<int> PricingEngine::getFiscalGroupNumberForBusinessUnitInCheck(
    const s::Check& check, const std::optional<QString>& businessUnitId) {
  if (!businessUnitId) return std::nullopt;
  for (const auto& group : items(check.fiscalGroups))
    if (group->businessUnitId == businessUnitId) return int(group->fiscalGroupNumber.toInt());
  return std::nullopt;
}

}  // namespace zelmora::pricing
