/*
 * Lets payment code written against the PaymentHost interface reach AppStateModel without
 * including its header. Plain methods answer at once, while those returning a QCoro::Task are to
 * be awaited; completePendingOperations starts its work and reports nothing back. The checks,
 * devices and reservations belong to others, and the host owns just the pricing engine behind its
 * price methods. The state must outlive the host.
 */
#pragma once
// The payment screen's view of the state object.
//
//   StatePaymentHost host(state);
//   auto paymentState = std::make_shared<payment::PaymentPageState>(host, inputs);

#include "services/payment/payment_host.h"

#include <memory>

namespace zelmora {

// The name is enough, since the class holds the state by reference and the engine by unique_ptr;
// code including this header does not depend on either full definition.
class AppStateModel;
namespace pricing {
class PricingEngine;
}

// Neither copied nor moved: the unique_ptr member rules out copies and the declared destructor
// leaves no implicit move. It is passed by reference, as in the example above.
class StatePaymentHost final : public payment::PaymentHost {
 public:
  explicit StatePaymentHost(AppStateModel& state);
  ~StatePaymentHost() override;
  // A const host still gives a changeable state: const on these methods covers the host's own
  // members, not what `_state` refers to.
  AppStateModel& state() const { return _state; }

  payment::CheckPtr localCheck(const QString& technicalName) const override;
  std::vector<payment::CheckPtr> openLocalChecks() const override;
  bool isCheckPaymentPending(const QString& technicalName) const override;
  std::optional<checks::CheckIssue> checkIssue(const sales::Check& check) const override;
  std::optional<checks::CheckIssue> checkCreationIssue() const override;
  std::optional<QString> checkMarkingError(const sales::Check& check,
                                           std::optional<double> fiscalGroupNumber) const override;
  // Taking the pointer by value gives the running task its own share of the check.
  QCoro::Task<void> updateInLocalChecks(payment::CheckPtr check) override;
  QCoro::Task<void> setCurrentCheck(payment::CheckPtr check) override;
  QCoro::Task<void> clearCurrentCheck() override;
  QCoro::Task<void> clearCurrentTableAndReloadTables() override;
  QCoro::Task<payment::CheckPtr> createNewCheck(bool doNotCompletePendingOperations) override;
  void recordLocalEdit() override;
  sales::ProductDateTimesList updateProductsSentToKitchenDatetimes(const sales::Check& check) const override;
  void setFiscalLoadingForCheckTechnicalName(std::optional<QString> technicalName) override;

  // Const speaks of the host alone; the check is handed over for changing in place, as are the
  // check and group of the certificate call below.
  void prepareCheckForFiscalPrinting(sales::Check& check) const override;
  void applyCertificateToFiscalGroup(double amount, sales::Check& check, sales::FiscalGroup& group) const override;
  double productPriceWithDiscount(const std::shared_ptr<sales::Product>& line,
                                  const sales::Check& check) const override;
  // Needs the line the option belongs to as well as the check.
  double modifierOptionPriceWithDiscount(const std::shared_ptr<sales::Product>& line,
                                         const std::shared_ptr<sales::ModifierOption>& option,
                                         const sales::Check& check) const override;
  double checkTotal(const payment::CheckPtr& check) const override;

  payment::PaymentMethodList paymentMethods() override;
  std::shared_ptr<sales::BusinessUnit> businessUnitById(const QString& id) const override;
  std::shared_ptr<sales::Shift> currentShift(const QString& businessUnitId) const override;
  std::shared_ptr<sales::StaffMember> staffMember() const override;
  std::vector<payment::DevicePtr> devicesOfType(const QStringList& types) const override;
  std::vector<payment::DevicePtr> devices() const override;
  std::optional<QString> terminalId() const override;
  std::optional<QString> terminalOrganization() const override;
  std::optional<QString> mobileApiHost() const override;
  std::vector<std::shared_ptr<sales::ProductCategory>> categories() const override;
  QStringList productInformationLines(const sales::ProductList& lines, const sales::Check& check) const override;
  bool terminalOpenCashDrawerEnabled() const override;
  bool terminalPrintProductInformationOnFiscalCheckEnabled() const override;
  bool terminalPrintElectronicQueueNumberOnFiscalCheckEnabled() const override;
  bool tableModeOn() const override;

  QCoro::Task<void> addToPendingOperationsDurable(PendingOperation operation) override;
  // Returns void, so it cannot be awaited. Code that must know an operation was added awaits
  // addToPendingOperationsDurable first.
  void completePendingOperations() override;
  QCoro::Task<void> queueGiftPaymentCancellation(QString checkTechnicalName, sales::Number fiscalGroupNumber,
                                                 QString requestId) override;
  // A raw, borrowed pointer that must stay valid until the task ends.
  QCoro::Task<void> resumeGiftPaymentCancellations(queue::GiftCertificatesRepository* repository) override;
  QCoro::Task<void> markFiscalReturnForCheck(payment::CheckPtr check, payment::FiscalGroupPtr group,
                                             sales::Number amount, bool fiscalCorrection) override;

  fiscal_registers::RegisterRoute registerRoute() const override;
  bank::TrellionPaymentRecovery& trellionPaymentRecovery() override;
  // `relayBox` must not be null.
  QCoro::Task<void> stopSberPaymentThroughTrellion(payment::DevicePtr relayBox, QString sessionId) override;

  std::shared_ptr<reservations::ReservationsRepository> reservationsRepository() override;
  // Three replies are possible: {"reservation"}, {"error"}, or an empty object when the state's
  // guard no longer holds after the wait. A load that throws comes out as an exception.
  QCoro::Task<Json> loadReservationById(QString reservationId) override;
  // Amounts are whole cents, unlike the double amounts of the price methods above: 12.50 is passed
  // as 1250.
  std::vector<std::pair<QString, qint64>> prepaymentsForCheck(const sales::Reservation& reservation,
                                                              const sales::Check& check,
                                                              const sales::FiscalGroup& group,
                                                              qint64 totalCents) const override;
  // Does not throw when the record refuses with a std::exception; a copy without the change comes
  // back instead.
  std::shared_ptr<sales::Reservation> applyCheckPrepayments(const sales::Reservation& reservation,
                                                            const sales::Check& check) const override;

 private:
  // One engine per payment screen: its lists are copied once, not per price asked.
  const pricing::PricingEngine& _engine() const;

  // Not owned. The coroutines read it before their first co_await; code added after one needs a
  // guard, as in loadReservationById.
  AppStateModel& _state;
  // Null until the first price is asked. Mutable so that the const price methods can fill it,
  // which they do through _engine(); reading it directly could meet the null.
  mutable std::unique_ptr<pricing::PricingEngine> _pricing;
};

}  // namespace zelmora
