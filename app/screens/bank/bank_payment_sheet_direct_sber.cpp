// The direct Sber payment run of the bank sheet: one purchase or refund over
// TTK2, journalled before the first byte and marked as possibly sent before
// the request is written. A request that may have gone out is never sent
// again; its outcome is asked for (bank_payment_sheet_direct_sber_recovery.cpp).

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
#include "utils/money.h"

#include <QTcpSocket>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {

namespace {

using books::isTrue;
using books::memberOrNull;
using books::textAt;

const QString directRunBusyText = QStringLiteral("Нет связи с банковским терминалом. Проверьте подключение.");
const QString directRunNotPreparedText =
    QStringLiteral("Не удалось подготовить безопасную банковскую операцию. Оплата в терминал не отправлена.");

// An absent text becomes JSON null, so a journal record can tell "no value" from an empty string.
Json directRunTextOrNull(const std::optional<QString>& text) { return text ? Json(u8(*text)) : Json(); }

// Runs `work` and passes its end, or its exception, on to a Pending. Several coroutines can wait
// on that one Pending: the financial run waits for its journal write through it, and a
// cancellation arriving meanwhile waits for the same write.
QCoro::Task<void> directRunFillPending(QCoro::Task<void> work, store::Pending<void> into) {
  try {
    co_await std::move(work);
    // The value goes in before the waiters are resumed, so that a waiter finds the write finished
    // when it wakes.
    into.state()->value.emplace();
    into.state()->resumeWaiters();
  } catch (...) {
    into.state()->finishError(std::current_exception());
  }
}

}  // namespace

// Called with the name of each step a run reaches: "queued" once the fresh record is saved,
// "processing" after the attempt to mark it as possibly sent, "answered" before an answer is
// finalized, "success" after an approval's journal update, "cancelled" after a purchase's
// cancellation is stored. An empty hook is skipped.
std::function<void(const QString&)> BankPaymentSheetState::directSberStepHook;

void BankPaymentSheetState::_directSberStep(const char* point) const {
  if (directSberStepHook) directSberStepHook(QString::fromLatin1(point));
}

// Returns a copy, so a coroutine keeps its own device across its waits. The configuration must
// hold a terminal device, because the pointer is dereferenced unchecked.
sales::PrinterDevice BankPaymentSheetState::_directSberDevice() const { return *_config.terminalDevice; }

// The amount in whole hundredths, so 150.5 becomes 15050; an amount that toCents cannot convert
// counts as 0. The journal record and the request both take their amount from here.
qint64 BankPaymentSheetState::_directSberAmountKopecks() const { return money::toCents(_config.paymentAmount).value_or(0); }

// The reference that the terminal's replies are matched against (tag 83). It is derived from the
// check's human name, or from an empty string without a check.
QString BankPaymentSheetState::_directSberErn() const {
  return direct::ernOf(_config.paymentCheck ? _config.paymentCheck->checkHumanName : QString());
}

Json BankPaymentSheetState::_directSberOperationResult(const TlvRecords& records) const {
  return direct::operationResult(records);
}

// Looks for the check in the running app first and then in the store, under the app's organization
// or, failing that, the stored one. A check found in the app is the shared object itself with its
// const cast away, so a change made through the result is seen by every other holder.
std::shared_ptr<sales::Check> BankPaymentSheetState::_directSberLocalCheck(const QString& technicalName) const {
  if (technicalName.isEmpty()) return nullptr;
  if (AppStateModel* app = AppStateModel::instance()) {
    if (auto check = app->getLocalCheckByTechnicalName(technicalName)) return std::const_pointer_cast<sales::Check>(check);
  }
  std::optional<QString> organization;
  if (AppStateModel* app = AppStateModel::instance()) organization = app->getTerminalOrganization();
  if (!organization) organization = direct::storedOrganization();
  return direct::storedLocalCheck(organization.value_or(QString()), technicalName);
}

bool BankPaymentSheetState::_directSberStoredRevisionMatchesCurrentCheck(const Json& record) const {
  // The check as it stands now: the opener's copy may be older than the stored one.
  std::shared_ptr<const sales::Check> current =
      _config.paymentCheck ? _directSberLocalCheck(_config.paymentCheck->checkTechnicalName) : nullptr;
  // When the check is found neither in the app nor in the store, the opener's copy is compared
  // instead.
  if (!current) current = _config.paymentCheck;
  // A missing operation number counts as 0, the same default startDirectSberPayment writes into
  // the record. If the opener's copy still says 7 and the stored check says 8, it is 8 that is
  // compared.
  const qint64 number = current && current->checkOperationNumber ? current->checkOperationNumber->toInt() : 0;
  return direct::revisionMatches(record, number);
}

