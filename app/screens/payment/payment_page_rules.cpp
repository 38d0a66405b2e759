/*
 * Answers the payment screen's questions from the payment state, so that the widgets need no rules
 * of their own. The caption and the accept-payment option share one test for money on the card
 * tender, and the pay button is enabled only when the amount, receipt and correction checks pass
 * together. Nearly everything here only reads the state; turning the split switch off is the one
 * operation that rewrites tender amounts.
 */
#include "screens/payment/payment_page_rules.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "records/printer_device.h"
#include "services/payment/payment_page_state.h"
#include "services/payment/tender_entry_page.h"

namespace zelmora::payment {

namespace {

// Null tenders are skipped and an unset applied amount counts as 0, so a card that is merely
// selected does not pass.
bool pprCardHoldsAmount(const PaymentPageState& state) {
  for (const auto& m : state.paymentMethods) {
    if (m && m->technicalName == QLatin1String("card") && sales::valueOr0(m->appliedAmount) > 0) return true;
  }
  return false;
}

}  // namespace

QString payButtonCaption(const PaymentPageState& state) {
  // Advance mode returns early, so neither fiscalization nor a card amount can change its
  // captions.
  if (state.advanceMode()) {
    if (state.inputs().returnPrepayment) return QStringLiteral("ВЕРНУТЬ ПРЕДОПЛАТУ");
    return state.advancePrepayment ? QStringLiteral("ПРОДОЛЖИТЬ") : QStringLiteral("ПРИНЯТЬ ПРЕДОПЛАТУ");
  }
  const auto& group = state.activeFiscalGroup;
  QString base = (!state.fiscalizationEnabled || (group && state.cashFiscalizationDisabled(*group)))
                     ? QStringLiteral("ЗАКРЫТЬ ЧЕК ")
                     : QStringLiteral("НАПЕЧАТАТЬ ЧЕК ");
  // Money on the card replaces the closing or printing caption. With the payment change on, the
  // option must be both ticked and currently shown, since a tick can outlast its row; otherwise
  // one bank terminal among the devices is enough. For example, with the change off and a terminal
  // present, 300 on the card gives "ПРИНЯТЬ ОПЛАТУ ", while 0 keeps the base caption.
  if (pprCardHoldsAmount(state)) {
    if (state.paymentMethodChange()) {
      if (state.acceptPaymentOption && showAcceptPaymentOption(state)) base = QStringLiteral("ПРИНЯТЬ ОПЛАТУ ");
    } else {
      for (const auto& device : state.host().devices()) {
        if (device && device->type == QLatin1String("BANK_TERMINAL")) {
          base = QStringLiteral("ПРИНЯТЬ ОПЛАТУ ");
          break;
        }
      }
    }
  }
  return base;
}

bool showAcceptPaymentOption(const PaymentPageState& state) {
  if (!state.paymentMethodChange() || state.advanceMode()) return false;
  if (state.check()->kioskApiKey || !state.activeFiscalGroup) return false;
  // Selecting the card is enough here, even before it holds an amount; a card with money also
  // counts while another tender is selected.
  if (state.selectedPaymentMethod != QStringLiteral("card") && !pprCardHoldsAmount(state)) return false;
  return state.findIntegratedBankTerminal(state.activeFiscalGroup->businessUnitId) != nullptr;
}

bool electronicCheckParamsAreValid(const PaymentPageState& state) {
  const auto& check = *state.check();
  // Checks the text in the input fields, and an unset send flag counts as off.
  return electronicCheckParamsAreValid(check.sendFiscalSMS.value_or(false), state.phoneController.text,
                                       check.sendFiscalEmail.value_or(false), state.emailController.text);
}

CorrectionFields correctionFieldsOf(const PaymentPageState& state, CorrectionSourceFound found) {
  CorrectionFields fields;
  fields.correctionMode = state.correctionMode;
  fields.correctionType = state.fiscalCorrectionTypeController.text;
  fields.fnsNumber = state.fiscalFnsNumberController.text;
  fields.fiscalSign = state.fiscalSignController.text;
  fields.sourceSearching = state.correctionSourceSearching;
  // The payment change fills the source itself; the state's flag then decides.
  if (state.correctionSourceFound) {
    fields.sourceFound = CorrectionSourceFound::found;
  } else {
    // Without the state's flag, a lookup result of found is lowered to notFound; only unset passes
    // through, which keeps "not looked up yet" distinct.
    fields.sourceFound = found == CorrectionSourceFound::unset ? found : CorrectionSourceFound::notFound;
  }
  return fields;
}

bool payButtonEnabled(const PaymentPageState& state, CorrectionSourceFound found) {
  return paidAmountIsValid(state) && !state.paymentInProgress && electronicCheckParamsAreValid(state) &&
         fiscalCorrectionParamsAreValid(correctionFieldsOf(state, found));
}

bool splitSwitchShown(const PaymentPageState& state) {
  const auto& check = *state.check();
  if (check.kioskApiKey) return false;
  // An online check paid in the app hides the switch, except in correction mode.
  return !(check.online.value_or(false) && check.payInApp.value_or(false) && !state.correctionMode);
}

bool splitSwitchEnabled(const PaymentPageState& state) {
  if (state.paymentInProgress || state.heldCardOperation) return false;
  const auto* gift = giftGroupOf(state);
  return !(gift && gift->giftBankPending);
}

// Example: with 500 payable split as cash 200 and card 300 and the card selected, the card gets
// 500 and cash 0. The applied total is recalculated last because it must follow the new amounts.
void splitSwitchTurnedOff(PaymentPageState& state) {
  state.divideSumMode = false;
  const double payable = state.getActiveFiscalGroupTotalNum();
  for (const auto& m : state.paymentMethods) {
    if (!m) continue;
    m->appliedAmount =
        state.selectedPaymentMethod == m->technicalName ? sales::Number(payable) : sales::Number(0);
  }
  state.calculateTotalAppliedAmount();
}

DevicePtr drawerRegisterFor(const PaymentPageState& state, const sales::FiscalGroup& group) {
  const auto organization = state.host().terminalOrganization();
  DevicePtr chosen;
  for (const auto& device : state.host().devicesOfType({QStringLiteral("ATOL")})) {
    if (!device || !group.businessUnitId) continue;
    if (device->businessUnitId != group.businessUnitId) continue;
    if (!organization || device->organizationId != organization) continue;
    // No break here: a later match replaces an earlier one. The result stays null when the group
    // has no business unit or the terminal has no organization.
    chosen = device;
  }
  return chosen;
}

bool drawerAllowed(const PaymentPageState& state, const sales::FiscalGroup& group) {
  auto unit = group.businessUnitId ? state.host().businessUnitById(*group.businessUnitId) : nullptr;
  // An unknown business unit, or one whose fiscalization flag is unset, refuses the drawer.
  return unit && unit->fiscalization.value_or(false) && state.fiscalizationEnabled &&
         !state.cashFiscalizationDisabled(group);
}

}  // namespace zelmora::payment
