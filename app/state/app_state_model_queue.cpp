/*
 * Keeps this terminal's operations queued in a store box until the server accepts them, and
 * carries waiting gift-payment cancellations through to the cloud. Entries are keyed by terminal
 * id, underscore and technical name, which is how writers, readers and removers meet on the same
 * entry. A delivery run first settles what an earlier stop left half done, then takes the keys
 * oldest first: decode, mark as loading, send, then remove on success or put back and end the run
 * on refusal. Gift cancellations live as flags on the stored checks and are walked separately.
 * Code that resumes after a wait may find the state object gone, hence the guards.
 */
#include "state/app_state_model_queue.h"

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/check_operation_number.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/product_date_times_object.h"
#include "records/record_json.h"
#include "services/check_editing/check_lines.h"
#include "services/checks/checks_repository.h"
#include "services/payment/receipt_request_notes.h"
#include "services/queue/gift_certificates_repository.h"
#include "services/queue/operations_repository.h"
#include "services/store/hive_write_protector.h"
#include "services/store/serial_queue.h"
#include "services/store/store.h"
#include "state/reservations/terminal_reservations_repository.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace zelmora {

namespace {

// Also waited after the last operation of a run, so ten accepted operations add about two seconds
// of pauses.
constexpr qint64 pauseAfterAcceptedMs = 200;

// Null while the box is not open; the readers below treat that as an empty queue instead of
// failing.
store::Box* pendingBox() { return store::openedBox(store::boxes::pendingOperationsBox); }

// For the writers, which need a real box: they take a reference and have no branch for a closed
// one.
store::Box& requirePendingBox() { return store::requireOpenedBox(store::boxes::pendingOperationsBox); }

// A stored operation's creation instant, read alone: none when it has none,
// unreadable when it is not a date-time.
struct CreatedMark {
  // Microseconds since the epoch. It is empty both for a missing date and for an unreadable one;
  // the flag below tells the two apart.
  std::optional<qint64> us;
  bool readable = true;
};

// A missing or null field gives an undated but readable mark, which still takes part in sorting.
// Text must parse and a stored date-time is taken as it is; a number, or text such as "soon",
// gives an unreadable mark and the callers leave the entry out.
CreatedMark createdMarkOf(const store::Value& operation) {
  static const QString createdKey = QStringLiteral("localCreatedDateTime");
  const store::Value* created = operation.find(createdKey);
  if (!created || created->isNull()) return {};
  std::optional<DateTime> when;
  if (created->isText()) when = DateTime::tryParse(created->toText());
  if (created->isDateTime()) when = created->toDateTime();
  if (!when) return {std::nullopt, false};
  return {when->microsecondsSinceEpoch(), true};
}

// Raised in cachedCreatedMark and not in createdMarkOf, which also runs on store threads. The
// counter is not atomic, so it must stay on the UI thread side.
qint64 g_creationMarksRead = 0;
// Counts attempts in readPendingOperation, failed ones included; decoding on a store thread does
// not raise it.
qint64 g_operationsDecodedInPlace = 0;

// Accepts a null map, so the result of find() can be passed on unchecked. A field of another type
// reads the same as a missing one.
std::optional<QString> textField(const store::Value* map, const QString& name) {
  const store::Value* v = map ? map->find(name) : nullptr;
  return v && v->isText() ? std::optional<QString>(v->toText()) : std::nullopt;
}

// Only an explicit success removes an operation.
bool accepted(const Json& answer) {
  // An error outweighs a result: {"result":"success","error":null} is accepted, while
  // {"result":"success","error":"x"}, an empty object or the bare text "success" is not, and the
  // operation then stays queued.
  if (!answer.is_object()) return false;
  const auto error = answer.find("error");
  if (error != answer.end() && !error->is_null()) return false;
  const auto result = answer.find("result");
  return result != answer.end() && result->is_string() && result->get<std::string>() == "success";
}

constexpr const char* relayBoxType = "TRELLION";
constexpr qint64 giftRetryFirstPauseMs = 5000;
constexpr qint64 giftRetryMaxPauseMs = 5 * 60 * 1000;
// The one refusal giftRequest turns into a normal return, because the wanted state is already
// reached.
const QString giftAlreadyCancelled = QStringLiteral("GIFT_PAYMENT_CANCELLED");

// A relay box's answer that leaves its reachability alone.
bool goodBoxAnswer(const std::optional<Json>& answer) {
  // A missing answer and JSON null both count as failures. Text is bad only when it is the
  // connection error, an object only when it carries a non-null error; other shapes, such as a
  // number or an array, count as good.
  if (!answer || answer->is_null()) return false;
  if (answer->is_string()) return answer->get<std::string>() != "CONNECTION_ERROR";
  if (answer->is_object()) {
    const auto error = answer->find("error");
    return error == answer->end() || error->is_null();
  }
  return true;
}


// One gift request; true when the cloud says the payment is cancelled
// already (the cancellation is then done), other refusals raise.
QCoro::Task<bool> giftRequest(queue::GiftCertificatesRepository* repository, QString host, Json body) {
  try {
    // The answer's content is not looked at: a request that returns without raising counts as
    // done. Exceptions of other types pass straight through to the caller's retry handling.
    QCoro::Task<Json> request = repository->request(std::move(host), std::move(body));
    co_await std::move(request);
  } catch (const queue::GiftPaymentError& e) {
    if (e.code() != giftAlreadyCancelled) throw;
    co_return true;
  }
  co_return false;
}

// An absent number becomes empty text, so the surrounding dashes in the id keep their places.
QString numberPart(const std::optional<sales::Number>& n) { return n ? n->toString() : QString(); }

// The id of a line's kitchen timing record.
QString kitchenLineId(const sales::Product& line, const std::optional<QString>& uniqueIdInCheck) {
  // Must equal a record's uniqueId character for character, since the lookup compares plain text.
  // Missing parts are empty but their dashes stay: with product "P1", unique id "u7" and neither
  // number the id starts "P1-u7---". The modifier signature and the constructor id follow each
  // other with no dash between them.
  return line.realId.value_or(QString()) + u'-' + uniqueIdInCheck.value_or(QString()) + u'-' +
         numberPart(line.servingNumber) + u'-' + numberPart(line.tablePersonNumber) + u'-' +
         check_editing::buildModifierSignature(line.modifiers) + line.constructorId.value_or(QString());
}

// Raises the cancelled quantity of the kitchen records of returned lines
// (kept within 0 and the record's quantity); answers record id → new value.
Json cancelReturnedKitchenLines(sales::Check& check, const std::vector<std::shared_ptr<sales::Product>>& returned) {
  // Changes the records inside the given check, so it has to run before the check is serialized
  // into an operation; otherwise the queued copy would carry the old quantities.
  Json changed = Json::object();
  for (const auto& line : returned) {
    if (!line || line->quantityValue() <= 0) continue;
    // Candidate ids in order of preference: the line's own unique id first, then the one without
    // its fiscal suffix.
    std::vector<QString> ids{kitchenLineId(*line, line->uniqueIdInCheck)};
    if (line->uniqueIdInCheck) {
      // A line split off for a fiscal group may have an id such as "a1:fiscal:2" while the kitchen
      // record is kept under "a1"; cutting at the marker gives that second candidate.
      const qsizetype cut = line->uniqueIdInCheck->indexOf(QStringLiteral(":fiscal:"));
      if (cut >= 0) ids.push_back(kitchenLineId(*line, line->uniqueIdInCheck->left(cut)));
    }
    for (const QString& id : ids) {
      std::shared_ptr<sales::ProductDateTimesObject> record;
      for (const auto& r : check.productsDateTimes) {
        if (r && r->uniqueId == id) {
          record = r;
          break;
        }
      }
      if (!record) continue;
      const double quantity = record->quantity.toDouble();
      // With quantity 3, cancelled 2 and returned 2 the sum 4 is held at 3. The inner max keeps
      // the upper bound from falling below 0 for a negative quantity, because std::clamp is
      // undefined when its bounds are reversed.
      const double value = std::clamp(record->cancelledQuantity.toDouble() + line->quantityValue(), 0.0,
                                      std::max(quantity, 0.0));
      record->cancelledQuantity = sales::Number(value);
      // Two returned lines that hit the same record add up in the record, and the later one
      // overwrites this entry with the running total, not with its own share.
      changed[u8(id)] = record->cancelledQuantity.toJson();
      // Stops at the first id that has a record, so one returned line is not counted on two
      // records.
      break;
    }
  }
  return changed;
}

}  // namespace

