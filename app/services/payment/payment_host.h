#pragma once
// What the payment screen's state needs of the rest of the terminal: the
// check store, the references, the queue, the shift store and the register
// road. The state object implements it (state/payment/state_payment_host.h);
// the payment state never reaches the state object otherwise.

#include "records/number.h"
#include "records/product.h"
#include "records/product_date_times_object.h"
#include "records/sales_fwd.h"
#include "services/checks/check_guards.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora {
class PendingOperation;
}

namespace zelmora::bank {
class TrellionPaymentRecovery;
}
namespace zelmora::fiscal_registers {
struct RegisterRoute;
}
namespace zelmora::queue {
class GiftCertificatesRepository;
}
namespace zelmora::reservations {
class ReservationsRepository;
}

namespace zelmora::payment {

using CheckPtr = std::shared_ptr<sales::Check>;
using FiscalGroupPtr = std::shared_ptr<sales::FiscalGroup>;
using DevicePtr = std::shared_ptr<sales::PrinterDevice>;
using PaymentMethodPtr = std::shared_ptr<sales::PaymentMethod>;
using PaymentMethodList = std::vector<PaymentMethodPtr>;

class PaymentHost {
 public:
  virtual ~PaymentHost() = default;

  // ---- Check store ----
  // The stored local check with that technical name (the store's own record: copy before changing), or null.
  virtual CheckPtr localCheck(const QString& technicalName) const = 0;
  virtual std::vector<CheckPtr> openLocalChecks() const = 0;
  virtual bool isCheckPaymentPending(const QString& technicalName) const = 0;
  virtual std::optional<checks::CheckIssue> checkIssue(const sales::Check& check) const = 0;
  virtual std::optional<checks::CheckIssue> checkCreationIssue() const = 0;
  virtual std::optional<QString> checkMarkingError(const sales::Check& check,
                                                   std::optional<double> fiscalGroupNumber) const = 0;
  virtual QCoro::Task<void> updateInLocalChecks(CheckPtr check) = 0;
  virtual QCoro::Task<void> setCurrentCheck(CheckPtr check) = 0;
  virtual QCoro::Task<void> clearCurrentCheck() = 0;
  // Table mode: the current table is cleared and the tables reloaded with the cloud information.
  virtual QCoro::Task<void> clearCurrentTableAndReloadTables() = 0;
  virtual QCoro::Task<CheckPtr> createNewCheck(bool doNotCompletePendingOperations) = 0;
  // A local check edit now (synchronisation holds off for a while).
  virtual void recordLocalEdit() = 0;
  virtual sales::ProductDateTimesList updateProductsSentToKitchenDatetimes(const sales::Check& check) const = 0;
  virtual void setFiscalLoadingForCheckTechnicalName(std::optional<QString> technicalName) = 0;

  // ---- Pricing (raise pricing::PricingError with the user's text) ----
  virtual void prepareCheckForFiscalPrinting(sales::Check& check) const = 0;
  virtual void applyCertificateToFiscalGroup(double amount, sales::Check& check, sales::FiscalGroup& group) const = 0;
  virtual double productPriceWithDiscount(const std::shared_ptr<sales::Product>& line,
                                          const sales::Check& check) const = 0;
  virtual double modifierOptionPriceWithDiscount(const std::shared_ptr<sales::Product>& line,
                                                 const std::shared_ptr<sales::ModifierOption>& option,
                                                 const sales::Check& check) const = 0;
  virtual double checkTotal(const CheckPtr& check) const = 0;

  // ---- References and session ----
  virtual PaymentMethodList paymentMethods() = 0;
  virtual std::shared_ptr<sales::BusinessUnit> businessUnitById(const QString& id) const = 0;
  virtual std::shared_ptr<sales::Shift> currentShift(const QString& businessUnitId) const = 0;
  virtual std::shared_ptr<sales::StaffMember> staffMember() const = 0;
  virtual std::vector<DevicePtr> devicesOfType(const QStringList& types) const = 0;
  virtual std::vector<DevicePtr> devices() const = 0;
  virtual std::optional<QString> terminalId() const = 0;
  virtual std::optional<QString> terminalOrganization() const = 0;
  virtual std::optional<QString> mobileApiHost() const = 0;
  // The loaded categories, in the order loaded.
  virtual std::vector<std::shared_ptr<sales::ProductCategory>> categories() const = 0;
  virtual QStringList productInformationLines(const sales::ProductList& lines, const sales::Check& check) const = 0;
  virtual bool terminalOpenCashDrawerEnabled() const = 0;
  virtual bool terminalPrintProductInformationOnFiscalCheckEnabled() const = 0;
  virtual bool terminalPrintElectronicQueueNumberOnFiscalCheckEnabled() const = 0;
  virtual bool tableModeOn() const = 0;

  // ---- Queue ----
  // Completes once the operation is on disk; a failed write fails the call.
  virtual QCoro::Task<void> addToPendingOperationsDurable(PendingOperation operation) = 0;
  // Starts a delivery run; not waited for, its failure ignored.
  virtual void completePendingOperations() = 0;
  virtual QCoro::Task<void> queueGiftPaymentCancellation(QString checkTechnicalName, sales::Number fiscalGroupNumber,
                                                         QString requestId) = 0;
  virtual QCoro::Task<void> resumeGiftPaymentCancellations(queue::GiftCertificatesRepository* repository) = 0;
  virtual QCoro::Task<void> markFiscalReturnForCheck(CheckPtr check, FiscalGroupPtr group, sales::Number amount,
                                                     bool fiscalCorrection) = 0;

  // ---- Registers and bank ----
  // The road of register commands: one relay box of the register's organization, or the channel.
  virtual fiscal_registers::RegisterRoute registerRoute() const = 0;
  virtual bank::TrellionPaymentRecovery& trellionPaymentRecovery() = 0;
  // Asks the relay box to stop a card payment; errors are swallowed.
  virtual QCoro::Task<void> stopSberPaymentThroughTrellion(DevicePtr relayBox, QString sessionId) = 0;

  // ---- Reservation store (prepayments) ----
  // A store of the app's own (the terminal's, else the cloud's).
  virtual std::shared_ptr<reservations::ReservationsRepository> reservationsRepository() = 0;
  // The store's answer: {"reservation": {...}} or {"error": "..."}; {} while the store is not there.
  virtual QCoro::Task<Json> loadReservationById(QString reservationId) = 0;
  // Prepayment technical name → cents applied to the group.
  virtual std::vector<std::pair<QString, qint64>> prepaymentsForCheck(const sales::Reservation& reservation,
                                                                      const sales::Check& check,
                                                                      const sales::FiscalGroup& group,
                                                                      qint64 totalCents) const = 0;
  virtual std::shared_ptr<sales::Reservation> applyCheckPrepayments(const sales::Reservation& reservation,
                                                                    const sales::Check& check) const = 0;
};

}  // namespace zelmora::payment
