/*
 * Puts the keypad and row logic to work on the live payment screen. A key takes a snapshot with
 * entryState(), lets a free function from tender_entry edit it, and hands it to _finish(), which
 * stores the edited scalars before it recomputes totals and repaints. paymentValidityOf() goes the
 * other way and only reads: it gathers the facts for the pay button from the screen state, the
 * stored check and the correction checks. Both directions resolve a gift certificate through the
 * same two helpers, so keys, rows and button agree on it.
 */
#include "services/payment/tender_entry_page.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "records/reservation_prepayment.h"
#include "services/payment/payment_page_state.h"
#include "utils/money.h"

namespace zelmora::payment {

// The result is a raw pointer to a group the state owns, so use it at once and do not keep it. It
// is null only when no group is active; a preview without a group of the same number falls back to
// the active one.
const sales::FiscalGroup* giftGroupOf(const PaymentPageState& state) {
  if (!state.activeFiscalGroup) return nullptr;
  if (state.paymentPreviewCheck) {
    for (const auto& group : state.paymentPreviewCheck->fiscalGroups) {
      if (group && group->fiscalGroupNumber == state.activeFiscalGroup->fiscalGroupNumber) return group.get();
    }
  }
  return state.activeFiscalGroup.get();
}

bool terminalGiftSelected(const PaymentPageState& state) {
  // The hook is tested before the call, so a screen that sets none counts as having no terminal
  // certificate selected.
  return state.giftSeam.terminalGiftCertificateSelected && state.giftSeam.terminalGiftCertificateSelected();
}

TenderEntryState PaymentTenderKeys::entryState() const {
  TenderEntryState entry;
  entry.paymentMethods = _state.paymentMethods;
  entry.selectedPaymentMethod = _state.selectedPaymentMethod.value_or(QString());
  // The kind typed last survives while the state's number is still that amount.
  entry.bonusesAmount = _bonusTyped && _bonus.toDouble() == _state.bonusesAmount ? _bonus
                                                                                  : sales::Number(_state.bonusesAmount);
  entry.replaceAmountOnInput = _state.replaceAmountOnInput;
  entry.divideSumMode = _state.divideSumMode;
  entry.correctionMode = _state.correctionMode;
  entry.advanceMode = _state.advanceMode();
  entry.terminalGiftSelected = terminalGiftSelected(_state);
  const auto* group = giftGroupOf(_state);
  entry.giftBankPending = group && group->giftBankPending;
  entry.cardOperationHeld = _state.heldCardOperation.has_value();
  entry.payableTotal = _state.getActiveFiscalGroupTotalNum();
  return entry;
}

// The scalars are stored even when the key was ignored; only the recomputation and the repaint are
// skipped then.
void PaymentTenderKeys::_finish(TenderEntryState& entry, KeyOutcome outcome) {
  // An empty name in the entry stands for no selection in the state, the reverse of the value_or()
  // in entryState().
  _state.selectedPaymentMethod =
      entry.selectedPaymentMethod.isEmpty() ? std::nullopt : std::optional<QString>(entry.selectedPaymentMethod);
  _state.replaceAmountOnInput = entry.replaceAmountOnInput;
  _bonus = entry.bonusesAmount;
  // Also set after a key on a tender row. _bonus then holds the amount the entry carried, so it
  // still equals the state's number at the next key.
  _bonusTyped = true;
  _state.bonusesAmount = entry.bonusesAmount.toDouble();
  if (outcome == KeyOutcome::ignored) return;
  // Must follow the assignment of bonusesAmount above, so that what is recomputed from here on
  // sees the new amount.
  if (outcome == KeyOutcome::bonus) _state.amountDueText = _state.getCheckTotal(_state.check());
  _state.calculateTotalAppliedAmount();
  _state.setState();
}

void PaymentTenderKeys::digit(int d) {
  // A locked advance drops the key before the snapshot, so nothing is stored or repainted. Outside
  // advance mode the lock is not asked. The other amount keys start with the same guard.
  if (_state.advanceMode() && _state.advanceInputsLocked()) return;
  auto entry = entryState();
  const auto outcome = applyAmount(entry, d);
  _finish(entry, outcome);
}

void PaymentTenderKeys::separator() {
  if (_state.advanceMode() && _state.advanceInputsLocked()) return;
  auto entry = entryState();
  const auto outcome = applyDecimalSeparator(entry);
  _finish(entry, outcome);
}

void PaymentTenderKeys::backspace() {
  if (_state.advanceMode() && _state.advanceInputsLocked()) return;
  auto entry = entryState();
  const auto outcome = applyBackspace(entry);
  _finish(entry, outcome);
}

void PaymentTenderKeys::clear() {
  if (_state.advanceMode() && _state.advanceInputsLocked()) return;
  auto entry = entryState();
  const auto outcome = applyClear(entry);
  _finish(entry, outcome);
}

void PaymentTenderKeys::quickAmount(int value) {
  if (_state.advanceMode() && _state.advanceInputsLocked()) return;
  auto entry = entryState();
  const auto outcome = applyQuickAmount(entry, value);
  _finish(entry, outcome);
}

// Choosing a row is not subject to the advance lock. The call needs the namespace prefix because
// the member of the same name hides the free function.
void PaymentTenderKeys::selectTender(const QString& technicalName) {
  auto entry = entryState();
  payment::selectTender(entry, technicalName);
  _finish(entry, KeyOutcome::tender);
}

void PaymentTenderKeys::selectBonuses() {
  auto entry = entryState();
  payment::selectBonuses(entry);
  // Reported as a tender, not a bonus: picking the row leaves the payable text as it is.
  _finish(entry, KeyOutcome::tender);
}

// The state must hold a check. Absent online or in-app flags count as false.
RowRules PaymentTenderKeys::rowRules() const {
  const auto& check = *_state.check();
  RowRules rules;
  rules.terminalGiftSelected = terminalGiftSelected(_state);
  rules.onlinePaidInApp = check.online.value_or(false) && check.payInApp.value_or(false);
  rules.kiosk = check.kioskApiKey.has_value();
  rules.correctionMode = _state.correctionMode;
  return rules;
}

// The state must hold a check in the advance modes too, since its online flag is read in each
// mode.
PaymentValidityInput paymentValidityOf(const PaymentPageState& state) {
  using Mode = PaymentValidityInput::Mode;
  PaymentValidityInput in;
  if (state.advanceMode()) {
    in.mode = state.inputs().returnPrepayment ? Mode::advanceRefund : Mode::advancePayment;
  } else {
    in.mode = state.paymentMethodChange() ? Mode::paymentChange : Mode::checkPayment;
  }
  in.advanceAmountCents = state.advanceAmountCents();
  // Only a refund fills these facts; an advance payment keeps the defaults of no record, 0 cents
  // and no methods.
  if (state.advanceMode() && state.inputs().returnPrepayment) {
    in.refundRecorded = state.advanceRefund().has_value();
    in.availableCents = state.advanceAvailableCents();
    if (state.advancePrepayment) {
      try {
        for (const auto& [method, cents] : sales::ReservationPrepayment::fromJson(*state.advancePrepayment)->refundableMethodsCents())
          in.refundableMethodsCents[method] = cents;
      } catch (...) {
        // An unreadable prepayment refunds nothing.
      }
    }
  }
  in.calculationError = state.calculationError.value_or(QString());
  in.reservationLoading = state.reservationLoading;
  in.reservationLoaded = state.paymentReservation != nullptr;
  const auto& group = state.activeFiscalGroup;
  in.hasActiveGroup = group != nullptr;
  if (group) {
    in.activeGroupGiftRedemption = group->giftRedemptionRequestId.has_value();
    in.activeGroupHasPayment = PaymentPageState::fiscalGroupHasPayment(*group);
    // The group being paid: the correction check's in a payment change, else
    // the stored copy's (which the pay action reads) or the screen's own.
    CheckPtr paid;
    if (state.paymentMethodChange()) {
      // A group without a correction check leaves paid null, so it does not count as committed.
      auto it = state.correctionChecks.find(group->fiscalGroupNumber.toDouble());
      if (it != state.correctionChecks.end()) paid = it->second;
    } else {
      paid = state.host().localCheck(state.check()->checkTechnicalName);
      // Here either copy is enough: the group counts as committed if the screen's or the stored
      // one is paid. In a payment change the screen's own group is not consulted.
      in.activeGroupCommitted = group->isPaid();
    }
    if (paid) {
      for (const auto& g : paid->fiscalGroups) {
        if (g && g->fiscalGroupNumber == group->fiscalGroupNumber && g->isPaid()) in.activeGroupCommitted = true;
      }
    }
  }
  in.checkOnline = state.check()->online.value_or(false);
  in.correctionMode = state.correctionMode;
  in.terminalGiftSelected = terminalGiftSelected(state);
  in.appliedTotal = state.totalAppliedAmount;
  in.payableTotal = state.getActiveFiscalGroupTotalNum();
  // Points into the state, so the input must not outlive it.
  in.tenders = &state.paymentMethods;
  return in;
}

bool paidAmountIsValid(const PaymentPageState& state) { return paidAmountIsValid(paymentValidityOf(state)); }

}  // namespace zelmora::payment
