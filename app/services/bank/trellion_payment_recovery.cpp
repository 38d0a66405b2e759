#include "services/bank/trellion_payment_recovery.h"

#include "records/check.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "services/bank/bank_operation_sync_store.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/held_set_key.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/store/hive_write_protector.h"
#include "utils/async_lock.h"
#include "utils/debug_log.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zelmora::bank {

namespace {

constexpr auto trellionRecordPrefix = "trellionCheckPayment_";

// A copy that shares nothing with the stored value.
Json trellionRecordCopy(const Json& value) { return parseJson(jsonText(value)); }

QString trellionRecordText(const Json& record, const char* key) {
  return books::textAt(record, key).value_or(QString());
}

// A reply field "used as text": texts as they are, numbers in their JSON form.
std::optional<QString> trellionReplyText(const Json& reply, const char* key) {
  const Json& v = books::memberOrNull(reply, key);
  if (v.is_null()) return std::nullopt;
  if (v.is_string()) return qs(v.get<std::string>());
  return qs(jsonText(v));
}

bool trellionValueIsText(const store::Value* v, const char* text) {
  return v && v->isText() && v->textRef() == QLatin1String(text);
}

bool trellionValueIsTrue(const store::Value* v) { return v && v->isBool() && v->toBool(); }

// Unfinished: neither committed nor failed, and no cancellation queued.
bool trellionRecordHolds(const store::Value& record, const store::Box& box) {
  if (trellionValueIsTrue(record.find(QStringLiteral("committed")))) return false;
  if (trellionValueIsText(record.find(QStringLiteral("status")), "failed")) return false;
  const store::Value* session = record.find(QStringLiteral("sessionId"));
  const QString sessionId = session && session->isText() ? session->textRef() : QString();
  return !box.containsKey(store::Key(QStringLiteral("sberCancellation_") + sessionId));
}

}  // namespace

struct TrellionPaymentRecovery::Index {
  const store::Store* store = nullptr;
  const store::Box* box = nullptr;
  QString prefix;
  std::set<store::Key> keys;  // this terminal's record keys, in box order
};

TrellionPaymentRecovery::TrellionPaymentRecovery(TerminalIdGetter terminalId, OperationAdder addOperation,
                                                 LocalCheckUpdater updateCheck, ChangeNotifier notify)
    : _terminalId(std::move(terminalId)),
      _addOperation(std::move(addOperation)),
      _updateCheck(std::move(updateCheck)),
      _notify(std::move(notify)),
      _terminal(std::make_unique<BankTerminalService>()) {}

TrellionPaymentRecovery::~TrellionPaymentRecovery() = default;

QString TrellionPaymentRecovery::recordPrefix() const {
  const std::optional<QString> id = _terminalId ? _terminalId() : std::nullopt;
  return QString::fromLatin1(trellionRecordPrefix) + id.value_or(QStringLiteral("null")) + u'_';
}

QString TrellionPaymentRecovery::recordKey(const QString& sessionId) const { return recordPrefix() + sessionId; }

// Records are written only through this object, so the key set read once
// from the box stays right as `_save` and `forget` keep it; it is read again
// when the store, the box or the terminal id is another. A key that went by
// other means is skipped on reading.
void TrellionPaymentRecovery::_ensureIndex() const {
  const store::Box* box = books::informationBox();
  const QString prefix = recordPrefix();
  if (!_index) _index = std::make_unique<Index>();
  Index& index = *_index;
  const store::Store* current = store::Store::instance();
  if (index.box == box && index.store == current && box && index.prefix == prefix) return;
  index.store = current;
  index.box = box;
  index.prefix = prefix;
  index.keys.clear();
  if (!box) return;
  const std::vector<store::Key> keys = box->keys();
  for (auto it = std::lower_bound(keys.begin(), keys.end(), store::Key(prefix));
       it != keys.end() && !it->isInt() && it->text().startsWith(prefix); ++it) {
    index.keys.insert(*it);
  }
}

void TrellionPaymentRecovery::_indexRecord(const QString& key, bool present) const {
  _ensureIndex();
  if (!key.startsWith(_index->prefix)) return;
  if (present) {
    _index->keys.insert(store::Key(key));
  } else {
    _index->keys.erase(store::Key(key));
  }
}

std::vector<Json> TrellionPaymentRecovery::pending() const {
  std::vector<Json> out;
  const store::Box* box = books::informationBox();
  if (!box) return out;
  _ensureIndex();
  for (const store::Key& key : _index->keys) {
    const store::Value* v = box->peek(key);
    if (v && v->isMap()) out.push_back(v->toJson());
  }
  return out;
}

bool TrellionPaymentRecovery::holdsCheck(const QString& checkTechnicalName) const {
  return _heldRecordFor(checkTechnicalName) != nullptr;
}

