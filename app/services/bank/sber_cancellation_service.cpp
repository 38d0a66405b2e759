/*
 * Keeps a stored queue of payments to be cancelled and drives each one to an end. queueDirect and
 * queueTrellion store a task; resume, beforePayment and deliverTrellion then pass it to step(),
 * which asks the terminal or Trellion what happened and saves each advance, so a restart continues
 * from the store. A task moves from "pending" or "checking" to "complete", or to "review" when the
 * answers do not settle it. _settlingKeys and activeDeviceKeys keep two operations off one
 * terminal, and the totals checks at the end respect the same sets.
 */
#include "services/bank/sber_cancellation_service.h"

#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/bank_operation_sync_store.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/held_set_key.h"
#include "services/bank/sber_cancellation_transport.h"
#include "services/store/hive_write_protector.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zelmora::bank {

namespace {

using books::isTrue;
using books::memberOrNull;
using books::textAt;

// Tasks and terminal identities share the information box; the prefixes keep them apart, one
// followed by the session id, the other by the device key.
constexpr auto cancellationTaskPrefix = "sberCancellation_";
constexpr auto cancellationIdentityPrefix = "sberIdentity_";

// The stored cancellation tasks `keep` takes, in key order.
template <class Keep>
std::vector<Json> storedSberCancellationTasks(Keep keep) {
  std::vector<Json> out;
  const store::Box* box = books::informationBox();
  if (!box) return out;
  const QString prefix = QString::fromLatin1(cancellationTaskPrefix);
  const std::vector<store::Key> keys = box->keys();
  // The keys are sorted, so those with the prefix lie side by side: the search jumps to the first
  // and stops at the first that differs. Only the tasks `keep` accepts are converted, and the
  // results are copies that later saves do not change.
  for (auto it = std::lower_bound(keys.begin(), keys.end(), store::Key(prefix));
       it != keys.end() && !it->isInt() && it->text().startsWith(prefix); ++it) {
    const store::Value* v = box->peek(*it);
    if (v && v->isMap() && keep(*v)) out.push_back(v->toJson());
  }
  return out;
}

bool cancellationCodeIs(const Json& result, const char* key, const char* code) {
  return textAt(result, key) == QString::fromLatin1(code);
}

// Three answers: true, false, or none when the reply gives no boolean. None must not be read as a
// refusal, since the operation may still have happened.
std::optional<bool> approvedOf(const Json& result) {
  const Json& a = memberOrNull(result, "approved");
  if (!a.is_boolean()) return std::nullopt;
  return a.get<bool>();
}

}  // namespace

SberCancellationService::SberCancellationService()
    : _service(std::make_unique<BankTerminalService>()), _transport(std::make_unique<SberCancellationTransport>()) {}

SberCancellationService& SberCancellationService::shared() {
  static SberCancellationService* instance = new SberCancellationService();
  return *instance;
}

void SberCancellationService::resetForTests() {
  activeDeviceKeys.clear();
  _settlingKeys.clear();
  _shiftTotalsKeys.clear();
  _resuming = false;
}

// The device id is preferred; without one, address and port stand in, and missing parts become
// "null". Prefix p, organization o and id 7 give "p_o_7"; with only port 9000 known it is
// "null_null_null:9000". Queued tasks and stored identities are found by this text, so changing
// its form would orphan them.
QString SberCancellationService::deviceKey(const sales::PrinterDevice& device) {
  const QString none = QStringLiteral("null");
  const QString last = device.id ? *device.id
                                 : device.ipAddress.value_or(none) + u':' +
                                       (device.port ? QString::number(*device.port) : none);
  return device.cloudPrefix.value_or(none) + u'_' + device.organizationId.value_or(none) + u'_' + last;
}

QString SberCancellationService::_key(const QString& sessionId) {
  return QString::fromLatin1(cancellationTaskPrefix) + sessionId;
}

Json SberCancellationService::_copy(const Json& value) { return parseJson(jsonText(value)); }

bool SberCancellationService::hasIntent(const QString& sessionId) const {
  const store::Box* box = books::informationBox();
  return box && box->containsKey(store::Key(_key(sessionId)));
}

