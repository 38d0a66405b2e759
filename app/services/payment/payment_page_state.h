#pragma once
// The payment screen's state and operations, without widgets: the fiscal
// group being paid, the tenders and amounts the screen shows, and the pay
// action with its commit and fiscal receipt. The screen listens (a change
// notifier) and redraws; it fills `ui` with what only a screen can do
// (dialogs, the bank sheet, closing itself).
//
//   PaymentPageInputs in;  in.check = check;  in.defaultPaymentMethod = u"cash"_s;
//   auto state = std::make_shared<PaymentPageState>(host, std::move(in));
//   state->ui.showErrorDialog = ...;  state->open();
//   state->paymentInProgress = true;  state->startPayment();   // the pay control

#include "records/number.h"
#include "records/payment_method.h"  // the tenders are read and written by every user of the state
#include "records/pending_operation.h"
#include "services/checks/check_guards.h"
#include "services/payment/fiscal_check_payload.h"
#include "services/payment/payment_host.h"
#include "utils/change_notifier.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::queue {
class GiftCertificatesRepository;
}
namespace zelmora::reservations {
class ReservationsRepository;
}

namespace zelmora::payment {

struct SavedTenderState;

// What a caller gives the screen (only `check` is required).
struct PaymentPageInputs {
  CheckPtr check;
  std::shared_ptr<sales::Reservation> reservation;  // advance mode when set
  std::optional<Json> prepayment;                    // advance mode: the prepayment continued or refunded
  bool returnPrepayment = false;
  std::optional<QString> refundTechnicalName;
  // The store the advance goes through; none: the host's.
  std::shared_ptr<reservations::ReservationsRepository> reservationsRepository;
  bool paymentMethodChange = false;
  QString defaultPaymentMethod = QStringLiteral("cash");
};

// The caller's default tender: "online" for an online check paid in the app,
// else the first cloud payment method, else "cash".
QString defaultPaymentMethodFor(const sales::Check& check, const PaymentMethodList& methods);

// One text field's value (the screen owns the widget and keeps this in step).
struct TextFieldValue {
  QString text;
};

// The card step's sheet, as the payment state asks for it; the screen opens
// the bank sheet with these values and callbacks.
struct BankSheetRequest {
  double amount = 0;
  QString operationCode = QStringLiteral("PUR");
  DevicePtr bankTerminal;
  CheckPtr check;
  FiscalGroupPtr group;
  std::optional<QString> requestId;  // the relay payment's session
  std::optional<QString> advanceReservationId;  // a reservation advance's sheet
  bool recoverOnly = false;                     // asks the terminal about the operation, charges nothing
  bool throughRelayBox = false;
  bool dismissible = true;           // false for a Sber terminal
  // Answers whether the payment stands committed.
  std::function<QCoro::Task<bool>(std::optional<QString> rrn, std::optional<QString> authCode)> approved;
  std::function<QCoro::Task<void>()> declined;
  std::function<void()> failed;
  std::function<void(QString sessionId)> closed;
};

// A card purchase of the check on a direct bank terminal that the terminal's
// journal holds unsettled (approved and not booked, or sent with its outcome
// unknown): the check pays that amount through that operation and no other tender.
struct HeldCardOperation {
  DevicePtr bankTerminal;
  qint64 cents = 0;
  sales::Number fiscalGroupNumber;
  bool approved = false;  // the bank's approval is on record
};

// Bank-result question of an interrupted gift-and-bank attempt.
enum class BankResultAnswer { paid, notPaid, close };

// The cashier's answer about an advance step whose result was not recorded.
enum class AdvanceCheckAnswer { moneyMoved, moneyNotMoved, cancel };

// What only a screen can do. Empty members do nothing (tests fill what they need).
struct PaymentPageUi {
  // The error dialog; "Bad state: " is removed from the text.
  std::function<QCoro::Task<void>(QString text)> showErrorDialog;
  std::function<QCoro::Task<BankResultAnswer>(QString title, QString text)> askBankResult;
  std::function<void(BankSheetRequest request)> openBankSheet;
  // Closes the screen when a page is under it.
  std::function<void()> closePage;
  // "Проверка предоплаты" (refund false) or "Проверка возврата": amount as "1000.00", the method's name.
  std::function<QCoro::Task<AdvanceCheckAnswer>(bool refund, QString amount, QString method)> askAdvanceCheck;
  // A receipt was sent and its answer never came: true once the cashier
  // found no such receipt on the register (print it again).
  std::function<QCoro::Task<bool>(QString text)> confirmReceiptMissing;
  // A notice the cashier must read (no error).
  std::function<QCoro::Task<void>(QString text)> showWarningDialog;
  // Runs after the next frame; empty: on the next turn of the event loop.
  std::function<void(std::function<void()>)> afterNextFrame;
};

// Step 17 of the pay action (gift certificates), filled by the gift side.
struct GiftAttempt {
  CheckPtr check;
  FiscalGroupPtr group;
  qint64 giftCents = 0;
  double certificateAmount = 0;
  DevicePtr bankTerminal;  // null without a card part on the terminal
  std::function<void()> restoreSavedTenderState;
};
enum class GiftAttemptOutcome {
  goOn,  // the bank step or the commit follows
  done,  // the run ends here (refused, closed, or paid by the attempt itself)
};

// The seams the gift-certificate and payment-change sides fill; empty ones
// answer "no gift share" and "no payment change".
struct PaymentGiftSeam {
  std::function<qint64(const sales::Check& check, const sales::FiscalGroup& group)> getGiftPaymentCents;
  // The terminal's fixed certificate tender (left out of the tenders written into a group).
  std::function<bool(const sales::PaymentMethod& method)> isFixedGiftMethod;
  // The terminal's gift certificate is selected (Part of the tender pre-fill).
  std::function<bool()> terminalGiftCertificateSelected;
  // Puts back the fixed certificate tender's amount (first step of the applied total).
  std::function<void()> restoreCertificateTender;
  std::function<QCoro::Task<GiftAttemptOutcome>(GiftAttempt attempt)> payAttempt;
  std::function<QCoro::Task<void>(CheckPtr check, FiscalGroupPtr group)> queueGiftCancellation;
  // Reservation prepayment cents of the group (`_reservationPrepaymentCents`); empty: the group's map.
  std::function<qint64(const sales::FiscalGroup& group)> reservationPrepaymentCents;
};
struct PaymentChangeSeam {
  // Return correction and source bookkeeping, then the correction check of
  // the group (stored in correctionChecks); null: refused, the user was told.
  std::function<QCoro::Task<CheckPtr>(CheckPtr sourceCheck, FiscalGroupPtr sourceGroup)> correctionCheckFor;
  // Fills the correction fields for the active group (opening and each next group).
  std::function<void()> preparePaymentChangeCorrectionSource;
  // The correction keys of a correction check's receipt; empty: from the correction fields.
  std::function<std::optional<FiscalCorrectionKeys>(const sales::Check& check, const sales::FiscalGroup& group)>
      correctionKeys;
};

// Named arguments of payCheckAfterBankPaymentOrWithoutIt.
struct CommitOptions {
  std::optional<QString> rrn;
  std::optional<QString> authCode;
  double certificateAmount = 0;
  bool bankPaymentApproved = false;
  bool paymentAlreadyCommitted = false;
  std::function<void(std::function<void()>)> deferBankSheetUiAction;
};

// A run of the pay action keeps a shared-owned state alive until it ends (a
// committed payment is finished even when the screen went away); the host
// must live as long: give it in shared ownership, or outlive the state.
class PaymentPageState final : public ui::ChangeNotifier, public std::enable_shared_from_this<PaymentPageState> {
  Q_OBJECT