// A best-effort journal update for the current operation. A failure is logged and swallowed, so
// callers go on without knowing whether the patch was written.
QCoro::Task<void> BankPaymentSheetState::_tryUpdateDirectSberOperation(Json patch) {
  auto self = shared_from_this();
  try {
    const sales::PrinterDevice device = _directSberDevice();
    BankTerminalService service;
    const std::optional<Json> record = service.loadDirectSberOperation(device);
    // The terminal's record may by now belong to another request or be handed over for
    // cancellation. Leaving it alone in both cases keeps a late update of this run from
    // overwriting a newer operation or reviving a cancelled one.
    if (!record || direct::requestIdOf(*record) != directRequestId || isTrue(*record, "cancellationRequested")) co_return;
    QCoro::Task<bool> update = service.updateDirectSberOperationIfCurrent(device, *record, std::move(patch));
    co_await std::move(update);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not update the direct Sber journal: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> BankPaymentSheetState::_closeDirectSberTransport() {
  // Both members are emptied before anything is cancelled, so a repeated or nested call finds null
  // and does nothing. The locals keep the objects alive until they are shut down; abort() drops
  // bytes not yet written.
  std::shared_ptr<SberFrameReader> reader = std::exchange(_directReader, nullptr);
  std::shared_ptr<QTcpSocket> socket = std::exchange(_directSocket, nullptr);
  if (reader) reader->cancel();
  if (socket) socket->abort();
  receiveBuffer.clear();
  co_return;
}

// Hands the approval to the opener and tells whether it was committed. No callback counts as
// committed, an exception as not committed. The parameters here start with authCode, while the
// callback takes rrn first.
QCoro::Task<bool> BankPaymentSheetState::_notifyPaymentSuccessAndWaitForCommit(std::optional<QString> authCode,
                                                                              std::optional<QString> rrn) {
  auto self = shared_from_this();
  if (!_config.onApproved) co_return true;
  // The local copy keeps the callback and its captures alive until the coroutine it returned has
  // finished.
  auto onApproved = _config.onApproved;
  try {
    QCoro::Task<bool> answer = onApproved(rrn, authCode);
    const bool committed = co_await std::move(answer);
    co_return committed;
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("The opener could not commit the approved card operation: ") + QString::fromUtf8(e.what()));
    co_return false;
  }
}

// -- Start ---------------------------------------------------------------------

QCoro::Task<void> BankPaymentSheetState::startDirectSberPayment() {
  // Before a new request can start, the operation already journalled for this terminal has to be
  // dealt with. Then come a new request id, a fresh record on disk and the exchange itself, in
  // that order. The sheet can close or be cancelled during any wait, which is why the flags are
  // tested again between steps.
  auto self = shared_from_this();
  const sales::PrinterDevice device = _directSberDevice();
  SberCancellationService& queue = SberCancellationService::shared();
  // co_await is not allowed inside a catch handler, so the handler just sets this flag and the
  // clean-up runs after it.
  bool failed = false;
  try {
    BankTerminalService service;
    std::optional<Json> record = service.loadDirectSberOperation(device);
    // For now this is the id of the earlier operation, so that settling it works on its own
    // record; the new id replaces it further down.
    directRequestId = record ? direct::requestIdOf(*record) : std::nullopt;
    // An unfinished purchase is split by age: at stalePurchaseUs or older it goes to the
    // cancellation queue, a younger one is kept for settling. Refunds are not queued here, and a
    // creation time that cannot be parsed counts as not stale.
    if (record && textAt(*record, "tag") == QStringLiteral("PUR")) {
      const QString status = textAt(*record, "status").value_or(QString());
      if (status != QStringLiteral("success") && status != QStringLiteral("failed")) {
        const auto createdText = textAt(*record, "createdDateTime");
        const auto created = DateTime::tryParse(createdText.value_or(QString()));
        if (created && appClock().nowUtc().differenceUs(*created) >= SberCancellationService::stalePurchaseUs) {
          const Json stale = *record;
          // Queued first, marked failed second. In the other order, a stop between the two would
          // leave a purchase that looks finished and that no queue knows about.
          QCoro::Task<void> queueing = queue.queueDirect(device, stale);
          co_await std::move(queueing);
          Json patch = {{"status", "failed"}, {"cancellationRequested", true}, {"pendingLocalCommit", false}};
          QCoro::Task<bool> marking = service.updateDirectSberOperationIfCurrent(device, stale, std::move(patch));
          co_await std::move(marking);
          // Read again so that the settling below sees the record as marked, not as it was before.
          record = service.loadDirectSberOperation(device);
        } else {
          // The deadline counts from the purchase's own creation time, so reopening the sheet does
          // not give it a fresh allowance.
          _armPaymentDeadline(createdText.value_or(QString()));
        }
      }
    }
    QCoro::Task<bool> asking = queue.beforePayment(device);
    const bool free = co_await std::move(asking);
    // The terminal is not free: the sheet shows the error and the opener is told of the failure,
    // with no new record written and no request id allocated.
    if (!free) {
      if (_mounted) {
        isWaiting = false;
        isConnecting = false;
        hasError = true;
        statusMessage = directRunBusyText;
        setState();
      }
      _reportPaymentFail();
      co_return;
    }
    if (!_mounted || cancelRequested) co_return;
    // Both the purchase cancellation and the settling of a stranded approval take this key out
    // again.
    queue.activeDeviceKeys.insert(SberCancellationService::deviceKey(device));
    // A recover-only sheet goes through settling even when the journal is empty. A false answer
    // ends the run here, before any new request exists.
    if (record || _config.recoverOnly) {
      QCoro::Task<bool> settling = _settleDirectSberSlot(record);
      const bool goOn = co_await std::move(settling);
      if (!goOn) co_return;
    }
    if (cancelRequested || !_mounted) co_return;
    QCoro::Task<quint32> allocating = service.allocateDirectSberRequestId(device);
    const quint32 id = co_await std::move(allocating);
    directRequestId = qint64(id);
    if (!_mounted || cancelRequested) co_return;
    // Settling an earlier operation may have left this true. For the new request it decides
    // whether a failure is final or has to be recovered, so it must start as false.
    directRequestMayHaveBeenSent = false;

    const sales::Check& check = *_config.paymentCheck;
    const sales::FiscalGroup group = _config.fiscalGroup ? *_config.fiscalGroup : sales::FiscalGroup{};
    // The record starts from what is already known of the terminal's identity, and the operation's
    // own members are written over it. Anything but an object is replaced first, since assigning
    // by key to another JSON type throws.
    Json fresh = queue.knownIdentity(device);
    if (!fresh.is_object()) fresh = Json::object();
    fresh["sessionId"] = u8(operationUid);
    fresh["status"] = "queued";
    fresh["requestId"] = qint64(id);
    fresh["requestIdHex"] = u8(BankTerminalService::directSberRequestIdHex(id));
    fresh["requestMayHaveBeenSent"] = false;
    fresh["pendingLocalCommit"] = false;
    fresh["checkTechnicalName"] = u8(check.checkTechnicalName);
    if (_config.advanceReservationId) fresh["reservationId"] = u8(*_config.advanceReservationId);
    fresh["checkHumanName"] = u8(check.checkHumanName);
    // The check's revision at the start. After an approval it is compared with the check's current
    // number to see whether the check changed meanwhile.
    fresh["sourceCheckOperationNumber"] = check.checkOperationNumber ? check.checkOperationNumber->toJson() : Json(0);
    fresh["fiscalGroupNumber"] = group.fiscalGroupNumber.toJson();
    fresh["businessUnitId"] = directRunTextOrNull(group.businessUnitId);
    fresh["tag"] = u8(_config.operationCode);
    fresh["operationAmountKopecks"] = _directSberAmountKopecks();
    fresh["originalRrn"] = directRunTextOrNull(group.bankPaymentRRN);
    fresh["bankReturnAmountBefore"] = group.bankReturnAmount ? group.bankReturnAmount->toJson() : Json(0);
    fresh["createdDateTime"] = u8(books::nowText());
    // Saved as "queued" with requestMayHaveBeenSent false: if the program stops before the
    // exchange marks the record, the journal still shows that nothing went out.
    QCoro::Task<void> saving = service.saveDirectSberOperation(device, std::move(fresh));
    co_await std::move(saving);
    _directSberStep("queued");
    if (cancelRequested || !_mounted) co_return;
    _armPaymentDeadline();
    QCoro::Task<void> running = _runDirectSberFinancialOperation();
    co_await std::move(running);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("The direct Sber payment could not start: ") + QString::fromUtf8(e.what()));
    failed = true;
  }
  if (!failed) co_return;
  // Once the request may have gone out, an exception says nothing about the money, so the outcome
  // is recovered instead of being reported as a failure.
  if (directRequestMayHaveBeenSent && _mounted) {
    QCoro::Task<void> recovering = _startDirectSberRecovery();
    co_await std::move(recovering);
    co_return;
  }
  directOperationFinalized = true;
  QCoro::Task<void> closing = _closeDirectSberTransport();
  co_await std::move(closing);
  if (_mounted) {
    isConnecting = false;
    isWaiting = false;
    isRecovering = false;
    isFailed = false;
    isSucceeded = false;
    // hasError is set and isFailed stays false: the operation could not be prepared, which is
    // different from a refusal.
    hasError = true;
    statusMessage = directRunNotPreparedText;
    setState();
  }
  if (!_config.recoverOnly) _reportPaymentFail();
}