AppStateQueue::AppStateQueue()
    : _operationsRepository(std::make_unique<queue::OperationsRepository>()),
      _giftCertificatesRepository(std::make_unique<queue::GiftCertificatesRepository>()) {}
// Defined here, where both repository types are complete, as their owning pointers need for
// deletion.
AppStateQueue::~AppStateQueue() = default;

// Valid because the object is an AppStateModel. The derived part does not exist yet in this
// class's constructor and is already gone in its destructor, so self() must not be used in either.
AppStateModel& AppStateQueue::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateQueue::self() const { return static_cast<const AppStateModel&>(*this); }

// Without a terminal id the text is empty and the keys start with a bare underscore.
QString AppStateQueue::storedTerminalId() const { return self().getTerminalId().value_or(QString()); }

// Terminal "T1" and operation "op9" give "T1_op9". The id is the terminal's current one, not one
// kept in the operation, so after a change of terminal id the same operation maps to a different
// key and its old entry is no longer found.
QString AppStateQueue::pendingOperationKey(const PendingOperation& operation) const {
  return storedTerminalId() + u'_' + operation.operationTechnicalName;
}

// Returns before the entry is known to be on disk. Use the durable variant when the next step
// relies on the entry surviving a stop.
QCoro::Task<void> AppStateQueue::addToPendingOperations(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  // Started, not waited for: the write lands in the background.
  box.safePut(pendingOperationKey(operation), store::Value::fromJson(operation.toJson()));
  self().notify(area::queue);
  co_return;
}

// Listeners are told after the write has finished, unlike in the variant above. Callers use it
// where a later step, such as storing the check or clearing a receipt note, must not get ahead of
// the queued entry.
QCoro::Task<void> AppStateQueue::addToPendingOperationsDurable(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  co_await box.safePut(pendingOperationKey(operation), store::Value::fromJson(operation.toJson()));
  self().notify(area::queue);
}

// The writes are started and not waited for, and listeners get one notification for the whole
// batch.
void AppStateQueue::addMultiplePendingOps(const std::vector<PendingOperation>& operations) {
  store::Box& box = requirePendingBox();
  for (const PendingOperation& op : operations) {
    box.safePut(pendingOperationKey(op), store::Value::fromJson(op.toJson()));
  }
  self().notify(area::queue);
}

void AppStateQueue::_noteUnreadable(const QString& key, const char* why) const {
  // One damaged entry must not stop the whole queue; it stays stored.
  if (_unreadableKeys.insert(key).second) {
    debugLog(QStringLiteral("Could not read queued operation ") + key + QStringLiteral(": ") + QString::fromUtf8(why));
  }
}

// Decodes whole operations on the calling thread and returns them in key order, not by age.
// Entries that cannot be decoded are left out, so the result can be shorter than the number of
// stored entries.
std::vector<PendingOperation> AppStateQueue::getPendingOperations() const {
  std::vector<PendingOperation> out;
  store::Box* box = pendingBox();
  if (!box) return out;
  const QString terminalId = storedTerminalId();
  // The underscore belongs to the prefix: without it terminal "T1" would also pick up the entries
  // of "T10".
  const QString prefix = terminalId + u'_';
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    if (std::optional<PendingOperation> op = readPendingOperation(key.text())) out.push_back(std::move(*op));
  }
  return out;
}

// None stands for three cases alike: the box is not open, the entry is gone, or it cannot be
// decoded. Only the last is noted in the log.
std::optional<PendingOperation> AppStateQueue::readPendingOperation(const QString& key) const {
  store::Box* box = pendingBox();
  if (!box) return std::nullopt;
  const store::Value* value = box->peek(key);
  if (!value) return std::nullopt;
  ++g_operationsDecodedInPlace;
  try {
    PendingOperation op = PendingOperation::fromJson(value->toJson());
    if (op.localCreatedDateTime) {
      PendingOperation::noteCreationInstant(storedTerminalId(), op.localCreatedDateTime->microsecondsSinceEpoch());
    }
    // An entry that decodes again loses its unreadable mark; pendingOperationsExist then counts it
    // again, and a later failure is logged anew.
    if (!_unreadableKeys.empty()) _unreadableKeys.erase(key);
    return op;
  } catch (const std::exception& e) {
    _noteUnreadable(key, e.what());
    return std::nullopt;
  }
}

// Reads one field of the stored value without decoding the operation, so it costs little even when
// the entry carries a whole check. A damaged entry gives none and is not noted as unreadable.
std::optional<QString> AppStateQueue::pendingOperationType(const QString& key) const {
  store::Box* box = pendingBox();
  const store::Value* value = box ? box->peek(key) : nullptr;
  if (!value || !value->isMap()) return std::nullopt;
  const store::Value* type = value->find(QStringLiteral("type"));
  if (!type || !type->isText()) return std::nullopt;
  return type->toText();
}