std::optional<Json> TrellionPaymentRecovery::forCheck(const QString& checkTechnicalName) const {
  const store::Value* held = _heldRecordFor(checkTechnicalName);
  if (!held) return std::nullopt;
  return held->toJson();
}

const store::Value* TrellionPaymentRecovery::_heldRecordFor(const QString& checkTechnicalName) const {
  const store::Box* box = books::informationBox();
  if (!box) return nullptr;
  _ensureIndex();
  for (const store::Key& key : _index->keys) {
    const store::Value* v = box->peek(key);
    if (!v || !v->isMap()) continue;
    const store::Value* name = v->find(QStringLiteral("checkTechnicalName"));
    if (!name || !name->isText() || name->textRef() != checkTechnicalName) continue;
    if (trellionRecordHolds(*v, *box)) return v;
  }
  return nullptr;
}

std::optional<Json> TrellionPaymentRecovery::committedGroup(const QString& checkTechnicalName,
                                                            const Json& fiscalGroupNumber) const {
  for (const Json& record : pending()) {
    if (trellionRecordText(record, "checkTechnicalName") != checkTechnicalName) continue;
    if (!books::isTrue(record, "committed")) continue;
    if (!books::sameValue(books::memberOrNull(record, "fiscalGroupNumber"), fiscalGroupNumber)) continue;
    return record;
  }
  return std::nullopt;
}

std::optional<Json> TrellionPaymentRecovery::load(const QString& sessionId) const {
  const store::Box* box = books::informationBox();
  if (!box) return std::nullopt;
  const store::Value* v = box->peek(store::Key(recordKey(sessionId)));
  if (!v || !v->isMap()) return std::nullopt;
  return v->toJson();
}

QCoro::Task<void> TrellionPaymentRecovery::_save(Json record) {
  const QString sessionId = trellionRecordText(record, "sessionId");
  if (sessionId.isEmpty()) throw std::invalid_argument("A relay payment record without a sessionId");
  const store::Value value = store::Value::fromJson(trellionRecordCopy(record));
  const QString key = recordKey(sessionId);
  QCoro::Task<void> put = store::HiveWriteProtector::safePut(books::requireInformationBox(), store::Key(key), value);
  co_await std::move(put);
  _indexRecord(key, true);
  if (_notify) _notify();
}

QCoro::Task<void> TrellionPaymentRecovery::forget(QString sessionId) {
  const QString key = recordKey(sessionId);
  QCoro::Task<void> removing = store::HiveWriteProtector::safeDelete(books::requireInformationBox(), store::Key(key));
  co_await std::move(removing);
  _indexRecord(key, false);
  if (_notify) _notify();
}

QCoro::Task<QString> TrellionPaymentRecovery::prepare(double amount, Json bankTerminal, Json check,
                                                      Json fiscalGroupNumber, Json trellion, Json operation) {
  const QString checkName = trellionRecordText(check, "checkTechnicalName");
  std::optional<Json> existing = forCheck(checkName);
  if (!existing) existing = committedGroup(checkName, fiscalGroupNumber);
  if (existing) {
    const QString sessionId = trellionRecordText(*existing, "sessionId");
    attach(sessionId);
    co_return sessionId;
  }
  const QString sessionId = uuidV4();
  attach(sessionId);
  Json record = Json::object();
  record["sessionId"] = u8(sessionId);
  record["checkTechnicalName"] = u8(checkName);
  record["fiscalGroupNumber"] = std::move(fiscalGroupNumber);
  record["amount"] = amount;
  record["trellion"] = std::move(trellion);
  record["bankTerminal"] = std::move(bankTerminal);
  record["check"] = std::move(check);
  record["operation"] = std::move(operation);
  record["status"] = "queued";
  record["started"] = false;
  record["committed"] = false;
  record["createdDateTime"] = u8(books::nowText());
  try {
    QCoro::Task<void> saving = _save(std::move(record));
    co_await std::move(saving);
  } catch (...) {
    detach(sessionId);
    throw;
  }
  co_return sessionId;
}

QCoro::Task<bool> TrellionPaymentRecovery::cancel(QString sessionId) {
  const std::optional<Json> first = load(sessionId);
  if (!first) co_return true;
  const auto refuses = [this, &sessionId](const Json& record) {
    return _committing.count(sessionId) || trellionRecordText(record, "status") == QStringLiteral("success") ||
           books::isTrue(record, "committed");
  };
  if (refuses(*first)) co_return false;
  HeldSetKey held(_cancelling, sessionId);
  const auto device = sales::PrinterDevice::fromJson(books::memberOrNull(*first, "trellion"), std::nullopt);
  const sales::PrinterDevice trellion = device ? *device : sales::PrinterDevice{};
  QCoro::Task<void> queueing = SberCancellationService::shared().queueTrellion(trellion, sessionId);
  co_await std::move(queueing);
  // Re-read: a step may have written while the cancellation was queued
  // (it writes no reply once `cancelling` holds the session).
  std::optional<Json> record = load(sessionId);
  if (!record) co_return true;
  record->operator[]("status") = "failed";
  record->operator[]("cancellationRequested") = true;
  QCoro::Task<void> saving = _save(*record);
  co_await std::move(saving);
  if (_notify) _notify();
  co_return true;
}