std::vector<Json> SberCancellationService::tasks() const {
  return storedSberCancellationTasks([](const store::Value&) { return true; });
}

// Judges by the state alone, so a task whose cancellation the terminal has scheduled is still
// listed and stepped. _isOpen leaves it out when asking whether a payment must wait.
std::vector<Json> SberCancellationService::_openTasks() const {
  return storedSberCancellationTasks([](const store::Value& v) {
    const store::Value* state = v.find(QStringLiteral("state"));
    return state && state->isText() && (state->textRef() == u"pending" || state->textRef() == u"checking");
  });
}

QCoro::Task<void> SberCancellationService::save(Json& task) {
  task["updatedDateTime"] = u8(books::nowText());
  const QString sessionId = textAt(task, "sessionId").value_or(QString());
  // The copy is taken before the first suspension, so the box and the sync record get the same
  // content even if the task changes meanwhile. If the box write throws, nothing is recorded for
  // sync.
  const Json stored = _copy(task);
  QCoro::Task<void> put = store::HiveWriteProtector::safePut(books::requireInformationBox(), store::Key(_key(sessionId)),
                                                             store::Value::fromJson(stored));
  co_await std::move(put);
  QCoro::Task<void> recording = BankOperationSyncService::shared().recordCancellation(stored);
  co_await std::move(recording);
}

QCoro::Task<void> SberCancellationService::_complete(Json& task, const char* resolution) {
  task["state"] = "complete";
  task["resolution"] = resolution;
  QCoro::Task<void> saving = save(task);
  co_await std::move(saving);
}

// "review" is neither pending nor checking: later passes leave the task alone, and it no longer
// holds back payments.
QCoro::Task<void> SberCancellationService::_review(Json& task, const char* error) {
  task["state"] = "review";
  task["error"] = error;
  QCoro::Task<void> saving = save(task);
  co_await std::move(saving);
}

QCoro::Task<void> SberCancellationService::queueDirect(sales::PrinterDevice device, Json journal) {
  const auto sessionId = textAt(journal, "sessionId");
  if (!sessionId) throw std::invalid_argument("A direct journal record without a text sessionId");
  // The first request for a session wins; a repeat must not reset a task that has already
  // advanced.
  if (hasIntent(*sessionId)) co_return;
  Json task = _copy(journal);
  task["kind"] = "direct";
  task["deviceKey"] = u8(deviceKey(device));
  task["device"] = device.toJson();
  // A request that was never sent moved no money, so its task is stored as complete at once. It is
  // still stored, so hasIntent knows of the session.
  task["state"] = isTrue(journal, "requestMayHaveBeenSent") ? "pending" : "complete";
  task["requestedAt"] = u8(books::nowText());
  // "Check 12345678" gives "Check 1234". The terminal is asked about the payment by this number,
  // so it must be cut as it was for the payment.
  task["ern"] = u8(textAt(journal, "checkHumanName").value_or(QString()).left(10));
  QCoro::Task<void> saving = save(task);
  co_await std::move(saving);
}

QCoro::Task<void> SberCancellationService::queueTrellion(sales::PrinterDevice trellion, QString sessionId) {
  if (hasIntent(sessionId)) co_return;
  Json task = Json::object();
  task["sessionId"] = u8(sessionId);
  task["kind"] = "trellion";
  task["state"] = "pending";
  task["device"] = trellion.toJson();
  task["requestedAt"] = u8(books::nowText());
  QCoro::Task<void> saving = save(task);
  co_await std::move(saving);
}

// Guards against reversing on the wrong terminal. A task without a terminal number never matches;
// a task without a merchant id is matched by the number alone.
bool SberCancellationService::_identityMatches(const Json& task, const Json& reply) {
  const auto number = textAt(task, "bankTerminalNumber");
  if (!number || textAt(reply, "bankTerminalNumber") != number) return false;
  const Json& merchant = memberOrNull(task, "bankMerchantId");
  if (merchant.is_null()) return true;
  return books::sameValue(merchant, memberOrNull(reply, "bankMerchantId"));
}

