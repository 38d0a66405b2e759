// The sheet's relay-box path: a Sber terminal behind the organization's relay
// box. The relay box keeps the operation as a session named by the sheet's
// operation id; the sheet starts it, polls its status and cancels it. A check
// payment runs through its durable record instead, one record step a second,
// so the payment outlives the sheet.

#include "screens/bank/bank_payment_sheet_state.h"

#include "components/ui_text.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "utils/json.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/trellion_payment_recovery.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

namespace zelmora::bank {

namespace {

const QString trellionQueuedText = QStringLiteral("Операция поставлена в очередь...");
const QString trellionNoLinkText = QStringLiteral("Нет связи с Trellion. Проверяем результат операции...");
const QString trellionReconnectText = QStringLiteral("Повторно связываемся с Trellion...");
const QString trellionCheckingText = QStringLiteral("Проверяем результат банковской операции...");
const QString trellionReceivedText = QStringLiteral("Оплата получена. Сохраняем заказ...");

// A reply field used as text: texts as they are, other values in their JSON form.
std::optional<QString> trellionSheetText(const std::optional<Json>& reply, const char* key) {
  // A lost reply, a reply that is not an object, a missing key and a JSON null all come back as
  // nullopt, so callers need one check and not four.
  if (!reply || !reply->is_object()) return std::nullopt;
  const auto it = reply->find(key);
  if (it == reply->end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return qs(it->get<std::string>());
  return qs(jsonText(*it));
}

// A flag that is missing or unreadable counts as false, and so does a lost reply. A failed request
// therefore never looks like a cancellation or a commit.
bool trellionSheetTrue(const std::optional<Json>& reply, const char* key) {
  return reply && json::lenientFlag(*reply, key).value_or(false);
}

// The relay box of the terminal's organization: the last TRELLION device of it.
std::shared_ptr<const sales::PrinterDevice> trellionSheetRelayBox() {
  // Without an app model or an organization the answer is null, which the start path treats as a
  // failed payment before anything is sent.
  const AppStateModel* state = AppStateModel::instance();
  if (!state) return nullptr;
  const std::optional<QString> organization = state->getTerminalOrganization();
  if (!organization) return nullptr;
  std::shared_ptr<const sales::PrinterDevice> found;
  for (const auto& device : state->devices()) {
    if (device && device->type == QStringLiteral("TRELLION") && device->organizationId == organization) found = device;
  }
  return found;
}

SberCancellationService::Devices trellionSheetDevices() {
  const AppStateModel* state = AppStateModel::instance();
  return state ? state->devices() : SberCancellationService::Devices{};
}

// Marks the sheet as driven by one loop for as long as that loop runs, so a
// failed cancellation does not start a second one.
class TrellionDrivingMark {
 public:
  // The flag is cleared by the destructor, so each co_return and each exception inside a loop
  // releases it without extra code.
  explicit TrellionDrivingMark(bool& flag) : _flag(flag) { _flag = true; }
  ~TrellionDrivingMark() { _flag = false; }
  // A copy would clear the flag when it is destroyed, while the first loop is still running.
  TrellionDrivingMark(const TrellionDrivingMark&) = delete;
  TrellionDrivingMark& operator=(const TrellionDrivingMark&) = delete;

 private:
  // Refers to a member of the sheet state. The loops declare `self` before the mark, so on exit
  // the mark is destroyed first and still writes into a living object.
  bool& _flag;
};

// Takes its arguments by value because the caller drops the task and may end before the delivery
// does. Nobody awaits the result, so exceptions have to be caught and logged here.
QCoro::Task<void> trellionSheetDeliver(QString sessionId, SberCancellationService::Devices devices) {
  try {
    QCoro::Task<void> delivering = SberCancellationService::shared().deliverTrellion(sessionId, std::move(devices));
    co_await std::move(delivering);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not deliver the relay-box cancellation: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

// Leaves `recovery` null when there is no app model; resumeTrellionCheckPayment then finds no
// record and shows the error.
void BankPaymentSheetState::_attachTrellionRecovery() {
  AppStateModel* state = AppStateModel::instance();
  if (!state) return;
  recovery = &state->trellionPaymentRecovery();
  recovery->attach(operationUid);
}

// Used for the first start and again when the poll loop hears "not_found". Both calls send the
// same operationUid, so a repeat names the same session instead of opening another. trellionDevice
// and the configured terminal device must be set before the call, as both are dereferenced
// unchecked.
QCoro::Task<std::optional<Json>> BankPaymentSheetState::_sendTrellionStart() {
  const sales::PrinterDevice trellion = *trellionDevice;
  const Json terminal = _config.terminalDevice->toJson();
  const Json check = _config.paymentCheck ? _config.paymentCheck->toJson() : Json::object();
  const std::optional<QString> groupRrn = _config.fiscalGroup ? _config.fiscalGroup->bankPaymentRRN : std::nullopt;
  QCoro::Task<std::optional<Json>> starting = _terminal.startSberPaymentThroughTrellion(
      _config.paymentAmount, terminal, check, trellion, operationUid, _config.operationCode, groupRrn);
  co_return co_await std::move(starting);
}

// Finds the relay box, sends the start and looks at the first reply. That reply may already settle
// the payment; otherwise _pollTrellionStatus takes over. Check payments leave at once for
// resumeTrellionCheckPayment, which works from the durable record.
QCoro::Task<void> BankPaymentSheetState::startSberPaymentThroughTrellion() {
  auto self = shared_from_this();
  if (_config.isTrellionCheckPayment) {
    QCoro::Task<void> resuming = resumeTrellionCheckPayment();
    co_await std::move(resuming);
    co_return;
  }
  if (_mounted) {
    isConnecting = false;
    isWaiting = true;
    isRecovering = false;
    statusMessage = trellionQueuedText;
    setState();
  }
  trellionDevice = trellionSheetRelayBox();
  if (!trellionDevice) {
    if (_mounted) {
      isConnecting = false;
      isWaiting = false;
      isSucceeded = false;
      hasError = true;
      statusMessage.reset();  // the error line's own default
      setState();
    }
    // Outside the mounted check: the opener hears of the failure even if the sheet has been
    // closed.
    _reportPaymentFail();
    co_return;
  }
  _armPaymentDeadline();
  // Covers the wait for the start reply. If a cancellation fails to save meanwhile, it finds the
  // flag set and starts no loop of its own; this run then sees cancelRequested false again and
  // goes on to poll.
  _trellionDriving = true;
  QCoro::Task<std::optional<Json>> starting = _sendTrellionStart();
  const std::optional<Json> reply = co_await std::move(starting);
  _trellionDriving = false;
  if (!_mounted || cancelRequested) co_return;
  const bool purchase = _config.operationCode == QStringLiteral("PUR");
  // Only a real boolean settles the payment here. With the key absent, null or of another type the
  // code goes on to the status, and a lost reply ends up in polling, since the relay box may have
  // taken the request all the same.
  const Json* success = reply && reply->is_object() && reply->contains("paymentSuccess") ? &(*reply)["paymentSuccess"]
                                                                                         : nullptr;
  if (success && success->is_boolean()) {
    const bool approved = success->get<bool>();
    isConnecting = false;
    isWaiting = false;
    isRecovering = false;
    statusMessage.reset();
    isSucceeded = approved;
    isFailed = !approved;
    setState();
    if (approved) {
      // A purchase is booked with the RRN from the reply, a refund with the one already stored in
      // its fiscal group.
      const std::optional<QString> groupRrn = _config.fiscalGroup ? _config.fiscalGroup->bankPaymentRRN : std::nullopt;
      _approve(purchase ? trellionSheetText(reply, "rrn") : groupRrn, trellionSheetText(reply, "authCode"),
               trellionApprovedCloseMs);
    } else {
      _reportPaymentFail();
    }
    co_return;
  }
  const std::optional<QString> status = trellionSheetText(reply, "status");
  if (status && status->toLower() == QStringLiteral("failed")) {
    isConnecting = false;
    isWaiting = false;
    isRecovering = false;
    isFailed = true;
    statusMessage = trellionSheetText(reply, "failureReason").value_or(QString());
    setState();
    _reportPaymentFail();
    co_return;
  }
  QCoro::Task<void> polling = _pollTrellionStatus();
  co_await std::move(polling);
}

// Asks for the session's status once a second until it is final or the sheet goes. It waits before
// the first question, because the start reply has just been read.
QCoro::Task<void> BankPaymentSheetState::_pollTrellionStatus() {
  auto self = shared_from_this();
  const bool purchase = _config.operationCode == QStringLiteral("PUR");
  const sales::PrinterDevice trellion = *trellionDevice;
  const TrellionDrivingMark driving{_trellionDriving};
  while (_mounted) {
    co_await delay(trellionPollMs);
    // Checked after the pause and again after the reply, since the sheet can close or a cancel can
    // arrive during either wait. Only a purchase stops on cancelRequested: a refund's cancellation
    // leaves this loop running to learn how the refund really ended.
    if (!_mounted || (purchase && cancelRequested)) co_return;
    QCoro::Task<std::optional<Json>> asking = _terminal.getSberPaymentStatusThroughTrellion(trellion, operationUid);
    const std::optional<Json> reply = co_await std::move(asking);
    if (!_mounted || (purchase && cancelRequested)) co_return;
    const QString status = trellionSheetText(reply, "status").value_or(QString()).toLower();
    const QString statusText = trellionSheetText(reply, "statusText").value_or(QString());
    // Tested before the status, so a reply with this flag and the status "processing" closes the
    // sheet as cancelled instead of waiting on.
    if (trellionSheetTrue(reply, "cancellationRequested")) {
      QCoro::Task<void> closing = _closeCancelledSheet();
      co_await std::move(closing);
      co_return;
    }
    isConnecting = false;
    // No reply says nothing about the money, so it is not a failure: the sheet shows that the link
    // is down and asks again a second later.
    if (!reply) {
      isWaiting = true;
      isRecovering = true;
      statusMessage = trellionNoLinkText;
    } else if (status == QStringLiteral("queued") || status == QStringLiteral("processing")) {
      isWaiting = true;
      isRecovering = false;
      statusMessage = statusText;
    } else if (status == QStringLiteral("recovering")) {
      isWaiting = true;
      isRecovering = true;
      statusMessage = statusText;
    } else if (status == QStringLiteral("not_found")) {
      isWaiting = true;
      isRecovering = true;
      statusMessage = trellionReconnectText;
      setState();
      // The relay box lost the session: the same start again, same session id.
      QCoro::Task<std::optional<Json>> starting = _sendTrellionStart();
      // The reply is not read; the next poll reports what became of the session. `continue` skips
      // the redraw below, as this branch has already drawn its text.
      co_await std::move(starting);
      continue;
    } else if (status == QStringLiteral("failed")) {
      isWaiting = false;
      isRecovering = false;
      isFailed = true;
      statusMessage = statusText;
      setState();
      _reportPaymentFail();
      co_return;
    } else if (status == QStringLiteral("success")) {
      isWaiting = false;
      isRecovering = false;
      statusMessage = statusText;
      const std::optional<QString> groupRrn = _config.fiscalGroup ? _config.fiscalGroup->bankPaymentRRN : std::nullopt;
      _approve(purchase ? trellionSheetText(reply, "rrn") : groupRrn, trellionSheetText(reply, "authCode"),
               trellionApprovedCloseMs);
      co_return;
    } else {
      // An unfamiliar or missing status keeps the sheet waiting. Treating it as failed could
      // invite a second charge for a payment that went through.
      isWaiting = true;
      isRecovering = true;
      statusMessage = trellionCheckingText;
    }
    setState();
  }
}

// Drives a check payment by repeating recovery->step until the record is committed, failed or
// cancelled. It runs when the sheet starts and again after a cancellation that could not be saved.
QCoro::Task<void> BankPaymentSheetState::resumeTrellionCheckPayment() {
  auto self = shared_from_this();
  // On a second run the record is already attached, so attaching is skipped.
  if (!recovery) _attachTrellionRecovery();
  const std::optional<Json> first = recovery ? recovery->load(operationUid) : std::nullopt;
  if (!first) {
    // The payment screen opens the sheet only with a prepared record.
    if (_mounted) {
      isConnecting = false;
      isWaiting = false;
      hasError = true;
      setState();
    }
    _reportPaymentFail();
    co_return;
  }
  // The relay box is read from the record, not from the current device list, so the payment stays
  // with the box it was prepared for.
  const Json& relayBox = first->contains("trellion") ? (*first)["trellion"] : Json();
  trellionDevice = sales::PrinterDevice::fromJson(relayBox, std::nullopt);
  // A sheet reopened 100 s after the record was created has 200 s of the 300 s left. If the field
  // is missing or not a string, the deadline is armed without a start time.
  const std::optional<QString> created = (*first).contains("createdDateTime") && (*first)["createdDateTime"].is_string()
                                             ? std::optional<QString>(qs((*first)["createdDateTime"].get<std::string>()))
                                             : std::nullopt;
  // The 300 s count from the record's creation, not from this sheet.
  _armPaymentDeadline(created);
  const TrellionDrivingMark driving{_trellionDriving};
  while (_mounted) {
    std::optional<Json> record;
    // A step that throws leaves `record` empty. None of the final branches below matches, the
    // sheet shows the checking text, and the step is tried again a second later.
    try {
      QCoro::Task<std::optional<Json>> stepping = recovery->step(operationUid);
      record = co_await std::move(stepping);
    } catch (const std::exception& e) {
      debugLog(QStringLiteral("Trellion payment ") + operationUid + QStringLiteral(" will resume: ") +
               QString::fromUtf8(e.what()));
    }
    if (!_mounted || cancelRequested) co_return;
    if (trellionSheetTrue(record, "cancellationRequested")) {
      QCoro::Task<void> closing = _closeCancelledSheet();
      co_await std::move(closing);
      co_return;
    }
    // Set before the branches because it also blocks a purchase or refund cancellation. "success"
    // alone does not end the loop: the money has arrived, but the sheet waits for "committed".
    paymentReceived = trellionSheetText(record, "status") == QStringLiteral("success");
    if (trellionSheetTrue(record, "committed")) {
      // The opener is told first and the record forgotten after, so an interruption between the
      // two leaves the record in place. A failure to forget is only logged, since the payment
      // itself is already committed.
      QCoro::Task<bool> notifying =
          _notifyPaymentSuccessAndWaitForCommit(trellionSheetText(record, "authCode"), trellionSheetText(record, "rrn"));
      co_await std::move(notifying);
      try {
        QCoro::Task<void> forgetting = recovery->forget(operationUid);
        co_await std::move(forgetting);
      } catch (const std::exception& e) {
        debugLog(QStringLiteral("Could not forget the relay payment record: ") + QString::fromUtf8(e.what()));
      }
      if (!_mounted) co_return;
      isWaiting = false;
      isRecovering = false;
      isSucceeded = true;
      setState();
      // Gives the event loop one turn between the success state and the closing. The sheet may
      // disappear during that turn, hence the new check of _mounted.
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
      if (_mounted) _close();
      co_return;
    }
    if (trellionSheetText(record, "status") == QStringLiteral("failed")) {
      isWaiting = false;
      isRecovering = false;
      isFailed = true;
      setState();
      _reportPaymentFail();
      co_return;
    }
    isWaiting = true;
    isRecovering = true;
    const std::optional<QString> statusText = trellionSheetText(record, "statusText");
    statusMessage = paymentReceived ? trellionReceivedText
                                    : (statusText && !statusText->isEmpty() ? *statusText : trellionCheckingText);
    setState();
    co_await delay(trellionPollMs);
  }
}

// The task objects are dropped here while the coroutines run on, each holding the state through
// its own `self`.
void BankPaymentSheetState::requestTrellionPaymentCancellation() {
  if (_config.operationCode == QStringLiteral("REF")) {
    auto task = _requestTrellionRefundCancellation();
    return;
  }
  auto task = _requestTrellionPurchaseCancellation();
}

// Saves the cancellation durably before closing the sheet, either in the payment's record or in
// the cancellation queue. Contacting the relay box comes after that and does not hold up the
// closing.
QCoro::Task<void> BankPaymentSheetState::_requestTrellionPurchaseCancellation() {
  auto self = shared_from_this();
  if (!trellionDevice || cancelRequested || isSucceeded || isFailed || paymentReceived) co_return;
  // Set before the first suspension, so a second press stops at the guard above and the running
  // loop leaves at its next check.
  cancelRequested = true;
  setState();
  Q_EMIT cancellationRequested(true);
  try {
    if (recovery) {
      QCoro::Task<bool> cancelling = recovery->cancel(operationUid);
      const bool cancelled = co_await std::move(cancelling);
      if (!cancelled) {
        // Being committed or approved: the payment goes on.
        cancelRequested = false;
        setState();
        co_return;
      }
    } else {
      const sales::PrinterDevice trellion = *trellionDevice;
      QCoro::Task<void> queueing = SberCancellationService::shared().queueTrellion(trellion, operationUid);
      co_await std::move(queueing);
    }
    if (_mounted) {
      // Not awaited: a slow or unreachable relay box must not keep the sheet open once the
      // cancellation is saved.
      auto delivering = trellionSheetDeliver(operationUid, trellionSheetDevices());
    }
    QCoro::Task<void> closing = _closeCancelledSheet();
    co_await std::move(closing);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not save the relay-box cancellation: ") + QString::fromUtf8(e.what()));
    // Withdrawn so that the cashier can press cancel again and the payment loop may go on.
    cancelRequested = false;
    if (!_mounted) co_return;
    statusMessage = ui::catalogText("terminalbdbfbb6598",
                                    QStringLiteral("Не удалось сохранить отмену. Повторите попытку."));
    setState();
  }
  // After a saved cancellation the flag is still set and the run ends here; only the failed save
  // goes further.
  if (cancelRequested || !_mounted) co_return;
  // The loop that stopped for the cancellation takes over again once the
  // cashier has read why the cancel did not go through.
  co_await delay(trellionFailedCancelShownMs);
  // Everything is checked again after the 3 s. If the save failed within 200 ms while the loop was
  // in its 1 s pause, the loop never saw the flag and is still driving, so a second one must not
  // start.
  if (!_mounted || cancelRequested || _trellionDriving || isFailed || isSucceeded) co_return;
  if (_config.isTrellionCheckPayment) {
    // Arms the deadline from the record's creation again, so a failed cancel does not lengthen the
    // payment window.
    auto resuming = resumeTrellionCheckPayment();
  } else {
    auto polling = _pollTrellionStatus();
  }
}

// Unlike a purchase, a refund stays on screen after the request: the sheet shows that it is
// checking, and the poll loop brings the final result.
QCoro::Task<void> BankPaymentSheetState::_requestTrellionRefundCancellation() {
  auto self = shared_from_this();
  if (!trellionDevice || cancelRequested || isSucceeded || isFailed || paymentReceived) co_return;
  if (_mounted) {
    cancelRequested = true;
    isRecovering = true;
    isWaiting = true;
    isConnecting = false;
    statusMessage = sheet_texts::cancellingAndChecking;
    setState();
    Q_EMIT cancellationRequested(true);
  }
  const sales::PrinterDevice trellion = *trellionDevice;
  QCoro::Task<std::optional<Json>> stopping = _terminal.stopSberPaymentThroughTrellion(trellion, operationUid, false);
  // The reply is not used, because the poll loop reads the outcome. The stop is sent even for a
  // sheet that is gone, and `self` keeps _terminal alive until it finishes.
  co_await std::move(stopping);
}

}  // namespace zelmora::bank
