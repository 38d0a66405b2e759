// Recovery of an interrupted direct Sber operation: what the journal record
// left by an earlier sheet means for this one, the status queries of an
// operation whose request may have been sent, and the check of a previous
// operation of another check. A request that may have gone out is only asked
// about, never sent again.

#include "screens/bank/bank_payment_sheet_state.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/bank/bank_operation_sync_store.h"
#include "services/bank/direct_sber_run_rules.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/sber_demo.h"
#include "services/bank/sber_frame_reader.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"

#include <QTcpSocket>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {

namespace {

using books::isTrue;
using books::memberOrNull;
using books::textAt;

// Shown when the journal no longer holds the record under check, whether that is noticed before a
// status query or when the final write answers false.
const QString recoveryChangedText =
    QStringLiteral("Сохранённая банковская операция изменилась. Закройте окно и повторите оплату.");

// The answer of a status query that settled nothing. Both recovery loops compare resolution with
// "retry", pause and ask again, so it must never stand for a decline.
Json recoveryRetry() { return Json{{"resolution", "retry"}}; }

}  // namespace

// -- Tests on the stored record ------------------------------------------------

bool BankPaymentSheetState::_isDirectSberStoredOperationFinalAndSafeToReplace(const Json& record) const {
  return direct::finalAndSafeToReplace(record);
}

// A sheet without a payment check compares with a null name. The name, the operation code and the
// amount in kopecks are handed over together, so a record of the same check is tested against this
// sheet's amount as well.
bool BankPaymentSheetState::_directSberOperationMatchesCurrentCheck(const Json& record) const {
  const QString name = _config.paymentCheck ? _config.paymentCheck->checkTechnicalName : QString();
  return direct::sameOperation(record, name, _config.operationCode, _directSberAmountKopecks());
}

// Answers the check only for a PUR record without a reservation whose local check has a closing
// time. A null answer therefore also covers refunds, reservations and checks that are not found
// locally.
std::shared_ptr<sales::Check> BankPaymentSheetState::_closedDirectSberPurchaseCheck(const Json& record) const {
  if (textAt(record, "tag") != QStringLiteral("PUR") || !memberOrNull(record, "reservationId").is_null()) return nullptr;
  auto check = _directSberLocalCheck(textAt(record, "checkTechnicalName").value_or(QString()));
  return check && check->closedDateTime ? check : nullptr;
}

// Looks for the booking where the record says it belongs: in the reservation if the record names
// one and it can be loaded, otherwise in the local check. A named reservation that is not found
// falls through to the check.
bool BankPaymentSheetState::_directSberStoredOperationAlreadyCommittedLocally(const Json& record) const {
  const auto reservationId = textAt(record, "reservationId");
  if (reservationId) {
    AppStateModel* app = AppStateModel::instance();
    // The running app model is asked first and the stored value is used when there is no model or
    // it has no prefix. The organization is chosen the same way, as both are needed to find the
    // reservation.
    const QString prefix = app && app->getCloudPrefix() ? *app->getCloudPrefix() : direct::storedCloudPrefix().value_or(QString());
    const QString organization = app && app->getTerminalOrganization() ? *app->getTerminalOrganization()
                                                                       : direct::storedOrganization().value_or(QString());
    if (const std::optional<Json> reservation = direct::storedReservation(prefix, organization, *reservationId)) {
      return direct::committedInReservation(record, *reservation);
    }
  }
  const auto check = _directSberLocalCheck(textAt(record, "checkTechnicalName").value_or(QString()));
  return direct::committedInCheck(record, check.get());
}

// -- The start-up table --------------------------------------------------------