bool SberCancellationService::_isOpen(const Json& task) {
  const auto state = textAt(task, "state");
  return (state == QStringLiteral("pending") || state == QStringLiteral("checking")) &&
         !isTrue(task, "terminalCancellationScheduled");
}

Json SberCancellationService::knownIdentity(const sales::PrinterDevice& device) const {
  const store::Box* box = books::informationBox();
  if (!box) return Json::object();
  return books::boxMap(*box, QString::fromLatin1(cancellationIdentityPrefix) + deviceKey(device)).value_or(Json::object());
}

QCoro::Task<void> SberCancellationService::rememberIdentity(sales::PrinterDevice device, Json result) {
  const Json& number = memberOrNull(result, "bankTerminalNumber");
  // A reply without a terminal number leaves the identity stored earlier in place.
  if (number.is_null()) co_return;
  Json identity = Json::object();
  identity["bankTerminalNumber"] = number;
  identity["bankMerchantId"] = memberOrNull(result, "bankMerchantId");
  QCoro::Task<void> put = store::HiveWriteProtector::safePut(
      books::requireInformationBox(), store::Key(QString::fromLatin1(cancellationIdentityPrefix) + deviceKey(device)),
      store::Value::fromJson(identity));
  co_await std::move(put);
}

// Prefers the device as configured now, so a terminal that was given a new address is still
// reached. The copy saved in the task serves when the list no longer holds it.
sales::PrinterDevice SberCancellationService::_device(const Json& task, const Devices& devices) const {
  const Json& map = memberOrNull(task, "device");
  if (!map.is_object()) throw std::invalid_argument("A cancellation task without a device");
  const auto id = textAt(map, "_id");
  for (const auto& d : devices) {
    if (d && d->id == id && d->cloudPrefix == textAt(map, "cloudPrefix") &&
        d->organizationId == textAt(map, "organizationId")) {
      return *d;
    }
  }
  return *sales::PrinterDevice::fromJson(map, id);
}

// The task and device are taken by value and live in this coroutine's frame, so the step methods
// can hold the task by reference across their waits. The caller's copy does not change; it has to
// read the store again to see the result.
QCoro::Task<void> SberCancellationService::step(Json task, sales::PrinterDevice device) {
  if (textAt(task, "kind") == QStringLiteral("trellion")) {
    QCoro::Task<void> stepping = _stepTrellion(task, device);
    co_await std::move(stepping);
  } else {
    QCoro::Task<void> stepping = _stepDirect(task, device);
    co_await std::move(stepping);
  }
}

QCoro::Task<void> SberCancellationService::_stepTrellion(Json& task, sales::PrinterDevice trellion) {
  const auto state = textAt(task, "state");
  if (state != QStringLiteral("pending") && state != QStringLiteral("checking")) co_return;
  const QString sessionId = textAt(task, "sessionId").value_or(QString());
  QCoro::Task<std::optional<Json>> stopping = _service->stopSberPaymentThroughTrellion(trellion, sessionId, true);
  const std::optional<Json> reply = co_await std::move(stopping);
  // Without a usable reply the task stays as it was and a later pass asks again.
  if (!reply || !reply->is_object()) co_return;
  // Either Trellion has taken over the cancellation or the payment has failed; in both cases
  // nothing is left to do here.
  if (isTrue(*reply, "cancellationRequested") ||
      textAt(*reply, "status").value_or(QString()).toLower() == QStringLiteral("failed")) {
    QCoro::Task<void> completing = _complete(task, "owned_by_trellion");
    co_await std::move(completing);
  }
}