// The returned operations have their data cut down to what a list line shows. They must not be
// passed to updatePendingOperation or sent, as the carried check would be missing from them.
std::vector<PendingOperation> AppStateQueue::getPendingOperationsForListing() const {
  std::vector<PendingOperation> out;
  store::Box* box = pendingBox();
  if (!box) return out;
  const QString prefix = storedTerminalId() + u'_';
  // The operation data carries whole checks; a list line needs a few marks of it.
  static const char* const shownData[] = {"transaction", "afterTransfer", "partialPayment"};
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    const store::Value* value = box->peek(key);
    if (!value) continue;
    try {
      if (!value->isMap()) throw JsonReadError("pending operation: not a map");
      Json head = Json::object();
      for (const auto& [name, field] : value->entries()) {
        const QString fieldName = name.toText();
        // Data that is not a map is passed on untouched, which leaves it to the decoder to take or
        // refuse it.
        if (fieldName != QLatin1String("operationData") || !field.isMap()) {
          head[u8(fieldName)] = field.toJson();
          continue;
        }
        Json data = Json::object();
        for (const char* shown : shownData) {
          if (const store::Value* v = field.find(QString::fromLatin1(shown))) data[shown] = v->toJson();
        }
        // A product is reduced to its name, and one that is not a map is left out altogether.
        if (const store::Value* product = field.find(QStringLiteral("product")); product && product->isMap()) {
          Json p = Json::object();
          if (const store::Value* productName = product->find(QStringLiteral("name"))) p["name"] = productName->toJson();
          data["product"] = std::move(p);
        }
        head["operationData"] = std::move(data);
      }
      out.push_back(PendingOperation::fromJson(head));
    } catch (const std::exception& e) {
      _noteUnreadable(key.text(), e.what());
    }
  }
  return out;
}

qint64 AppStateQueue::creationMarksRead() { return g_creationMarksRead; }
qint64 AppStateQueue::operationsDecodedInPlace() { return g_operationsDecodedInPlace; }

namespace {

// The entry's creation mark, read again only when the stored value is not the
// one it was last read from (stored values are immutable: a write stores a new one).
template <typename Reads>
CreatedMark cachedCreatedMark(const QString& key, const store::Value& value, Reads& reads) {
  const std::shared_ptr<const void> payload = value.sharedPayload();
  auto& read = reads[key];
  // Neither pointer ordering before the other means that both share one control block, so the
  // value is the one read last time. The kept pointer holds that block, so its address cannot be
  // reused by a newer value. A first read finds an empty pointer here and falls through, and a
  // value without a payload is read again on each call.
  if (payload && !read.payload.owner_before(payload) && !payload.owner_before(read.payload)) {
    return {read.us, read.readable};
  }
  ++g_creationMarksRead;
  const CreatedMark created = createdMarkOf(value);
  read.payload = payload;
  read.us = created.us;
  read.readable = created.readable;
  return created;
}

struct DatedKey {
  QString key;
  std::optional<qint64> createdUs;
};

// Undated first, then by creation time; equal times keep their key order.
void sortOldestFirst(std::vector<DatedKey>& entries) {
  // Testing b first makes two undated entries equal, which a strict ordering requires. Marks of
  // none, 5, none, 3 come out as none, none, 3, 5, with the two undated ones in their former
  // order.
  std::stable_sort(entries.begin(), entries.end(), [](const DatedKey& a, const DatedKey& b) {
    if (!b.createdUs) return false;
    if (!a.createdUs) return true;
    return *a.createdUs < *b.createdUs;
  });
}

// A queue this short is read on the UI thread: a thread hop costs more.
constexpr size_t readInPlaceUpTo = 64;

// Holds the value itself and not the pointer from peek(), so a walk on a store thread needs
// nothing from the box.
struct QueuedEntry {
  QString key;
  store::Value value;
};

// Runs a walk of `entries` queued entries in place when they are few, else on a store thread;
// the result comes back on the UI thread.
template <typename Walk>
QCoro::Task<std::invoke_result_t<Walk&>> walkQueued(size_t entries, Walk walk) {
  // 64 entries are still walked here without suspending; 65 go to a store thread.
  if (entries <= readInPlaceUpTo) co_return walk();
  auto reader = store::SerialQueue::create();
  // The application object receives the result, not the state object, so the coroutine resumes
  // even when the state object has gone meanwhile. The queue is held by this frame until then.
  store::Pending<std::invoke_result_t<Walk&>> walking = store::runOnQueue(*reader, QCoreApplication::instance(), std::move(walk));
  co_return co_await walking;
}

// This terminal's queued entries as shared copies in key order: stored values
// are immutable, so a store thread may read them.
std::vector<QueuedEntry> queuedEntries(store::Box* box, const QString& prefix) {
  std::vector<QueuedEntry> out;
  if (!box) return out;
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    if (const store::Value* value = box->peek(key)) out.push_back({key.text(), *value});
  }
  return out;
}

// One stored entry's marks; none for what decoding refuses. `created` reads
// its creation mark.
template <typename Created>
std::optional<AppStateQueue::QueuedOperationMarks> marksOf(const QString& key, const store::Value& value, Created created) {
  // Works on the stored value without decoding the operation. It touches no member of the state
  // object, since it runs on the UI thread for one caller and possibly on a store thread for the
  // other.
  static const QString typeKey = QStringLiteral("type");
  static const QString idKey = QStringLiteral("operationId");
  static const QString technicalNameKey = QStringLiteral("operationTechnicalName");
  static const QString shiftKey = QStringLiteral("shiftTechnicalName");
  static const QString checkNameKey = QStringLiteral("checkTechnicalName");
  static const QString dataKey = QStringLiteral("operationData");
  static const QString checkKey = QStringLiteral("check");
  static const QString numberKey = QStringLiteral("checkOperationNumber");
  if (!value.isMap()) return std::nullopt;
  const std::optional<QString> type = textField(&value, typeKey);
  if (!type || !textField(&value, idKey) || !textField(&value, technicalNameKey)) return std::nullopt;
  // Called after the cheaper checks have passed. Taking a function lets the UI caller go through
  // its cache, while the store thread reads directly and keeps away from that map.
  const CreatedMark mark = created();
  if (!mark.readable) return std::nullopt;
  AppStateQueue::QueuedOperationMarks marks{key, *type, textField(&value, shiftKey), textField(&value, checkNameKey)};
  marks.createdUs = mark.us;
  const store::Value* data = value.find(dataKey);
  const store::Value* check = data && data->isMap() ? data->find(checkKey) : nullptr;
  if (check && check->isMap()) {
    marks.carriesCheck = true;
    marks.carriedCheckTechnicalName = textField(check, checkNameKey);
    const store::Value* number = check->find(numberKey);
    // A check without a number counts as 0. A value of another type, such as text, leaves the
    // member at its default, so it can be told from a real 0 only if that default differs.
    if (!number || number->isNull()) marks.carriedCheckOperationNumber = 0;
    else if (number->isInt() || number->isDouble()) marks.carriedCheckOperationNumber = number->toDouble();
  }
  return marks;
}

}  // namespace