 public:
  PaymentPageState(PaymentHost& host, PaymentPageInputs inputs);
  PaymentPageState(std::shared_ptr<PaymentHost> host, PaymentPageInputs inputs);
  ~PaymentPageState() override;

  PaymentHost& host() const { return _host; }
  const PaymentPageInputs& inputs() const { return _inputs; }
  const CheckPtr& check() const { return _inputs.check; }
  bool advanceMode() const { return _inputs.reservation != nullptr; }
  bool paymentMethodChange() const { return _inputs.paymentMethodChange; }
  const QString& defaultPaymentMethod() const { return _inputs.defaultPaymentMethod; }

  PaymentPageUi ui;
  PaymentGiftSeam giftSeam;
  PaymentChangeSeam paymentChangeSeam;

  // ---- State (the screen reads these; change them, then call setState) ----
  std::optional<Json> advancePrepayment;
  std::shared_ptr<sales::Reservation> advanceReservation;
  std::shared_ptr<sales::Reservation> paymentReservation;
  bool reservationLoading = false;
  QString advanceTechnicalName;
  QString refundTechnicalName;
  bool darkMode = false;
  std::optional<QString> selectedPaymentMethod;
  double totalAppliedAmount = 0;
  bool paymentInProgress = false;
  bool paymentPending = false;
  std::optional<checks::CheckIssue> checkIssue;
  std::optional<QString> calculationError;
  bool divideSumMode = false;
  bool replaceAmountOnInput = true;
  QString phoneMaskFormatter = QStringLiteral("(###) ###-##-##");
  TextFieldValue phoneController;
  TextFieldValue emailController;
  TextFieldValue fiscalSignController;
  TextFieldValue fiscalCorrectionTypeController;
  TextFieldValue fiscalFnsNumberController;
  CheckPtr paymentPreviewCheck;
  bool fiscalizationEnabled = true;
  bool correctionMode = false;
  bool acceptPaymentOption = true;
  std::map<double, CheckPtr> correctionChecks;
  bool fiscalSignEntered = false;
  bool correctionSourceSearching = false;
  bool correctionSourceFound = false;
  CheckPtr correctionSourceCheck;
  QString amountDueText;
  PaymentMethodList paymentMethods;
  double bonusesAmount = 0;
  FiscalGroupPtr activeFiscalGroup;
  // The card operation the open group must settle first; the tenders are fixed while it holds.
  std::optional<HeldCardOperation> heldCardOperation;

