/*
 * Sends a new stock document and tracks what became of it, with a copy in the local store as the
 * memory across restarts. A submit first settles an earlier send of unknown outcome by a look-up,
 * then keeps a copy, sends, and forgets the copy unless the outcome is again unknown; resolve only
 * does the looking. Both hold the shared State themselves, so it and its key outlive the
 * submission object while they run. A count of held keys, common to the whole process, tells which
 * copies belong to a live submission.
 */
#include "services/stock/stock_document_submission.h"

#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QHash>
#include <QUuid>

#include <algorithm>

namespace zelmora::stock {

// For example, 404 is Refused, 503 and 599 are Unknown, and so is 201. A 200 is decided by the
// body: `statusCode` 200 is Saved, 400 is Refused.
CreateOutcome classifyCreateAnswer(int httpStatus, const QByteArray& body) {
  if (httpStatus >= 400 && httpStatus < 500) return CreateOutcome::Refused;
  if (httpStatus != 200) return CreateOutcome::Unknown;
  const std::optional<Json> reply = tryParseJson(body.toStdString());
  const Json* code = reply && reply->is_object() ? json::member(*reply, "statusCode") : nullptr;
  // A 200 that is not the cloud's answer tells nothing of what it stored.
  if (!code || !code->is_number()) return CreateOutcome::Unknown;
  return code->get<double>() == 200 ? CreateOutcome::Saved : CreateOutcome::Refused;
}

std::optional<DateTime> keptCreatedDateTime(const Json& kept) {
  const std::optional<QString> created = json::lenientText(kept, "createdDateTime");
  const std::optional<DateTime> at = created ? DateTime::tryParse(*created) : std::nullopt;
  return at ? std::optional<DateTime>(at->toLocal()) : std::nullopt;
}

std::vector<Json> keptRows(const Json& kept, const char* key) {
  std::vector<Json> out;
  // A missing key or a value that is no array gives an empty list, the same as a document without
  // rows.
  if (const Json* rows = json::member(kept, key); rows && rows->is_array())
    for (const Json& row : *rows) out.push_back(row);
  return out;
}

namespace {

// Names this run of the program in the copies it keeps, so that a copy read
// back tells whether the terminal restarted since it was made.
const QString& thisRun() {
  // Made at the first call and then fixed until the process ends, so equal names mean the same
  // process.
  static const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
  return run;
}

// The keys live submissions hold, with how many hold each.
QHash<QString, int>& heldKeys() {
  // A count and not a set, because two submissions may hold one key at a time, for instance after
  // adopting the same copy.
  static QHash<QString, int> held;
  return held;
}

}  // namespace

KeptKeyHold::KeptKeyHold(QString key) : _key(std::move(key)) { ++heldKeys()[_key]; }

KeptKeyHold::~KeptKeyHold() {
  auto it = heldKeys().find(_key);
  // With two holders the count goes from 2 to 1 and the key stays; the last one erases it. The
  // entry must go, since isHeld asks only whether the key is there.
  if (it != heldKeys().end() && --*it <= 0) heldKeys().erase(it);
}

struct StockDocumentSubmission::State {
  QString kind;
  Calls calls;
  // Set by the constructor and replaced by adopt, never left null: key() dereferences it
  // unchecked.
  std::unique_ptr<KeptKeyHold> hold;    // the key its document is kept under
  std::optional<Json> unknownDocument;  // sent, outcome not known
  bool adopted = false;                 // a copy kept earlier, taken over
  bool submitted = false;               // submit was called
  bool lookingUp = false;               // resolve runs
  const QString& key() const { return hold->key(); }
};

StockDocumentSubmission::StockDocumentSubmission(QString kind, Calls calls) : _state(std::make_shared<State>()) {
  _state->kind = std::move(kind);
  _state->calls = std::move(calls);
  // The key is held from here on, before any copy is stored under it, so another submission
  // created meanwhile gets a different one.
  _state->hold = std::make_unique<KeptKeyHold>(newKeptKey(_state->kind));
}

// Drops only this object's share of the State; a submit or resolve still running keeps the key
// held until it ends.
StockDocumentSubmission::~StockDocumentSubmission() = default;

void StockDocumentSubmission::adopt(const KeptDocument& kept) {
  // Moving the hold makes isHeld true for the adopted key, and the next submit then writes its
  // copy over that entry instead of adding a second one.
  if (kept.key != _state->key()) _state->hold = std::make_unique<KeptKeyHold>(kept.key);
  // Its outcome is not known here: the next submit looks first.
  _state->unknownDocument = kept.document;
  _state->adopted = true;
}

void StockDocumentSubmission::formClosed() {
  // `submitted` is never cleared: once submit was called, the copy's fate is left to that send.
  if (!_state->adopted || _state->submitted || QCoreApplication::closingDown()) return;
  // The task runs on after its handle is dropped. It has its own copy of the key and needs nothing
  // of this object.
  QCoro::Task<void> forgetting = forgetCopy(keptKey());
  Q_UNUSED(forgetting);
}

bool StockDocumentSubmission::outcomeUnknown() const { return _state->unknownDocument.has_value(); }

bool StockDocumentSubmission::lookingUp() const { return _state->lookingUp; }

QString StockDocumentSubmission::keptKey() const { return _state->key(); }

QString StockDocumentSubmission::storeKey(const QString& kind) { return QStringLiteral("keptStockDocument.") + kind; }

bool StockDocumentSubmission::isHeld(const QString& key) { return heldKeys().contains(key); }

// Gives keys such as "keptStockDocument.transfer.1700000000000-1". The time is padded to 13 digits
// so that comparing the keys as text follows the time.
QString StockDocumentSubmission::newKeptKey(const QString& kind) {
  static quint64 counter = 0;
  store::Box* box = store::openedBox(store::boxes::cloudInformationBox);
  // The time first, so that the box's key order is the order they were made in.
  const QString stem = storeKey(kind) + QStringLiteral(".%1-").arg(appClock().nowMs(), 13, 10, QLatin1Char('0'));
  // The counter alone keeps keys apart within a run; the look into the box covers keys left by an
  // earlier run.
  for (;;) {
    const QString key = stem + QString::number(++counter);
    if (!isHeld(key) && !(box && box->isOpen() && box->containsKey(store::Key(key)))) return key;
  }
}

std::vector<KeptDocument> StockDocumentSubmission::keptDocuments(const QString& kind, const QString& cloudPrefix) {
  std::vector<KeptDocument> out;
  store::Box* box = store::openedBox(store::boxes::cloudInformationBox);
  if (!box) return out;
  const QString base = storeKey(kind);
  const QString own = base + QLatin1Char('.');
  try {
    for (const store::Key& key : box->keys()) {
      // The dot in `own` matters: without it a kind whose name merely begins with this one would
      // match too.
      if (key.isInt() || (key.text() != base && !key.text().startsWith(own))) continue;
      const Json kept = box->getJson(key);
      if (!kept.is_object() || json::lenientText(kept, "cloudPrefix") != cloudPrefix) continue;
      const Json* document = json::member(kept, "document");
      if (!document || !document->is_object()) continue;
      const bool unconfirmed = json::lenientFlag(kept, "unconfirmed").value_or(false);
      KeptOrigin origin = unconfirmed ? KeptOrigin::UnconfirmedBeforeRestart : KeptOrigin::NotSentBeforeRestart;
      // This run's name outranks the flag: a copy made in this process is UnconfirmedThisRun with
      // or without `unconfirmed`.
      if (json::lenientText(kept, "run") == thisRun()) origin = KeptOrigin::UnconfirmedThisRun;
      out.push_back({key.text(), *document, origin});
    }
  } catch (...) {
    // A failure ends the scan, but the copies gathered before it are still returned.
    debugLog(u"Could not read a kept stock document: " + errorText(std::current_exception()));
  }
  return out;
}

std::optional<Json> StockDocumentSubmission::keptDocument(const QString& kind, const QString& cloudPrefix) {
  std::vector<KeptDocument> kept = keptDocuments(kind, cloudPrefix);
  if (kept.empty()) return std::nullopt;
  return std::move(kept.front().document);
}

QCoro::Task<bool> StockDocumentSubmission::keepCopy(QString key, QString cloudPrefix, Json document, bool unconfirmed) {
  store::Box* box = store::openedBox(store::boxes::cloudInformationBox);
  // Without an open box nothing is kept, and submit then answers Refused without sending.
  if (!box) co_return false;
  Json kept = Json::object();
  kept["cloudPrefix"] = u8(cloudPrefix);
  kept["document"] = std::move(document);
  kept["run"] = u8(thisRun());
  // Written only when true; keptDocuments reads a missing flag as false.
  if (unconfirmed) kept["unconfirmed"] = true;
  std::exception_ptr error;
  try {
    QCoro::Task<void> putting = box->safePut(store::Key(key), store::Value::fromJson(kept));
    co_await std::move(putting);
  } catch (...) {
    // A store failure becomes a plain false, which submit can act on, instead of an exception
    // passing through it.
    error = std::current_exception();
  }
  if (error) {
    debugLog(u"Could not keep a stock document: " + errorText(error));
    co_return false;
  }
  co_return true;
}

QCoro::Task<void> StockDocumentSubmission::forgetCopy(QString key) {
  store::Box* box = store::openedBox(store::boxes::cloudInformationBox);
  if (!box) co_return;
  std::exception_ptr error;
  try {
    QCoro::Task<void> deleting = box->safeDelete(store::Key(key));
    co_await std::move(deleting);
  } catch (...) {
    error = std::current_exception();
  }
  // Only logged: a copy that could not be deleted stays in the box and is listed again by
  // keptDocuments.
  if (error) debugLog(u"Could not forget a stock document: " + errorText(error));
}

namespace {

// The shared pointer keeps the functions, and what they captured, alive across each suspension,
// even when the submission is gone.
QCoro::Task<StockDocumentSubmission::LookUp> lookUpIn(std::shared_ptr<const StockDocumentSubmission::Calls> calls,
                                                      QString host, Json document) {
  using LookUp = StockDocumentSubmission::LookUp;
  const std::optional<QString> createdText = json::lenientText(document, "createdDateTime");
  const std::optional<DateTime> created = createdText ? DateTime::tryParse(*createdText) : std::nullopt;
  // Unknown and not NotFound, because submit takes NotFound as leave to send again.
  if (!created || !calls->loadPeriod) co_return LookUp::Unknown;
  const DateTime local = created->toLocal();
  const DateTime start = DateTime::local(local.year(), local.month(), local.day());
  // A document created at 14:30 is looked for from 00:00:00.000 to 23:59:59.999 of that local day.
  const DateTime end = DateTime::local(local.year(), local.month(), local.day(), 23, 59, 59, 999);
  QCoro::Task<std::optional<Json>> loading = calls->loadPeriod(std::move(host), start, end);
  const std::optional<Json> rows = co_await std::move(loading);
  if (!rows || !rows->is_array()) co_return LookUp::Unknown;
  for (const Json& row : *rows)
    if (calls->same(row, document)) co_return LookUp::Found;
  // Reached only when the list was read and none of its rows matched.
  co_return LookUp::NotFound;
}

}  // namespace

QCoro::Task<StockDocumentSubmission::LookUp> StockDocumentSubmission::lookUp(QString host, Json document) {
  // Copied before the first suspension, so _state is not touched after it.
  auto calls = std::make_shared<const Calls>(_state->calls);
  QCoro::Task<LookUp> looking = lookUpIn(std::move(calls), std::move(host), std::move(document));
  const LookUp found = co_await std::move(looking);
  co_return found;
}

QCoro::Task<CreateOutcome> StockDocumentSubmission::submit(QString host, QString cloudPrefix, Json document) {
  // The state outlives this object while the request runs.
  const std::shared_ptr<State> state = _state;
  // Set before the first wait, so that closing the form during the request does not drop the copy.
  state->submitted = true;
  const auto calls = std::make_shared<const Calls>(state->calls);
  if (state->unknownDocument) {
    // Looks for the document sent last time, not the one passed now. When it is found, the new one
    // is not sent.
    QCoro::Task<LookUp> looking = lookUpIn(calls, host, *state->unknownDocument);
    const LookUp found = co_await std::move(looking);
    // `unknownDocument` stays set, so the next submit looks again before sending.
    if (found == LookUp::Unknown) co_return CreateOutcome::Unknown;
    if (found == LookUp::Found) {
      state->unknownDocument.reset();
      QCoro::Task<void> forgetting = forgetCopy(state->key());
      co_await std::move(forgetting);
      co_return CreateOutcome::Saved;
    }
    state->unknownDocument.reset();
  }
  // Kept without the flag: if the program stops before an answer, the copy reads as
  // NotSentBeforeRestart.
  QCoro::Task<bool> keeping = keepCopy(state->key(), cloudPrefix, document);
  const bool kept = co_await std::move(keeping);
  if (!kept) co_return CreateOutcome::Refused;
  QCoro::Task<CreateOutcome> sending = calls->send(std::move(host), document);
  const CreateOutcome outcome = co_await std::move(sending);
  if (outcome == CreateOutcome::Unknown) {
    // Set before the store is written, so outcomeUnknown is already true during the wait and stays
    // so if the marking fails.
    state->unknownDocument = document;
    // The copy now says it went out: after a restart its form tells it was not confirmed.
    QCoro::Task<bool> marking = keepCopy(state->key(), cloudPrefix, std::move(document), true);
    co_await std::move(marking);
    co_return outcome;
  }
  // Saved and Refused both end here: either way the outcome is known and the copy has served its
  // purpose.
  QCoro::Task<void> forgetting = forgetCopy(state->key());
  co_await std::move(forgetting);
  co_return outcome;
}

QCoro::Task<StockDocumentSubmission::LookUp> StockDocumentSubmission::resolve(QString host) {
  // The state outlives this object while the look-up runs.
  const std::shared_ptr<State> state = _state;
  if (!state->unknownDocument) co_return LookUp::NotFound;
  state->lookingUp = true;
  // A copy, because a submit running during the wait may clear or replace the original; the two
  // are compared afterwards.
  const Json sent = *state->unknownDocument;
  const auto calls = std::make_shared<const Calls>(state->calls);
  QCoro::Task<LookUp> looking = lookUpIn(calls, std::move(host), sent);
  const LookUp found = co_await std::move(looking);
  // A submit meanwhile has settled it its own way.
  if (found != LookUp::Found || state->unknownDocument != sent) {
    // The copy is left alone here: after a submit meanwhile, the key may already hold a newer
    // document.
    state->lookingUp = false;
    co_return found;
  }
  state->unknownDocument.reset();
  QCoro::Task<void> forgetting = forgetCopy(state->key());
  co_await std::move(forgetting);
  state->lookingUp = false;
  co_return LookUp::Found;
}

void StockLookUpRetry::reset() {
  // An id of 0 means nothing is planned. The destructor comes through here too, since the planned
  // call uses this object.
  if (_timer) appClock().cancel(_timer);
  _timer = 0;
  _waitMs = firstWaitMs;
}

void StockLookUpRetry::schedule(std::function<void()> again, QObject* context) {
  const qint64 wait = _waitMs;
  // The waits run 5, 10, 20, 40 and then 60 s, as twice 40 is cut to the limit.
  _waitMs = std::min(wait * 2, lastWaitMs);
  // `context` owns this: the call goes with it.
  _timer = appClock().callAfter(wait, [this, again = std::move(again)] {
    // Cleared before the call, because `again` may schedule anew; clearing afterwards would lose
    // the new id and reset could not cancel it.
    _timer = 0;
    again();
  }, context);
}

}  // namespace zelmora::stock