// Keys "T1_a" at 200, "T1_b" undated and "T1_c" at 100 come back as b, c, a. Entries with an
// unreadable date are noted and left out, so one damaged entry does not hold up a delivery run.
std::vector<QString> AppStateQueue::pendingOperationKeysOldestFirst() const {
  // Only the creation times are read, and of each stored entry once: decoding
  // every stored check would cost seconds on a long queue, and a run sends one
  // operation at a time.
  std::vector<DatedKey> entries;
  store::Box* box = pendingBox();
  if (!box) return {};
  const QString terminalId = storedTerminalId();
  const QString prefix = terminalId + u'_';
  // What is read now replaces the kept reads: entries gone are forgotten.
  std::map<QString, CreatedRead> reads;
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    const store::Value* value = box->peek(key);
    if (!value) continue;
    if (!value->isMap()) {
      _noteUnreadable(key.text(), "pending operation: not a map");
      continue;
    }
    // Moves the kept read into the new map before the lookup below, so an unchanged entry is found
    // there and not parsed again.
    if (auto kept = _createdReads.find(key.text()); kept != _createdReads.end()) {
      reads.insert(_createdReads.extract(kept));
    }
    const CreatedMark created = cachedCreatedMark(key.text(), *value, reads);
    if (!created.readable) {
      _noteUnreadable(key.text(), "localCreatedDateTime: expected a date-time text");
      continue;
    }
    if (created.us) PendingOperation::noteCreationInstant(terminalId, *created.us);
    entries.push_back({key.text(), created.us});
  }
  // What was left in the old map belongs to keys no longer queued and is dropped with the local.
  // This is where the cache shrinks during normal work; queuedOperationMarks just adds to it.
  _createdReads.swap(reads);
  sortOldestFirst(entries);
  std::vector<QString> keys;
  keys.reserve(entries.size());
  for (DatedKey& e : entries) keys.push_back(std::move(e.key));
  return keys;
}

// Gives one name per operation, so a check with several queued operations appears several times.
// The name on the operation itself is preferred; the one inside the operation data is a fallback.
std::vector<QString> AppStateQueue::queuedCheckTechnicalNames() const {
  std::vector<QString> names;
  store::Box* box = pendingBox();
  if (!box) return names;
  const QString prefix = storedTerminalId() + u'_';
  const QString nameKey = QStringLiteral("checkTechnicalName");
  const QString dataKey = QStringLiteral("operationData");
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix) || _unreadableKeys.count(key.text())) continue;
    const store::Value* value = box->peek(key);
    if (!value || !value->isMap()) continue;
    if (const store::Value* name = value->find(nameKey); name && name->isText()) {
      names.push_back(name->toText());
      continue;
    }
    const store::Value* data = value->find(dataKey);
    if (!data || !data->isMap()) continue;
    if (const store::Value* name = data->find(nameKey); name && name->isText()) names.push_back(name->toText());
  }
  return names;
}

// Uses the same read cache as the sorted key list but keeps key order. Entries that would not
// decode are skipped without being noted.
std::vector<AppStateQueue::QueuedOperationMarks> AppStateQueue::queuedOperationMarks() const {
  std::vector<QueuedOperationMarks> out;
  store::Box* box = pendingBox();
  if (!box) return out;
  const QString terminalId = storedTerminalId();
  const QString prefix = terminalId + u'_';
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    const store::Value* value = box->peek(key);
    if (!value) continue;
    std::optional<QueuedOperationMarks> marks =
        marksOf(key.text(), *value, [&] { return cachedCreatedMark(key.text(), *value, _createdReads); });
    if (!marks) continue;
    if (marks->createdUs) PendingOperation::noteCreationInstant(terminalId, *marks->createdUs);
    out.push_back(std::move(*marks));
  }
  return out;
}

// Terminal id and entries are collected before the wait, so the walk needs nothing from the state
// object and later queue changes do not show in the result.
QCoro::Task<std::vector<AppStateQueue::QueuedOperationMarks>> AppStateQueue::queuedOperationMarksOffUi() {
  AppStateModel::Guard guard(self());
  const QString terminalId = storedTerminalId();
  std::vector<QueuedEntry> entries = queuedEntries(pendingBox(), terminalId + u'_');
  // Taken now, because the next statement moves the entries into the closure.
  const size_t count = entries.size();
  auto read = [entries = std::move(entries)]() {
    std::vector<QueuedOperationMarks> out;
    for (const QueuedEntry& e : entries) {
      // Parses the date afresh: the cache of creation reads is left to the UI thread.
      if (std::optional<QueuedOperationMarks> marks = marksOf(e.key, e.value, [&] { return createdMarkOf(e.value); })) {
        out.push_back(std::move(*marks));
      }
    }
    return out;
  };
  QCoro::Task<std::vector<QueuedOperationMarks>> reading = walkQueued(count, std::move(read));
  std::vector<QueuedOperationMarks> out = co_await std::move(reading);
  // With the state object gone the caller gets an empty list, which here does not mean that the
  // queue is empty.
  if (!guard) co_return {};
  for (const QueuedOperationMarks& marks : out) {
    if (marks.createdUs) PendingOperation::noteCreationInstant(terminalId, *marks.createdUs);
  }
  co_return out;
}

// The filter runs on a store thread once the queue has more than 64 entries, so it must not touch
// UI state. It is given map values only; undated entries are kept and come first, unreadable dates
// are dropped silently.
QCoro::Task<std::vector<QString>> AppStateQueue::queuedKeysOldestFirstOffUi(std::function<bool(const store::Value&)> keep) {
  AppStateModel::Guard guard(self());
  const QString terminalId = storedTerminalId();
  std::vector<QueuedEntry> entries = queuedEntries(pendingBox(), terminalId + u'_');
  const size_t count = entries.size();
  auto choose = [entries = std::move(entries), keep = std::move(keep)]() {
    std::vector<DatedKey> chosen;
    for (const QueuedEntry& e : entries) {
      if (!e.value.isMap() || !keep(e.value)) continue;
      const CreatedMark created = createdMarkOf(e.value);
      if (created.readable) chosen.push_back({e.key, created.us});
    }
    sortOldestFirst(chosen);
    return chosen;
  };
  QCoro::Task<std::vector<DatedKey>> choosing = walkQueued(count, std::move(choose));
  std::vector<DatedKey> chosen = co_await std::move(choosing);
  if (!guard) co_return {};
  std::vector<QString> keys;
  keys.reserve(chosen.size());
  for (DatedKey& e : chosen) {
    if (e.createdUs) PendingOperation::noteCreationInstant(terminalId, *e.createdUs);
    keys.push_back(std::move(e.key));
  }
  co_return keys;
}

