#pragma once
// What the guest does with the check in the guest sheet: earn points, spend
// points, spend gift certificates. The caps that bound the amounts and the
// switches' rules; no widgets, so tests drive it directly.

#include "records/sales_fwd.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace zelmora::ui {

// The amount to pay of a check, after its discounts, bonus and certificate.
using GuestCheckTotal = std::function<double(const std::shared_ptr<sales::Check>&)>;

bool checkSellsGiftCertificate(const sales::Check& check);

// The points the guest may spend on `checkCopy`, in currency units (may have
// a fraction): the bonus, at most the percentage of what is not gift
// certificates, leaving at least one unit to pay, never below 0.
double maxBonusesInCheck(const sales::Check& checkCopy, double guestBonus, double percentOfBonusesInCheck,
                         const GuestCheckTotal& total);

// The points a spend would take now: 0..floor(cap).
qint64 clampBonusPoints(qint64 bonusToSpend, double bonusCap);

// The gift cap in whole units of cents: what is left to pay after the points
// spent now, at most the balance; 0 for a check that sells a certificate.
qint64 maxGiftCentsInCheck(const sales::Check& checkCopy, qint64 appliedBonusPoints, qint64 balanceCents,
                           const GuestCheckTotal& total);

// Cents clamped to 0..cap and cut down to whole units.
qint64 clampGiftCents(qint64 cents, qint64 giftCap);

struct GuestSpendingResult {
  qint64 bonusPoints = 0;
  qint64 giftCents = 0;
};

class GuestSpending {
 public:
  bool earnBonus = false;
  bool spendBonus = false;
  qint64 bonusToSpend = 0;
  bool spendGift = false;
  qint64 giftCents = 0;
  qint64 balanceCents = 0;
  bool balanceLoading = false;
  bool balanceFailed = false;

  // A guest found (earn on when it has no points) or created (earn on).
  void startOver(bool earn);
  void resetBalance();
  void setEarnBonus(bool on);
  void setSpendBonus(bool on);
  void setSpendGift(bool on);
  // The bonus slider's value; `giftCapAfter` answers the gift cap for the new points.
  void moveBonusSlider(double value, double bonusCap, const std::function<qint64(qint64 points)>& giftCapAfter);
  // The gift slider's value in cents.
  void moveGiftSlider(double cents, qint64 giftCap);

  qint64 appliedBonusPoints(double bonusCap) const { return spendBonus ? clampBonusPoints(bonusToSpend, bonusCap) : 0; }
  bool canAdd(bool hasGuest) const;
  GuestSpendingResult result(double bonusCap, qint64 giftCap) const;
};

}  // namespace zelmora::ui
