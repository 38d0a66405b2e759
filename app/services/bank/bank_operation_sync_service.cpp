/*
 * Keeps one record per bank-terminal session in the information box and uploads changed ones to
 * the cloud in batches. record() merges a new state into the stored one and raises its revision;
 * sync() sends the records that still hold an "operation" and removes that part once the cloud
 * acknowledges the same revision. Older journals and cancellation tasks enter through _backfill()
 * and the same record() path. Closures in the cloud's reply complete tasks under review, which are
 * then recorded again. `_writeLock` covers each read-and-write of a record, and an in-memory index
 * tells which terminal a session belongs to.
 */
#include "services/bank/bank_operation_sync_service.h"

#include "services/bank/bank_operation_sync_store.h"
#include "services/bank/bank_terminal_service.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/store/hive_write_protector.h"

#include <QUuid>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <array>

namespace zelmora::bank {

namespace {

using books::memberOrNull;
using books::textAt;

// These prefixes are parts of keys already stored in boxes: changing one would hide the existing
// entries from the walks below.
constexpr auto syncRecordPrefix = "bankOperationSync_";
constexpr auto syncTaskPrefix = "sberCancellation_";
constexpr auto syncJournalPrefix = "directSberOperation_";

// The names of an operation that the cloud receives, in their upload order.
constexpr std::array<const char*, 47> uploadedOperationNames = {
    "sessionId", "status", "createdDateTime", "updatedDateTime", "completedDateTime", "checkTechnicalName",
    "checkHumanName", "bankTerminalNumber", "bankMerchantId", "operationAmount", "operationAmountKopecks", "tag",
    "ern", "requestId", "requestIdHex", "originalRrn", "rrn", "authCode", "responseCode", "errorCode", "errorText",
    "paymentSuccess", "paymentError", "failureReason", "resolution", "terminalStatusText", "requestMayHaveBeenSent",
    "requestSentDateTime", "pendingLocalCommit", "localResolution", "resolvedDateTime", "fiscalGroupNumber",
    "businessUnitId", "reservationId", "sourceCheckOperationNumber", "cancellationRequested",
    "cancellationRequestedDateTime", "cancellationState", "cancellationRequestId", "cancellationErn",
    "cancellationOriginalRrn", "cancellationPrepared", "cancellationRejected", "cancellationError",
    "cancellationResolution", "cancellationCompletedDateTime", "terminalCancellationScheduled"};

// Keys of the box that begin with `prefix`, in key order (the box keeps its keys sorted).
std::vector<store::Key> syncKeysWithPrefix(const std::vector<store::Key>& all, const QString& prefix) {
  // `all` must be sorted: the walk starts at the first key not below the prefix and stops at the
  // first without it. With keys a_1, b_1, b_2, c_1 and the prefix "b_" it starts at b_1 and stops
  // at c_1.
  const auto first = std::lower_bound(all.begin(), all.end(), store::Key(prefix));
  std::vector<store::Key> out;
  for (auto it = first; it != all.end() && !it->isInt() && it->text().startsWith(prefix); ++it) out.push_back(*it);
  return out;
}

std::vector<store::Key> syncKeysWithPrefix(const store::Box& box, const QString& prefix) {
  return syncKeysWithPrefix(box.keys(), prefix);
}

// Rebuilds objects with their names in sorted order at every depth, so {"b":1,"a":2} and
// {"a":2,"b":1} give the same text for fingerprint(). Arrays keep their order, since there it is
// part of the value.
Json sortedKeys(const Json& value) {
  if (value.is_object()) {
    std::vector<std::string> names;
    for (auto it = value.begin(); it != value.end(); ++it) names.push_back(it.key());
    std::sort(names.begin(), names.end());
    Json out = Json::object();
    for (const std::string& n : names) out[n] = sortedKeys(value.at(n));
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(sortedKeys(item));
    return out;
  }
  return value;
}

// A numeric id becomes its JSON text, so 17 and "17" lead to the same record key.
QString idText(const Json& id) { return id.is_string() ? qs(id.get<std::string>()) : qs(jsonText(id)); }

// Null, a value that is not a map and a missing key give null, so calls can be chained without
// tests between them. The result points into `v` and must not be kept across a change of the box.
const store::Value* syncField(const store::Value* v, const char* key) {
  return v && v->isMap() ? v->find(QString::fromLatin1(key)) : nullptr;
}

// A missing field or one that is not text matches nothing, not even an empty `text`.
bool syncFieldIs(const store::Value* v, const char* key, const QString& text) {
  const store::Value* f = syncField(v, key);
  return f && f->isText() && f->textRef() == text;
}

// Whole numbers read back as floating point count too: 3.0 gives 3. No number gives nullopt, which
// record() takes as revision 0.
std::optional<qint64> revisionOf(const Json& value) {
  const Json& r = memberOrNull(value, "revision");
  if (r.is_number_integer()) return r.get<qint64>();
  if (r.is_number_float()) return qint64(r.get<double>());
  return std::nullopt;
}

// Releases the pass flag on every way out.
struct SyncFlag {
  bool& flag;
  ~SyncFlag() { flag = false; }
};

}  // namespace

BankOperationSyncService& BankOperationSyncService::shared() {
  // The instance is not deleted, so no destructor of it runs at exit while other static objects
  // are going away.
  static BankOperationSyncService* instance = new BankOperationSyncService();
  return *instance;
}

void BankOperationSyncService::resetForTests() {
  _syncing = false;
  // A next time at the epoch lets the following sync() through without waiting for the period.
  _nextSyncAt = DateTime::fromMicrosecondsSinceEpoch(0, true);
  _backfilled.clear();
  _ownersIndexed = false;
  _owners.clear();
  _uploadClient.reset();
  _uploadSession.reset();
}

// A name-based UUID over the key-sorted JSON: equal content gives equal text in any run. Changing
// the namespace or the way the text is built would make stored fingerprints differ, and unchanged
// operations would get a new revision when recorded again.
QString BankOperationSyncService::fingerprint(const Json& operation) {
  static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
  const std::string text = jsonText(sortedKeys(operation));
  return QUuid::createUuidV5(urlNamespace, QByteArray::fromStdString(text)).toString(QUuid::WithoutBraces);
}

// The terminal is part of the key, so one session recorded under two terminals has two entries;
// the owner index decides which of them counts.
QString BankOperationSyncService::recordKey(const QString& cloudPrefix, const QString& organizationId,
                                            const QString& terminalId, const QString& sessionId) {
  return QString::fromLatin1(syncRecordPrefix) + cloudPrefix + u'_' + organizationId + u'_' + terminalId + u'_' +
         sessionId;
}

namespace {
// The zero character between the parts keeps them apart: session "a" with prefix "bc" and session
// "ab" with prefix "c" give different names.
QString ownerIndexKey(const QString& sessionId, const QString& cloudPrefix, const QString& organizationId) {
  return sessionId + QChar(0) + cloudPrefix + QChar(0) + organizationId;
}
}  // namespace

void BankOperationSyncService::_indexOwner(const QString& key, const QString& sessionId, const QString& cloudPrefix,
                                           const QString& organizationId, const QString& owner) const {
  const QString name = ownerIndexKey(sessionId, cloudPrefix, organizationId);
  const auto it = _owners.find(name);
  // The first record in key order owns the session.
  if (it == _owners.end() || key < it->second.second) _owners[name] = {owner, key};
}

// The index is built by one walk over the box at the first lookup and served from memory
// afterwards; record() adds its own entries through _indexOwner().
std::optional<QString> BankOperationSyncService::_indexedOwner(const QString& sessionId, const QString& cloudPrefix,
                                                               const QString& organizationId) const {
  const store::Box* box = books::informationBox();
  if (!box) return std::nullopt;
  if (!_ownersIndexed) {
    _owners.clear();
    for (const store::Key& key : syncKeysWithPrefix(*box, QString::fromLatin1(syncRecordPrefix))) {
      const store::Value* v = box->peek(key);
      const store::Value* s = syncField(v, "sessionId");
      const store::Value* c = syncField(v, "cloudPrefix");
      const store::Value* o = syncField(v, "organizationId");
      const store::Value* t = syncField(v, "terminalId");
      if (!s || !s->isText() || !c || !c->isText() || !o || !o->isText()) continue;
      // A record without a terminal is indexed with an empty owner, which _owner() treats like no
      // owner at all.
      _indexOwner(key.text(), s->toText(), c->toText(), o->toText(), t && t->isText() ? t->toText() : QString());
    }
    _ownersIndexed = true;
  }
  const auto it = _owners.find(ownerIndexKey(sessionId, cloudPrefix, organizationId));
  if (it == _owners.end()) return std::nullopt;
  if (!box->containsKey(store::Key(it->second.second))) {
    _ownersIndexed = false;  // changed behind our back: walk again
    // The second call ends the recursion: its index is built from keys that are in the box at that
    // moment.
    return _indexedOwner(sessionId, cloudPrefix, organizationId);
  }
  return it->second.first;
}

// A session on record keeps its terminal even if this device's terminalId has changed since; an
// unknown session gets the current terminalId, or the empty text when there is none.
QString BankOperationSyncService::_owner(const QString& sessionId, const QString& cloudPrefix,
                                         const QString& organizationId) const {
  const store::Box* box = books::informationBox();
  if (!box) return {};
  const std::optional<QString> owner = _indexedOwner(sessionId, cloudPrefix, organizationId);
  if (owner && !owner->isEmpty()) return *owner;
  return books::boxText(*box, "terminalId").value_or(QString());
}

// Merges one state of an operation into the session's record. A state that is no object or has no
// sessionId is ignored. The cloud prefix and organization of the device go before those stored in
// the box.
QCoro::Task<void> BankOperationSyncService::record(sales::PrinterDevice device, Json rec) {
  if (!rec.is_object()) co_return;
  const Json sessionJson = memberOrNull(rec, "sessionId");
  if (sessionJson.is_null()) co_return;
  store::Box* box = books::informationBox();
  if (!box) co_return;
  const QString sessionId = idText(sessionJson);
  const QString cloudPrefix = device.cloudPrefix ? *device.cloudPrefix : books::boxText(*box, "cloudPrefix").value_or(QString());
  const QString organizationId =
      device.organizationId ? *device.organizationId : books::boxText(*box, "terminalOrganization").value_or(QString());
  const QString owner = _owner(sessionId, cloudPrefix, organizationId);
  const QString key = recordKey(cloudPrefix, organizationId, owner, sessionId);

  // The lock is taken before the stored record is read. Without it two calls for one session could
  // both read revision 3 and both write 4, and one state would be lost. The box is fetched again
  // because the wait may have let it change.
  AsyncLock::Guard guard = co_await _writeLock.lock();
  box = &books::requireInformationBox();
  const Json previous = books::boxMap(*box, key).value_or(Json::object());
  // The time of the state falls back from its update to its creation and then to now.
  QString stamp = textAt(rec, "updatedDateTime").value_or(QString());
  if (stamp.isEmpty()) stamp = textAt(rec, "createdDateTime").value_or(QString());
  if (stamp.isEmpty()) stamp = books::nowText();
  const auto stampTime = DateTime::tryParse(stamp);
  const auto previousText = textAt(previous, "updatedDateTime");
  const auto previousTime = previousText ? DateTime::tryParse(*previousText) : std::nullopt;
  // Equal times pass on to the merge, and a time that does not parse is not compared. With 10:00
  // stored, 09:59 is dropped and 10:00 is merged.
  if (stampTime && previousTime && *stampTime < *previousTime) co_return;  // an older state never wins

  // The merge starts from the stored operation, so names missing from `rec` keep their values,
  // while a null in `rec` overwrites. After an acknowledged upload the operation is gone and the
  // merge starts empty.
  Json operation = previous.contains("operation") && previous["operation"].is_object() ? previous["operation"]
                                                                                       : Json::object();
  for (const char* name : uploadedOperationNames) {
    const auto it = rec.find(name);
    if (it != rec.end()) operation[name] = *it;
  }
  operation["updatedDateTime"] = u8(stamp);
  operation["cloudPrefix"] = u8(cloudPrefix);
  operation["organizationId"] = u8(organizationId);
  operation["bankTerminalId"] = textOrNull(device.id);
  operation["bankTerminalIpAddress"] = textOrNull(device.ipAddress);
  operation["bankTerminalPort"] = device.port ? Json(*device.port) : Json();
  // The fingerprint is taken after the stamp is set, so a new update time alone makes a new
  // revision.
  const QString print = fingerprint(operation);
  // The fingerprint outlives the acknowledged operation, so recording the same full state again
  // does not send it a second time.
  if (textAt(previous, "fingerprint") == print) co_return;

  Json next = Json::object();
  // The first record gets revision 1, and each changed state one more. sync() relies on this to
  // see whether a record changed during its upload.
  next["revision"] = revisionOf(previous).value_or(0) + 1;
  next["operation"] = std::move(operation);
  next["fingerprint"] = u8(print);
  next["updatedDateTime"] = u8(stamp);
  next["cloudPrefix"] = u8(cloudPrefix);
  next["organizationId"] = u8(organizationId);
  next["terminalId"] = u8(owner);
  next["sessionId"] = u8(sessionId);
  // If this key turns out to be missing from the box, as after a failed write, _indexedOwner()
  // builds the index anew, so the entry does not last.
  _indexOwner(key, sessionId, cloudPrefix, organizationId, owner);
  // The guard lives to the end of the function, so the write is finished before the next call
  // reads the record.
  QCoro::Task<void> put = store::HiveWriteProtector::safePut(*box, store::Key(key), store::Value::fromJson(next));
  co_await std::move(put);
}

// Turns a cancellation task of kind "direct" into the shape record() takes; other kinds and tasks
// without a device object are skipped.
QCoro::Task<void> BankOperationSyncService::recordCancellation(Json task) {
  if (!task.is_object() || textAt(task, "kind") != QStringLiteral("direct")) co_return;
  const Json& deviceJson = memberOrNull(task, "device");
  if (!deviceJson.is_object()) co_return;
  std::shared_ptr<sales::PrinterDevice> device = sales::PrinterDevice::fromJson(deviceJson, textAt(deviceJson, "_id"));
  // The copy lets fields that already bear an uploaded name, such as sessionId, pass through;
  // record() leaves out the names that are not in its list.
  Json rec = task;
  rec["status"] = "failed";
  rec["pendingLocalCommit"] = false;
  rec["cancellationRequested"] = true;
  // A member missing from the task becomes null and clears the earlier value in the record: an old
  // cancellationError goes once the task has no error.
  rec["cancellationState"] = memberOrNull(task, "state");
  rec["cancellationRequestedDateTime"] = memberOrNull(task, "requestedAt");
  rec["cancellationResolution"] = memberOrNull(task, "resolution");
  rec["cancellationError"] = memberOrNull(task, "error");
  const auto updated = textAt(task, "updatedDateTime");
  rec["updatedDateTime"] = u8(updated.value_or(books::nowText()));
  if (textAt(task, "state") == QStringLiteral("complete")) {
    // A finished task without an update time falls back to the time it was requested.
    rec["cancellationCompletedDateTime"] = updated ? Json(u8(*updated)) : memberOrNull(task, "requestedAt");
  }
  QCoro::Task<void> recording = record(*device, std::move(rec));
  co_await std::move(recording);
}

std::shared_ptr<cloud::InterceptorHttpClient> BankOperationSyncService::_uploadClientFor(
    const std::shared_ptr<cloud::CloudKeyValues>& session) {
  // The client belongs to one session object; when the default session is another object, a new
  // client replaces it.
  if (!_uploadClient || _uploadSession.lock() != session) {
    _uploadClient = std::make_shared<cloud::InterceptorHttpClient>(cloud::InterceptorHttpClient::Options{}, session);
    _uploadSession = session;
  }
  return _uploadClient;
}

QCoro::Task<Json> BankOperationSyncService::_upload(QString apiHost, Json operations) {
  // Held by this call: a pass of another session may replace the service's client meanwhile.
  const std::shared_ptr<cloud::InterceptorHttpClient> client = _uploadClientFor(cloud::defaultCloudKeyValues());
  Json body = Json::object();
  body["bankOperations"] = std::move(operations);
  const QUrl url(QStringLiteral("https://") + apiHost + QStringLiteral("/bankOperationSync"));
  QCoro::Task<cloud::HttpResponse> posting = client->post(url, jsonBytes(body), {}, uploadDeadlineMs);
  const cloud::HttpResponse answer = co_await std::move(posting);
  // A refusal becomes an empty object, which sync() reads as nothing acknowledged. A body that is
  // not JSON raises instead and ends the pass in sync().
  if (answer.statusCode != 200) co_return Json::object();
  Json decoded = parseJson(answer.body);
  co_return decoded.is_object() ? decoded : Json::object();
}

// Runs one upload pass, unless another is running, the period has not passed, or the box lacks a
// terminal id or token. Failures after these checks end the pass quietly.
QCoro::Task<void> BankOperationSyncService::sync(QString apiHost, Devices devices) {
  if (_syncing) co_return;
  store::Box* box = books::informationBox();
  if (!box) co_return;
  const DateTime now = appClock().nowUtc();
  if (now < _nextSyncAt) co_return;
  const auto terminalId = books::boxText(*box, "terminalId");
  if (!terminalId || !box->containsKey(store::Key("terminalToken"))) co_return;
  // Set with no wait since the test above, so a second call cannot slip in between.
  _syncing = true;
  SyncFlag flag{_syncing};
  // The next time is set before the work, so a failed pass also waits out the period.
  _nextSyncAt = now.addMicroseconds(syncPeriodUs);
  try {
    QCoro::Task<void> backfill = _backfill(devices);
    co_await std::move(backfill);
    box = &books::requireInformationBox();
    const QString cloudPrefix = books::boxText(*box, "cloudPrefix").value_or(QString());
    const QString organizationId = books::boxText(*box, "terminalOrganization").value_or(QString());
    const QString terminal = books::boxText(*box, "terminalId").value_or(QString());
    std::vector<Json> batch;
    for (const store::Key& key : syncKeysWithPrefix(*box, QString::fromLatin1(syncRecordPrefix))) {
      const store::Value* v = box->peek(key);
      const store::Value* op = syncField(v, "operation");
      // A record without an operation was acknowledged earlier. Records of another cloud,
      // organization or terminal stay in the box untouched.
      if (!op || !op->isMap() || !syncFieldIs(v, "cloudPrefix", cloudPrefix) ||
          !syncFieldIs(v, "organizationId", organizationId) || !syncFieldIs(v, "terminalId", terminal)) {
        continue;
      }
      Json copy = v->toJson();
      // The box key travels in the local copy for the acknowledgement step; it is not uploaded,
      // because just the "operation" part is sent.
      copy["__key"] = u8(key.text());
      batch.push_back(std::move(copy));
      // Records beyond the limit wait for a later pass; acknowledged ones lose their operation and
      // so make room for them.
      if (int(batch.size()) >= batchSize) break;
    }
    Json operations = Json::array();
    for (const Json& r : batch) {
      Json op = r["operation"];
      op["sourceRevision"] = memberOrNull(r, "revision");
      op["terminalId"] = memberOrNull(r, "terminalId");
      operations.push_back(std::move(op));
    }
    // The request goes out even with an empty batch, since its reply can still bring closures.
    QCoro::Task<Json> uploading = _upload(apiHost, std::move(operations));
    const Json reply = co_await std::move(uploading);
    const Json& status = memberOrNull(reply, "statusCode");
    const Json& acknowledged = memberOrNull(reply, "acknowledged");
    // The status inside the body must be 200 as well as the HTTP one; otherwise neither
    // acknowledgements nor closures are used.
    if (!status.is_number() || status.get<double>() != 200 || !acknowledged.is_array()) co_return;
    for (const Json& ack : acknowledged) {
      const Json& ackSession = memberOrNull(ack, "sessionId");
      const Json& ackRevision = memberOrNull(ack, "sourceRevision");
      for (const Json& r : batch) {
        // Session and revision must both match, so an acknowledgement of an older revision does
        // not clear a newer one.
        if (!books::sameValue(memberOrNull(r["operation"], "sessionId"), ackSession) ||
            !books::sameValue(memberOrNull(r, "revision"), ackRevision)) {
          continue;
        }
        const QString key = qs(r["__key"].get<std::string>());
        // Taken for each record and released after its write, so record() waits for one write at
        // most and not for the whole list. If revision 4 was sent and record() stored 5 meanwhile,
        // the test below leaves 5 for a later pass.
        AsyncLock::Guard guard = co_await _writeLock.lock();
        store::Box& again = books::requireInformationBox();
        std::optional<Json> stored = books::boxMap(again, key);
        // The batch was read outside the lock: a record merged since keeps its operation.
        if (!stored || revisionOf(*stored) != revisionOf(r)) continue;
        // Revision, fingerprint and owner stay: the next change counts on from this revision, and
        // an unchanged state is still recognised.
        stored->erase("operation");
        QCoro::Task<void> put = store::HiveWriteProtector::safePut(again, store::Key(key), store::Value::fromJson(*stored));
        co_await std::move(put);
      }
    }
    const Json& closures = memberOrNull(reply, "closures");
    if (closures.is_array()) {
      QCoro::Task<void> closing = _applyClosures(closures);
      co_await std::move(closing);
    }
  } catch (...) {
    // The records stay and go with a later pass.
  }
}

QCoro::Task<void> BankOperationSyncService::_applyClosures(Json closures) {
  for (const Json& closure : closures) {
    const Json& sessionJson = memberOrNull(closure, "sessionId");
    // The exception leaves the loop and is caught in sync(), so the closures after this one are
    // not applied in this pass.
    if (!sessionJson.is_string()) throw JsonReadError("closure sessionId is not text");
    const QString sessionId = qs(sessionJson.get<std::string>());
    store::Box& box = books::requireInformationBox();
    const QString cloudPrefix = books::boxText(box, "cloudPrefix").value_or(QString());
    const QString organizationId = books::boxText(box, "terminalOrganization").value_or(QString());
    const auto terminal = books::boxText(box, "terminalId");
    // A session that belongs to another terminal is left alone here.
    if (!terminal || _owner(sessionId, cloudPrefix, organizationId) != *terminal) continue;
    // Filled by the update callback when it changed the task; empty means there is nothing to
    // record. It is shared because the callback is handed over to the update.
    auto changed = std::make_shared<std::optional<Json>>();
    const Json requestId = memberOrNull(closure, "requestId");
    const Json originalRrn = memberOrNull(closure, "originalRrn");
    QCoro::Task<void> update = store::HiveWriteProtector::safeUpdate(
        box, store::Key(QString::fromLatin1(syncTaskPrefix) + sessionId),
        [changed, requestId, originalRrn, cloudPrefix, organizationId](const store::Value& value) {
          if (!value.isMap()) return value;
          Json task = value.toJson();
          const Json& device = memberOrNull(task, "device");
          // The conditions are tested on the value being updated, not on an earlier read. A task
          // already "complete" fails the "review" test, so a closure that comes twice changes
          // nothing the second time.
          if (textAt(task, "kind") != QStringLiteral("direct") || textAt(task, "state") != QStringLiteral("review") ||
              !books::sameValue(memberOrNull(task, "requestId"), requestId) ||
              !books::sameValue(memberOrNull(task, "cancellationOriginalRrn"), originalRrn) || !device.is_object() ||
              textAt(device, "cloudPrefix") != cloudPrefix || textAt(device, "organizationId") != organizationId) {
            return value;
          }
          task["state"] = "complete";
          task["resolution"] = "manual_close_bank_reversal_unconfirmed";
          task["updatedDateTime"] = u8(books::nowText());
          *changed = task;
          return store::Value::fromJson(task);
        });
    co_await std::move(update);
    // Recorded after the task is stored, so the closed state gets a new revision and goes up with
    // a later pass.
    if (*changed) {
      QCoro::Task<void> recording = recordCancellation(**changed);
      co_await std::move(recording);
    }
  }
}

// Brings journals and cancellation tasks already in the box into the sync records. It runs once
// per cloud, organization and terminal while the process lives; in a later run the time and
// fingerprint tests of record() stop states that have not changed.
QCoro::Task<void> BankOperationSyncService::_backfill(Devices devices) {
  store::Box* box = books::informationBox();
  if (!box) co_return;
  const auto cloudPrefix = books::boxText(*box, "cloudPrefix");
  const auto organizationId = books::boxText(*box, "terminalOrganization");
  // Returns without setting the marker, so a later pass tries again once both values are there.
  if (!cloudPrefix || !organizationId) co_return;
  const QString terminal = books::boxText(*box, "terminalId").value_or(QString());
  const QString marker = QStringLiteral("bankOperationSyncBackfilled_") + *cloudPrefix + u'_' + *organizationId + u'_' + terminal;
  if (_backfilled.count(marker)) co_return;

  const std::vector<store::Key> allKeys = box->keys();
  // Sessions recorded under another terminal are collected first and skipped in the walk, so this
  // terminal does not record them again.
  std::set<QString> foreign;
  for (const store::Key& key : syncKeysWithPrefix(allKeys, QString::fromLatin1(syncRecordPrefix))) {
    const store::Value* v = box->peek(key);
    if (!syncFieldIs(v, "cloudPrefix", *cloudPrefix) || !syncFieldIs(v, "organizationId", *organizationId)) continue;
    if (syncFieldIs(v, "terminalId", terminal)) continue;
    const store::Value* s = syncField(v, "sessionId");
    if (s && s->isText()) foreign.insert(s->toText());
  }
  const QString journalPrefix = QString::fromLatin1(syncJournalPrefix) + *cloudPrefix + u'_' + *organizationId + u'_';
  const QString taskPrefix = QString::fromLatin1(syncTaskPrefix);
  std::vector<store::Key> keys = syncKeysWithPrefix(allKeys, journalPrefix);
  const std::vector<store::Key> taskKeys = syncKeysWithPrefix(allKeys, taskPrefix);
  keys.insert(keys.end(), taskKeys.begin(), taskKeys.end());
  // In key order the journals come before the tasks ("d" sorts before "s"), so a cancellation is
  // merged over the journal state of its session if it is not older.
  std::sort(keys.begin(), keys.end());
  // A zero sleep gives the event loop a turn between the heavy steps.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  _owner(QString(), *cloudPrefix, *organizationId);  // builds the owner index before the walk
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  int walked = 0;
  for (const store::Key& key : keys) {
    if (++walked % 50 == 0) co_await QCoro::sleepFor(std::chrono::milliseconds(0));  // no long stall of the UI
    // Box and value are read anew for each key, because the waits in this loop let other code
    // change them; an entry removed since the keys were listed is skipped.
    box = &books::requireInformationBox();
    std::optional<Json> value = books::boxMap(*box, key.text());
    if (!value) continue;
    const auto session = textAt(*value, "sessionId");
    if (session && foreign.count(*session)) continue;
    if (key.text().startsWith(journalPrefix)) {
      const QString rest = key.text().mid(journalPrefix.size());
      std::shared_ptr<sales::PrinterDevice> terminalDevice;
      for (const auto& d : devices) {
        if (!d || d->cloudPrefix != cloudPrefix || d->organizationId != organizationId) continue;
        // The last part of a journal key is the device id or, without one, address and port joined
        // by a colon; a device with none of these gives "unknown:0".
        const QString third = d->id ? *d->id
                                    : d->ipAddress.value_or(QStringLiteral("unknown")) + u':' +
                                          QString::number(d->port.value_or(0));
        if (third == rest) {
          terminalDevice = d;
          break;
        }
      }
      // When no configured device matches, one is built from the key's last part and the address
      // in the journal, so operations of a removed device are still recorded.
      if (!terminalDevice) {
        terminalDevice = std::make_shared<sales::PrinterDevice>();
        terminalDevice->type = QStringLiteral("BANK_TERMINAL");
        terminalDevice->id = rest;
        terminalDevice->cloudPrefix = cloudPrefix;
        terminalDevice->organizationId = organizationId;
        terminalDevice->ipAddress = textAt(*value, "bankTerminalIpAddress");
        const Json& port = memberOrNull(*value, "bankTerminalPort");
        if (port.is_number_integer()) terminalDevice->port = port.get<qint64>();
      }
      QCoro::Task<void> recording = record(*terminalDevice, *value);
      co_await std::move(recording);
    } else {
      const Json& device = memberOrNull(*value, "device");
      if (!device.is_object() || textAt(device, "cloudPrefix") != cloudPrefix ||
          textAt(device, "organizationId") != organizationId) {
        continue;
      }
      // The time is stored in the task itself. Otherwise recordCancellation() would take the
      // current time in each run, and every backfill would make a new revision of an unchanged
      // task.
      if (!value->contains("updatedDateTime") || (*value)["updatedDateTime"].is_null()) {
        (*value)["updatedDateTime"] = u8(books::nowText());
        QCoro::Task<void> put =
            store::HiveWriteProtector::safePut(*box, key, store::Value::fromJson(*value));
        co_await std::move(put);
      }
      QCoro::Task<void> recording = recordCancellation(*value);
      co_await std::move(recording);
    }
  }
  // Set after the whole walk: an exception on the way leaves the marker out, and the next pass
  // walks again.
  _backfilled.insert(marker);
}

}  // namespace zelmora::bank