// -- The financial operation ---------------------------------------------------

QCoro::Task<void> BankPaymentSheetState::_runDirectSberFinancialOperation() {
  // Connects, marks the journal, writes the request, then reads frames until a final answer
  // arrives. Each way out depends on whether the request may have been sent: before that point a
  // failure is final, after it the outcome has to be recovered.
  if (!directRequestId || directOperationFinalized) co_return;
  auto self = shared_from_this();
  const sales::PrinterDevice device = _directSberDevice();
  if (_mounted) {
    isConnecting = true;
    isWaiting = false;
    isRecovering = false;
    hasError = false;
    isFailed = false;
    statusMessage.reset();
    setState();
  }
  bool failed = false;
  try {
    QCoro::Task<std::unique_ptr<QTcpSocket>> connecting = connectSberTerminal(device, directConnectMs);
    std::unique_ptr<QTcpSocket> opened = co_await std::move(connecting);
    _directSocket = std::shared_ptr<QTcpSocket>(opened.release());
    _directReader = std::make_shared<SberFrameReader>();
    _directReader->attach(_directSocket.get());
    receiveBuffer.clear();
    // The sheet closed or the operation ended during the connection attempt. The request has not
    // been written, so closing the connection is enough.
    if (!_mounted || directOperationFinalized) {
      QCoro::Task<void> closing = _closeDirectSberTransport();
      co_await std::move(closing);
      co_return;
    }
    if (cancelRequested) {
      QCoro::Task<void> failing = _showDirectSberConnectionFailureBeforeSend();
      co_await std::move(failing);
      co_return;
    }

    // On disk before the first byte of the request.
    directRequestMayHaveBeenSent = true;
    // The flag in memory is already true when this mark is written. If the write fails, the run
    // goes to recovery even though no byte was sent: it errs towards asking the terminal rather
    // than sending again.
    Json mark = {{"status", "processing"}, {"requestMayHaveBeenSent", true}, {"requestSentDateTime", u8(books::nowText())}};
    store::Pending<void> write;
    // Published before the write starts, so that a cancellation arriving at any point during it
    // can wait for its end before reading the record.
    directJournalWrite = write;
    QCoro::Task<void> marking = BankTerminalService().updateDirectSberOperation(device, std::move(mark));
    auto filling = directRunFillPending(std::move(marking), write);
    std::exception_ptr markError;
    try {
      co_await write;
    } catch (...) {
      // Kept rather than thrown at once: the shared Pending must be cleared and a cancellation
      // honoured first.
      markError = std::current_exception();
    }
    directJournalWrite.reset();
    _directSberStep("processing");
    // The request is still unwritten here, and this is the last chance to stop it. A purchase's
    // cancellation has already set directOperationFinalized and deals with the record itself, so
    // what goes on to recovery from here is a cancelled refund.
    if (!_mounted || cancelRequested || directOperationFinalized) {
      QCoro::Task<void> closing = _closeDirectSberTransport();
      co_await std::move(closing);
      if (_mounted && cancelRequested && !directOperationFinalized) {
        QCoro::Task<void> recovering = _startDirectSberRecovery();
        co_await std::move(recovering);
      }
      co_return;
    }
    if (markError) std::rethrow_exception(markError);

    const QByteArray request = _terminal.createTLVMessageForTerminal(
        _config.operationCode, *_config.paymentCheck, _config.fiscalGroup ? *_config.fiscalGroup : sales::FiscalGroup{},
        _directSberAmountKopecks(), quint32(*directRequestId));
    // A short write counts as a failure as well. Part of the request may have left, so the
    // exception leads to recovery and not to a second attempt.
    if (!_directSocket || _directSocket->write(request) != request.size())
      throw TerminalSocketError(QStringLiteral("Sber terminal write failed"));
    _directSocket->flush();
    if (_mounted) {
      isConnecting = false;
      isWaiting = true;
      statusMessage = sheet_texts::waiting;
      setState();
    }

    const QString ern = _directSberErn();
    const QString sender = QString::fromLatin1(ttkSenderId);
    while (!directOperationFinalized) {
      // The local pointer keeps the reader alive during the wait, because closing the transport
      // drops the member.
      std::shared_ptr<SberFrameReader> reader = _directReader;
      QCoro::Task<QByteArray> reading = readDirectSberFrame(reader.get());
      const QByteArray frame = co_await std::move(reading);
      if (directOperationFinalized) break;
      // A frame without the reply markers in its third and fourth bytes is skipped. The length is
      // tested first so that reading those bytes stays in range.
      if (frame.size() < 4 || quint8(frame[2]) != ttkReplyMarker0 || quint8(frame[3]) != ttkMarker1) continue;
      const TlvRecords records = _terminal.decodeTLVStrict(frame);
      const auto kind = tlvTagValue(records, QStringLiteral("81"));
      const auto frameSender = tlvTagValue(records, QStringLiteral("82"));
      const auto frameErn = tlvTagValue(records, QStringLiteral("83"));
      const auto answerId = _terminal.getDirectSberResponseRequestId(records);
      // A reply that carries no request id is accepted; one that carries a different id is not.
      const bool idFits = !answerId || qint64(*answerId) == *directRequestId;
      if (kind == QStringLiteral("INF")) {
        // The terminal's identity is learnt from a notice only when sender and reference are both
        // present and equal. The final answer below is treated more leniently: there, a missing
        // tag passes.
        if (frameSender == sender && frameErn == ern && idFits) {
          Json identity = Json::object();
          if (const auto number = tlvTagValue(records, QStringLiteral("9D"))) identity["bankTerminalNumber"] = u8(*number);
          if (const auto merchant = tlvTagValue(records, QStringLiteral("90"))) identity["bankMerchantId"] = u8(*merchant);
          // A failure to store the identity is caught here, because in the outer handler it would
          // break off a running payment and start recovery.
          try {
            QCoro::Task<void> remembering = SberCancellationService::shared().rememberIdentity(device, identity);
            co_await std::move(remembering);
          } catch (const std::exception& e) {
            debugLog(QStringLiteral("Could not remember the Sber terminal's identity: ") + QString::fromUtf8(e.what()));
          }
          if (!identity.empty()) {
            QCoro::Task<void> noting = _tryUpdateDirectSberOperation(identity);
            co_await std::move(noting);
          }
        }
        // A cancel or a recovery may have begun meanwhile: the journal only moves forward.
        if (directOperationFinalized || cancelRequested || directRecoveryRunning) break;
        const qint64 waiting = direct::waitingTimeOf(records);
        const auto statusText = tlvTagValue(records, QStringLiteral("1F71"));
        Json patch = {{"status", "processing"},
                      {"terminalStatusId", directRunTextOrNull(tlvTagValue(records, QStringLiteral("1F70")))},
                      {"terminalStatusText", directRunTextOrNull(statusText)},
                      {"terminalTimeout", waiting}};
        QCoro::Task<void> noting = _tryUpdateDirectSberOperation(std::move(patch));
        co_await std::move(noting);
        // Tested a second time because the journal update above was another wait, during which a
        // cancellation may have come in.
        if (directOperationFinalized || cancelRequested || directRecoveryRunning) break;
        if (_mounted) {
          isConnecting = false;
          isWaiting = true;
          statusMessage = statusText && !statusText->isEmpty() ? *statusText : sheet_texts::waiting;
          setState();
        }
        // A waiting time of 0 means the terminal no longer waits for the customer, yet no verdict
        // has arrived. The exception leads to recovery, since the request was sent.
        if (waiting == 0) throw TerminalSocketError(QStringLiteral("Terminal stopped waiting before final financial response"));
        continue;
      }
      // The final answer repeats the operation code, so a "PUR" run takes a "PUR" frame and passes
      // over a "REF" one.
      if (kind != _config.operationCode) continue;
      if (frameSender && *frameSender != sender) continue;
      if (frameErn && *frameErn != ern) continue;
      if (!idFits) continue;
      Json result = _directSberOperationResult(records);
      // Without a clear yes or no the frame is not a verdict, and reading goes on.
      if (result["approved"].is_null()) continue;
      _directSberStep("answered");
      QCoro::Task<void> finalizing = _finalizeDirectSberOperation(std::move(result), QStringLiteral("original_response"));
      co_await std::move(finalizing);
      co_return;
    }
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("The direct Sber exchange ended: ") + QString::fromUtf8(e.what()));
    failed = true;
  }
  // If a cancellation or another path has already ended the operation, a broken read is just the
  // consequence of the closed connection and needs no handling.
  if (!failed || directOperationFinalized) co_return;
  if (!directRequestMayHaveBeenSent) {
    QCoro::Task<void> failing = _showDirectSberConnectionFailureBeforeSend();
    co_await std::move(failing);
  } else {
    QCoro::Task<void> recovering = _startDirectSberRecovery();
    co_await std::move(recovering);
  }
}