// Entries already noted as unreadable do not count, so they do not keep the queue looking busy. A
// damaged entry that no reader has tried yet still counts.
bool AppStateQueue::pendingOperationsExist() const {
  store::Box* box = pendingBox();
  if (!box) return false;
  const QString prefix = storedTerminalId() + u'_';
  for (const store::Key& key : box->keys()) {
    if (!key.isInt() && key.text().startsWith(prefix) && !_unreadableKeys.count(key.text())) return true;
  }
  return false;
}

// Replaces the whole entry with the given operation, encoded once before the lock is taken. For
// the two delivery marks alone _markDelivery is the cheaper way.
QCoro::Task<void> AppStateQueue::updatePendingOperation(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  const store::Value value = store::Value::fromJson(operation.toJson());
  // Under the key's lock and only while the key is there: a removed
  // operation is never written back.
  QCoro::Task<void> write =
      store::HiveWriteProtector::safeUpdate(box, pendingOperationKey(operation), [value](const store::Value&) {
        return value;
      });
  self().notify(area::queue);
  co_await write;
}

// Takes the status and execution time from the operation and leaves the other stored fields alone,
// so a change to another field of the operation is not saved here. Storing a new value also makes
// the next creation-time read miss its cache.
QCoro::Task<void> AppStateQueue::_markDelivery(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  const store::Value status = store::Value::fromJson(sales::rj::text(operation.status));
  const store::Value executed = store::Value::fromJson(sales::rj::dateIso(operation.executionDateTime));
  // The stored entry's other fields are shared, not copied: a queued check is
  // not encoded again for two marks.
  QCoro::Task<void> write = store::HiveWriteProtector::safeUpdate(
      box, pendingOperationKey(operation), [status, executed](const store::Value& stored) {
        // A damaged entry is put back as it was, not turned into a map holding two marks.
        if (!stored.isMap()) return stored;
        store::Value::Map entries = stored.entries();
        bool statusSet = false;
        bool executedSet = false;
        for (auto& [name, field] : entries) {
          if (!name.isText()) continue;
          if (name.textRef() == QLatin1String("status")) {
            field = status;
            statusSet = true;
          } else if (name.textRef() == QLatin1String("executionDateTime")) {
            field = executed;
            executedSet = true;
          }
        }
        // Fields the entry did not have yet are appended; those found in the loop were replaced in
        // place.
        if (!statusSet) entries.emplace_back(store::Value(QStringLiteral("status")), status);
        if (!executedSet) entries.emplace_back(store::Value(QStringLiteral("executionDateTime")), executed);
        return store::Value::map(std::move(entries));
      });
  self().notify(area::queue);
  co_await write;
}

QCoro::Task<std::optional<PendingOperation>> AppStateQueue::_readPendingOperationOffUi(QString key) {
  AppStateModel::Guard guard(self());
  // Carries a decoding failure back as text, since noting an unreadable key changes members and
  // has to wait for the UI thread.
  struct Decoded {
    std::optional<PendingOperation> op;
    std::string error;
  };
  for (;;) {
    store::Box* box = pendingBox();
    const store::Value* value = box ? box->peek(key) : nullptr;
    if (!value) co_return std::nullopt;
    // A shared copy: stored values are immutable, so a store thread may read it.
    const store::Value held = *value;
    auto decoder = store::SerialQueue::create();
    // The application's object takes the result back: the run resumes also
    // when the state object is gone, and then ends.
    store::Pending<std::shared_ptr<Decoded>> decoding =
        store::runOnQueue(*decoder, QCoreApplication::instance(), [held]() {
          auto decoded = std::make_shared<Decoded>();
          try {
            decoded->op = PendingOperation::fromJson(held.toJson());
          } catch (const std::exception& e) {
            decoded->error = e.what();
          }
          return decoded;
        });
    const std::shared_ptr<Decoded> decoded = co_await decoding;
    if (!guard) co_return std::nullopt;
    box = pendingBox();
    value = box ? box->peek(key) : nullptr;
    if (!value) co_return std::nullopt;
    // The entry was replaced during the decode, so the result is stale and the loop starts again
    // with the new value. Comparing pointers is enough because the held copy keeps the old payload
    // alive and its address in use.
    if (value->sharedPayload() != held.sharedPayload()) continue;  // written meanwhile
    if (!decoded->op) {
      _noteUnreadable(key, decoded->error.c_str());
      co_return std::nullopt;
    }
    if (const std::optional<DateTime>& created = decoded->op->localCreatedDateTime) {
      PendingOperation::noteCreationInstant(storedTerminalId(), created->microsecondsSinceEpoch());
    }
    if (!_unreadableKeys.empty()) _unreadableKeys.erase(key);
    co_return std::move(decoded->op);
  }
}

// Listeners are told once the deletion has started; a caller that must know it has finished has to
// await the task.
QCoro::Task<void> AppStateQueue::removeFromPendingOperations(PendingOperation operation) {
  store::Box& box = requirePendingBox();
  QCoro::Task<void> removal = box.safeDelete(pendingOperationKey(operation));
  self().notify(area::queue);
  co_await removal;
}

// Clears the whole box, entries of other terminal ids included, and sends no notification.
QCoro::Task<void> AppStateQueue::wipeAllPendingOperations() {
  store::Box& box = requirePendingBox();
  store::Write clearing = box.clear();
  co_await clearing;
}

QCoro::Task<void> AppStateQueue::completePendingOperations() {
  // A second caller returns at once and does not wait for the run in progress, so a finished task
  // does not prove that the queue was sent.
  if (_uploadRunning) co_return;
  _uploadRunning = true;
  // The run may outlive the state object (a test or shutdown drops it
  // mid-run): nothing of it is touched once it is gone.
  AppStateModel::Guard guard(self());
  std::exception_ptr error;
  try {
    QCoro::Task<void> run = _deliveryRun();
    co_await std::move(run);
  } catch (...) {
    error = std::current_exception();
  }
  // The error is held back until here so that a failed run also frees the flag; otherwise no later
  // run could start.
  if (guard) _uploadRunning = false;
  if (error) std::rethrow_exception(error);
}

