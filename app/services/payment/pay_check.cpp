#include "services/payment/payment_page_state.h"

#include "records/check.h"
#include "records/fiscal_group.h"

#include <qcoro/qcorotask.h>

namespace zelmora::payment {

void PaymentPageState::startPayment() {}

QCoro::Task<void> PaymentPageState::payCheck(CheckPtr, FiscalGroupPtr) { co_return; }

double PaymentPageState::applyPaymentMethodsToFiscalGroup(sales::FiscalGroup&, const PaymentMethodList&, double) {
  return 0;
}
double PaymentPageState::extractCertificateFromFiscalGroupPayment(sales::FiscalGroup&) { return 0; }
void PaymentPageState::prepareFiscalGroupPayment(sales::Check&, sales::FiscalGroup&, bool, double) const {}
void PaymentPageState::_validateFiscalGroupBeforePrinting(const sales::Check&, const sales::FiscalGroup&) {}
qint64 PaymentPageState::_getFiscalGroupFrozenTotalCents(const sales::Check&, const sales::FiscalGroup&) { return 0; }
qint64 PaymentPageState::_getFiscalGroupPaymentTotalCents(const sales::FiscalGroup&) { return 0; }
bool PaymentPageState::cashFiscalizationDisabled(const sales::FiscalGroup&, bool) const { return false; }
DevicePtr PaymentPageState::findIntegratedBankTerminal(const std::optional<QString>&) const { return nullptr; }
QCoro::Task<void> PaymentPageState::stopSberPaymentThroughTrellion(QString) { co_return; }
QCoro::Task<void> PaymentPageState::_payCheck(CheckPtr, FiscalGroupPtr) { co_return; }
QCoro::Task<void> PaymentPageState::_bankStep(CheckPtr, FiscalGroupPtr, DevicePtr, double, double,
                                              std::shared_ptr<SavedTenderState>) {
  co_return;
}

QCoro::Task<bool> PaymentPageState::payCheckAfterBankPaymentOrWithoutIt(CheckPtr, FiscalGroupPtr, CommitOptions) {
  co_return false;
}
std::optional<PendingOperation> PaymentPageState::prepareCheckPaymentCommit(sales::Check&, sales::FiscalGroup&,
                                                                            double) {
  return std::nullopt;
}
QCoro::Task<std::optional<QString>> PaymentPageState::printFiscalCheck(CheckPtr, FiscalGroupPtr) {
  co_return std::nullopt;
}
DevicePtr PaymentPageState::fiscalRegisterFor(const sales::Check&, const sales::FiscalGroup&) const { return nullptr; }
CheckPtr PaymentPageState::findNextEmptyCheck() const { return nullptr; }
void PaymentPageState::finishPaymentUi(std::optional<QString>, FiscalGroupPtr) {}

}  // namespace zelmora::payment