QCoro::Task<bool> BankPaymentSheetState::_settleDirectSberSlot(std::optional<Json> record) {
  // True means that no stored operation holds the sheet back. False means that this method has
  // already shown or started the outcome, so no new request may follow. The tests run from the
  // most settled record to the least, and each relies on the earlier ones having returned. The
  // local self keeps the state alive across the awaits.
  auto self = shared_from_this();
  const bool recoverOnly = _config.recoverOnly;
  // A sheet opened only to recover needs the very operation it was opened for: same check, code
  // and amount, and a sessionId equal to operationUid. Anything else ends in an error and not in a
  // failure, because the card may have been charged.
  if (recoverOnly && (!record || !_directSberOperationMatchesCurrentCheck(*record) ||
                      textAt(*record, "sessionId") != operationUid)) {
    if (_mounted) {
      hasError = true;
      statusMessage = QStringLiteral("Нет сохранённого результата банковской операции. Проверьте оплату на банковском "
                                     "терминале; повторное списание заблокировано.");
      setState();
    }
    co_return false;
  }
  if (!record) co_return true;
  const Json stored = *record;
  // Worked out before the status is read, because a booking that already happened outweighs
  // whatever status the record still carries.
  const bool committed = _directSberStoredOperationAlreadyCommittedLocally(stored);
  if (committed && recoverOnly) {
    QCoro::Task<void> finishing = _finalizeRecoveredDirectSberSuccess(stored);
    co_await std::move(finishing);
    co_return false;
  }
  if (committed) {
    QCoro::Task<void> clearing = _tryClearDirectSberOperation();
    co_await std::move(clearing);
    co_return true;
  }
  const QString status = textAt(stored, "status").value_or(QString());
  if (recoverOnly && status == QStringLiteral("success")) {
    QCoro::Task<void> finishing = _finalizeRecoveredDirectSberSuccess(stored);
    co_await std::move(finishing);
    co_return false;
  }
  if (recoverOnly && status == QStringLiteral("failed")) {
    if (_mounted) {
      isFailed = true;
      setState();
    }
    // The returned notification is not awaited. The callbacks start inside the call, and this
    // method does not wait for their end.
    auto report = notifyPaymentFail();
    co_return false;
  }
  if (!recoverOnly && _isDirectSberStoredOperationFinalAndSafeToReplace(stored)) {
    QCoro::Task<void> clearing = _tryClearDirectSberOperation();
    co_await std::move(clearing);
    co_return true;
  }
  // The second test catches a record that matches this check although the check has been closed
  // since. Both cases go to the check of a previous operation, which never sends the current
  // payment.
  if (!_directSberOperationMatchesCurrentCheck(stored) || _closedDirectSberPurchaseCheck(stored)) {
    QCoro::Task<void> checking = _recoverPreviousDirectSberOperation(stored);
    co_await std::move(checking);
    co_return false;
  }
  // The sheet takes over the number and the sent mark of the stored operation. This must come
  // before the recovery, which asks with directRequestId, and before any clearing, which compares
  // the journal with it.
  directRequestId = direct::requestIdOf(stored);
  directRequestMayHaveBeenSent = isTrue(stored, "requestMayHaveBeenSent");
  // The bank has approved, but the booking did not go through; _commitDirectSberApproval leaves
  // this pair of values behind. The stored answer is enough to finish, so the terminal is not
  // asked.
  if (status == QStringLiteral("success") && isTrue(stored, "pendingLocalCommit")) {
    QCoro::Task<void> finishing = _finalizeRecoveredDirectSberSuccess(stored);
    co_await std::move(finishing);
    co_return false;
  }
  if (directRequestId && directRequestMayHaveBeenSent) {
    QCoro::Task<void> recovering = _startDirectSberRecovery();
    co_await std::move(recovering);
    co_return false;
  }
  // Without a usable request number the sent mark decides. A request that was not sent is a plain
  // failure and is reported as one, while one that may have been sent has an unknown outcome and
  // only shows an error.
  if (recoverOnly) {
    if (!isTrue(stored, "requestMayHaveBeenSent")) {
      if (_mounted) {
        isFailed = true;
        setState();
      }
      auto report = notifyPaymentFail();
    } else if (_mounted) {
      hasError = true;
      statusMessage = QStringLiteral("Нет сохранённого номера банковской операции. Проверьте оплату на банковском "
                                     "терминале; повторное списание заблокировано.");
      setState();
    }
    co_return false;
  }
  QCoro::Task<void> clearing = _tryClearDirectSberOperation();
  co_await std::move(clearing);
  co_return true;
}

// Freeing the journal is a best effort. Errors are logged and not passed on, so a caller that has
// just booked an approval does not see it turn into a failure.
QCoro::Task<void> BankPaymentSheetState::_tryClearDirectSberOperation() {
  auto self = shared_from_this();
  try {
    const sales::PrinterDevice device = _directSberDevice();
    BankTerminalService service;
    const std::optional<Json> record = service.loadDirectSberOperation(device);
    // The journal is read again just before clearing, and a record with another number is left
    // alone: a sheet holding 7 does not remove a record with 8. Two absent numbers compare as
    // equal.
    if (!record || direct::requestIdOf(*record) != directRequestId) co_return;
    QCoro::Task<void> clearing = service.clearDirectSberOperation(device);
    co_await std::move(clearing);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not free the direct Sber journal: ") + QString::fromUtf8(e.what()));
  }
}