// -- The outcome ---------------------------------------------------------------

QCoro::Task<void> BankPaymentSheetState::_finalizeDirectSberOperation(Json result, QString resolution) {
  // This test and the setting of the flag below have no wait between them, so of two callers
  // arriving with a result just one gets through.
  if (directOperationFinalized) co_return;
  auto self = shared_from_this();
  const sales::PrinterDevice device = _directSberDevice();
  // Stopped before the first wait, so that the deadline cannot expire on an operation that already
  // has its answer.
  _paymentDeadline.stop();
  const bool approved = isTrue(result, "approved");
  const bool refund = _config.operationCode == QStringLiteral("REF");
  const DirectSberApprovalCodes codes = _directSberApprovalCodes(result, refund);
  const std::optional<QString> rrn = codes.rrn;
  const std::optional<QString> authCode = codes.authCode;
  directOperationFinalized = true;
  directRecoveryRunning = false;
  isWaiting = false;
  isConnecting = false;
  isRecovering = false;
  QCoro::Task<void> closing = _closeDirectSberTransport();
  co_await std::move(closing);

  Json patch = Json::object();
  patch["status"] = approved ? "success" : "failed";
  for (const char* key : {"bankTerminalNumber", "bankMerchantId", "responseCode", "approve", "visualResponse",
                          "errorCode", "errorText", "failureReason"}) {
    patch[key] = memberOrNull(result, key);
  }
  patch["paymentSuccess"] = approved;
  patch["paymentError"] = !approved;
  patch["rrn"] = directRunTextOrNull(rrn);
  patch["authCode"] = directRunTextOrNull(authCode);
  patch["resolution"] = u8(resolution);
  patch["completedDateTime"] = u8(books::nowText());
  // An approval is stored as "success" with this set, before the check is committed: if the
  // program stops in between, the journal still shows an approved operation whose check is
  // outstanding. A refusal is stored as "failed" with false.
  patch["pendingLocalCommit"] = approved;
  QCoro::Task<void> writing = _tryUpdateDirectSberOperation(std::move(patch));
  co_await std::move(writing);
  if (approved) _directSberStep("success");

  if (_mounted) {
    isFailed = !approved;
    isSucceeded = approved;
    if (approved) {
      statusMessage = refund ? sheet_texts::refundSucceeded : sheet_texts::purchaseSucceeded;
    } else if (const auto text = textAt(result, "errorText")) {
      // For a refusal the error text comes first, then the terminal's display text; with neither,
      // no message is set.
      statusMessage = *text;
    } else if (const auto visual = textAt(result, "visualResponse")) {
      statusMessage = *visual;
    } else {
      statusMessage.reset();
    }
    setState();
  }
  // The outcome is settled and journalled by now, so a failure to remember the identity is
  // ignored.
  try {
    QCoro::Task<void> remembering = SberCancellationService::shared().rememberIdentity(device, result);
    co_await std::move(remembering);
  } catch (const std::exception&) {
  }

  if (!approved) {
    _reportPaymentFail();
    co_return;
  }
  // Committing needs the check to be at the revision the operation started from. With no record
  // there is nothing to compare, and the commit is tried.
  const std::optional<Json> record = BankTerminalService().loadDirectSberOperation(device);
  if (!record || _directSberStoredRevisionMatchesCurrentCheck(*record)) {
    QCoro::Task<bool> committing = _commitDirectSberApproval(authCode, rrn);
    const bool committed = co_await std::move(committing);
    if (!committed) {
      // The bank's approval stands even if the opener could not commit it. The sheet stays in its
      // succeeded state, changes the text, and does not report a failure that could prompt a
      // second charge.
      if (_mounted) {
        statusMessage = refund ? QStringLiteral("Возврат подтверждён банком. Состояние чека будет восстановлено без "
                                                "повторной операции.")
                               : QStringLiteral("Оплата подтверждена банком. Завершение чека будет восстановлено без "
                                                "повторного списания.");
        setState();
      }
    }
  } else if (!refund && record) {
    // For a purchase on a changed check the approval is handed over to be voided. That path
    // reports a failure to the opener, so the delayed close below is skipped.
    QCoro::Task<void> settling = _settleStrandedDirectSberApproval(*record, false);
    co_await std::move(settling);
    co_return;
  } else if (_mounted) {
    // Reached for refunds alone: a purchase with a changed check left through the branch above. A
    // refund is not voided automatically, so the user is sent to have it reconciled.
    statusMessage = QStringLiteral("Банк подтвердил операцию, но чек был изменён после её начала. Повторять "
                                   "оплату/возврат нельзя. Обратитесь к администратору для сверки и завершения этого чека.");
    setState();
  }
  if (_mounted) _closeLater(approvedCloseMs);
}

