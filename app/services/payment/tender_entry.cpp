/*
 * Turns keypad presses into tender amounts, spreads the payable total over the tenders, and
 * decides whether the result may be accepted as a payment. The key handlers change a shared
 * TenderEntryState through one helper, which checks the locks, finds the selected amount, runs the
 * edit and reports what was touched; that outcome decides whether the other tenders are
 * rebalanced. Selecting a row arms replaceAmountOnInput, so the next digit or separator starts a
 * new number instead of extending the old one. The totals, change and validity functions only read
 * their input.
 */
#include "services/payment/tender_entry.h"

#include "records/payment_method.h"
#include "utils/money.h"
#include "utils/number_text.h"

#include <algorithm>

namespace zelmora::payment {

namespace {

const QString teCash = QStringLiteral("cash");
const QString teCard = QStringLiteral("card");
const QString teOnline = QStringLiteral("online");
const QString teCertificate = QStringLiteral("idgen");

double teAmountOf(const sales::PaymentMethod& tender) { return sales::valueOr0(tender.appliedAmount); }

// The returned pointer is borrowed from the list and must not outlive it. Empty entries are
// skipped, and with duplicate names the first one wins.
sales::PaymentMethod* teFindTender(const TenderList& tenders, const QString& technicalName) {
  for (const auto& tender : tenders) {
    if (tender && tender->technicalName == technicalName) return tender.get();
  }
  return nullptr;
}

bool teIsFixedCertificate(const TenderEntryState& state, const sales::PaymentMethod& tender) {
  return state.terminalGiftSelected && tender.technicalName == teCertificate;
}

// Guards every key obeys, in this order.
bool teKeysLocked(const TenderEntryState& state) {
  if (state.giftBankPending || state.cardOperationHeld) return true;
  return state.terminalGiftSelected && state.selectedPaymentMethod == teCertificate;
}

bool teBonusSelected(const TenderEntryState& state) { return state.selectedPaymentMethod == bonusesRow; }

// The start text of a digit or separator entry.
QString teStartText(const TenderEntryState& state, const std::optional<sales::Number>& amount) {
  // Empty text makes the key start over: with 50 shown and the flag set, pressing 7 gives 7, not
  // 507.
  if (state.replaceAmountOnInput || !amount) return {};
  return amountText(*amount);
}

// The tenders hold an optional amount but the bonuses are a plain number, so the caller lends an
// optional slot to let one edit function serve both. Null means the selected name matches no
// tender.
std::optional<sales::Number>* teTargetOf(TenderEntryState& state, std::optional<sales::Number>& bonusSlot) {
  if (teBonusSelected(state)) return &bonusSlot;
  auto* tender = teFindTender(state.paymentMethods, state.selectedPaymentMethod);
  return tender ? &tender->appliedAmount : nullptr;
}

// Runs `edit` on the selected amount and reports what happened.
template <typename Edit>
KeyOutcome teEditSelected(TenderEntryState& state, bool allowedOnOnline, Edit&& edit) {
  if (teKeysLocked(state)) return KeyOutcome::ignored;
  if (!allowedOnOnline && state.selectedPaymentMethod == teOnline) return KeyOutcome::ignored;
  // This is a copy, so a bonus edit reaches the state only through the write-back below.
  std::optional<sales::Number> bonusSlot = state.bonusesAmount;
  auto* target = teTargetOf(state, bonusSlot);
  if (!target) return KeyOutcome::ignored;
  edit(*target);
  if (teBonusSelected(state)) {
    state.bonusesAmount = bonusSlot.value_or(sales::Number(0));
    return KeyOutcome::bonus;
  }
  return KeyOutcome::tender;
}

}  // namespace

QString amountText(const sales::Number& amount) {
  // Whole and real numbers are printed differently on purpose: the key handlers look for the point
  // in this text to know whether decimals are being typed.
  return amount.isInteger() ? numberText(amount.toInt()) : numberText(amount.toDouble());
}

// Empty or unparsable text reads as 0, so callers always get a usable number. Parsing does not
// follow the user's locale: only a point separates decimals.
sales::Number readAmount(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return sales::Number(0);
  bool ok = false;
  // Text with a point stays a real even when its fraction is zero, so "12.0" is not folded into
  // the whole number 12.
  if (t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('e')) || t.contains(QLatin1Char('E'))) {
    // "12." and ".5" are numbers here.
    QString s = t;
    if (s.endsWith(QLatin1Char('.'))) s += QLatin1Char('0');
    if (s.startsWith(QLatin1Char('.'))) s.prepend(QLatin1Char('0'));
    const double value = s.toDouble(&ok);
    return ok ? sales::Number(value) : sales::Number(0);
  }
  const qint64 whole = t.toLongLong(&ok);
  if (ok) return sales::Number(whole);
  // Digits beyond the 64-bit range still read, as a real.
  const double value = t.toDouble(&ok);
  return ok ? sales::Number(value) : sales::Number(0);
}