// One pass asks about an earlier cancellation if there was one, then about the original payment,
// and only when that is still approved sends a cancellation. Each retry answer ends the pass with
// the task still open, because acting on an unknown state could reverse twice.
QCoro::Task<void> SberCancellationService::_stepDirect(Json& task, sales::PrinterDevice device) {
  const auto state = textAt(task, "state");
  if (state != QStringLiteral("pending") && state != QStringLiteral("checking")) co_return;
  const auto created = DateTime::tryParse(textAt(task, "createdDateTime").value_or(QString()));
  // A missing or unreadable creation time counts as expired, so that an absent history entry is
  // not taken as proof that nothing was paid.
  const bool expired = !created || appClock().nowUtc().differenceUs(*created) > historyWindowUs;
  const bool prepared = isTrue(task, "cancellationPrepared");
  Json prep;
  // A cancellation may have reached the terminal before its answer was lost. Its own ERN and
  // request id are asked for first.
  if (prepared) {
    const Json& id = memberOrNull(task, "cancellationRequestId");
    QCoro::Task<Json> asking = _transport->query(device, textAt(task, "cancellationErn").value_or(QString()),
                                                 id.is_number() ? quint32(id.get<qint64>()) : 0u);
    prep = co_await std::move(asking);
    if (SberCancellationTransport::isRetry(prep)) co_return;
    if (approvedOf(prep) == true) {
      if (_identityMatches(task, prep)) {
        QCoro::Task<void> done = _complete(task, "reversed");
        co_await std::move(done);
      } else {
        QCoro::Task<void> done = _review(task, "terminal_identity_mismatch");
        co_await std::move(done);
      }
      co_return;
    }
    // With these codes the original payment still has to be asked about. Any other refusal goes to
    // review.
    if (!cancellationCodeIs(prep, "errorCode", "4311") && !cancellationCodeIs(prep, "errorCode", "4316") &&
        !cancellationCodeIs(prep, "errorCode", "4118") && !cancellationCodeIs(prep, "responseCode", "B4")) {
      QCoro::Task<void> done = _review(task, "cancellation_declined");
      co_await std::move(done);
      co_return;
    }
  }

  const Json& requestIdJson = memberOrNull(task, "requestId");
  QCoro::Task<Json> asking = _transport->query(device, textAt(task, "ern").value_or(QString()),
                                               requestIdJson.is_number() ? quint32(requestIdJson.get<qint64>()) : 0u);
  const Json st = co_await std::move(asking);
  if (SberCancellationTransport::isRetry(st)) co_return;

  if (!_identityMatches(task, st)) {
    const bool requestDiffers = !books::sameValue(memberOrNull(st, "requestId"), requestIdJson) &&
                                !isTrue(st, "requestIdMatched");
    // A task that never learnt its terminal may adopt the identity from this reply, but only if
    // the reply is approved, names both terminal and merchant, belongs to the request and has the
    // same amount. For a task of 150000 kopecks, a reply of 149900 goes to review. A task that
    // already has a number never changes it.
    if (textAt(task, "bankTerminalNumber") || approvedOf(st) != true || !textAt(st, "bankTerminalNumber") ||
        !textAt(st, "bankMerchantId") || requestDiffers ||
        !books::sameValue(memberOrNull(st, "amountKopecks"), memberOrNull(task, "operationAmountKopecks"))) {
      QCoro::Task<void> done = _review(task, "terminal_identity_missing_or_changed");
      co_await std::move(done);
      co_return;
    }
    task["bankTerminalNumber"] = st["bankTerminalNumber"];
    task["bankMerchantId"] = st["bankMerchantId"];
    QCoro::Task<void> saving = save(task);
    co_await std::move(saving);
  }

  if (cancellationCodeIs(st, "errorCode", "4316")) {
    // The state stays open, so later passes keep asking, but _isOpen turns false and new payments
    // on the terminal are no longer held up.
    task["terminalCancellationScheduled"] = true;
    QCoro::Task<void> saving = save(task);
    co_await std::move(saving);
    co_return;
  }
  if (approvedOf(st) != true) {
    // Code 4311 within the history window means there is nothing to reverse. After the window the
    // terminal may simply have forgotten the payment, so the task goes to review.
    if (expired && cancellationCodeIs(st, "errorCode", "4311")) {
      QCoro::Task<void> done = _review(task, "history_window_expired");
      co_await std::move(done);
    } else {
      QCoro::Task<void> done = _complete(task, "not_paid_or_already_reversed");
      co_await std::move(done);
    }
    co_return;
  }
  const auto rrn = textAt(st, "rrn");
  // The cancellation refers to the payment by its RRN, and a different amount means that another
  // operation was found.
  if (!rrn || !books::sameValue(memberOrNull(st, "amountKopecks"), memberOrNull(task, "operationAmountKopecks"))) {
    QCoro::Task<void> done = _review(task, "original_payment_mismatch");
    co_await std::move(done);
    co_return;
  }

  // An id allocated in an earlier pass but not yet marked as prepared is used again.
  bool freshId = memberOrNull(task, "cancellationRequestId").is_null();
  if (prepared) {
    // The earlier attempt must be known not to have taken effect, and the payment found must be
    // the one it was aimed at, before a new id is allocated.
    if (!cancellationCodeIs(prep, "errorCode", "4311")) co_return;  // the earlier cancellation is still open
    if (textAt(task, "cancellationOriginalRrn") != rrn) co_return;
    if (isTrue(task, "cancellationRejected")) {
      QCoro::Task<void> done = _review(task, "original_not_cancellable");
      co_await std::move(done);
      co_return;
    }
    freshId = true;  // the earlier cancellation never took effect
  }
  if (freshId) {
    QCoro::Task<quint32> allocating = _service->allocateDirectSberRequestId(device);
    const quint32 id = co_await std::move(allocating);
    task["cancellationRequestId"] = qint64(id);
  }
  task["cancellationErn"] = task["ern"];
  task["cancellationOriginalRrn"] = u8(*rrn);
  {
    QCoro::Task<void> saving = save(task);
    // The id and RRN are in the store before anything is sent, so a later pass can ask for exactly
    // this cancellation.
    co_await std::move(saving);
  }

  Json* held = &task;
  // The transport gets this as its step before sending. Once it is saved, an interrupted run finds
  // cancellationPrepared and asks before it sends again. `held` points into the frame of step(),
  // which outlives the exchange.
  auto beforeSend = [this, held]() -> QCoro::Task<void> {
    (*held)["cancellationPrepared"] = true;
    (*held)["state"] = "checking";
    QCoro::Task<void> saving = save(*held);
    co_await std::move(saving);
  };
  QCoro::Task<Json> cancelling = _transport->cancel(device, task, *rrn, beforeSend);
  const Json r = co_await std::move(cancelling);
  const auto approved = approvedOf(r);
  // No clear answer: the task remains "checking", and the next pass starts with the query for this
  // cancellation.
  if (SberCancellationTransport::isRetry(r) || !approved) co_return;
  if (*approved) {
    if (_identityMatches(task, r)) {
      QCoro::Task<void> done = _complete(task, "reversed");
      co_await std::move(done);
    }
    co_return;  // approved by another terminal: the next step asks again
  }
  if (cancellationCodeIs(r, "errorCode", "4118") || cancellationCodeIs(r, "responseCode", "B4")) {
    // Not final yet. The next pass completes the task if the payment is no longer approved, and
    // sends it to review if the payment stands and the cancellation is reported as 4311.
    task["cancellationRejected"] = true;
    QCoro::Task<void> saving = save(task);
    co_await std::move(saving);
    co_return;
  }
  QCoro::Task<void> done = _review(task, "cancellation_declined");
  co_await std::move(done);
}