  // ---- Gift and payment-change state (the gift side's block) ----
  // (pay-gift adds its fields here)

  // Redraw: notifies the listeners.
  void setState();
  // The screen went away: later callbacks touch nothing.
  void dispose();
  bool mounted() const { return !_disposed; }

  // Opening steps (the cash drawer is the screen's).
  void open();

  // ---- Fiscal groups and totals ----
  FiscalGroupPtr getNextFiscalGroup();
  FiscalGroupPtr getNextFiscalGroupForPaymentChange() const;
  bool fiscalGroupHasProducts(const sales::FiscalGroup& group) const;
  static bool fiscalGroupHasPayment(const sales::FiscalGroup& group);
  bool fiscalGroupAvailableForPaymentChange(const sales::FiscalGroup& group) const;
  double getFiscalGroupTotalNum(const sales::Check& check, const sales::FiscalGroup& group) const;
  double getFiscalGroupPaymentChangeTotalNum(const sales::Check& check, const sales::FiscalGroup& group) const;
  double getFiscalGroupPayableTotalNum(const sales::Check& check, const sales::FiscalGroup& group) const;
  double getActiveFiscalGroupTotalNum() const;
  QString getActiveFiscalGroupTotal() const;
  QString getCheckTotal(const CheckPtr& check) const;
  void resetPaymentMethodsForActiveFiscalGroup();
  void calculateTotalAppliedAmount();
  void resetFiscalizationForActiveGroup();
  int getFiscalGroupsCount() const;
  int getActiveFiscalGroupPosition() const;
  QString getFiscalGroupProgressText() const;
  QString _paymentCheckTechnicalName() const;
  QCoro::Task<void> loadPaymentReservation();
  qint64 getAppliedPrepaymentCents(const sales::FiscalGroup& group) const;
  // ---- Reservation advance ----
  // The amount of the advance or refund in cents.
  qint64 advanceAmountCents() const;
  // The refund entry being worked on (its requestId is refundTechnicalName), or none.
  std::optional<Json> advanceRefund() const;
  // The tender rows and the keypad take no input.
  bool advanceInputsLocked() const;
  reservations::ReservationsRepository& advanceRepository();
  // The pay control in advance mode (the refund in refund mode).
  QCoro::Task<void> payReservationAdvance();
  QCoro::Task<void> refundReservationAdvance();
  // Cancels the started refund, or ends it at what it paid out.
  QCoro::Task<void> cancelAdvanceRefund();
  // The bank sheet's outcomes of the card method; true when the store took them.
  QCoro::Task<bool> confirmAdvanceBankPayment(qint64 cents, QString requestId, std::optional<QString> rrn,
                                              std::optional<QString> authCode);
  QCoro::Task<bool> declineAdvanceBankPayment(QString requestId);
  // Takes a store answer into the screen; raises AdvanceFailure with its text when it is no success.
  void acceptAdvanceResult(const Json& answer);
  // The prepayment and refund figures the refund panel shows.
  qint64 advanceAvailableCents() const;
  bool advanceRefundCancellable() const;

  // ---- Held card operation ----
  // The unsettled card purchase of the check in a bank terminal's journal, or none.
  std::optional<HeldCardOperation> findHeldCardOperation(const QString& checkTechnicalName) const;
  // Reads the hold again and, while it holds, opens its group with the card at its amount.
  void applyHeldCardOperation();
  // The hold covers the whole group: the screen settles it at once, nothing is left to choose.
  bool settlesHeldCardOperationAtOnce() const;