bool TrellionPaymentRecovery::busy() const {
  if (_resuming || !_cancelling.empty()) return true;
  for (const auto& [session, lock] : _sessionLocks) {
    if (lock->isLocked()) return true;
  }
  return false;
}

AsyncLock& TrellionPaymentRecovery::_lockFor(const QString& sessionId) {
  auto& slot = _sessionLocks[sessionId];
  if (!slot) slot = std::make_unique<AsyncLock>();
  return *slot;
}

bool TrellionPaymentRecovery::_cancellationBegun(const QString& sessionId) const {
  return _cancelling.count(sessionId) > 0 || SberCancellationService::shared().hasIntent(sessionId);
}

QCoro::Task<std::optional<Json>> TrellionPaymentRecovery::step(QString sessionId) {
  AsyncLock& lock = _lockFor(sessionId);
  QCoro::Task<AsyncLock::Guard> locking = lock.lock();
  AsyncLock::Guard guard = co_await std::move(locking);
  std::optional<Json> answer;
  std::exception_ptr error;
  try {
    QCoro::Task<std::optional<Json>> stepping = _stepLocked(sessionId);
    answer = co_await std::move(stepping);
  } catch (...) {
    error = std::current_exception();
  }
  _committing.erase(sessionId);
  if (error) std::rethrow_exception(error);
  co_return answer;
}

QCoro::Task<std::optional<Json>> TrellionPaymentRecovery::_stepLocked(QString sessionId) {
  std::optional<Json> loaded = load(sessionId);
  if (!loaded) co_return std::nullopt;
  Json record = std::move(*loaded);
  const QString status = trellionRecordText(record, "status");
  if (books::isTrue(record, "committed") || status == QStringLiteral("failed")) co_return record;
  // An approved payment is committed whatever is asked: the money was taken.
  if (status != QStringLiteral("success") && _cancellationBegun(sessionId)) {
    record["status"] = "failed";
    record["cancellationRequested"] = true;
    QCoro::Task<void> saving = _save(record);
    co_await std::move(saving);
    co_return record;
  }
  try {
    QCoro::Task<Json> advancing = _advance(std::move(record));
    co_return co_await std::move(advancing);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Trellion payment ") + sessionId + QStringLiteral(" will resume: ") +
             QString::fromUtf8(e.what()));
  } catch (...) {
    debugLog(QStringLiteral("Trellion payment ") + sessionId + QStringLiteral(" will resume: unknown error"));
  }
  co_return load(sessionId);
}

