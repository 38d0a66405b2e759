#pragma once
// The state of one open bank payment sheet: its flags and texts, the
// terminal socket and timers, and the terminal paths that drive them. The
// view redraws from it on `changed`. The paths are coroutines that keep the
// state alive while they run; once the sheet is gone (`mounted()` false) they
// no longer touch the view, though some still report to the opener.

#include "screens/bank/bank_payment_sheet.h"
#include "services/bank/bank_terminal_service.h"
#include "services/store/pending.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTcpSocket;

namespace zelmora::bank {

// The status lines more than one path of the sheet shows.
namespace sheet_texts {
inline const QString waiting = QStringLiteral("Ожидаем оплату клиента...");
inline const QString recovering = QStringLiteral("Восстанавливаем результат операции...");
inline const QString cancellingAndChecking = QStringLiteral("Отменяем и проверяем результат операции...");
inline const QString purchaseSucceeded = QStringLiteral("Успешная оплата!");
inline const QString refundSucceeded = QStringLiteral("Успешный возврат!");
}  // namespace sheet_texts

class InPasExchange;
class TrellionPaymentRecovery;
struct InPasResult;
class SberFrameReader;

class BankPaymentSheetState final : public QObject, public std::enable_shared_from_this<BankPaymentSheetState> {
  Q_OBJECT

 public:
  static constexpr qint64 purchaseWindowMs = 300000;
  static constexpr qint64 kioskPollMs = 1000;
  static constexpr qint64 approvedCloseMs = 2000;
  static constexpr qint64 kioskApprovedCloseMs = 200;

  explicit BankPaymentSheetState(BankPaymentSheet config);
  ~BankPaymentSheetState() override;

  const BankPaymentSheet& widget() const { return _config; }

  // Flags, in the order the sheet keeps them.
  bool isConnecting = false;
  bool hasError = false;
  bool isFailed = false;
  bool isSucceeded = false;
  bool isWaiting = false;
  QString operationUid;
  bool failNotified = false;
  std::optional<store::Pending<void>> failNotification;
  bool directOperationFinalized = false;
  QByteArray receiveBuffer;  // the direct Sber path's
  bool checkingPreviousOperation = false;
  bool previousOperationReleased = false;
  bool isRecovering = false;
  bool cancelRequested = false;
  std::optional<QString> statusMessage;
  bool paymentReceived = false;
  // The terminal may have taken the request, but its answer is lost: the
  // card may or may not have been charged. Shown with the error icon and the
  // close control; no callback runs, so the opener never offers a second charge.
  bool outcomeUnknown = false;

  // Sets the operation id and starts the path of the device. `close` pops the sheet.
  void initState(std::function<void()> close);
  // The sheet is still shown.
  bool mounted() const { return _mounted; }
  void setState();  // redraw

  void _armPaymentDeadline(std::optional<QString> startedAt = std::nullopt);
  bool paymentDeadlineArmed() const { return _paymentDeadline.isActive(); }
  store::Pending<void> notifyPaymentFail();
  QCoro::Task<void> _closeCancelledSheet();
  void stopListeningToTerminal();
  void dispose();

  // The cancellations of the Sber paths; those paths run them. Until then a
  // request only marks the sheet and tells whoever listens.
  void requestTrellionPaymentCancellation();
  void requestDirectSberPaymentCancellation();

  QCoro::Task<void> startSberPaymentReturnThroughKiosk();
  // The InPas purchase or refund; the exchange itself (stream, ACK/NAK,
  // timers) is InPasExchange's.
  void inPasStartListeningToTerminalAndSendPaymentMessage();
  QCoro::Task<void> sendPbfPayMessageToTerminal();

  InPasExchange* inPasExchange() const { return _inPas.get(); }

  // ---- Relay box (bank_payment_sheet_trellion*.cpp) ----
  static constexpr qint64 trellionPollMs = 1000;
  static constexpr qint64 trellionApprovedCloseMs = 200;
  static constexpr qint64 trellionFailedCancelShownMs = 3000;
  std::shared_ptr<const sales::PrinterDevice> trellionDevice;
  TrellionPaymentRecovery* recovery = nullptr;  // the app's, for a check payment through its record
  QCoro::Task<void> startSberPaymentThroughTrellion();
  QCoro::Task<void> resumeTrellionCheckPayment();
  QCoro::Task<void> _requestTrellionRefundCancellation();

  // ---- Direct Sber run and its recovery (bank_payment_sheet_direct_sber*.cpp) ----
  static constexpr qint64 directRecoveryPauseMs = 1000;
  static constexpr qint64 directStatusReadMs = 30000;
  static constexpr qint64 directConnectMs = 15000;
  static constexpr qint64 recoveredApprovalCloseMs = 1200;
  std::optional<qint64> directRequestId;
  bool directRequestMayHaveBeenSent = false;
  std::optional<store::Pending<void>> directJournalWrite;
  bool directRecoveryRunning = false;