void AppStateQueue::startPendingOperationsDelivery() {
  // The state is a parameter and not a capture: parameters are copied into the coroutine frame,
  // while captures would die with this temporary lambda at the first suspension.
  [](AppStateModel* state) -> QCoro::Task<void> {
    try {
      QCoro::Task<void> run = state->completePendingOperations();
      co_await std::move(run);
    } catch (...) {
      debugLog(QStringLiteral("Could not deliver queued operations: ") + errorText(std::current_exception()));
    }
  }(&self());
}

QCoro::Task<void> AppStateQueue::_settleBeforeFirstDelivery() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  // Leaves the settled flag unset, so the next delivery run tries again once the organization is
  // known.
  if (!s.getTerminalOrganization()) co_return;  // the stored checks are not reachable yet
  // Set before the first wait, so later runs do not repeat the settling even when a step below
  // raises.
  _settledBeforeDelivery = true;
  const std::vector<payment::PrintedReceiptNote> receipts = payment::printedReceiptNotes();
  {
    QCoro::Task<void> restoring = s.restoreChecksFromQueue();
    co_await std::move(restoring);
  }
  if (!guard) co_return;
  // The check gets its printed mark from these copies before the same operations are queued
  // further down.
  if (!receipts.empty()) {
    std::vector<PendingOperation> marks;
    for (const payment::PrintedReceiptNote& note : receipts) marks.push_back(note.mark);
    QCoro::Task<void> restoring = s.restoreChecksFromQueuedCopies(std::move(marks));
    co_await std::move(restoring);
    if (!guard) co_return;
  }
  // A reservation change whose record did not reach the box before a stop is
  // written back from its queued operation before that operation leaves:
  // else a repeated creation would not find it and make a second one.
  if (s.getTerminalToken()) {
    // A failure here is only logged, and the delivery goes on without the restored reservations.
    try {
      reservations::TerminalReservationsRepository reservationStore(s);
      QCoro::Task<void> restoring = reservationStore.restorePendingReservations();
      co_await std::move(restoring);
    } catch (...) {
      if (guard) debugLog(QStringLiteral("Could not restore reservations from the queue: ") + errorText(std::current_exception()));
    }
    if (!guard) co_return;
  }
  for (const payment::PrintedReceiptNote& note : receipts) {
    // The same operation again: the peers take an operation once by its name.
    if (!readPendingOperation(pendingOperationKey(note.mark))) {
      // The note is cleared only after the operation is on disk. After a stop in between, the next
      // start finds the operation already queued and just clears the note.
      QCoro::Task<void> adding = addToPendingOperationsDurable(note.mark);
      co_await std::move(adding);
      if (!guard) co_return;
    }
    QCoro::Task<void> clearing = payment::clearReceiptRequested(note.checkTechnicalName, note.fiscalGroupNumber);
    co_await std::move(clearing);
    if (!guard) co_return;
  }
}

QCoro::Task<void> AppStateQueue::_deliveryRun() {
  AppStateModel::Guard guard(self());
  if (!_settledBeforeDelivery) {
    QCoro::Task<void> settling = _settleBeforeFirstDelivery();
    co_await std::move(settling);
    if (!guard) co_return;
  }
  // A fixed list for this run: an operation queued later waits for another run.
  const std::vector<QString> keys = pendingOperationKeysOldestFirst();
  for (const QString& key : keys) {
    // Read when its turn comes: one delivered or removed meanwhile is not sent.
    std::optional<PendingOperation> read;
    {
      QCoro::Task<std::optional<PendingOperation>> reading = _readPendingOperationOffUi(key);
      read = co_await std::move(reading);
    }
    if (!guard) co_return;
    if (!read) continue;
    PendingOperation& op = *read;
    // The mark is stored before sending. The key list ignores the status, so an entry left as
    // loading by a stop is picked up again by the next run.
    op.status = PendingOperation::statusLoading;
    op.executionDateTime = appClock().now();
    {
      QCoro::Task<void> marking = _markDelivery(op);
      co_await std::move(marking);
    }
    if (!guard) co_return;

    Json answer;
    // Looked up for each operation, so a change of the device list takes effect in the middle of a
    // run. The cloud host is used only when there is no such box, not when the box fails.
    if (const std::optional<checks::RelayBoxAddress> box = terminalRelayBox()) {
      // A relay box of the organization takes every operation, also while it fails.
      QCoro::Task<Json> upload = _operationsRepository->upsertOperationOnTrellion(box->ipAddress, box->port, op);
      answer = co_await std::move(upload);
    } else {
      QCoro::Task<Json> upload = _operationsRepository->upsertOperation(_mobileApiHost(), op);
      answer = co_await std::move(upload);
    }
    if (!guard) co_return;

    if (accepted(answer)) {
      // Not awaited: a QCoro task starts running when called, so the deletion is under way before
      // the pause begins.
      removeFromPendingOperations(op);
      self().notify(area::queue);
      co_await delay(pauseAfterAcceptedMs);
      if (!guard) co_return;
      continue;
    }
    // The entry goes back to waiting with no execution time, and the run ends instead of trying
    // the next key, so a later operation does not overtake a refused one.
    op.status = PendingOperation::statusPending;
    op.executionDateTime.reset();
    self().setBoxConnectionAlive(false);
    QCoro::Task<void> puttingBack = _markDelivery(op);
    co_await std::move(puttingBack);
    co_return;
  }
}

// None without an organization, which sends the delivery to the mobile API host. A missing cloud
// prefix is passed on as empty text.
std::optional<checks::RelayBoxAddress> AppStateQueue::terminalRelayBox() const {
  const std::optional<QString> organization = self().getTerminalOrganization();
  if (!organization) return std::nullopt;
  return checks::relayBoxOfOrganization(self().devices(), *organization, self().getCloudPrefix().value_or(QString()));
}

// The first matching device wins, and the caller shares that object with the device list instead
// of getting a copy.
std::shared_ptr<sales::PrinterDevice> AppStateQueue::getTrellionByOrganizationId(const QString& organizationId) const {
  for (const auto& device : self().devices()) {
    if (device && device->type == QLatin1String(relayBoxType) && device->organizationId == organizationId) {
      return device;
    }
  }
  return nullptr;
}

QString AppStateQueue::_mobileApiHost() const { return self().mobileApiHost(); }

// Sets the counters and flags back directly and stops no job that is still in progress. Both
// connections are assumed alive again until a later failure says otherwise.
QCoro::Task<void> AppStateQueue::resetSynchronization() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  s._fullSyncRunning = false;
  s._runningJobCount = 0;
  s._lastCheckEditTime.reset();
  s._fullSyncForced = true;
  {
    QCoro::Task<void> hashes = s.resetHashes();
    co_await std::move(hashes);
  }
  if (!guard) co_return;
  s.setCloudConnectionAlive(true);
  s.setBoxConnectionAlive(true);
  s.notify();
}