// A refund is booked under the codes of the original payment, taken from the fiscal group, and the
// bank's answer is ignored. Without a group both codes stay empty. A purchase takes its codes from
// the answer.
BankPaymentSheetState::DirectSberApprovalCodes BankPaymentSheetState::_directSberApprovalCodes(const Json& answer,
                                                                                              bool refund) const {
  DirectSberApprovalCodes codes;
  if (refund) {
    if (_config.fiscalGroup) {
      codes.rrn = _config.fiscalGroup->bankPaymentRRN;
      codes.authCode = _config.fiscalGroup->bankPaymentAuthCode;
    }
    return codes;
  }
  const Json& r = memberOrNull(answer, "rrn");
  const Json& a = memberOrNull(answer, "authCode");
  // A text code is read as text because dump would put quotes around it. A numeric one is written
  // out, so 123 becomes "123", and null leaves the code unset.
  if (!r.is_null()) codes.rrn = r.is_string() ? qs(r.get<std::string>()) : qs(r.dump());
  if (!a.is_null()) codes.authCode = a.is_string() ? qs(a.get<std::string>()) : qs(a.dump());
  return codes;
}

// The journal is freed only after the local booking succeeded. Otherwise the record is kept as an
// approval with pendingLocalCommit, which _settleDirectSberSlot finishes at the next opening
// without asking the terminal. Clearing earlier would lose the only trace of the charge.
QCoro::Task<bool> BankPaymentSheetState::_commitDirectSberApproval(std::optional<QString> authCode,
                                                                 std::optional<QString> rrn) {
  auto self = shared_from_this();
  QCoro::Task<bool> committing = _notifyPaymentSuccessAndWaitForCommit(std::move(authCode), std::move(rrn));
  const bool committed = co_await std::move(committing);
  if (committed) {
    _directSberStep("committed");
    QCoro::Task<void> clearing = _tryClearDirectSberOperation();
    co_await std::move(clearing);
    _directSberStep("cleared");
  } else {
    Json keep = {{"status", "success"}, {"pendingLocalCommit", true}, {"localCommitErrorDateTime", u8(books::nowText())}};
    QCoro::Task<void> keeping = _tryUpdateDirectSberOperation(std::move(keep));
    co_await std::move(keeping);
  }
  co_return committed;
}

QCoro::Task<void> BankPaymentSheetState::_finalizeRecoveredDirectSberSuccess(Json record) {
  auto self = shared_from_this();
  // Set before the first await, so the payment deadline, a cancellation request and the recovery
  // loop all see the operation as ended while the booking is still running.
  directOperationFinalized = true;
  isConnecting = false;
  isWaiting = false;
  isRecovering = false;
  const bool refund = textAt(record, "tag") == QStringLiteral("REF");
  if (_mounted) {
    isFailed = false;
    isSucceeded = true;
    hasError = false;
    statusMessage = refund ? QStringLiteral("Возврат уже подтверждён банком. Завершаем операцию...")
                           : QStringLiteral("Оплата уже подтверждена банком. Завершаем чек...");
    setState();
  }
  // A check changed by booking this very approval is not a changed check.
  const bool committed = _directSberStoredOperationAlreadyCommittedLocally(record);
  // The approval is committed if it is already booked or the check still has the stored revision.
  // Otherwise a purchase is settled as a stranded approval, and a refund only tells the cashier
  // that the check has changed.
  if (committed || _directSberStoredRevisionMatchesCurrentCheck(record)) {
    auto codes = _directSberApprovalCodes(record, refund);
    QCoro::Task<bool> committing = _commitDirectSberApproval(std::move(codes.authCode), std::move(codes.rrn));
    // The result is not used here: a failed booking has already been written to the journal as
    // pending.
    co_await std::move(committing);
  } else if (!refund) {
    QCoro::Task<void> settling = _settleStrandedDirectSberApproval(record, false);
    co_await std::move(settling);
    co_return;
  } else if (_mounted) {
    statusMessage = QStringLiteral("Банк уже подтвердил операцию, но чек после этого был изменён. Повторять "
                                   "оплату/возврат нельзя. Обратитесь к администратору для сверки и завершения этого чека.");
    setState();
  }
  // Reached after a commit attempt, successful or not, and after the refund message. The stranded
  // purchase has returned above and does not get this timer.
  if (_mounted) _closeLater(recoveredApprovalCloseMs);
}