// Steps 4 to 10 of a record: ask or start, write the reply, commit an approval.
// A cancellation that begins during a wait wins: the stored record is answered.
QCoro::Task<Json> TrellionPaymentRecovery::_advance(Json record) {
  const QString sessionId = trellionRecordText(record, "sessionId");
  const auto device = sales::PrinterDevice::fromJson(books::memberOrNull(record, "trellion"), std::nullopt);
  if (!device) throw std::invalid_argument("The record names no relay box");
  const sales::PrinterDevice trellion = *device;
  const auto stored = [this, &sessionId]() { return load(sessionId).value_or(Json()); };

  if (trellionRecordText(record, "status") != QStringLiteral("success")) {
    std::optional<Json> reply;
    bool startNeeded = true;
    if (books::isTrue(record, "started")) {
      QCoro::Task<std::optional<Json>> asking = _terminal->getSberPaymentStatusThroughTrellion(trellion, sessionId);
      reply = co_await std::move(asking);
      if (_cancellationBegun(sessionId)) co_return stored();
      const std::optional<QString> replied = reply ? books::textAt(*reply, "status") : std::nullopt;
      startNeeded = replied && replied->toLower() == QStringLiteral("not_found");
    }
    if (startNeeded) {
      record["started"] = true;
      QCoro::Task<void> marking = _save(record);
      co_await std::move(marking);
      if (_cancellationBegun(sessionId)) co_return stored();
      const double amount = books::memberOrNull(record, "amount").is_number()
                                ? books::memberOrNull(record, "amount").get<double>()
                                : 0.0;
      QCoro::Task<std::optional<Json>> starting = _terminal->startSberPaymentThroughTrellion(
          amount, books::memberOrNull(record, "bankTerminal"), books::memberOrNull(record, "check"), trellion,
          sessionId, QStringLiteral("PUR"));
      reply = co_await std::move(starting);
    }
    if (_cancellationBegun(sessionId)) co_return stored();
    if (!reply) co_return record;

    const Json& success = books::memberOrNull(*reply, "paymentSuccess");
    QString next;
    if (success.is_boolean()) {
      next = success.get<bool>() ? QStringLiteral("success") : QStringLiteral("failed");
    } else {
      const std::optional<QString> replied = trellionReplyText(*reply, "status");
      next = replied ? replied->toLower() : QStringLiteral("queued");
    }
    record["status"] = u8(next);
    record["statusText"] = books::memberOrNull(*reply, "statusText");
    record["cancellationRequested"] = books::isTrue(*reply, "cancellationRequested");
    if (next == QStringLiteral("success")) {
      _committing.insert(sessionId);
      const Json rrn = books::memberOrNull(*reply, "rrn");
      const Json authCode = books::memberOrNull(*reply, "authCode");
      record["rrn"] = rrn;
      record["authCode"] = authCode;
      record["pendingLocalCommit"] = true;
      Json check = books::memberOrNull(record, "check");
      Json* groups = check.is_object() && check.contains("fiscalGroups") ? &check["fiscalGroups"] : nullptr;
      Json* paid = nullptr;
      if (groups && groups->is_array()) {
        for (Json& group : *groups) {
          if (books::sameValue(books::memberOrNull(group, "fiscalGroupNumber"),
                               books::memberOrNull(record, "fiscalGroupNumber"))) {
            paid = &group;
            break;
          }
        }
      }
      if (!paid) throw std::invalid_argument("The check has no fiscal group of the record's number");
      (*paid)["bankPaymentRRN"] = textOrNull(trellionReplyText(*reply, "rrn"));
      (*paid)["bankPaymentAuthCode"] = textOrNull(trellionReplyText(*reply, "authCode"));
      const std::string now = u8(books::nowText());
      if (!books::memberOrNull(check, "closedDateTime").is_null()) check["closedDateTime"] = now;
      record["check"] = check;
      Json& operation = record["operation"];
      if (operation.is_object()) {
        operation["localCreatedDateTime"] = now;
        if (!operation["operationData"].is_object()) operation["operationData"] = Json::object();
        operation["operationData"]["check"] = check;
      }
    }
    QCoro::Task<void> saving = _save(record);
    co_await std::move(saving);
  }

  if (trellionRecordText(record, "status") == QStringLiteral("success")) {
    _committing.insert(sessionId);
    const Json& operation = books::memberOrNull(record, "operation");
    if (operation.is_object()) {
      QCoro::Task<void> queueing = _addOperation(PendingOperation::fromJson(operation));
      co_await std::move(queueing);
    }
    const auto check = sales::Check::fromJson(books::memberOrNull(record, "check"), std::nullopt);
    if (!check) throw std::invalid_argument("The record holds no check");
    QCoro::Task<void> writing = _updateCheck(check);
    co_await std::move(writing);
    record["committed"] = true;
    record["pendingLocalCommit"] = false;
    QCoro::Task<void> saving = _save(record);
    co_await std::move(saving);
  }
  co_return record;
}

QCoro::Task<void> TrellionPaymentRecovery::resumePending() {
  if (_resuming || !(_terminalId && _terminalId())) co_return;
  _resuming = true;
  try {
    const std::vector<Json> records = pending();
    for (const Json& listed : records) {
      const QString sessionId = trellionRecordText(listed, "sessionId");
      if (isAttached(sessionId)) continue;
      const QString status = trellionRecordText(listed, "status");
      if (status != QStringLiteral("success") && status != QStringLiteral("failed")) {
        const auto created = DateTime::tryParse(trellionRecordText(listed, "createdDateTime"));
        if (created && appClock().nowUs() - created->microsecondsSinceEpoch() >= staleAfterUs) {
          QCoro::Task<bool> cancelling = cancel(sessionId);
          co_await std::move(cancelling);
        }
      }
      QCoro::Task<std::optional<Json>> stepping = step(sessionId);
      const std::optional<Json> after = co_await std::move(stepping);
      if (isAttached(sessionId) || !after) continue;
      const bool failed = trellionRecordText(*after, "status") == QStringLiteral("failed");
      const bool closed = books::isTrue(*after, "committed") &&
                          !books::memberOrNull(books::memberOrNull(*after, "check"), "closedDateTime").is_null();
      if (failed || closed) {
        QCoro::Task<void> forgetting = forget(sessionId);
        co_await std::move(forgetting);
      }
    }
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Trellion payment recovery will retry: ") + QString::fromUtf8(e.what()));
  } catch (...) {
    debugLog(QStringLiteral("Trellion payment recovery will retry: unknown error"));
  }
  _resuming = false;
}

}  // namespace zelmora::bank