  QCoro::Task<void> startDirectSberPayment();
  QCoro::Task<void> _runDirectSberFinancialOperation();
  QCoro::Task<void> _finalizeDirectSberOperation(Json result, QString resolution);
  QCoro::Task<bool> _notifyPaymentSuccessAndWaitForCommit(std::optional<QString> authCode, std::optional<QString> rrn);
  bool _directSberStoredRevisionMatchesCurrentCheck(const Json& record) const;
  Json _directSberOperationResult(const TlvRecords& records) const;
  QCoro::Task<void> _tryUpdateDirectSberOperation(Json patch);
  QCoro::Task<void> _showDirectSberConnectionFailureBeforeSend();
  QCoro::Task<void> _closeDirectSberTransport();
  qint64 _directSberAmountKopecks() const;
  QString _directSberErn() const;
  QCoro::Task<void> _awaitDirectJournalWrite();
  QCoro::Task<void> _requestDirectSberPurchaseCancellation();
  QCoro::Task<void> _requestDirectRefundCancellation();
  // Recovery after an interruption.
  QCoro::Task<void> _startDirectSberRecovery();
  QCoro::Task<Json> _queryDirectSberStatusOnce(QString ern, std::optional<qint64> requestId);
  QCoro::Task<void> _recoverPreviousDirectSberOperation(Json record);
  void _finishPreviousDirectSberRecovery(const QString& text, bool released = false);
  QCoro::Task<void> _finalizeRecoveredDirectSberSuccess(Json record);
  QCoro::Task<void> _tryClearDirectSberOperation();
  // Books an approval; frees the journal when it was booked, else marks it for a later commit.
  QCoro::Task<bool> _commitDirectSberApproval(std::optional<QString> authCode, std::optional<QString> rrn);
  // The RRN and authorization code an approval is booked with: a refund's from its fiscal group,
  // a purchase's from the terminal's answer or record.
  struct DirectSberApprovalCodes {
    std::optional<QString> rrn;
    std::optional<QString> authCode;
  };
  DirectSberApprovalCodes _directSberApprovalCodes(const Json& answer, bool refund) const;
  bool _isDirectSberStoredOperationFinalAndSafeToReplace(const Json& record) const;
  bool _directSberOperationMatchesCurrentCheck(const Json& record) const;
  std::shared_ptr<sales::Check> _closedDirectSberPurchaseCheck(const Json& record) const;
  bool _directSberStoredOperationAlreadyCommittedLocally(const Json& record) const;
  // Told the name of each step the run has just made durable ("queued",
  // "processing", "answered", "success", "committed", "cleared", "cancelled");
  // the crash tests stop the process there.
  static std::function<void(const QString& point)> directSberStepHook;

 Q_SIGNALS:
  void changed();
  void cancellationRequested(bool throughTrellion);

 private:
  bool _isSber() const;
  void _close();
  void _closeLater(qint64 ms);
  void _endWithUnknownOutcome();
  void _inPasFinished(const InPasResult& result);
  void _approve(std::optional<QString> rrn, std::optional<QString> authCode, qint64 closeAfterMs);
  // Tells the opener the payment failed without waiting for it; a report that fails is logged.
  void _reportPaymentFail();
  qint64 _amountKopecks() const;

  BankPaymentSheet _config;
  std::function<void()> _closeSheet;
  bool _mounted = true;
  bool _disposed = false;
  BankTerminalService _terminal;
  std::unique_ptr<InPasExchange> _inPas;  // the terminal socket and the InPas reply timers
  // ---- Relay box (bank_payment_sheet_trellion*.cpp) ----
  QCoro::Task<void> _requestTrellionPurchaseCancellation();
  QCoro::Task<void> _pollTrellionStatus();
  QCoro::Task<std::optional<Json>> _sendTrellionStart();
  bool _trellionDriving = false;  // a relay loop runs (a failed cancellation starts one again)
  void _attachTrellionRecovery();
  ClockTimer _paymentDeadline;
  ClockTimer _closeTimer;
  bool _approvedOnce = false;

  // ---- Direct Sber (bank_payment_sheet_direct_sber*.cpp) ----
  // Answers true when the run goes on with a new operation.
  QCoro::Task<bool> _settleDirectSberSlot(std::optional<Json> record);
  QCoro::Task<void> _settleStrandedDirectSberApproval(Json record, bool previousOperation);
  std::shared_ptr<sales::Check> _directSberLocalCheck(const QString& technicalName) const;
  sales::PrinterDevice _directSberDevice() const;
  void _directSberStep(const char* point) const;
  std::shared_ptr<QTcpSocket> _directSocket;
  std::shared_ptr<SberFrameReader> _directReader;
};

}  // namespace zelmora::bank