// -- Status recovery of this sheet's operation ---------------------------------

QCoro::Task<void> BankPaymentSheetState::_startDirectSberRecovery() {
  // One loop per sheet. The flag is set below before any await, so a second call that arrives
  // while the first is suspended returns here.
  if (directOperationFinalized || directRecoveryRunning) co_return;
  auto self = shared_from_this();
  directRecoveryRunning = true;
  if (_mounted) {
    isConnecting = false;
    isWaiting = true;
    isRecovering = true;
    hasError = false;
    isFailed = false;
    statusMessage = cancelRequested ? sheet_texts::cancellingAndChecking : sheet_texts::recovering;
    setState();
  }
  // The journal is marked before the old link is closed, so an interruption from here on leaves a
  // record that says recovery had begun.
  QCoro::Task<void> marking =
      _tryUpdateDirectSberOperation({{"status", "recovering"}, {"recoveryStartedDateTime", u8(books::nowText())}});
  co_await std::move(marking);
  QCoro::Task<void> closing = _closeDirectSberTransport();
  co_await std::move(closing);
  // There is no limit on attempts, because giving up would leave a possible charge unexplained.
  // The loop ends with a settled answer, with the sheet going away or with the operation being
  // finalized elsewhere.
  for (qint64 attempt = 1;; ++attempt) {
    if (!_mounted || directOperationFinalized) {
      directRecoveryRunning = false;
      co_return;
    }
    // The pause also comes before the first query. The sheet may be closed or the operation
    // finalized while it lasts, hence the same test again afterwards.
    QCoro::Task<void> pause = delay(directRecoveryPauseMs);
    co_await std::move(pause);
    if (!_mounted || directOperationFinalized) {
      directRecoveryRunning = false;
      co_return;
    }
    QCoro::Task<void> counting =
        _tryUpdateDirectSberOperation({{"status", "recovering"}, {"recoveryAttempts", attempt}});
    co_await std::move(counting);
    QCoro::Task<Json> asking = _queryDirectSberStatusOnce(_directSberErn(), directRequestId);
    const Json answer = co_await std::move(asking);
    if (textAt(answer, "resolution") == QStringLiteral("retry")) continue;
    const Json& result = memberOrNull(answer, "result");
    // A settled answer that carries no result object is turned into a decline with its own failure
    // reason, so the finalizer is handed an object with an approved value in either case.
    Json taken = result.is_object() ? result : Json{{"approved", false}, {"failureReason", "status_resolution_failed"}};
    QCoro::Task<void> finalizing = _finalizeDirectSberOperation(std::move(taken), QStringLiteral("status_request"));
    co_await std::move(finalizing);
    directRecoveryRunning = false;
    co_return;
  }
}

