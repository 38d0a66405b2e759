#pragma once
// The keypad and tender rows of the payment screen as plain logic: the amount
// the keys edit (integer or decimal, kept as typed), the split rebalancing,
// row selection, disabled rows, the change and the validity rule of the pay
// button. The screen copies its state into TenderEntryState, runs a key and
// copies the three edited scalars back; the tenders themselves are shared, so
// their amounts change in place.

#include "records/number.h"
#include "records/sales_fwd.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::payment {

using TenderList = std::vector<std::shared_ptr<sales::PaymentMethod>>;

// The selected "tender" while the bonus row is chosen.
inline const QString bonusesRow = QStringLiteral("bonuses");

// Text form of a keypad amount: plain digits for an integer, digits, a point
// and the shortest fraction (at least one digit) for a decimal.
QString amountText(const sales::Number& amount);
// Reads a text back: a point makes a decimal (also "12." and ".5"), none an
// integer; a text that is not a number is the integer 0.
sales::Number readAmount(const QString& text);

struct TenderEntryState {
  TenderList paymentMethods;
  QString selectedPaymentMethod;  // empty: none
  sales::Number bonusesAmount;
  bool replaceAmountOnInput = true;

  // Read only.
  bool divideSumMode = false;
  bool correctionMode = false;
  bool advanceMode = false;           // advance payment or refund: no rebalancing
  bool terminalGiftSelected = false;  // "idgen" is the fixed certificate tender
  bool giftBankPending = false;       // the active group's gift-and-bank attempt is open
  bool cardOperationHeld = false;     // a card operation the bank may have charged fixes the tenders
  double payableTotal = 0;
};

// What a key did; the screen then recomputes the applied total (and, for the
// bonus row first the payable text).
enum class KeyOutcome { ignored, tender, bonus };

KeyOutcome applyAmount(TenderEntryState& state, int digit);
KeyOutcome applyDecimalSeparator(TenderEntryState& state);
KeyOutcome applyBackspace(TenderEntryState& state);
KeyOutcome applyClear(TenderEntryState& state);
KeyOutcome applyQuickAmount(TenderEntryState& state, int value);

// The amount the selected row holds now (the bonus amount for the bonus row).
sales::Number selectedAmount(const TenderEntryState& state);

// Split rebalancing after an entry of `entered` on the selected row.
void recalculateDivideSumAmounts(TenderEntryState& state, double entered);

// A tap on an enabled tender row / on the bonus row.
void selectTender(TenderEntryState& state, const QString& technicalName);
void selectBonuses(TenderEntryState& state);

struct RowRules {
  bool terminalGiftSelected = false;
  bool onlinePaidInApp = false;  // the check is online and paid in the app
  bool kiosk = false;            // the check has a kiosk key
  bool correctionMode = false;
};
bool tenderRowDisabled(const sales::PaymentMethod& tender, const RowRules& rules);
inline bool bonusRowEnabled(const RowRules& rules) { return rules.correctionMode; }

// Sum of the amounts; the fixed certificate tender is left out while a
// terminal gift certificate pays.
double appliedTotal(const TenderList& tenders, bool terminalGiftSelected);
// The cash row's change: applied − payable, not below 0, to whole cents.
double countChange(double appliedTotal, double payableTotal);

struct PaymentValidityInput {
  enum class Mode { checkPayment, paymentChange, advancePayment, advanceRefund };
  Mode mode = Mode::checkPayment;

  // Advance modes.
  bool refundRecorded = false;
  qint64 advanceAmountCents = 0;
  qint64 availableCents = 0;
  std::map<QString, qint64> refundableMethodsCents;

  // Other modes.
  QString calculationError;
  bool reservationLoading = false;
  bool reservationLoaded = false;
  bool hasActiveGroup = true;
  bool activeGroupGiftRedemption = false;  // the group carries a giftRedemptionRequestId
  bool activeGroupHasPayment = false;      // fiscalGroupHasPayment of the group
  bool activeGroupCommitted = false;       // the group being paid has a paidTotal already
  bool checkOnline = false;
  bool correctionMode = false;
  bool terminalGiftSelected = false;

  double appliedTotal = 0;
  double payableTotal = 0;
  const TenderList* tenders = nullptr;
};

bool paidAmountIsValid(const PaymentValidityInput& input);

}  // namespace zelmora::payment