// Steps this terminal's direct tasks and tells whether a payment may start. A busy terminal, a
// task still open or an exception all answer false, so a payment never starts on top of an
// unsettled cancellation.
QCoro::Task<bool> SberCancellationService::beforePayment(sales::PrinterDevice device) {
  const QString key = deviceKey(device);
  if (_settlingKeys.count(key) || activeDeviceKeys.count(key)) co_return false;
  HeldSetKey held(_settlingKeys, key);
  try {
    for (const Json& task : _openTasks()) {
      if (textAt(task, "kind") != QStringLiteral("direct") || textAt(task, "deviceKey") != key) continue;
      QCoro::Task<void> stepping = step(task, device);
      co_await std::move(stepping);
    }
    // Read again from the store, because step() worked on copies.
    for (const Json& task : _openTasks()) {
      if (textAt(task, "kind") == QStringLiteral("direct") && textAt(task, "deviceKey") == key && _isOpen(task)) {
        co_return false;
      }
    }
    co_return true;
  } catch (...) {
    co_return false;
  }
}

// Works in two parts: unfinished purchases that have gone stale are turned into tasks, then each
// open task gets one step. Terminals in use are passed over until the next call.
QCoro::Task<void> SberCancellationService::resume(Devices devices) {
  if (_resuming || !books::informationBox()) co_return;
  _resuming = true;
  // Clears the flag on every way out, exceptions included; a flag left set would block all later
  // passes.
  struct Flag {
    bool& f;
    ~Flag() { f = false; }
  } flag{_resuming};
  try {
    for (const auto& d : devices) {
      if (!d || d->communicationThroughTrellion == true || activeDeviceKeys.count(deviceKey(*d))) continue;
      const sales::PrinterDevice device = *d;
      const std::optional<Json> record = _service->loadDirectSberOperation(device);
      if (!record || textAt(*record, "tag") != QStringLiteral("PUR")) continue;
      const auto status = textAt(*record, "status");
      if (status == QStringLiteral("success") || status == QStringLiteral("failed")) continue;
      const auto created = DateTime::tryParse(textAt(*record, "createdDateTime").value_or(QString()));
      // A younger purchase may still be running. One without a readable time is left alone, since
      // its age is unknown.
      if (!created || appClock().nowUtc().differenceUs(*created) < stalePurchaseUs) continue;
      // Queued before the journal is marked failed. If the run stops in between, the next pass
      // finds the task already there and just marks the journal; the other order could lose the
      // cancellation.
      QCoro::Task<void> queueing = queueDirect(device, *record);
      co_await std::move(queueing);
      Json patch = Json::object();
      patch["status"] = "failed";
      patch["cancellationRequested"] = true;
      patch["pendingLocalCommit"] = false;
      QCoro::Task<bool> marking = BankTerminalService().updateDirectSberOperationIfCurrent(device, *record, patch);
      co_await std::move(marking);
    }
    // Finished tasks stay for good and a step leaves them as they are: the
    // snapshot holds the open ones only, so a pass does not grow with history.
    const std::vector<Json> snapshot = _openTasks();
    for (const Json& task : snapshot) {
      if (textAt(task, "kind") == QStringLiteral("trellion")) {
        QCoro::Task<void> delivering = deliverTrellion(textAt(task, "sessionId").value_or(QString()), devices);
        co_await std::move(delivering);
        continue;
      }
      const sales::PrinterDevice device = _device(task, devices);
      const QString key = deviceKey(device);
      // Tested right before the step, because earlier steps wait and a payment may have begun on
      // this terminal meanwhile.
      if (activeDeviceKeys.count(key) || _settlingKeys.count(key)) continue;
      HeldSetKey held(_settlingKeys, key);
      try {
        QCoro::Task<void> stepping = step(task, device);
        co_await std::move(stepping);
      } catch (...) {
        // The task stays as last saved; the next pass tries again.
      }
    }
  } catch (...) {
    // The pass ends early; the next one starts afresh.
  }
}

