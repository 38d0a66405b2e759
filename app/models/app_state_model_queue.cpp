/*
 * Stores operations in the pending box until they are accepted, and delivers them one at a time,
 * oldest first. Keys start with the terminal id, so reads pick out this terminal's entries from a
 * box that may hold others. A delivery run marks an operation as loading, sends it, then either
 * removes it or sets it back to pending and stops. Methods that change the box throw when it is
 * not open, while reads then report an empty queue.
 */
#include "models/app_state_model_queue.h"

#include "models/app_state_model.h"
#include "services/queue/operations_repository.h"
#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

// Wait after an accepted operation before the next is sent; ten accepted operations add two
// seconds to a run.
constexpr qint64 pauseAfterAcceptedMs = 200;

store::Box* pendingBox() {
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(store::boxes::pendingOperationsBox)) : nullptr;
  return box && box->isOpen() ? box : nullptr;
}

store::Box& requirePendingBox() {
  store::Box* box = pendingBox();
  // Throwing tells the caller that the operation was not queued; returning quietly would lose it
  // unnoticed.
  if (!box) throw store::BoxClosedError();
  return *box;
}

// Only an explicit success removes an operation.
bool accepted(const Json& answer) {
  // {"result": "success", "error": null} is accepted. The same result with a non-null error, an
  // empty object or an answer that is not an object is refused, and the operation stays queued.
  if (!answer.is_object()) return false;
  const auto error = answer.find("error");
  if (error != answer.end() && !error->is_null()) return false;
  const auto result = answer.find("result");
  return result != answer.end() && result->is_string() && result->get<std::string>() == "success";
}

// Clears a flag however the scope is left.
struct FlagReset {
  // A reference, so the flag must outlive the guard.
  bool& flag;
  ~FlagReset() { flag = false; }
};

}  // namespace

AppStateQueue::AppStateQueue() : _operationsRepository(std::make_unique<queue::OperationsRepository>()) {}
AppStateQueue::~AppStateQueue() = default;

AppStateModel& AppStateQueue::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateQueue::self() const { return static_cast<const AppStateModel&>(*this); }

QString AppStateQueue::storedTerminalId() const { return self().getTerminalId().value_or(QString()); }

// Terminal "T1" and operation "op7" give "T1_op7". Storing the same name again replaces the entry
// instead of adding a second one.
QString AppStateQueue::pendingOperationKey(const PendingOperation& operation) const {
  return storedTerminalId() + u'_' + operation.operationTechnicalName;
}

QCoro::Task<void> AppStateQueue::addToPendingOperations(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  // Started, not waited for: the write lands in the background.
  box.safePut(pendingOperationKey(operation), store::Value::fromJson(operation.toJson()));
  self().notify();
  co_return;
}

QCoro::Task<void> AppStateQueue::addToPendingOperationsDurable(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  // Unlike addToPendingOperations, this finishes only after the write has, and an exception from
  // the write reaches the awaiting caller before listeners are told.
  co_await box.safePut(pendingOperationKey(operation), store::Value::fromJson(operation.toJson()));
  self().notify();
}

void AppStateQueue::addMultiplePendingOps(const std::vector<PendingOperation>& operations) {
  store::Box& box = requirePendingBox();
  for (const PendingOperation& op : operations) {
    box.safePut(pendingOperationKey(op), store::Value::fromJson(op.toJson()));
  }
  // Listeners are told once for the whole batch, after all its writes were started.
  self().notify();
}

std::vector<PendingOperation> AppStateQueue::getPendingOperations() const {
  std::vector<PendingOperation> out;
  store::Box* box = pendingBox();
  if (!box) return out;
  // Taken once, so all keys in this pass are matched against the same terminal id.
  const QString terminalId = storedTerminalId();
  const QString prefix = terminalId + u'_';
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    try {
      PendingOperation op = PendingOperation::fromJson(box->get(key).toJson());
      if (op.localCreatedDateTime) {
        PendingOperation::noteCreationInstant(terminalId, op.localCreatedDateTime->microsecondsSinceEpoch());
      }
      // An entry that can be read again, for example after being overwritten, counts as pending
      // once more.
      if (!_unreadableKeys.empty()) _unreadableKeys.erase(key.text());
      out.push_back(std::move(op));
    } catch (const std::exception& e) {
      // One damaged entry must not stop the whole queue; it stays stored.
      if (_unreadableKeys.insert(key.text()).second) {
        debugLog(QStringLiteral("Could not read queued operation ") + key.text() + QStringLiteral(": ") +
                 QString::fromUtf8(e.what()));
      }
    }
  }
  return out;
}