// An approved purchase whose check changed since it began can never be
// committed: the queue voids it once the terminal confirms it, and the
// terminal is free for the next payment.
QCoro::Task<void> BankPaymentSheetState::_settleStrandedDirectSberApproval(Json record, bool previousOperation) {
  auto self = shared_from_this();
  const sales::PrinterDevice device = _directSberDevice();
  SberCancellationService& queue = SberCancellationService::shared();
  // As with a stale purchase, queued before it is marked failed. Once cancellationRequested is
  // stored, _tryUpdateDirectSberOperation leaves the record alone.
  QCoro::Task<void> queueing = queue.queueDirect(device, record);
  co_await std::move(queueing);
  Json patch = {{"status", "failed"}, {"cancellationRequested", true}, {"pendingLocalCommit", false}};
  QCoro::Task<bool> marking = BankTerminalService().updateDirectSberOperationIfCurrent(device, record, std::move(patch));
  co_await std::move(marking);
  queue.activeDeviceKeys.erase(SberCancellationService::deviceKey(device));
  const QString text = QStringLiteral(
      "Банк подтвердил оплату, но чек был изменён после её начала. Оплата будет отменена на терминале; повторите "
      "оплату.");
  // True when the approval belongs to an operation found in the journal and not to the one this
  // sheet was opened for; its ending is then shown as a recovery result.
  if (previousOperation) {
    _finishPreviousDirectSberRecovery(text, true);
    co_return;
  }
  if (_mounted) {
    // Finalizing has already shown success, so both flags must be turned round before the opener
    // is told of a failure.
    isSucceeded = false;
    isFailed = true;
    statusMessage = text;
    setState();
  }
  _reportPaymentFail();
}