QCoro::Task<void> SberCancellationService::deliverTrellion(QString sessionId, Devices devices) {
  // The set also holds device keys, so the "box:" prefix keeps a session id from being taken for
  // one.
  const QString marker = QStringLiteral("box:") + sessionId;
  if (_settlingKeys.count(marker)) co_return;
  HeldSetKey held(_settlingKeys, marker);
  try {
    // The task is read afresh, since it may have been settled after the caller took its list; a
    // finished one passes through the step unchanged.
    const store::Box* box = books::informationBox();
    const std::optional<Json> stored = box ? books::boxMap(*box, _key(sessionId)) : std::nullopt;
    if (!stored) co_return;
    const sales::PrinterDevice trellion = _device(*stored, devices);
    QCoro::Task<void> stepping = step(_copy(*stored), trellion);
    co_await std::move(stepping);
  } catch (...) {
  }
}

QCoro::Task<Json> SberCancellationService::checkTotals(sales::PrinterDevice device, std::optional<qint64> timeoutMs) {
  const QString key = deviceKey(device);
  bool blocked = false;
  // Without a time limit, open cancellations are settled first, which may take several exchanges.
  // With a limit, the stored tasks are only looked at, so the time goes to the totals.
  if (!timeoutMs) {
    QCoro::Task<bool> settling = beforePayment(device);
    blocked = !co_await std::move(settling);
  } else {
    for (const Json& task : _openTasks()) {
      if (textAt(task, "kind") == QStringLiteral("direct") && textAt(task, "deviceKey") == key && _isOpen(task)) {
        blocked = true;
      }
    }
  }
  // The sets are tested again because another operation may have started during the wait above.
  // Nothing suspends between this test and the hold below, so no other operation can slip in.
  if (blocked || _settlingKeys.count(key) || activeDeviceKeys.count(key)) co_return SberCancellationTransport::retryAnswer();
  HeldSetKey held(activeDeviceKeys, key);
  QCoro::Task<Json> exchange = _transport->totals(device, timeoutMs);
  co_return co_await std::move(exchange);
}

