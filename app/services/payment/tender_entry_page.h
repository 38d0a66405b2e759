#pragma once
// The tender logic run on the payment screen's state: each key copies the
// state's tender fields in, runs, and writes them back, then the applied
// total (and for the bonus row the payable text) is computed again. The
// bonus amount's kind (integer or decimal) lives here, since the state
// holds it as a plain number.

#include "records/sales_fwd.h"
#include "services/payment/tender_entry.h"

namespace zelmora::payment {

class PaymentPageState;

class PaymentTenderKeys final {
 public:
  explicit PaymentTenderKeys(PaymentPageState& state) : _state(state) {}

  void digit(int d);
  void separator();
  void backspace();
  void clear();
  void quickAmount(int value);
  void selectTender(const QString& technicalName);
  void selectBonuses();

  RowRules rowRules() const;
  // The entry state as the keys see it now (tests and the rows read it).
  TenderEntryState entryState() const;

 private:
  void _finish(TenderEntryState& entry, KeyOutcome outcome);

  PaymentPageState& _state;
  sales::Number _bonus;
  bool _bonusTyped = false;
};

// The active group of the preview check (the copy the gift side keeps
// current), or the active group itself.
const sales::FiscalGroup* giftGroupOf(const PaymentPageState& state);
bool terminalGiftSelected(const PaymentPageState& state);

PaymentValidityInput paymentValidityOf(const PaymentPageState& state);
bool paidAmountIsValid(const PaymentPageState& state);

}  // namespace zelmora::payment
