/*
 * Runs a card operation from opening the sheet to its close and turns what the terminal answers
 * into display flags and opener callbacks. initState picks one path by device type and protocol;
 * the kiosk, InPas and PBF paths are carried out here, and the Sber ones are started from here.
 * Their results end in _approve, in a failure report or in an unknown outcome that claims neither.
 * The paths share the flags and _mounted, which dispose clears first, so code that resumes after
 * an await must test it before touching the display. Coroutines hold the state through
 * shared_from_this, while timers hold only weak pointers.
 */
#include "screens/bank/bank_payment_sheet_state.h"

#include "components/ui_text.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "utils/json.h"
#include "services/bank/inpas_exchange.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/sber_frame_reader.h"
#include "services/bank/trellion_payment_recovery.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"
#include "utils/money.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QTcpSocket>

#include <cmath>

namespace zelmora::bank {

namespace {

// The callbacks the sheet starts and does not wait for must not end the app
// when they fail: the opener reports its own failures.
QCoro::Task<void> bankSheetRunDetached(std::function<QCoro::Task<void>()> body, const char* what) {
  try {
    // The body is a by-value parameter and so lives in this coroutine's frame. That keeps the
    // captures of a coroutine lambda valid until its task has ended.
    auto task = body();
    co_await std::move(task);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not finish the payment sheet's ") + QString::fromLatin1(what) +
             QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
}

// Awaits a failure notification for callers that are not coroutines themselves. An error from the
// opener's callback is logged here and goes no further.
QCoro::Task<void> bankSheetNotify(store::Pending<void> notification) {
  try {
    co_await notification;
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not report the failed card operation: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

BankPaymentSheetState::BankPaymentSheetState(BankPaymentSheet config) : _config(std::move(config)) {}

BankPaymentSheetState::~BankPaymentSheetState() = default;

void BankPaymentSheetState::setState() {
  if (_mounted) Q_EMIT changed();
}

bool BankPaymentSheetState::_isSber() const {
  return _config.terminalDevice && isSberTerminal(*_config.terminalDevice);
}

// An amount that cannot be converted becomes 0 here, so a path that must not send 0 has to test
// the conversion itself, as the PBF path does.
qint64 BankPaymentSheetState::_amountKopecks() const {
  return money::toCents(_config.paymentAmount).value_or(0);
}

void BankPaymentSheetState::initState(std::function<void()> close) {
  _closeSheet = std::move(close);
  // Fixed before any path starts, since the exchanges, the recovery and onClosed identify the
  // operation by this value.
  operationUid = _config.givenOperationUid.value_or(uuidV4());
  if (_config.isTrellionCheckPayment) _attachTrellionRecovery();
  const auto& device = _config.terminalDevice;
  if (!device) {
    hasError = true;
    return;
  }
  // A kiosk runs only its own refund, whatever protocol its record names:
  // two paths on one device would refund twice.
  if (device->type == QStringLiteral("KIOSK")) {
    // The coroutine starts inside the call and runs on after the local task object is dropped,
    // because QCoro does not cancel it. It keeps the state alive itself.
    auto task = startSberPaymentReturnThroughKiosk();
    return;
  }
  const QString protocol = device->bankTerminalProtocol.value_or(QString());
  if (protocol == QStringLiteral("inpas")) {
    inPasStartListeningToTerminalAndSendPaymentMessage();
  } else if (protocol == QStringLiteral("pbf")) {
    auto task = sendPbfPayMessageToTerminal();
  } else if (protocol == QStringLiteral("sber") && device->communicationThroughTrellion.value_or(false)) {
    auto task = startSberPaymentThroughTrellion();
  } else if (protocol == QStringLiteral("sber")) {
    auto task = startDirectSberPayment();
  } else {
    // Unknown protocols: no path runs here.
    hasError = true;
  }
}

void BankPaymentSheetState::_close() {
  if (_mounted && _closeSheet) _closeSheet();
}

// The timer holds a weak pointer, so a pending close does not prolong the life of a sheet that is
// already gone. _close tests _mounted once more.
void BankPaymentSheetState::_closeLater(qint64 ms) {
  std::weak_ptr<BankPaymentSheetState> weak = weak_from_this();
  _closeTimer.startSingleShot(ms, [weak]() {
    if (auto self = weak.lock()) self->_close();
  });
}

// Neither isFailed nor a failure callback is set off, because the card may have been charged and a
// reported failure would invite a second payment.
void BankPaymentSheetState::_endWithUnknownOutcome() {
  if (!_mounted) return;
  isConnecting = false;
  isWaiting = false;
  isRecovering = false;
  outcomeUnknown = true;
  setState();
}

// -- Frame of every path -----------------------------------------------------

void BankPaymentSheetState::_armPaymentDeadline(std::optional<QString> startedAt) {
  if (_config.operationCode != QStringLiteral("PUR")) return;
  _paymentDeadline.stop();
  qint64 startMs = appClock().nowMs();
  if (startedAt) {
    // A start time that cannot be parsed leaves the present moment as the start, which gives the
    // full window.
    if (const auto parsed = DateTime::tryParse(*startedAt)) startMs = parsed->microsecondsSinceEpoch() / 1000;
  }
  // A resumed purchase gets only what remains of its window. If it began 40,000 ms ago,
  // purchaseWindowMs less 40,000 is left; if the window has passed, the result is 0 and the timer
  // fires at once.
  const qint64 left = std::max<qint64>(0, startMs + purchaseWindowMs - appClock().nowMs());
  std::weak_ptr<BankPaymentSheetState> weak = weak_from_this();
  _paymentDeadline.startSingleShot(left, [weak]() {
    auto self = weak.lock();
    if (!self || !self->_mounted) return;
    // The operation may have been settled, or its payment received, since the timer was armed.
    // Cancelling then would act against a finished payment.
    if (self->isSucceeded || self->isFailed || self->paymentReceived || self->directOperationFinalized) return;
    if (self->_config.terminalDevice && self->_config.terminalDevice->communicationThroughTrellion.value_or(false)) {
      self->requestTrellionPaymentCancellation();
    } else {
      self->requestDirectSberPaymentCancellation();
    }
  });
}

void BankPaymentSheetState::requestDirectSberPaymentCancellation() {
  // Repeated requests and requests after an outcome are ignored, so the signal below is emitted
  // only for an operation that is still open.
  if (cancelRequested || directOperationFinalized || isSucceeded || isFailed) return;
  Q_EMIT cancellationRequested(false);
  if (_config.operationCode == QStringLiteral("REF")) {
    auto task = _requestDirectRefundCancellation();
  } else {
    auto task = _requestDirectSberPurchaseCancellation();
  }
}

void BankPaymentSheetState::_reportPaymentFail() { auto reporting = bankSheetNotify(notifyPaymentFail()); }

// Runs the failure callbacks once and gives later callers the same notification to await. If a
// callback throws, the waiters receive the error and the latch is released, so another call can
// try again.
store::Pending<void> BankPaymentSheetState::notifyPaymentFail() {
  // The flag can be set without a stored notification, as the PBF decline does. Such a caller gets
  // one that is already complete.
  if (failNotified) return failNotification ? *failNotification : store::Pending<void>::ready();
  failNotified = true;
  store::Pending<void> notification;
  // Stored before run is called, because run proceeds at once and may fail before its first
  // suspension. Its handler resets this member, and a later assignment would undo that.
  failNotification = notification;
  auto onFailed = _config.onFailed;
  auto afterFailed = _config.afterFailed;
  std::weak_ptr<BankPaymentSheetState> weak = weak_from_this();
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine frame, whereas captures would vanish with the closure when this method returns.
  auto run = [](std::function<QCoro::Task<void>()> onFailed, std::function<void()> afterFailed,
                std::weak_ptr<BankPaymentSheetState> weak, store::Pending<void> notification) -> QCoro::Task<void> {
    try {
      if (onFailed) {
        auto failed = onFailed();
        co_await std::move(failed);
      }
      // Reached only if onFailed finished without an exception.
      if (afterFailed) afterFailed();
      notification.state()->value.emplace();
      notification.state()->resumeWaiters();
    } catch (...) {
      // A later call runs the callbacks again.
      if (auto self = weak.lock()) {
        self->failNotified = false;
        self->failNotification.reset();
      }
      notification.state()->finishError(std::current_exception());
    }
  };
  auto task = run(std::move(onFailed), std::move(afterFailed), std::move(weak), notification);
  return notification;
}

// The opener's failure callbacks are awaited before the sheet closes, and _mounted is tested again
// afterwards because the sheet may have been disposed meanwhile.
QCoro::Task<void> BankPaymentSheetState::_closeCancelledSheet() {
  auto self = shared_from_this();
  _paymentDeadline.stop();
  if (!_mounted) co_return;
  isWaiting = false;
  isConnecting = false;
  isRecovering = false;
  isFailed = true;
  setState();
  auto notification = notifyPaymentFail();
  co_await notification;
  // The end of the current frame: the failed state is painted before the sheet goes.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (_mounted) _close();
}

void BankPaymentSheetState::stopListeningToTerminal() {
  // The direct Sber link: a waiting read fails at once.
  if (auto reader = std::exchange(_directReader, nullptr)) reader->cancel();
  // exchange empties the member before the abort, so a handler that runs during it finds no socket
  // to use again.
  if (auto socket = std::exchange(_directSocket, nullptr)) socket->abort();
  receiveBuffer.clear();
}

void BankPaymentSheetState::dispose() {
  if (_disposed) return;
  _disposed = true;
  // Cleared before the teardown below, so whatever the stopped timers, sockets and callbacks still
  // set off cannot repaint or close the sheet.
  _mounted = false;
  _paymentDeadline.stop();
  _closeTimer.stop();
  // The terminal is free again for the cancellation service's queued work.
  if (_config.terminalDevice)
    SberCancellationService::shared().activeDeviceKeys.erase(SberCancellationService::deviceKey(*_config.terminalDevice));
  if (recovery) recovery->detach(operationUid);
  // EOT on a still open InPas socket unless the operation succeeded; the
  // exchange's socket closes and its reply timers stop with it.
  if (_inPas) {
    // The handlers capture this as a raw pointer. They are removed before close, so the exchange
    // cannot call back into a sheet that is being torn down.
    _inPas->onChanged = nullptr;
    _inPas->onFinished = nullptr;
    _inPas->close(isSucceeded);
  }
  stopListeningToTerminal();
  if (_config.onClosed) _config.onClosed(operationUid);
}

// -- Kiosk -------------------------------------------------------------------

void BankPaymentSheetState::_approve(std::optional<QString> rrn, std::optional<QString> authCode, qint64 closeAfterMs) {
  // Only the display depends on _mounted. The approval callback below also runs for a closed
  // sheet, because an approved operation still has to be booked.
  if (_mounted) {
    isWaiting = false;
    isRecovering = false;
    isConnecting = false;
    isFailed = false;
    isSucceeded = true;
    setState();
  }
  // The latch limits the callback to one run. A second approval would only repaint the sheet and
  // restart the closing timer.
  if (!_approvedOnce && _config.onApproved) {
    _approvedOnce = true;
    auto onApproved = _config.onApproved;
    auto task = bankSheetRunDetached(
        [onApproved, rrn, authCode]() -> QCoro::Task<void> {
          auto answer = onApproved(rrn, authCode);
          co_await std::move(answer);
        },
        "approval");
  }
  if (_mounted) _closeLater(closeAfterMs);
}

QCoro::Task<void> BankPaymentSheetState::startSberPaymentReturnThroughKiosk() {
  auto self = shared_from_this();
  if (_mounted) {
    isConnecting = false;
    isWaiting = true;
    setState();
  }
  // Kept in this frame: the calls read them while they run.
  const sales::PrinterDevice kiosk = *_config.terminalDevice;
  const sales::FiscalGroup group = _config.fiscalGroup ? *_config.fiscalGroup : sales::FiscalGroup{};
  const std::optional<QString> rrn = group.bankPaymentRRN;
  auto start = _terminal.startSberPaymentReturnThroughKiosk(_amountKopecks(), group, kiosk);
  const std::optional<Json> started = co_await std::move(start);
  const auto status = started ? json::lenientText(*started, "status") : std::nullopt;
  std::optional<QString> sessionId;
  // The session number may arrive as text or as an integer, so 42 and "42" both give "42". Any
  // other type leaves it unset, which ends in an error below.
  if (started && started->is_object() && started->contains("sessionId")) {
    const Json& id = (*started)["sessionId"];
    if (id.is_string()) {
      sessionId = qs(id.get<std::string>());
    } else if (id.is_number_integer()) {
      sessionId = qs(jsonText(id));
    }
  }
  // Polling needs both an accepted start and a session to ask about. If either is absent, the
  // sheet shows an error and does not report a failure.
  if (status != QStringLiteral("processing") || !sessionId || sessionId->isEmpty()) {
    if (_mounted) {
      isConnecting = false;
      isWaiting = false;
      isSucceeded = false;
      hasError = true;
      setState();
    }
    co_return;
  }
  // The polling has no time limit and continues after the sheet is closed, so a late success still
  // reaches onApproved.
  for (;;) {
    co_await delay(kioskPollMs);
    auto poll = _terminal.getSberPaymentReturnStatusThroughKiosk(kiosk, *sessionId);
    const std::optional<Json> reply = co_await std::move(poll);
    const auto answer = reply ? json::lenientText(*reply, "status") : std::nullopt;
    if (!answer) {
      // The refund runs on at the kiosk: a lost status reply says nothing about it.
      if (_mounted && !isRecovering) {
        isRecovering = true;
        setState();
      }
      continue;
    }
    // The status is compared in lower case, so "Success" and "SUCCESS" both end the polling.
    const QString lowered = answer->toLower();
    if (lowered == QStringLiteral("fail")) {
      if (!_mounted) co_return;
      isConnecting = false;
      isWaiting = false;
      isRecovering = false;
      isSucceeded = false;
      isFailed = true;
      setState();
      if (_config.afterFailed) _config.afterFailed();
      co_return;
    }
    if (lowered == QStringLiteral("success")) {
      // The refund is booked under the RRN of the original payment, read from the fiscal group
      // before the start. No authorization code is passed on.
      _approve(rrn, std::nullopt, kioskApprovedCloseMs);
      co_return;
    }
    if (_mounted && isRecovering) {
      isRecovering = false;
      setState();
    }
  }
}

// -- InPas -------------------------------------------------------------------

void BankPaymentSheetState::inPasStartListeningToTerminalAndSendPaymentMessage() {
  isConnecting = true;
  setState();
  const sales::PrinterDevice& device = *_config.terminalDevice;
  const auto& group = _config.fiscalGroup;
  InPasRequest request;
  // Every operation code other than PUR is sent as "4", so a new kind of operation would need its
  // own case here.
  request.operationCode = _config.operationCode == QStringLiteral("PUR") ? QStringLiteral("1") : QStringLiteral("4");
  request.amountKopecks = QString::number(_amountKopecks());
  request.terminalId = device.terminalId;
  if (group) {
    request.rrn = group->bankPaymentRRN;
    request.authCode = group->bankPaymentAuthCode;
  }
  // A value the wire cannot carry is told as such, before any connection.
  try {
    // The message is built once as a trial and thrown away. Only the exception matters, since it
    // shows an unusable value while nothing has been sent.
    InPasRequestFields fields;
    fields.toPayWithBankTerminal = request.amountKopecks;
    fields.currencyCode = QStringLiteral("643");
    fields.rrn = request.rrn;
    fields.authCode = request.authCode;
    (void)_terminal.createInPasMessageToTerminal(request.operationCode, request.terminalId,
                                                 QString::fromLatin1(inPasSoftwareId), fields);
  } catch (const RequestBuildError& e) {
    debugLog(QStringLiteral("Could not build the InPas request: ") + e.message());
    isConnecting = false;
    hasError = true;
    statusMessage = ui::catalogText(
        "terminal57fa3f97fb",
        QStringLiteral("Номер терминала, RRN или код авторизации содержат символы, которые терминал не принимает. "
                       "Операция не отправлена."));
    setState();
    return;
  }
  _inPas = std::make_unique<InPasExchange>(device, std::move(request));
  InPasExchange* exchange = _inPas.get();
  exchange->onChanged = [this, exchange]() {
    if (!_mounted) return;
    isConnecting = exchange->isConnecting();
    // Waiting is kept once it has been seen: if the exchange reports true and then false,
    // isWaiting stays true until the final result clears it.
    isWaiting = exchange->isWaiting() || isWaiting;
    setState();
  };
  exchange->onFinished = [this](const InPasResult& result) { _inPasFinished(result); };
  // Started only after both handlers are in place, so a result that comes during the start is not
  // lost.
  exchange->start();
}

void BankPaymentSheetState::_inPasFinished(const InPasResult& result) {
  switch (result.outcome) {
    case InPasOutcome::approved:
      if (_mounted) _approve(result.rrn, result.authCode, approvedCloseMs);
      return;
    case InPasOutcome::declined: {
      isFailed = true;
      isSucceeded = false;
      isConnecting = false;
      isWaiting = false;
      setState();
      _reportPaymentFail();
      return;
    }
    case InPasOutcome::connectionError:
      // A connection error is shown without a failure callback, unlike a decline, which is
      // reported to the opener.
      if (!_mounted) return;
      isConnecting = false;
      isWaiting = false;
      hasError = true;
      setState();
      return;
    case InPasOutcome::unknownOutcome:
      _endWithUnknownOutcome();
      return;
  }
}

// -- PBF ---------------------------------------------------------------------

QCoro::Task<void> BankPaymentSheetState::sendPbfPayMessageToTerminal() {
  auto self = shared_from_this();
  if (_mounted) {
    isConnecting = false;
    isWaiting = true;
    setState();
  }
  // Tested before sending, because _amountKopecks would turn an amount that cannot be converted
  // into 0 and the terminal would receive that.
  if (!std::isfinite(_config.paymentAmount) || !money::toCents(_config.paymentAmount)) {
    if (_mounted) {
      isConnecting = false;
      isWaiting = false;
      hasError = true;
      setState();
      if (_config.afterFailed) _config.afterFailed();
    }
    co_return;
  }
  const bool refund = _config.operationCode == QStringLiteral("REF");
  const auto& group = _config.fiscalGroup;
  PbfRequestValues values;
  values.rrn = group ? group->bankPaymentRRN : std::nullopt;
  values.authCode = group ? group->bankPaymentAuthCode : std::nullopt;
  values.currencyCode = QStringLiteral("643");
  values.toPayWithBankTerminal = QString::number(_amountKopecks());
  const std::optional<QString> groupRrn = values.rrn;
  const sales::PrinterDevice device = *_config.terminalDevice;  // read by the call while it runs
  auto send = _terminal.sendPbfExchange(device, refund ? QStringLiteral("refund") : QStringLiteral("sale"),
                                        operationUid, values);
  const PbfReply reply = co_await std::move(send);
  if (_mounted) {
    isConnecting = false;
    isWaiting = false;
  }
  if (reply.kind == PbfReply::Kind::refused) {
    if (_mounted) {
      hasError = true;
      setState();
    }
    co_return;
  }
  const PbfReading reading = reply.kind == PbfReply::Kind::answered && reply.body
                                ? BankTerminalService::readPbfReply(*reply.body)
                                : PbfReading{};
  if (reading.kind == PbfReading::Kind::noResult) {
    // Lost, unreadable or without a response code: the terminal may have charged the card.
    _endWithUnknownOutcome();
    co_return;
  }
  if (reading.kind == PbfReading::Kind::declined) {
    // onFailed runs even if the sheet has been closed. Setting the latch keeps notifyPaymentFail
    // from reporting the same decline again.
    if (_config.onFailed && !failNotified) {
      failNotified = true;
      auto task = bankSheetRunDetached(_config.onFailed, "failure report");
    }
    if (_mounted) {
      isFailed = true;
      isSucceeded = false;
      setState();
    }
    co_return;
  }
  // A refund passes on the RRN of the original payment and a purchase the reference number of the
  // reply, while the authorization code comes from the reply in both cases.
  _approve(refund ? groupRrn : reading.referenceNumber, reading.authorizationCode, approvedCloseMs);
}

}  // namespace zelmora::bank
