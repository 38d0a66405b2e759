#pragma once
// What the payment screen decides from its state, without widgets: the pay
// button's caption and enable rule, the accept-payment option, the split
// switch, the cash drawer's register and the correction fields' test.

#include "services/payment/payment_host.h"
#include "services/payment/receipt_options.h"

#include <QString>

namespace zelmora::payment {

class PaymentPageState;

// The caption before translation, without the group progress: a text of the
// catalog, so it is translated before the progress is added.
QString payButtonCaption(const PaymentPageState& state);
bool showAcceptPaymentOption(const PaymentPageState& state);
bool electronicCheckParamsAreValid(const PaymentPageState& state);
CorrectionFields correctionFieldsOf(const PaymentPageState& state, CorrectionSourceFound found);
bool payButtonEnabled(const PaymentPageState& state, CorrectionSourceFound found);

bool splitSwitchShown(const PaymentPageState& state);
bool splitSwitchEnabled(const PaymentPageState& state);
// The split switch turned off: the selected tender takes the payable total again.
void splitSwitchTurnedOff(PaymentPageState& state);

// The cash drawer of a group: the last ATOL register of its business unit
// in the terminal's organization, and whether it may be opened.
DevicePtr drawerRegisterFor(const PaymentPageState& state, const sales::FiscalGroup& group);
bool drawerAllowed(const PaymentPageState& state, const sales::FiscalGroup& group);

}  // namespace zelmora::payment