// Makes one connection and sends one status request. The answer's resolution is "success" or
// "failed" with a result, or "retry" without one. Callers decide whether to ask again, and the
// payment itself is not repeated here.
QCoro::Task<Json> BankPaymentSheetState::_queryDirectSberStatusOnce(QString ern, std::optional<qint64> requestId) {
  if (!requestId || !_mounted) co_return recoveryRetry();
  auto self = shared_from_this();
  const sales::PrinterDevice device = _directSberDevice();
  {
    // Any earlier link is closed first, since _directSocket and _directReader hold one connection
    // at a time. The sheet may be disposed during this await, so _mounted is tested again before
    // connecting.
    QCoro::Task<void> closing = _closeDirectSberTransport();
    co_await std::move(closing);
  }
  if (!_mounted) co_return recoveryRetry();
  Json answer = recoveryRetry();
  try {
    QCoro::Task<std::unique_ptr<QTcpSocket>> connecting = connectSberTerminal(device, directConnectMs);
    std::unique_ptr<QTcpSocket> opened = co_await std::move(connecting);
    // Disposal has already emptied the members by now. A socket stored in them at this point would
    // not be closed by it, so the new one is aborted here.
    if (!_mounted) {
      opened->abort();
      co_return recoveryRetry();
    }
    // Ownership moves to the member, which lets stopListeningToTerminal abort the socket and
    // cancel the reader while this method is waiting for a frame.
    _directSocket = std::shared_ptr<QTcpSocket>(opened.release());
    _directReader = std::make_shared<SberFrameReader>();
    _directReader->attach(_directSocket.get());
    receiveBuffer.clear();
    const QByteArray message = _terminal.createSberStatusRequestMessage(ern, quint32(*requestId));
    // A partly accepted message counts as a failed write. The exception is caught below and
    // becomes a retry, not a decline.
    if (_directSocket->write(message) != message.size()) throw TerminalSocketError(QStringLiteral("Sber terminal write failed"));
    _directSocket->flush();
    const QString sender = QString::fromLatin1(ttkSenderId);
    std::optional<TlvRecords> taken;
    for (;;) {
      // The local copy keeps the reader alive during the await, because stopListeningToTerminal
      // may drop the member in the meantime.
      std::shared_ptr<SberFrameReader> reader = _directReader;
      QCoro::Task<QByteArray> reading = readDirectSberFrame(reader.get(), directStatusReadMs);
      const QByteArray frame = co_await std::move(reading);
      // The size is tested first so that bytes 2 and 3 exist. Frames with other markers are
      // skipped and reading goes on.
      if (frame.size() < 4 || quint8(frame[2]) != ttkReplyMarker0 || quint8(frame[3]) != ttkMarker1) continue;
      TlvRecords records = _terminal.decodeTLVStrict(frame);
      const auto kind = tlvTagValue(records, QStringLiteral("81"));
      if (kind == QStringLiteral("INF")) {
        // A waiting time of 0 ends the reading with nothing taken, so the answer stays a retry.
        // With any other value the next frame is awaited.
        if (direct::waitingTimeOf(records) == 0) break;
        continue;
      }
      if (kind != QStringLiteral("SRV")) continue;
      const auto frameSender = tlvTagValue(records, QStringLiteral("82"));
      // Sender and ERN exclude a frame only if they are present and different. A frame lacking
      // them is still taken, and for ordinary results the request number is checked afterwards.
      if (frameSender && *frameSender != sender) continue;
      const auto frameErn = tlvTagValue(records, QStringLiteral("83"));
      if (frameErn && *frameErn != ern) continue;
      taken = std::move(records);
      break;
    }
    if (taken) {
      const QString error = tlvTagValue(*taken, QStringLiteral("A5")).value_or(QString()).trimmed();
      // These two error codes settle the query as failed without comparing request numbers. They
      // differ in failureReason: 4311 gives status_not_found and 4316 gives auto_cancel_pending.
      if (error == QStringLiteral("4311") || error == QStringLiteral("4316")) {
        Json failed = Json::object();
        failed["approved"] = false;
        failed["responseCode"] = direct::tagTextOrNull(*taken, "9B");
        failed["approve"] = direct::tagTextOrNull(*taken, "A1");
        failed["rrn"] = nullptr;
        failed["authCode"] = nullptr;
        failed["visualResponse"] = direct::tagTextOrNull(*taken, "A0");
        failed["errorCode"] = u8(error);
        failed["errorText"] = direct::tagTextOrNull(*taken, "A0");
        failed["failureReason"] = error == QStringLiteral("4311") ? "status_not_found" : "auto_cancel_pending";
        answer = Json{{"resolution", "failed"}, {"result", std::move(failed)}};
      } else {
        const auto id = _terminal.getDirectSberResponseRequestId(*taken);
        // The result belongs to this operation if it repeats the request number, or if the
        // terminal helper accepts it as an approved status for this ERN that has no number.
        const bool ours = (id && qint64(*id) == *requestId) || _terminal.isApprovedSberStatusWithoutRequestId(*taken, ern);
        Json result = _directSberOperationResult(*taken);
        // A null approved value is undecided and leaves the answer at retry. With request 7, a
        // reply for 7 with approved true gives "success", with false gives "failed", and with null
        // the loop asks again.
        if (ours && !result["approved"].is_null()) {
          const bool approved = result["approved"].get<bool>();
          answer = Json{{"resolution", approved ? "success" : "failed"}, {"result", std::move(result)}};
        }
      }
    }
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("The Sber status request gave no answer: ") + QString::fromUtf8(e.what()));
    // A timeout, a lost link or an unreadable frame says nothing about the card, so it must not be
    // taken for a decline.
    answer = recoveryRetry();
  }
  // Placed after the handler because C++ does not allow co_await inside a catch block. It runs for
  // answers and errors alike, and the next attempt opens its own connection.
  QCoro::Task<void> closing = _closeDirectSberTransport();
  co_await std::move(closing);
  co_return answer;
}