sales::Number selectedAmount(const TenderEntryState& state) {
  if (teBonusSelected(state)) return state.bonusesAmount;
  const auto* tender = teFindTender(state.paymentMethods, state.selectedPaymentMethod);
  return tender && tender->appliedAmount ? *tender->appliedAmount : sales::Number(0);
}

// Appends one digit to the text of the selected amount and reads it back. The online tender takes
// digits only in correction mode.
KeyOutcome applyAmount(TenderEntryState& state, int digit) {
  if (state.selectedPaymentMethod == teOnline && !state.correctionMode) return KeyOutcome::ignored;
  const auto outcome = teEditSelected(state, true, [&](std::optional<sales::Number>& amount) {
    QString s = teStartText(state, amount);
    // Cleared only after teStartText has read it, and inside the edit, so an ignored key leaves
    // the flag armed.
    state.replaceAmountOnInput = false;
    const int point = s.indexOf(QLatin1Char('.'));
    // "12.0" then 5 reads 12.5: the placeholder zero of the separator goes.
    if (point >= 0 && s.mid(point + 1) == QLatin1String("0") && digit != 0) {
      s.replace(QLatin1String(".0"), QLatin1String("."));
    }
    s += QString::number(digit);
    amount = readAmount(s);
  });
  // The edit must be stored before this call, which passes the new amount on to the rebalancing.
  // Bonus edits do not rebalance here.
  if (outcome == KeyOutcome::tender) recalculateDivideSumAmounts(state, selectedAmount(state).toDouble());
  return outcome;
}

KeyOutcome applyDecimalSeparator(TenderEntryState& state) {
  if (state.selectedPaymentMethod == teOnline && !state.correctionMode) return KeyOutcome::ignored;
  const auto outcome = teEditSelected(state, true, [&](std::optional<sales::Number>& amount) {
    QString s = teStartText(state, amount);
    state.replaceAmountOnInput = false;
    // The added zero keeps the value a real: 12 becomes 12.0, and an empty start becomes 0.0. A
    // number that already has a point is left as it is.
    if (!s.contains(QLatin1Char('.'))) s += QLatin1String(".0");
    amount = readAmount(s);
  });
  if (outcome == KeyOutcome::tender) recalculateDivideSumAmounts(state, selectedAmount(state).toDouble());
  return outcome;
}

KeyOutcome applyBackspace(TenderEntryState& state) {
  const auto outcome = teEditSelected(state, state.correctionMode, [&](std::optional<sales::Number>& amount) {
    // Reads the amount directly instead of through teStartText, so a pending replacement does not
    // affect this key: 50 becomes 5 even right after selection.
    const QString s = amount ? amountText(*amount) : QString();
    if (s.size() <= 1) {
      amount = sales::Number(0);
      return;
    }
    QString shorter = s.left(s.size() - 1);
    const int point = s.indexOf(QLatin1Char('.'));
    // Removes the point along with its placeholder zero. From 12.5 the first press reads "12." as
    // 12.0, and the next one gives 12 rather than 12.0 again.
    if (point >= 0 && s.mid(point + 1) == QLatin1String("0")) shorter = shorter.left(point);
    amount = readAmount(shorter);
  });
  if (outcome == KeyOutcome::tender) recalculateDivideSumAmounts(state, selectedAmount(state).toDouble());
  return outcome;
}