// Ends an operation whose request was never written. No recovery is needed, so the journal gets a
// final "failed" with the reason: a cancellation or a failed connection.
QCoro::Task<void> BankPaymentSheetState::_showDirectSberConnectionFailureBeforeSend() {
  if (directOperationFinalized) co_return;
  auto self = shared_from_this();
  directOperationFinalized = true;
  directRecoveryRunning = false;
  isConnecting = false;
  isWaiting = false;
  QCoro::Task<void> closing = _closeDirectSberTransport();
  co_await std::move(closing);
  Json patch = {{"status", "failed"},
                {"paymentSuccess", false},
                {"paymentError", true},
                {"failureReason", cancelRequested ? "cancelled_before_send" : "connection_failed_before_send"},
                {"completedDateTime", u8(books::nowText())},
                {"pendingLocalCommit", false}};
  QCoro::Task<void> writing = _tryUpdateDirectSberOperation(std::move(patch));
  co_await std::move(writing);
  if (_mounted) {
    isRecovering = false;
    if (cancelRequested) {
      // A cancellation is shown as a failed operation with its own text, a failed connection as an
      // error without one.
      isFailed = true;
      statusMessage = QStringLiteral("Операция отменена до отправки в терминал.");
    } else {
      hasError = true;
      statusMessage.reset();
    }
    setState();
  }
  _reportPaymentFail();
}