// -- A previous operation of another check -------------------------------------

void BankPaymentSheetState::_finishPreviousDirectSberRecovery(const QString& text, bool released) {
  // The common ending for the check of a previous operation. It shows neither success nor failure,
  // since the current payment was never sent. The released flag decides whether the text appears
  // as an error or as news that the terminal is available.
  if (!_mounted) return;
  directOperationFinalized = true;
  directRecoveryRunning = false;
  previousOperationReleased = released;
  hasError = !released;
  isConnecting = false;
  isWaiting = false;
  isFailed = false;
  isSucceeded = false;
  isRecovering = false;
  statusMessage = text;
  setState();
  // The opener is still told that this sheet ended without a payment, even though isFailed stays
  // false.
  auto report = notifyPaymentFail();
}

// Finds out how an operation of another check ended, stores that result and explains it, without
// sending the current payment. checkingPreviousOperation is not reset here, so a second call
// returns at once.
QCoro::Task<void> BankPaymentSheetState::_recoverPreviousDirectSberOperation(Json record) {
  if (checkingPreviousOperation) co_return;
  auto self = shared_from_this();
  const sales::PrinterDevice device = _directSberDevice();
  const QString name = textAt(record, "checkHumanName").value_or(QString());
  checkingPreviousOperation = true;
  directRecoveryRunning = true;
  isConnecting = false;
  isWaiting = true;
  isRecovering = true;
  statusMessage = QStringLiteral("Проверяем предыдущую банковскую операцию по чеку №") + name +
                  QStringLiteral(". Текущая оплата ещё не отправлена. Можно закрыть окно; проверка возобновится при "
                                 "следующей попытке оплаты.");
  setState();
  // The ERN comes from the name in the stored record and not from _directSberErn, because the
  // terminal is asked about the other check.
  const QString ern = direct::ernOf(name);
  bool ended = false;
  try {
    Json result;
    QString resolution;
    bool have = false;
    const QString status = textAt(record, "status").value_or(QString());
    const auto requestId = direct::requestIdOf(record);
    // A stored outcome needs no query. The record itself serves as the result, so the fields
    // copied into the patch below keep their stored values.
    if (status == QStringLiteral("success") || status == QStringLiteral("failed")) {
      result = record;
      result["approved"] = status == QStringLiteral("success");
      resolution = QStringLiteral("stored_result");
      have = true;
    } else if (!isTrue(record, "requestMayHaveBeenSent")) {
      // A request that never went out cannot have charged the card, so it counts as declined
      // without asking the terminal.
      result = Json{{"approved", false}, {"failureReason", "not_sent"}};
      resolution = QStringLiteral("not_sent");
      have = true;
    } else if (!requestId || name.isEmpty()) {
      // The query needs both the request number and the name from which the ERN is made. Without
      // them the outcome stays unknown, so the terminal is not reported as released.
      _finishPreviousDirectSberRecovery(QStringLiteral("Не сохранены данные для проверки предыдущей банковской "
                                                       "операции. Новая оплата не отправлена. Обратитесь к администратору."));
      ended = true;
    } else {
      for (bool first = true;; first = false) {
        if (!_mounted) break;
        // The journal is read again in every round, because the record may be replaced or settled
        // while this sheet waits. Going on would attach the answer to the wrong operation.
        if (!BankTerminalService::_sameDirectSberOperation(BankTerminalService().loadDirectSberOperation(device), record)) {
          _finishPreviousDirectSberRecovery(recoveryChangedText);
          ended = true;
          break;
        }
        // The first query runs at once, and only repeated ones wait. _startDirectSberRecovery
        // differs in that it also pauses before its first query.
        if (!first) {
          QCoro::Task<void> pause = delay(directRecoveryPauseMs);
          co_await std::move(pause);
          if (!_mounted) break;
        }
        QCoro::Task<Json> asking = _queryDirectSberStatusOnce(ern, requestId);
        const Json answer = co_await std::move(asking);
        if (textAt(answer, "resolution") == QStringLiteral("retry")) continue;
        result = memberOrNull(answer, "result");
        resolution = QStringLiteral("status_request");
        have = true;
        break;
      }
    }
    if (have && _mounted && !ended) {
      const bool approved = isTrue(result, "approved");
      Json patch = Json::object();
      patch["status"] = approved ? "success" : "failed";
      patch["paymentSuccess"] = approved;
      patch["paymentError"] = !approved;
      // An approval stays pending because this sheet does not book it into the other check. When
      // that check's own sheet opens, _settleDirectSberSlot finds success with this mark and
      // completes it from the record.
      patch["pendingLocalCommit"] = approved;
      // Keys absent from the result are written as null, so the patch leaves no older value
      // standing next to the new outcome.
      for (const char* key :
           {"responseCode", "approve", "rrn", "authCode", "visualResponse", "errorCode", "errorText", "failureReason"}) {
        patch[key] = memberOrNull(result, key);
      }
      patch["resolution"] = u8(resolution);
      const auto completed = textAt(record, "completedDateTime");
      // A completion time that is already stored is kept, so checking a settled record again does
      // not move it.
      patch["completedDateTime"] = u8(completed.value_or(books::nowText()));
      // If the sheet was cancelled or closed meanwhile, this block neither writes the result nor
      // shows a message.
      if (!cancelRequested && _mounted) {
        const auto closedCheck = _closedDirectSberPurchaseCheck(record);
        Json merged = record;
        // The patch is laid over a copy of the record. The conditional update gets the untouched
        // record to compare with, while the closed-check and stranded paths get the merged one.
        for (auto it = patch.begin(); it != patch.end(); ++it) merged[it.key()] = it.value();
        bool written = false;
        if (!closedCheck) {
          QCoro::Task<bool> writing = BankTerminalService().updateDirectSberOperationIfCurrent(device, record, patch);
          written = co_await std::move(writing);
        } else {
          QCoro::Task<bool> resolving = BankTerminalService().resolveDirectSberOperationForClosedCheck(device, merged, *closedCheck);
          written = co_await std::move(resolving);
        }
        // The outcome is announced only after it has been stored. A refused write ends with the
        // message about a changed operation, whatever the bank answered.
        if (!written) {
          _finishPreviousDirectSberRecovery(recoveryChangedText);
        } else if (!approved) {
          _finishPreviousDirectSberRecovery(QStringLiteral("Предыдущая банковская операция по чеку №") + name +
                                                QStringLiteral(" завершена без оплаты. Терминал доступен. Для оплаты "
                                                               "текущего чека закройте окно и повторите оплату."),
                                            true);
        } else if (closedCheck) {
          _finishPreviousDirectSberRecovery(QStringLiteral("Банк подтвердил оплату по уже закрытому чеку №") + name +
                                                QStringLiteral(". Результат сохранён, чек не изменён. Терминал "
                                                               "доступен. Для оплаты текущего чека закройте окно и "
                                                               "повторите оплату."),
                                            true);
        } else {
          // A purchase whose open check changed since it began can never be committed.
          const auto check = textAt(record, "tag") == QStringLiteral("PUR")
                                 ? _directSberLocalCheck(textAt(record, "checkTechnicalName").value_or(QString()))
                                 : nullptr;
          // A check without an operation number is compared as revision 0.
          const qint64 revision = check && check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0;
          // A refund, or a purchase whose check is not found locally, has a null check here and
          // goes to the message that asks the cashier to open that check.
          if (check && !direct::revisionMatches(record, revision)) {
            QCoro::Task<void> settling = _settleStrandedDirectSberApproval(merged, true);
            co_await std::move(settling);
          } else {
            _finishPreviousDirectSberRecovery(
                QStringLiteral("Банк подтвердил операцию по чеку №") + name +
                QStringLiteral(". Откройте этот чек и завершите операцию. Если чек недоступен, обратитесь к "
                               "администратору. Текущая оплата не отправлена."));
          }
        }
      }
    }
  } catch (const std::exception& e) {
    // Failed status queries do not arrive here, as they are turned into retries where they happen.
    // What remains is mainly trouble with reading or writing the journal, so the outcome is shown
    // as not saved.
    debugLog(QStringLiteral("Could not settle the previous direct Sber operation: ") + QString::fromUtf8(e.what()));
    _finishPreviousDirectSberRecovery(QStringLiteral("Не удалось сохранить результат предыдущей банковской операции. "
                                                     "Новая оплата не отправлена. Закройте окно и повторите попытку."));
  }
  directRecoveryRunning = false;
  QCoro::Task<void> closing = _closeDirectSberTransport();
  co_await std::move(closing);
}

}  // namespace zelmora::bank