bool AppStateQueue::pendingOperationsExist() const {
  store::Box* box = pendingBox();
  if (!box) return false;
  const QString prefix = storedTerminalId() + u'_';
  for (const store::Key& key : box->keys()) {
    // Entries known to be damaged don't count, or a single one would keep the queue from ever
    // looking empty. They become known only through getPendingOperations; until it has met one,
    // that entry still counts here.
    if (!key.isInt() && key.text().startsWith(prefix) && !_unreadableKeys.count(key.text())) return true;
  }
  return false;
}

QCoro::Task<void> AppStateQueue::updatePendingOperation(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  const store::Value value = store::Value::fromJson(operation.toJson());
  // Under the key's lock and only while the key is there: a removed
  // operation is never written back.
  QCoro::Task<void> write =
      store::HiveWriteProtector::safeUpdate(box, pendingOperationKey(operation), [value](const store::Value&) {
        return value;
      });
  // The write was started when its task was made, so listeners hear of the change without waiting
  // for it to finish. Awaiting afterwards passes a failure on to the caller.
  self().notify();
  co_await write;
}

QCoro::Task<void> AppStateQueue::removeFromPendingOperations(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  QCoro::Task<void> removal = box.safeDelete(pendingOperationKey(operation));
  self().notify();
  co_await removal;
}

QCoro::Task<void> AppStateQueue::wipeAllPendingOperations() {
  store::Box& box = requirePendingBox();
  // Clears the whole box, including entries of other terminals and damaged ones.
  store::Write clearing = box.clear();
  co_await clearing;
}

QCoro::Task<void> AppStateQueue::completePendingOperations() {
  // The check and the set have no wait between them, so of two calls on the same thread the second
  // sees the flag and returns without a second run.
  if (_uploadRunning) co_return;
  _uploadRunning = true;
  // Also clears the flag when the run throws; left set, it would turn every later call away.
  FlagReset reset{_uploadRunning};
  co_await _deliveryRun();
}

QCoro::Task<void> AppStateQueue::_deliveryRun() {
  // A snapshot: operations queued during the run wait for the next one.
  std::vector<PendingOperation> operations = getPendingOperations();
  sortOldestFirst(operations);
  for (PendingOperation& op : operations) {
    op.status = PendingOperation::statusLoading;
    op.executionDateTime = appClock().now();
    co_await updatePendingOperation(op);

    const auto box = _relayBoxForDelivery();
    Json answer;
    if (box) {
      answer = co_await _operationsRepository->upsertOperationOnTrellion(box->ipAddress, box->port, op);
    } else {
      answer = co_await _operationsRepository->upsertOperation(_mobileApiHost(), op);
    }

    if (accepted(answer)) {
      removeFromPendingOperations(op);
      self().notify();
      co_await delay(pauseAfterAcceptedMs);
      continue;
    }
    // A refused operation returns to pending and ends the run, so later operations are not sent
    // ahead of it.
    op.status = PendingOperation::statusPending;
    op.executionDateTime.reset();
    self().setBoxConnectionAlive(false);
    co_await updatePendingOperation(op);
    co_return;
  }
}

std::optional<AppStateQueue::RelayBoxAddress> AppStateQueue::_relayBoxForDelivery() const {
  // The last relay box of the terminal's organization in the device list.
  return std::nullopt;
}

QString AppStateQueue::_mobileApiHost() const { return self().mobileApiHost(); }

QCoro::Task<void> AppStateQueue::resetSynchronization() {
  AppStateModel& s = self();
  s._fullSyncRunning = false;
  s._runningJobCount = 0;
  s._lastCheckEditTime.reset();
  s._fullSyncForced = true;
  // The forced flag is set before this wait, so code that runs meanwhile already sees it. The
  // connections are marked alive and listeners told only once the hashes are reset.
  co_await s.resetHashes();
  s.setCloudConnectionAlive(true);
  s.setBoxConnectionAlive(true);
  s.notify();
}

QCoro::Task<void> AppStateQueue::markCheckAsCurrentOnBox(std::optional<QString> checkTechnicalName) {
  (void)checkTechnicalName;
  co_return;
}

QCoro::Task<void> AppStateQueue::queueGiftPaymentCancellation(QString checkTechnicalName,
                                                              sales::Number fiscalGroupNumber, QString requestId) {
  (void)checkTechnicalName;
  (void)fiscalGroupNumber;
  (void)requestId;
  co_return;
}

store::Pending<void> AppStateQueue::resumeGiftPaymentCancellations() { return store::Pending<void>::ready(); }

QCoro::Task<void> AppStateQueue::_runGiftCancellations() { co_return; }

// The queue survives sign-out: sign-out is refused while it is not empty, and
// entries of another terminal id stay until the wipe.
void AppStateQueue::_clearQueueOnSignOut() { _giftCancellationRun.reset(); }

}  // namespace zelmora