// Answers with the first attempt's result, or with a retry answer after shiftAnswerMs, while the
// remaining attempts go on in the background. The key is held until they end, so a second call in
// that time gets a retry answer at once.
QCoro::Task<Json> SberCancellationService::checkTotalsForShift(sales::PrinterDevice device,
                                                               std::optional<sales::PrinterDevice> trellion) {
  const QString key = deviceKey(device);
  if (_shiftTotalsKeys.count(key)) co_return SberCancellationTransport::retryAnswer();
  _shiftTotalsKeys.insert(key);
  store::Pending<Json> answer;
  auto state = answer.state();
  const quint64 timer = appClock().callAfter(shiftAnswerMs, [state]() {
    if (state->done) return;
    state->value.emplace(SberCancellationTransport::retryAnswer());
    state->resumeWaiters();
  });
  QCoro::Task<void> attempts = _shiftAttempts(device, trellion, state, timer);
  Q_UNUSED(attempts);  // runs on by itself; the first answer wins
  co_return co_await answer;
}

// Everything is passed by value or shared pointer, because these attempts can outlive the call
// that started them.
QCoro::Task<void> SberCancellationService::_shiftAttempts(sales::PrinterDevice device,
                                                          std::optional<sales::PrinterDevice> trellion,
                                                          std::shared_ptr<store::Pending<Json>::State> answer,
                                                          quint64 timer) {
  const QString key = deviceKey(device);
  // Later results find the answer done and are dropped; the timer follows the same rule.
  auto give = [answer](const Json& value) {
    if (answer->done) return;
    answer->value.emplace(value);
    answer->resumeWaiters();
  };
  try {
    // Three tries of 60, 60 and 120 s with 1 s between them, about four minutes at most by these
    // limits. The loop goes on after the caller has its answer, until the totals are approved.
    for (const qint64 timeoutMs : {qint64(60000), qint64(60000), qint64(120000)}) {
      Json r;
      try {
        if (!trellion) {
          QCoro::Task<Json> totals = checkTotals(device, timeoutMs);
          r = co_await std::move(totals);
        } else {
          QCoro::Task<std::optional<Json>> totals = _service->sberCheckTotalsThroughTrellion(device, *trellion, timeoutMs);
          const std::optional<Json> reply = co_await std::move(totals);
          r = Json::object();
          r["approved"] = reply && isTrue(*reply, "paymentSuccess");
        }
      } catch (const std::exception& e) {
        debugLog(QStringLiteral("Sber totals failed: ") + QString::fromUtf8(e.what()));
        r = SberCancellationTransport::retryAnswer();
      }
      give(r);
      if (approvedOf(r) == true) break;
      if (timeoutMs != 120000) {
        QCoro::Task<void> pause = delay(1000);
        co_await std::move(pause);
      }
    }
  } catch (...) {
  }
  // The closing give() matters only if the loop broke off before any answer; otherwise it does
  // nothing. The key is released last, which lets the next shift check start.
  appClock().cancel(timer);
  give(SberCancellationTransport::retryAnswer());
  _shiftTotalsKeys.erase(key);
}

}  // namespace zelmora::bank