// Passing false keeps the online tender out of reach even in correction mode.
KeyOutcome applyClear(TenderEntryState& state) {
  const auto outcome =
      teEditSelected(state, false, [](std::optional<sales::Number>& amount) { amount = sales::Number(0); });
  if (outcome != KeyOutcome::ignored) recalculateDivideSumAmounts(state, 0);
  return outcome;
}

KeyOutcome applyQuickAmount(TenderEntryState& state, int value) {
  const auto outcome = teEditSelected(state, state.correctionMode,
                                    [value](std::optional<sales::Number>& amount) { amount = sales::Number(value); });
  // A bonus edit rebalances here too, so in divide mode without a terminal gift the entered value
  // is taken off the first tender.
  if (outcome != KeyOutcome::ignored) recalculateDivideSumAmounts(state, double(value));
  return outcome;
}

// Gives one balancing tender whatever the others leave unpaid. It works only in divide mode and
// outside advance mode; the check for an empty list also protects front() below.
void recalculateDivideSumAmounts(TenderEntryState& state, double entered) {
  if (state.advanceMode || !state.divideSumMode || state.paymentMethods.empty()) return;
  const double payable = state.payableTotal;
  if (state.terminalGiftSelected) {
    sales::PaymentMethod* balancing = nullptr;
    for (const auto& tender : state.paymentMethods) {
      if (tender && tender->technicalName != teCertificate && tender->technicalName != teOnline) {
        balancing = tender.get();
        break;
      }
    }
    // A balancing tender that is being typed into keeps the typed amount. This branch never uses
    // the entered value; it reads the stored amounts.
    if (!balancing || balancing->technicalName == state.selectedPaymentMethod) return;
    double others = 0;
    for (const auto& tender : state.paymentMethods) {
      if (!tender || tender.get() == balancing || teIsFixedCertificate(state, *tender)) continue;
      others += teAmountOf(*tender);
    }
    double rest = payable - others;
    // std::clamp requires its lower bound not to exceed the upper one, so a negative payable must
    // be handled apart.
    if (payable < 0) {
      rest = 0;
    } else {
      rest = std::clamp(rest, 0.0, payable);
    }
    balancing->appliedAmount = sales::Number(rest);
    return;
  }
  auto& first = state.paymentMethods.front();
  if (!first) return;
  const bool firstSelected = first->technicalName == state.selectedPaymentMethod;
  double rest = payable;
  // The first tender shows what is left: typed into it, the others decide.
  if (!firstSelected) rest -= entered;
  for (const auto& tender : state.paymentMethods) {
    // The selected tender is skipped because its entered value is already subtracted; counting it
    // again would take it off twice. With 100 payable, 30 typed into the second tender and 20 on a
    // third, the first gets 50.
    if (!tender || tender == first || tender->technicalName == state.selectedPaymentMethod) continue;
    const double amount = teAmountOf(*tender);
    if (amount > 0) rest -= amount;
  }
  if (rest < 0) rest = 0;
  first->appliedAmount = sales::Number(rest);
}

void selectTender(TenderEntryState& state, const QString& technicalName) {
  if (state.cardOperationHeld) return;
  state.replaceAmountOnInput = true;
  state.selectedPaymentMethod = technicalName;
  // Divide mode keeps the amounts already entered. Otherwise the whole payable total moves to the
  // chosen tender and the others drop to zero.
  if (state.divideSumMode) return;
  for (const auto& tender : state.paymentMethods) {
    if (!tender) continue;
    tender->appliedAmount =
        tender->technicalName == technicalName ? sales::Number(state.payableTotal) : sales::Number(0);
  }
}

void selectBonuses(TenderEntryState& state) {
  if (state.cardOperationHeld) return;
  state.replaceAmountOnInput = true;
  state.selectedPaymentMethod = bonusesRow;
}

// A row stays enabled only if no rule catches it, so the restrictions add up.
bool tenderRowDisabled(const sales::PaymentMethod& tender, const RowRules& rules) {
  const QString& name = tender.technicalName;
  if (rules.terminalGiftSelected && name == teCertificate) return true;
  if (rules.onlinePaidInApp && name != teOnline) return true;
  if (!rules.onlinePaidInApp && name == teOnline && !rules.correctionMode) return true;
  if (rules.kiosk && name != teCard) return true;
  return false;
}