// -- Cancel --------------------------------------------------------------------

// A cancellation waits for the operation's journal record to be written; a failed write does not stop it.
QCoro::Task<void> BankPaymentSheetState::_awaitDirectJournalWrite() {
  if (!directJournalWrite) co_return;
  // A copy is waited on, because the run resets the member as soon as its write ends.
  store::Pending<void> writing = *directJournalWrite;
  try {
    co_await writing;
  } catch (...) {
  }
}

QCoro::Task<void> BankPaymentSheetState::_requestDirectSberPurchaseCancellation() {
  // Cancelling a purchase does not wait for the terminal's verdict: the record goes to the
  // cancellation queue and the sheet closes. A purchase that is already decided is left as it is.
  if (cancelRequested || directOperationFinalized || isSucceeded || isFailed) co_return;
  auto self = shared_from_this();
  const sales::PrinterDevice device = _directSberDevice();
  // Both flags are set before the first wait, so a second tap does nothing and the run stops at
  // its next test.
  cancelRequested = true;
  directOperationFinalized = true;
  setState();
  QCoro::Task<void> journalled = _awaitDirectJournalWrite();
  co_await std::move(journalled);
  bool saved = true;
  try {
    BankTerminalService service;
    const std::optional<Json> record = service.loadDirectSberOperation(device);
    if (record && textAt(*record, "tag") == QStringLiteral("PUR")) {
      const QString status = textAt(*record, "status").value_or(QString());
      // A record that already says "success" or "failed" has its outcome and is not queued.
      if (status != QStringLiteral("success") && status != QStringLiteral("failed")) {
        QCoro::Task<void> queueing = SberCancellationService::shared().queueDirect(device, *record);
        co_await std::move(queueing);
        Json patch = {{"status", "failed"}, {"pendingLocalCommit", false}, {"cancellationRequested", true}};
        QCoro::Task<bool> marking = service.updateDirectSberOperationIfCurrent(device, *record, std::move(patch));
        co_await std::move(marking);
      }
    }
    QCoro::Task<void> closing = _closeDirectSberTransport();
    co_await std::move(closing);
    SberCancellationService::shared().activeDeviceKeys.erase(SberCancellationService::deviceKey(device));
    _directSberStep("cancelled");
    if (_mounted) {
      SberCancellationService::Devices devices;
      if (AppStateModel* app = AppStateModel::instance()) devices = app->getDevicesOfType({QStringLiteral("BANK_TERMINAL")});
      // If the app lists no bank terminals, the queue still gets the one this sheet worked with.
      if (devices.empty()) devices.push_back(std::make_shared<sales::PrinterDevice>(device));
      // The pass is not awaited, so the sheet closes without waiting for the queue to work through
      // its cancellations.
      auto pass = SberCancellationService::shared().resume(std::move(devices));
    }
    QCoro::Task<void> closingSheet = _closeCancelledSheet();
    co_await std::move(closingSheet);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not save the card payment's cancellation: ") + QString::fromUtf8(e.what()));
    saved = false;
  }
  if (saved) co_return;
  // The cancellation was not stored, so both flags go back; otherwise the test at the top would
  // turn away the retry the message asks for.
  cancelRequested = false;
  directOperationFinalized = false;
  if (_mounted) {
    statusMessage = QStringLiteral("Не удалось сохранить отмену. Повторите попытку.");
    setState();
  }
}