// Does nothing without a relay box. A bad answer marks the box as unreachable; a good one does not
// mark it reachable, and an exception leaves the flag as it was.
QCoro::Task<void> AppStateQueue::markCheckAsCurrentOnBox(std::optional<QString> checkTechnicalName) {
  try {
    const std::optional<checks::RelayBoxAddress> box = terminalRelayBox();
    if (!box) co_return;
    AppStateModel::Guard guard(self());
    const checks::RelayBoxAddress address = *box;
    // The repository waits at most 5 s; a missing answer is a failure.
    QCoro::Task<std::optional<Json>> marking =
        self().checksRepository().markCheckAsCurrentOnBox(std::move(checkTechnicalName), address, storedTerminalId());
    const std::optional<Json> answer = co_await std::move(marking);
    if (!guard) co_return;
    if (!goodBoxAnswer(answer)) self().setBoxConnectionAlive(false);
  } catch (...) {
    // Never fails to the caller.
  }
}

// Only records the wish to cancel on the stored check; resumeGiftPaymentCancellations sends it
// later. Because the mark is stored, it outlasts a restart.
QCoro::Task<void> AppStateQueue::queueGiftPaymentCancellation(QString checkTechnicalName,
                                                              sales::Number fiscalGroupNumber, QString requestId) {
  const std::shared_ptr<sales::Check> stored = self().getLocalCheckByTechnicalName(checkTechnicalName);
  if (!stored) co_return;
  std::shared_ptr<sales::Check> copy = stored->makeCopy();
  std::shared_ptr<sales::FiscalGroup> group;
  for (const auto& g : copy->fiscalGroups) {
    if (g && g->fiscalGroupNumber == fiscalGroupNumber) {
      group = g;
      break;
    }
  }
  // The request id must still match and the group must be unpaid. A late call for an older request
  // therefore leaves a newer one on the same group alone, and the caller is not told.
  if (!group || !group->giftRedemptionRequestId || group->paidTotal || *group->giftRedemptionRequestId != requestId) {
    co_return;
  }
  group->giftCancellationPending = true;
  QCoro::Task<void> storing = self().updateInLocalChecks(copy);
  co_await std::move(storing);
}

// Callers during a run share its result, and the repository they pass is then ignored. Passing
// null uses the built-in one.
store::Pending<void> AppStateQueue::resumeGiftPaymentCancellations(queue::GiftCertificatesRepository* repository) {
  if (_giftCancellationRun) return *_giftCancellationRun;
  store::Pending<void> run;
  // Stored before the walk starts, since the walk can finish without suspending and then clears
  // this member; assigned afterwards, a finished run would stay here and block later ones.
  _giftCancellationRun = run;
  _driveGiftCancellations(run.state(), repository ? repository : _giftCertificatesRepository.get());
  return run;
}

QCoro::Task<void> AppStateQueue::_driveGiftCancellations(std::shared_ptr<store::Pending<void>::State> run,
                                                         queue::GiftCertificatesRepository* repository) {
  AppStateModel::Guard guard(self());
  std::exception_ptr error;
  try {
    QCoro::Task<void> walking = _runGiftCancellations(repository);
    co_await std::move(walking);
  } catch (...) {
    error = std::current_exception();
  }
  // Sign-out may have dropped this run and another may have begun, so the member is cleared only
  // when it still refers to this one. It happens before the waiters resume, so that they can start
  // a new run.
  if (guard && _giftCancellationRun && _giftCancellationRun->state() == run) _giftCancellationRun.reset();
  if (error) {
    run->finishError(error);
  } else {
    run->value.emplace();
    run->resumeWaiters();
  }
}

QCoro::Task<void> AppStateQueue::_runGiftCancellations(queue::GiftCertificatesRepository* repository) {
  AppStateModel::Guard guard(self());
  // The check list and each check's group list are copied, because they may change while a request
  // is being awaited.
  const std::vector<std::shared_ptr<sales::Check>> snapshot = self().getLocalChecks();
  for (const auto& check : snapshot) {
    if (!check) continue;
    const QString checkTechnicalName = check->checkTechnicalName;
    const sales::FiscalGroupList groups = check->fiscalGroups;
    for (const auto& group : groups) {
      if (!group || !group->giftCancellationPending || !group->giftRedemptionRequestId || group->paidTotal) continue;
      const sales::Number number = group->fiscalGroupNumber;
      const QString requestId = *group->giftRedemptionRequestId;
      // Check "C1", group 2 and request "r9" give "C1/2/r9". A new request for the same group has
      // a new key and starts without a pause.
      const QString retryKey = checkTechnicalName + u'/' + number.toString() + u'/' + requestId;
      const qint64 nowMs = appClock().nowMs();
      // Nothing here waits for the pause to end; the group is passed over until a later run.
      if (auto it = _giftRetries.find(retryKey); it != _giftRetries.end() && it->second.notBeforeMs > nowMs) continue;
      try {
        QCoro::Task<void> cancelling = _cancelGiftPayment(checkTechnicalName, number, requestId, repository);
        co_await std::move(cancelling);
        if (!guard) co_return;
        // Reached also when the group no longer needed cancelling, so the next failure starts
        // again from the first pause.
        _giftRetries.erase(retryKey);
      } catch (...) {
        if (!guard) co_return;
        // The group stays waiting; the pause doubles with every failure.
        GiftRetry& retry = _giftRetries[retryKey];
        retry.failures = std::min(retry.failures + 1, 30);
        // Failures 1, 2 and 3 give 5, 10 and 20 s; the sixth gives 160 s and the seventh would
        // give 320 s but is held at 300. The shift stops at 16, which keeps the product far inside
        // 64 bits.
        const qint64 pauseMs = std::min(giftRetryFirstPauseMs << std::min(retry.failures - 1, 16), giftRetryMaxPauseMs);
        retry.notBeforeMs = appClock().nowMs() + pauseMs;
        debugLog(QStringLiteral("Could not cancel the gift-certificate payment of check ") + checkTechnicalName +
                 QStringLiteral(": ") + errorText(std::current_exception()));
      }
    }
  }
}

