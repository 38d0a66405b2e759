#include "screens/check_guest/guest_spending.h"

#include "records/check.h"
#include "records/product.h"
#include "utils/money.h"

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {

std::shared_ptr<sales::Check> guestCheckWithoutSpending(const sales::Check& check) {
  auto copy = check.makeCopy();
  copy->appliedBonus = sales::Number(qint64(0));
  copy->appliedGiftCents = 0;
  return copy;
}

}  // namespace

bool checkSellsGiftCertificate(const sales::Check& check) {
  return std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(),
                     [](const auto& line) { return line && line->isGiftCertificate(); });
}

double maxBonusesInCheck(const sales::Check& checkCopy, double guestBonus, double percentOfBonusesInCheck,
                         const GuestCheckTotal& total) {
  const double checkTotal = total(guestCheckWithoutSpending(checkCopy));
  double eligible = checkTotal;
  if (checkSellsGiftCertificate(checkCopy)) {
    auto gifts = guestCheckWithoutSpending(checkCopy);
    sales::ProductList kept;
    for (const auto& line : gifts->productsOrdered)
      if (line && line->isGiftCertificate()) kept.push_back(line);
    gifts->productsOrdered = kept;
    eligible -= total(gifts);
  }
  const double percentageCap = eligible * percentOfBonusesInCheck / 100.0;
  double cap = guestBonus;
  if (cap > percentageCap) cap = percentageCap;
  if (cap > checkTotal - 1) cap = checkTotal - 1;
  if (cap < 0) cap = 0;
  return cap;
}

qint64 clampBonusPoints(qint64 bonusToSpend, double bonusCap) {
  const double floorCap = std::floor(bonusCap);
  const qint64 top = floorCap > 0 ? qint64(floorCap) : 0;
  return std::clamp<qint64>(bonusToSpend, 0, top);
}

qint64 maxGiftCentsInCheck(const sales::Check& checkCopy, qint64 appliedBonusPoints, qint64 balanceCents,
                           const GuestCheckTotal& total) {
  if (checkSellsGiftCertificate(checkCopy)) return 0;
  auto copy = checkCopy.makeCopy();
  copy->appliedBonus = sales::Number(appliedBonusPoints);
  copy->appliedGiftCents = 0;
  const qint64 cents = money::toCents(total(copy)).value_or(0);
  const qint64 clamped = std::clamp<qint64>(cents, 0, std::max<qint64>(balanceCents, 0));
  return clamped - clamped % 100;
}

qint64 clampGiftCents(qint64 cents, qint64 giftCap) {
  const qint64 clamped = std::clamp<qint64>(cents, 0, std::max<qint64>(giftCap, 0));
  return clamped - clamped % 100;
}

void GuestSpending::startOver(bool earn) {
  spendBonus = false;
  bonusToSpend = 0;
  earnBonus = earn;
}

void GuestSpending::resetBalance() {
  spendGift = false;
  giftCents = 0;
  balanceCents = 0;
  balanceFailed = false;
  balanceLoading = false;
}

void GuestSpending::setEarnBonus(bool on) {
  earnBonus = on;
  bonusToSpend = 0;
  if (on) {
    spendBonus = false;
    spendGift = false;
    giftCents = 0;
  }
}

void GuestSpending::setSpendBonus(bool on) {
  spendBonus = on;
  bonusToSpend = 0;
  if (on) earnBonus = false;
}

void GuestSpending::setSpendGift(bool on) {
  spendGift = on;
  giftCents = 0;
  if (on) earnBonus = false;
}

void GuestSpending::moveBonusSlider(double value, double bonusCap,
                                    const std::function<qint64(qint64 points)>& giftCapAfter) {
  const qint64 rounded = qint64(money::roundToWholeUnits(value));
  bonusToSpend = clampBonusPoints(rounded, bonusCap);
  const qint64 giftCap = giftCapAfter ? giftCapAfter(bonusToSpend) : 0;
  giftCents = std::clamp<qint64>(giftCents, 0, std::max<qint64>(giftCap, 0));
}

void GuestSpending::moveGiftSlider(double cents, qint64 giftCap) {
  const qint64 units = qint64(money::roundToWholeUnits(cents / 100.0));
  giftCents = std::clamp<qint64>(units * 100, 0, std::max<qint64>(giftCap, 0));
}

bool GuestSpending::canAdd(bool hasGuest) const {
  if (!hasGuest) return false;
  return (spendBonus && bonusToSpend > 0) || earnBonus || (spendGift && giftCents > 0);
}

GuestSpendingResult GuestSpending::result(double bonusCap, qint64 giftCap) const {
  GuestSpendingResult out;
  out.bonusPoints = appliedBonusPoints(bonusCap);
  out.giftCents = spendGift ? clampGiftCents(giftCents, giftCap) : 0;
  return out;
}

}  // namespace zelmora::ui