QCoro::Task<void> BankPaymentSheetState::_requestDirectRefundCancellation() {
  // A refund's cancellation is not queued. directOperationFinalized stays false on purpose,
  // because _showDirectSberConnectionFailureBeforeSend returns at once when it is set.
  if (cancelRequested || directOperationFinalized || isSucceeded || isFailed) co_return;
  auto self = shared_from_this();
  cancelRequested = true;
  setState();
  QCoro::Task<void> journalled = _awaitDirectJournalWrite();
  co_await std::move(journalled);
  if (_mounted) {
    isConnecting = false;
    isWaiting = true;
    isRecovering = directRequestMayHaveBeenSent;
    statusMessage = directRequestMayHaveBeenSent ? sheet_texts::cancellingAndChecking : QStringLiteral("Отменяем операцию...");
    setState();
  }
  QCoro::Task<void> closing = _closeDirectSberTransport();
  co_await std::move(closing);
  // A refund that may have reached the terminal can still have been carried out, so its outcome is
  // asked for. One that was never sent is recorded as cancelled before sending.
  if (directRequestMayHaveBeenSent) {
    QCoro::Task<void> recovering = _startDirectSberRecovery();
    co_await std::move(recovering);
  } else {
    QCoro::Task<void> failing = _showDirectSberConnectionFailureBeforeSend();
    co_await std::move(failing);
  }
}

}  // namespace zelmora::bank