double appliedTotal(const TenderList& tenders, bool terminalGiftSelected) {
  double total = 0;
  for (const auto& tender : tenders) {
    if (!tender || !tender->appliedAmount) continue;
    // Leaves out the same tender that teIsFixedCertificate keeps out of the rebalancing; the two
    // conditions must stay in step.
    if (terminalGiftSelected && tender->technicalName == teCertificate) continue;
    total += tender->appliedAmount->toDouble();
  }
  return total;
}

double countChange(double applied, double payable) {
  double change = applied - payable;
  // An underpayment gives no change rather than a negative one: 80 applied against 100 returns 0.
  if (change < 0) change = 0;
  return money::roundToCents(change);
}

bool paidAmountIsValid(const PaymentValidityInput& in) {
  using Mode = PaymentValidityInput::Mode;
  const TenderList empty;
  const TenderList& tenders = in.tenders ? *in.tenders : empty;

  // An advance refund is settled entirely in this branch and never reaches the total checks below.
  // A refund already recorded passes before its amounts are looked at.
  if (in.mode == Mode::advanceRefund) {
    if (in.refundRecorded) return true;
    if (in.advanceAmountCents <= 0 || in.advanceAmountCents > in.availableCents) return false;
    for (const auto& tender : tenders) {
      if (!tender) continue;
      const auto cents = money::toCents(teAmountOf(*tender));
      if (!cents || *cents < 0) return false;
      const auto it = in.refundableMethodsCents.find(tender->technicalName);
      // A method missing from the map has nothing refundable, so only a zero amount passes for it.
      const qint64 refundable = it == in.refundableMethodsCents.end() ? 0 : it->second;
      if (*cents > refundable) return false;
    }
    return true;
  }

  if (in.mode == Mode::advancePayment &&
      (in.advanceAmountCents <= 0 || in.advanceAmountCents > qint64(100000000000))) {
    return false;
  }
  if (!in.calculationError.isEmpty() || in.reservationLoading) return false;
  if (in.mode != Mode::advancePayment) {
    // Nothing left to pay, or a group already committed: never again, on any check.
    if (!in.hasActiveGroup || in.activeGroupCommitted) return false;
    if ((in.reservationLoaded || in.activeGroupGiftRedemption) && in.activeGroupHasPayment) return false;
  }

  // Totals are compared in cents, so 0.1 + 0.2 pays 0.3.
  const auto appliedCents = money::toCents(in.appliedTotal);
  const auto payableCents = money::toCents(in.payableTotal);
  // An amount that cannot be expressed in cents refuses the payment.
  if (!appliedCents || !payableCents) return false;
  if (*appliedCents < *payableCents || *payableCents < 0) return false;

  if (!in.checkOnline && !in.correctionMode) {
    for (const auto& tender : tenders) {
      if (tender && tender->technicalName == teOnline && teAmountOf(*tender) > 0) return false;
    }
  }
  // Past this point the applied total is strictly above the payable one.
  if (*appliedCents == *payableCents) return true;

  // Above the payable total: only cash may give change.
  std::optional<qint64> cashCents;
  qint64 otherCents = 0;
  for (const auto& tender : tenders) {
    if (!tender || !tender->appliedAmount) continue;
    if (in.terminalGiftSelected && tender->technicalName == teCertificate) continue;
    const auto cents = money::toCents(tender->appliedAmount->toDouble());
    if (!cents) return false;
    if (tender->technicalName == teCash) {
      cashCents = *cents;
      continue;
    }
    if (*cents > *payableCents) return false;
    otherCents += *cents;
  }
  // With 1000 cents payable, 700 by card and 500 in cash pass, since the excess of 200 can come
  // out of the cash. Two cards of 600 with 100 in cash fail, because the non-cash part alone
  // exceeds the total.
  if (!cashCents || *cashCents == 0) return false;
  return otherCents <= *payableCents;
}

}  // namespace zelmora::payment