  // The relay payment the waiting view waited for was booked by the background
  // pass: its receipt is printed here, as the sheet's approval would have, and
  // the screen moves on. False when the check holds no such group (nothing starts).
  bool finishRelayPaymentBookedMeanwhile();

  // The pay control may be pressed: a group is there that is not paid yet,
  // nothing is loading or running, and no error or issue holds it.
  bool payControlEnabled() const;

  // ---- Pay action ----
  // The pay control's action after its 50 ms: a fresh copy of the stored
  // check, its group of the active number, and payCheck (not awaited).
  void startPayment();
  QCoro::Task<void> payCheck(CheckPtr check, FiscalGroupPtr group);
  // The card amount; writes the tenders into the group.
  static double applyPaymentMethodsToFiscalGroup(sales::FiscalGroup& group, const PaymentMethodList& tenders,
                                                 double payable);
  static double extractCertificateFromFiscalGroupPayment(sales::FiscalGroup& group);
  void prepareFiscalGroupPayment(sales::Check& check, sales::FiscalGroup& group, bool applyCertificate,
                                 double certificateAmount) const;
  static void _validateFiscalGroupBeforePrinting(const sales::Check& check, const sales::FiscalGroup& group);
  static qint64 _getFiscalGroupFrozenTotalCents(const sales::Check& check, const sales::FiscalGroup& group);
  static qint64 _getFiscalGroupPaymentTotalCents(const sales::FiscalGroup& group);
  bool cashFiscalizationDisabled(const sales::FiscalGroup& group, bool prepared = false) const;
  DevicePtr findIntegratedBankTerminal(const std::optional<QString>& businessUnitId) const;
  QCoro::Task<void> stopSberPaymentThroughTrellion(QString sessionId);

  // ---- Commit and receipt ----
  QCoro::Task<bool> payCheckAfterBankPaymentOrWithoutIt(CheckPtr check, FiscalGroupPtr group,
                                                        CommitOptions options = {});
  // The CHECK_PAY operation, or none for an intermediate group that needs none; raises on a refusal.
  std::optional<PendingOperation> prepareCheckPaymentCommit(sales::Check& check, sales::FiscalGroup& group,
                                                            double certificateAmount);
  // None when printed or nothing was to print; else the message to show.
  QCoro::Task<std::optional<QString>> printFiscalCheck(CheckPtr check, FiscalGroupPtr group);
  DevicePtr fiscalRegisterFor(const sales::Check& check, const sales::FiscalGroup& group) const;
  // The newest empty check of this terminal in the current shift, or null.
  CheckPtr findNextEmptyCheck() const;
  void finishPaymentUi(std::optional<QString> errorText, FiscalGroupPtr nextGroup);

  // Named points of the payment, told as they pass (the crash tests stop the process there).
  static std::function<void(const QString& point)> paymentStepHook;

 private:
  void _afterNextFrame(std::function<void()> fn);
  void _showError(QString text);
  void _busyOff();
  QCoro::Task<void> _payCheck(CheckPtr check, FiscalGroupPtr group);
  QCoro::Task<void> _bankStep(CheckPtr check, FiscalGroupPtr group, DevicePtr bankTerminal, double bankAmount,
                              double certificateAmount, std::shared_ptr<SavedTenderState> saved);

  void _openAdvance();
  QCoro::Task<void> _runAdvance(int flow);
  QCoro::Task<void> _payAdvance();
  QCoro::Task<void> _refundAdvance();
  QCoro::Task<void> _cancelAdvanceRefund();
  QCoro::Task<void> _printAdvanceReceipt(std::optional<QString> refund);
  QCoro::Task<bool> _runAdvanceBankSheet(qint64 cents, QString requestId, bool recovery, bool refund,
                                         DevicePtr terminal);
  QCoro::Task<Json> _advanceStep(QString action, QString requestId, std::optional<QString> method,
                                 std::optional<QString> status, std::optional<Json> evidence,
                                 std::optional<Json> methodsCents, bool refund);
  QCoro::Task<void> _loadAdvanceReservation();
  QString _advanceHost() const;
  QString _tenderName(const QString& technicalName) const;

  std::shared_ptr<reservations::ReservationsRepository> _advanceRepository;
  std::shared_ptr<PaymentHost> _sharedHost;
  PaymentHost& _host;
  PaymentPageInputs _inputs;
  bool _disposed = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace zelmora::payment