// Up to two requests in a fixed order, declining the pending bank part and then cancelling, before
// the gift fields are cleared locally. A refusal raises and leaves the group waiting, so the next
// attempt continues from what was stored.
QCoro::Task<void> AppStateQueue::_cancelGiftPayment(QString checkTechnicalName, sales::Number fiscalGroupNumber,
                                                    QString requestId, queue::GiftCertificatesRepository* repository) {
  AppStateModel::Guard guard(self());
  // The payment screen may change the check between the steps: every step
  // works on a fresh copy and only while the group still waits.
  auto find = [this, checkTechnicalName, fiscalGroupNumber,
               requestId]() -> std::pair<std::shared_ptr<sales::Check>, std::shared_ptr<sales::FiscalGroup>> {
    const std::shared_ptr<sales::Check> stored = self().getLocalCheckByTechnicalName(checkTechnicalName);
    if (!stored) return {};
    std::shared_ptr<sales::Check> copy = stored->makeCopy();
    for (const auto& g : copy->fiscalGroups) {
      if (!g || !(g->fiscalGroupNumber == fiscalGroupNumber)) continue;
      // A group that was paid, given another request or no longer waits counts as not found, and
      // the caller stops without touching it.
      if (g->giftRedemptionRequestId == requestId && g->giftCancellationPending && !g->paidTotal) return {copy, g};
      return {};
    }
    return {};
  };
  Json base = Json::object();
  base["checkTechnicalName"] = u8(checkTechnicalName);
  base["fiscalGroupNumber"] = fiscalGroupNumber.toJson();
  base["requestId"] = u8(requestId);
  const QString host = _mobileApiHost();

  std::shared_ptr<sales::Check> check;
  std::shared_ptr<sales::FiscalGroup> group;
  std::tie(check, group) = find();
  if (!group) co_return;
  bool alreadyCancelled = false;
  if (group->giftBankPending) {
    Json body = base;
    body["action"] = "declined";
    QCoro::Task<bool> declining = giftRequest(repository, host, std::move(body));
    alreadyCancelled = co_await std::move(declining);
    if (!guard) co_return;
    std::tie(check, group) = find();
    if (!group) co_return;
    if (!alreadyCancelled) {
      // Stored before the cancel request, so a retry after a failure there does not send the
      // decline a second time.
      group->giftBankPending = false;
      QCoro::Task<void> storing = self().updateInLocalChecks(check);
      co_await std::move(storing);
      if (!guard) co_return;
    }
  }
  if (!alreadyCancelled) {
    Json body = base;
    body["action"] = "cancel";
    QCoro::Task<bool> cancelling = giftRequest(repository, host, std::move(body));
    // The result is dropped because cancelled now and cancelled already lead to the same cleanup.
    co_await std::move(cancelling);
    if (!guard) co_return;
  }
  std::tie(check, group) = find();
  if (!group) co_return;
  // The gift fields are cleared together and stored in one update. With the request id and the
  // waiting flag gone, later runs pass the group over.
  group->giftRedemptionRequestId.reset();
  group->giftCertificateCents = 0;
  group->giftPendingPaymentMethods.reset();
  group->giftBankPending = false;
  group->giftCancellationPending = false;
  QCoro::Task<void> storing = self().updateInLocalChecks(check);
  co_await std::move(storing);
}

// The operation goes to disk before the check. After a stop in between, the settling step can
// restore the check from its queued copy; the other way round the change would never be sent.
// False means the state object is gone and the caller must not touch it.
QCoro::Task<bool> AppStateQueue::_queueDurablyAndStore(PendingOperation op, std::shared_ptr<sales::Check> check) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  {
    QCoro::Task<void> adding = addToPendingOperationsDurable(std::move(op));
    co_await std::move(adding);
  }
  if (!guard) co_return false;
  {
    QCoro::Task<void> storing = s.updateInLocalChecks(std::move(check));
    co_await std::move(storing);
  }
  co_return bool(guard);
}

QCoro::Task<void> AppStateQueue::markFiscalReturnForCheck(std::shared_ptr<sales::Check> check,
                                                          std::shared_ptr<sales::FiscalGroup> fiscalGroup,
                                                          sales::Number returnAmount, bool fiscalCorrection,
                                                          std::vector<std::shared_ptr<sales::Product>> returnedProducts) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  // The order matters: kitchen quantities and the raised operation number must be in the check
  // before it is serialized below, or the queued copy would lag behind the stored one. The
  // caller's check is changed directly.
  const Json cancelled = cancelReturnedKitchenLines(*check, returnedProducts);
  const sales::Number counter = sales::raiseCheckOperationNumber(*check);
  Json data = Json::object();
  data["check"] = check->toJson();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  data["fiscalGroupNumber"] = fiscalGroup ? fiscalGroup->fiscalGroupNumber.toJson() : Json(nullptr);
  data["returnAmount"] = returnAmount.toJson();
  data["fiscalCorrection"] = fiscalCorrection;
  if (!cancelled.empty()) data["kitchenCancelledQuantities"] = cancelled;
  const PendingOperation op = PendingOperation::generateNewPendingOperationV3(
      check->checkHumanName, counter, check->checkTechnicalName, data, s.getTerminalId(),
      QStringLiteral("MARK_CHECK_FISCAL_RETURNED"));
  {
    QCoro::Task<bool> recording = _queueDurablyAndStore(op, check);
    if (!co_await std::move(recording)) co_return;
  }
  s.countRecentChecks();
  s.setFiscalLoadingForCheckTechnicalName(std::nullopt);
  // Starts a run without waiting for its outcome. The return is already recorded durably, so it
  // does not depend on the server answering now.
  completePendingOperations();
  s.notify(area::queue | area::checks);
}

QCoro::Task<void> AppStateQueue::recordPrecheckPrinting(std::shared_ptr<sales::Check> check) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  // Raised before the check is serialized, so the queued copy and the locally stored check carry
  // the same number.
  const sales::Number counter = sales::raiseCheckOperationNumber(*check);
  Json data = Json::object();
  data["check"] = check->toJson();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  data["historyPrint"] = true;
  const PendingOperation op = PendingOperation::generateNewPendingOperationV3(
      check->checkHumanName, counter, check->checkTechnicalName, data, s.getTerminalId(),
      QStringLiteral("CHECK_PRINT_PRECHECK"));
  {
    QCoro::Task<bool> recording = _queueDurablyAndStore(op, check);
    if (!co_await std::move(recording)) co_return;
  }
  completePendingOperations();
}

// The queue survives sign-out: sign-out is refused while it is not empty, and
// entries of another terminal id stay until the wipe.
void AppStateQueue::_clearQueueOnSignOut() {
  // Drops the shared run without stopping it. The running walk sees that the member no longer
  // refers to it and leaves the member alone, so a new run can start after the next sign-in.
  _giftCancellationRun.reset();
  _createdReads.clear();
  _giftRetries.clear();
}

}  // namespace zelmora
