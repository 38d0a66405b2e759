/*
 * Brings a catalog kind up to date in steps: each step compares the local list with a cloud
 * manifest, fetches one batch of changed records and answers the merged list. synchronize decides
 * whether the cloud is needed, calls the loader for a step and writes the list and hash;
 * loadChangedItems is that step, built on a CatalogRunPlan kept between steps. A ticket ties the
 * work to a generation, a cloud prefix and a session token, and it is checked again after awaits
 * because any of these may change meanwhile. Large decodes and large plans run on one serial
 * queue. While a run lasts its list may live in memory, and the stored hash stays absent until the
 * run completes.
 */
#include "services/catalog/catalog_repository.h"

#include "services/catalog/catalog_run_plan.h"

#include "services/cloud/http_types.h"
#include "services/store/serial_queue.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>

#include <QSet>
#include <QUrlQuery>

namespace zelmora::catalog {

namespace {

// 262,144 bytes; a body of this size or more is parsed on the queue, a smaller one in place.
constexpr qsizetype backgroundDecodeBytes = 256 * 1024;

// Big decodes run off the UI thread, one at a time; results come back to the UI thread.
store::SerialQueue& decodeQueue() {
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  return *queue;
}

// Null when there is no store instance. An existing box may still be closed, so readers check
// isOpen as well.
store::Box* cloudBox() {
  auto* s = store::Store::instance();
  return s ? s->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
}

store::Box* dataBox() {
  auto* s = store::Store::instance();
  return s ? s->box(QString::fromLatin1(store::boxes::dataBox)) : nullptr;
}

// A closed box, a missing key and a non-text value all read as nullopt.
std::optional<QString> storedText(const char* key) {
  store::Box* box = cloudBox();
  if (!box || !box->isOpen()) return std::nullopt;
  const store::Value v = box->get(store::Key(key));
  if (!v.isText()) return std::nullopt;
  return v.toText();
}

// The same lookup for keys built at run time, such as "productsHash".
std::optional<QString> storedText(const QString& key) {
  store::Box* box = cloudBox();
  if (!box || !box->isOpen()) return std::nullopt;
  const store::Value v = box->get(store::Key(key));
  if (!v.isText()) return std::nullopt;
  return v.toText();
}

// Compares in the number's own JSON type, so both 200 and 200.0 match 200. The sign check keeps a
// negative expected value from turning into a huge unsigned one.
bool numberIs(const Json* v, qint64 expected) {
  if (!v || !v->is_number()) return false;
  if (v->is_number_float()) return v->get<double>() == double(expected);
  if (v->is_number_unsigned()) return expected >= 0 && v->get<quint64>() == quint64(expected);
  return v->get<qint64>() == expected;
}

// A non-empty text member, else nullopt.
std::optional<QString> nonEmptyText(const Json& o, const char* key) {
  const Json* v = json::member(o, key);
  if (!v || !v->is_string()) return std::nullopt;
  QString s = qs(v->get<std::string>());
  if (s.isEmpty()) return std::nullopt;
  return s;
}

// Turns "product" into "Product" for member names such as "missingProductIds".
QString capitalized(const QString& word) {
  if (word.isEmpty()) return word;
  return word.left(1).toUpper() + word.mid(1);
}

// Over this many ids a sync step's bookkeeping runs off the UI thread.
constexpr size_t backgroundStepIds = 2000;

// Runs `job` on the decode queue when `background`, else here.
template <typename F>
QCoro::Task<bool> runStepJob(bool background, F job) {
  // In the foreground the job runs to its end within this call, without a trip through the queue.
  if (!background) co_return job();
  auto running = store::runOnQueue(decodeQueue(), QCoreApplication::instance(), std::move(job));
  co_return co_await std::move(running);
}

}  // namespace

// What a step's batch reply brought, once every check has passed.
struct CheckedBatch {
  // Keyed by the id the codec reads from the finished record, with the syncHash the cloud sent for
  // it.
  std::vector<CatalogRunPlan::Delivered> delivered;
  // Ids that were asked for and that the cloud reported as missing.
  std::vector<QString> missing;
};

// What a step leaves behind once its batch is in.
struct StepOutcome {
  CatalogStepResult step;
  // What plan.apply changed, kept so that a step whose ticket lapses can be taken back.
  CatalogRunPlan::Undo change;
  bool keepManifest = false;  // ids are left to fetch
  // Nothing is left to fetch, but one more step must confirm this against a new manifest.
  bool freshCheck = false;
};

namespace {

// Reads a fresh manifest's entries into `plan`. False when one is malformed.
bool readManifest(CatalogRunPlan& plan, const Json& entries) {
  for (const Json& entry : entries) {
    if (!entry.is_object()) return false;
    const auto id = nonEmptyText(entry, "_id");
    const auto hash = nonEmptyText(entry, "syncHash");
    // An entry that the plan refuses fails the whole manifest, as does one without a non-empty id
    // or hash.
    if (!id || !hash || !plan.add(*id, *hash)) return false;
  }
  return true;
}

// Checks the batch reply (none when nothing was asked) against the ids asked
// for and builds its records. False when the reply fails any of its checks.
bool checkBatch(const Json* reply, const std::vector<QString>& toFetch, const std::string& K,
                const QString& missingKey, const QString& remainingKey, const QString& cloudPrefix,
                const CatalogKindCodec& codec, CheckedBatch& batch) {
  // With nothing asked for there is no reply to check, and the empty batch stands.
  if (toFetch.empty()) return true;
  if (!reply) return false;
  const Json* missing = json::member(*reply, u8(missingKey));
  const Json* remainingIds = json::member(*reply, u8(remainingKey));
  if (!missing || !missing->is_array() || !remainingIds || !remainingIds->is_array()) return false;
  // Works as a tally: an id is struck off when it turns up as delivered, missing or remaining.
  // Asked for a, b and c, a reply with a delivered, b missing and c remaining passes; a named
  // twice, or an id not asked for, fails at remove, and an id left out fails at the isEmpty check.
  QSet<QString> requested(toFetch.begin(), toFetch.end());
  const Json* itemsValue = json::member(*reply, K);
  if (!itemsValue) return false;
  const Json& items = *itemsValue;
  batch.delivered.reserve(items.size());
  for (const Json& item : items) {
    if (!item.is_object()) return false;
    const Json* idValue = json::member(item, "_id");
    if (!idValue || !idValue->is_string()) return false;
    const QString id = qs(idValue->get<std::string>());
    if (!requested.remove(id)) return false;
    const Json* prefix = json::member(item, "cloudPrefix");
    // Each record must carry the prefix of the session that asked, not just the reply as a whole.
    if (!prefix || !prefix->is_string() || qs(prefix->get<std::string>()) != cloudPrefix) return false;
    const auto hash = nonEmptyText(item, "syncHash");
    if (!hash) return false;
    // This may run on the decode queue, so the codec's reader must not rely on the UI thread. If
    // it throws, the step fails.
    CatalogItem record = codec.read(item, id);
    QString key = codec.id(record);
    batch.delivered.push_back({std::move(key), *hash, std::move(record)});
  }
  for (const Json& v : *missing) {
    if (!v.is_string()) return false;
    const QString id = qs(v.get<std::string>());
    if (!requested.remove(id)) return false;
    batch.missing.push_back(id);
  }
  for (const Json& v : *remainingIds) {
    if (!v.is_string()) return false;
    if (!requested.remove(qs(v.get<std::string>()))) return false;
  }
  if (!requested.isEmpty()) return false;
  // A reply that puts off every id makes no progress; accepting it would let the run ask for the
  // same ids again and again.
  if (items.empty() && missing->empty()) return false;
  return true;
}

// Takes the checked batch into the plan and answers the step.
void settleStep(CatalogRunPlan& plan, const CheckedBatch& batch, bool fetched, bool reusing, StepOutcome& outcome) {
  // The plan changes here, before the answer is built. If building it throws, the change is undone
  // and the exception goes on, so a kept plan does not count records that no caller received.
  outcome.change = plan.apply(batch.delivered, batch.missing);
  try {
    const qint64 remaining = plan.remaining();
    // A run ends only on a step that read a new manifest and found nothing to fetch. With 50
    // changed ids and a limit of 30, step one fetches 30 and leaves 20, step two fetches 20 and
    // sets freshCheck, and step three reads a new manifest and, if nothing changed meanwhile,
    // answers hasMore false.
    outcome.freshCheck = remaining == 0 && (reusing || fetched);
    outcome.keepManifest = remaining > 0;
    CatalogStepResult& out = outcome.step;
    out.items = plan.items();
    out.hashes = plan.hashes();
    out.hasMore = remaining > 0 || outcome.freshCheck;
    out.downloaded = qint64(batch.delivered.size());
    out.remaining = remaining;
    out.removed = plan.removed();
  } catch (...) {
    plan.undo(std::move(outcome.change));
    throw;
  }
}

// A plan no step needs any more is freed on the decode queue, not on the UI thread.
void releasePlan(std::shared_ptr<CatalogRunPlan>& plan) {
  // Moving from the reference also empties the caller's pointer, so the plan must not be used
  // after this call.
  if (plan) decodeQueue().post([old = std::move(plan)]() mutable { old.reset(); });
}

// Thrown inside a step for any breach of the reply rules.
struct StepFailure {};

}  // namespace

std::optional<QString> storedCloudPrefix() { return storedText("cloudPrefix"); }

// The terminal token wins over the staff token. A terminalToken that is present but not text gives
// nullopt instead of falling back to staffToken.
std::optional<QString> storedSessionToken() {
  store::Box* box = cloudBox();
  if (!box || !box->isOpen()) return std::nullopt;
  const store::Value terminal = box->get(store::Key("terminalToken"));
  if (!terminal.isNull()) return terminal.isText() ? std::optional<QString>(terminal.toText()) : std::nullopt;
  return storedText("staffToken");
}

// The cheap generation test comes first, then the stored prefix and token are read again. A
// missing value compares unequal, so signing out lapses a ticket just as a new session does.
bool CatalogSync::isCurrent() const {
  if (!repository || repository->generation() != generation) return false;
  return storedCloudPrefix() == std::optional<QString>(cloudPrefix) &&
         storedSessionToken() == std::optional<QString>(token);
}

// Lapses the outstanding tickets, then runs action while the raised depth keeps new ones from
// being issued. The depth is a counter, so overlapping resets hold the block until the last one
// ends.
QCoro::Task<void> CatalogRepository::reset(std::function<QCoro::Task<void>()> action) {
  invalidate();
  ++_resetDepth;
  std::exception_ptr error;
  try {
    {
      auto _aw18 = action();
      co_await std::move(_aw18);
    }
  } catch (...) {
    // The exception is held back so that the depth is lowered on failure too; otherwise no ticket
    // could be captured again.
    error = std::current_exception();
  }
  --_resetDepth;
  if (error) std::rethrow_exception(error);
}

// The generation is shared, so invalidating one kind lapses the tickets of every kind, although
// only the named kind's pending flag, manifest and unsaved list are cleared. The running flag is
// left for finishSync.
void CatalogRepository::invalidate(const std::optional<QString>& kind) {
  ++_generation;
  auto clear = [](_CatalogState& s) {
    s.pending = false;
    s.clearManifest();
    s.unsaved.reset();
  };
  if (kind) {
    clear(_state(*kind));
  } else {
    for (auto& [name, s] : _states) clear(s);
  }
}

// Creates the kind's state on first use.
_CatalogState& CatalogRepository::_state(const QString& kind) { return _states[kind]; }

// Drops an unsaved list that belongs to another generation, prefix or token. The shared pointer
// returned keeps the list alive even if the state is reset later.
std::shared_ptr<const UnsavedCatalogList> CatalogRepository::_unsavedFor(const CatalogSync& ticket) {
  _CatalogState& st = _state(ticket.kind);
  const auto& u = st.unsaved;
  if (u && (u->generation != ticket.generation || u->cloudPrefix != ticket.cloudPrefix || u->token != ticket.token))
    st.unsaved.reset();
  return st.unsaved;
}

// Allows one run per kind. Null means a run is already going or no ticket could be captured; after
// a non-null answer the caller must call finishSync, or the kind stays blocked.
CatalogSyncPtr CatalogRepository::startSync(const QString& kind, const std::optional<QString>& cloudPrefix) {
  if (_state(kind).running) return nullptr;
  CatalogSyncPtr ticket = _captureSync(kind, cloudPrefix);
  if (ticket) _state(kind).running = true;
  return ticket;
}

// Accepts null, and frees the kind even when the ticket has lapsed.
void CatalogRepository::finishSync(const CatalogSyncPtr& ticket) {
  if (ticket) _state(ticket->kind).running = false;
}

bool CatalogRepository::isPending(const QString& kind) const {
  // Uses find, as this const lookup must not add a state for an unknown kind.
  auto it = _states.find(kind);
  return it != _states.end() && it->second.pending;
}

bool CatalogRepository::hasPending() const {
  for (const auto& [kind, s] : _states)
    if (s.pending) return true;
  return false;
}

// Refuses during a reset, without a stored prefix or token, or when the caller expects another
// prefix. It ignores the running flag, so a step can capture a ticket of its own inside a run.
CatalogSyncPtr CatalogRepository::_captureSync(const QString& kind, const std::optional<QString>& cloudPrefix) {
  const auto prefix = storedCloudPrefix();
  const auto token = storedSessionToken();
  if (_resetDepth > 0 || !prefix || !token) return nullptr;
  if (cloudPrefix && *cloudPrefix != *prefix) return nullptr;
  auto ticket = std::make_shared<CatalogSync>();
  ticket->repository = this;
  ticket->kind = kind;
  ticket->cloudPrefix = *prefix;
  ticket->token = *token;
  ticket->generation = _generation;
  return ticket;
}

// Nullopt deletes the hash, which makes the next synchronize of the kind go to the cloud.
QCoro::Task<void> CatalogRepository::_saveHash(QString kind, std::optional<QString> hash) {
  store::Box* box = cloudBox();
  if (!box) throw store::BoxError("cloudInformationBox is not open");
  const store::Key key(kind + u"Hash");
  if (hash) {
    {
      auto _aw19 = box->safePut(key, store::Value(*hash));
      co_await std::move(_aw19);
    }
  } else {
    {
      auto _aw20 = box->safeDelete(key);
      co_await std::move(_aw20);
    }
  }
}

// Nullopt means the ticket lapsed and nothing may be published. Otherwise the result holds the
// list to show, with error set when the cloud step failed.
QCoro::Task<std::optional<CatalogSyncResult>> CatalogRepository::synchronize(
    CatalogSyncPtr ticket, std::function<bool()> applyTest, bool compare, std::optional<QString> latestHash,
    ChangeLoader changeLoader, LocalLoader localLoader, Saver saver) {
  if (!ticket || !ticket->isCurrent()) co_return std::nullopt;
  const QString kind = ticket->kind;
  try {
    const auto storedHash = storedText(kind + u"Hash");
    // Between the writes of a run its list lives here, not in the store.
    const std::shared_ptr<const UnsavedCatalogList> unsaved = _unsavedFor(*ticket);
    CatalogItems stored;
    if (unsaved) {
      stored = unsaved->items;
    } else {
      auto _aw21 = localLoader();
      stored = co_await std::move(_aw21);
      if (!ticket->isCurrent()) co_return std::nullopt;
    }
    store::Box* data = dataBox();
    // Tells a list saved as empty from one that was not saved at all; only the latter calls for
    // the cloud by itself.
    const bool keyMissing = !data || !data->containsKey(store::Key(kind));
    // A missing hash goes to the cloud even when compare is false, and that is how a run
    // continues: its hash stays deleted until the last step. With a hash stored, the hashes are
    // compared only if compare is true.
    const bool needsCloud = !storedHash || (compare && storedHash != latestHash) || (stored.empty() && keyMissing);
    CatalogSyncResult result;
    if (!needsCloud) {
      _state(kind).pending = false;
      result.items = std::move(stored);
    } else {
      // Passed as a copy, because the old list is still needed if the step fails or applyTest
      // declines.
      auto _aw22 = changeLoader(stored);
      CatalogStepResult reply = co_await std::move(_aw22);
      if (!ticket->isCurrent()) co_return std::nullopt;
      if (reply.error) {
        _state(kind).pending = false;
        {
          // Without a hash, the next call tries the cloud again after this failure.
          auto _aw23 = _saveHash(kind, std::nullopt);
          co_await std::move(_aw23);
        }
        if (!ticket->isCurrent()) co_return std::nullopt;
        // The run ends here: what it took in so far is kept, under no hash.
        if (unsaved) {
          auto writing = saver(unsaved->items, unsaved->hashes);
          co_await std::move(writing);
          _state(kind).unsaved.reset();
          if (!ticket->isCurrent()) co_return std::nullopt;
        }
        // The error travels with the list held before the step, so the caller still has something
        // to show.
        result.error = reply.error;
        result.items = std::move(stored);
        co_return result;
      }
      if (applyTest()) {
        {
          // The hash goes before the list is written and returns only after the last write. A stop
          // at any point between leaves a list without a hash, which is checked again, and not a
          // partial list that passes for current.
          auto _aw24 = _saveHash(kind, std::nullopt);
          co_await std::move(_aw24);
        }
        if (!ticket->isCurrent()) co_return std::nullopt;
        const bool pending = reply.hasMore;
        // A step rewrites nothing while its run goes on: the list is written
        // at the run's end and, during a long run, as writeIntervalMs says.
        const qint64 nowMs = appClock().monotonicMs();
        // Counts downloads since the last write, as a write resets the unsaved list.
        const qint64 downloaded = (unsaved ? unsaved->downloaded : 0) + reply.downloaded;
        // A write in mid-run needs both the interval to have passed and at least half the list to
        // be newly downloaded: 500 records for a list of 1,000. The first step after a write is
        // not due, because there is no unsaved list yet.
        const bool due = unsaved && nowMs - unsaved->sinceMs >= writeIntervalMs &&
                         2 * downloaded >= qint64(reply.items.size());
        if (!pending || due) {
          auto _aw25 = saver(reply.items, reply.hashes);
          co_await std::move(_aw25);
          _state(kind).unsaved.reset();
          if (!ticket->isCurrent()) co_return std::nullopt;
        } else {
          // A new object replaces the old one, as readers may still hold the previous const list.
          auto next = std::make_shared<UnsavedCatalogList>();
          next->items = reply.items;
          next->hashes = reply.hashes;
          next->cloudPrefix = ticket->cloudPrefix;
          next->token = ticket->token;
          next->generation = ticket->generation;
          // Carried from step to step, so the interval runs from the first unsaved step and not
          // from the latest.
          next->sinceMs = unsaved ? unsaved->sinceMs : nowMs;
          next->downloaded = downloaded;
          _state(kind).unsaved = std::move(next);
        }
        _state(kind).pending = pending;
        if (!pending) {
          {
            // Reached only after the final list has been saved. A null latestHash leaves the kind
            // without a hash.
            auto _aw26 = _saveHash(kind, latestHash);
            co_await std::move(_aw26);
          }
          if (!ticket->isCurrent()) co_return std::nullopt;
        }
        debugLog(kind + u" sync: downloaded " + QString::number(reply.downloaded) + u"; remaining " +
                 QString::number(reply.remaining) + u"; removed " + QString::number(reply.removed) + u"; " +
                 QString::number(reply.items.size()) + u" saved; has more: " +
                 (pending ? QStringLiteral("true") : QStringLiteral("false")));
        result.items = std::move(reply.items);
      } else {
        // applyTest declined: the old list is published, and the stored list and hash stay as they
        // were.
        result.items = std::move(stored);
      }
    }
    if (!ticket->isCurrent()) co_return std::nullopt;
    co_return result;
  } catch (...) {
    // With a lapsed ticket the state may already belong to a newer session, so it is left alone.
    if (ticket->isCurrent()) {
      _state(kind).pending = false;
      _state(kind).unsaved.reset();  // back to what the store holds
    }
    throw;
  }
}

// Sends one manifest or batch request and answers the decoded object, or null on any failure.
// replyBytes points into the caller's frame, which must last until this task ends.
QCoro::Task<std::shared_ptr<Json>> CatalogRepository::_loadSyncResponse(QByteArray method, QString address,
                                                                        QString cloudPrefix,
                                                                        cloud::HttpClient* client, QString plural,
                                                                        std::shared_ptr<const Json> body,
                                                                        qint64* replyBytes) {
  try {
    QUrl url(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("targetCloudPrefix"), cloudPrefix);
    url.setQuery(query);
    cloud::HttpRequest request;
    request.method = method;
    request.url = url;
    request.abortTrigger = std::make_shared<cloud::AbortTrigger>();
    if (body) request.body = jsonBytes(*body);
    auto trigger = request.abortTrigger;
    // Fires the trigger on every way out of the scope, exceptions included, unless it has fired
    // already, so the request is not left open behind an abandoned step.
    struct AbortOnExit {
      std::shared_ptr<cloud::AbortTrigger> t;
      ~AbortOnExit() {
        if (!t->isFired()) t->fire();
      }
    } abortOnExit{trigger};
    auto _aw27 = client->fetch(std::move(request), requestLimitMs);
    cloud::HttpResponse response = co_await std::move(_aw27);
    // Added before the status is checked, so a refused reply is counted too.
    if (replyBytes) *replyBytes += response.body.size();
    debugLog(plural + u" sync " + url.path() + u": HTTP " + QString::number(response.statusCode) +
             u"; decoded response body: " + QString::number(response.body.size()) + u" bytes");
    if (response.statusCode != 200) co_return std::shared_ptr<Json>();
    std::shared_ptr<Json> decoded;
    if (response.body.size() >= backgroundDecodeBytes) {
      // The body is moved out here and must not be read from response afterwards.
      QByteArray bytes = std::move(response.body);
      auto _aw28 = store::runOnQueue(decodeQueue(), QCoreApplication::instance(),
                                     [bytes]() { return std::make_shared<Json>(parseJson(bytes)); });
      decoded = co_await std::move(_aw28);
    } else {
      decoded = std::make_shared<Json>(parseJson(response.body));
    }
    const Json& o = *decoded;
    if (!o.is_object()) co_return std::shared_ptr<Json>();
    // HTTP 200 is not enough: the body must repeat status 200 and state protocol version 1.
    if (!numberIs(json::member(o, "statusCode"), 200) || !numberIs(json::member(o, "protocolVersion"), 1))
      co_return std::shared_ptr<Json>();
    const Json* prefix = json::member(o, "cloudPrefix");
    // Keeps an answer from another cloud prefix out of this session's list.
    if (!prefix || !prefix->is_string() || qs(prefix->get<std::string>()) != cloudPrefix) co_return std::shared_ptr<Json>();
    // Callers read the list by its plural key without checking it again, so its presence and type
    // are settled here.
    const Json* list = json::member(o, u8(plural));
    if (!list || !list->is_array()) co_return std::shared_ptr<Json>();
    co_return decoded;
  } catch (...) {
    co_return std::shared_ptr<Json>();
  }
}

// Performs one step: take or reuse a manifest, plan the ids to fetch, request one batch, check it
// and merge it. A failure answers CONNECTION_ERROR instead of throwing.
QCoro::Task<CatalogStepResult> CatalogRepository::loadChangedItems(QString apiHost, cloud::HttpClient* client,
                                                                   QString singular, CatalogKindCodec codec,
                                                                   CatalogItems stored, QString plural) {
  CatalogStepResult failed;
  failed.error = QStringLiteral("CONNECTION_ERROR");
  CatalogStepResult out;
  try {
    const QString missingKey = u"missing" + capitalized(singular) + u"Ids";
    const QString remainingKey = u"remaining" + capitalized(singular) + u"Ids";
    const std::string K = u8(plural);
    // The step captures a ticket of its own, as it receives none; without one the kept manifest is
    // dropped too.
    CatalogSyncPtr s = _captureSync(plural);
    if (!s) {
      _state(plural).clearManifest();
      co_return failed;
    }
    {
      _CatalogState& st = _state(plural);
      // A manifest kept from another prefix or token says nothing about this session's catalog.
      const bool otherSession = st.manifest && (st.manifest->cloudPrefix != s->cloudPrefix ||
                                                st.manifestToken != std::optional<QString>(s->token));
      if (otherSession) st.clearManifest();
    }
    std::shared_ptr<CatalogRunPlan> cached = _state(plural).manifest;
    const bool reusing = cached != nullptr;
    const QString origin = u"https://" + apiHost;
    std::shared_ptr<Json> fresh;
    if (!reusing) {
      ++out.requests;
      auto _aw29 = _loadSyncResponse("GET", origin + u"/" + singular + u"Manifest", s->cloudPrefix, client, plural,
                                     nullptr, &out.replyBytes);
      fresh = co_await std::move(_aw29);
      if (!s->isCurrent() || !fresh) co_return failed;
    }
    if (!s->isCurrent()) co_return failed;
    qint64 limitValue = 0;
    if (reusing) {
      debugLog(plural + u" sync: reusing manifest (" + QString::number(cached->size()) + u" items)");
      limitValue = cached->batchLimit;
    } else {
      const Json& m = *fresh;
      const Json* complete = json::member(m, "complete");
      if (!complete || !complete->is_boolean() || !complete->get<bool>()) co_return failed;
      const Json* count = json::member(m, "count");
      // A count that differs from the number of entries marks a truncated manifest. Trusting it
      // would make absent items look deleted.
      if (!count || !json::isInt(*count) || !numberIs(count, qint64(m.at(K).size()))) co_return failed;
      const Json* batchLimit = json::member(m, "batchLimit");
      if (!batchLimit || !json::isInt(*batchLimit)) co_return failed;
      // Clamped to 2^30 (1,073,741,824) while still unsigned, so a huge value cannot turn negative
      // in the signed conversion and fail the check below.
      limitValue = batchLimit->is_number_unsigned()
                       ? qint64(std::min<quint64>(batchLimit->get<quint64>(), 1u << 30))
                       : batchLimit->get<qint64>();
    }
    if (limitValue < 1) co_return failed;
    // The smaller of the cloud's limit and maxBatch applies.
    const qsizetype limit = qsizetype(std::min<qint64>(limitValue, maxBatch));

    // A kept plan takes in the list its last step answered at the cost of
    // one pass over the pointers; anything else (a fresh manifest, a list
    // rewritten meanwhile) is taken in from scratch, off the UI thread over
    // a large catalog (item records are only read there).
    SyncHashes hashes;
    // The hashes must describe the list passed in as stored: the run's list in memory if there is
    // one, else the one in the store.
    if (const auto unsaved = _unsavedFor(*s)) {
      hashes = unsaved->hashes;
    } else if (codec.storedHashes) {
      hashes = codec.storedHashes();
    }
    // Only the local pointer is moved; the kind's state still shares the same plan. A reused plan
    // is therefore changed in place, which is why a lapsed step has to undo its change.
    std::shared_ptr<CatalogRunPlan> plan = reusing ? std::move(cached) : std::make_shared<CatalogRunPlan>();
    const size_t entryCount = reusing ? plan->slotCount() : fresh->at(K).size();
    const bool background = entryCount >= backgroundStepIds || stored.size() >= backgroundStepIds;
    auto toFetch = std::make_shared<std::vector<QString>>();
    // The job owns or shares what it uses, since it may run on the queue while this coroutine is
    // suspended.
    auto planning = [plan, fresh, K, stored = std::move(stored), hashes = std::move(hashes), id = codec.id, limit,
                     toFetch]() -> bool {
      // fresh is null for a reused plan, which already holds its entries.
      if (fresh && !readManifest(*plan, fresh->at(K))) return false;
      plan->takeIn(stored, hashes, id);
      *toFetch = plan->toFetch(limit);
      return true;
    };
    auto planningJob = runStepJob(background, std::move(planning));
    const bool planned = co_await std::move(planningJob);
    if (!planned || !s->isCurrent()) co_return failed;
    // A large manifest's tree is freed on the queue too.
    if (fresh && background) decodeQueue().post([done = std::move(fresh)]() mutable { done.reset(); });

    std::shared_ptr<Json> reply;
    // With nothing to fetch no batch is sent; the step still settles, so removals and the final
    // answer are worked out.
    if (!toFetch->empty()) {
      Json ids = Json::array();
      for (const auto& id : *toFetch) ids.push_back(u8(id));
      Json body = Json::object();
      body[u8(singular + u"Ids")] = std::move(ids);
      ++out.requests;
      auto _aw30 = _loadSyncResponse("POST", origin + u"/" + singular + u"Batch",
                                     s->cloudPrefix, client, plural, std::make_shared<const Json>(std::move(body)), &out.replyBytes);
      reply = co_await std::move(_aw30);
      if (!reply || !s->isCurrent()) co_return failed;
    }

    auto settled = std::make_shared<StepOutcome>();
    auto settling = [plan, reply = std::move(reply), toFetch, settled, K, missingKey, remainingKey,
                     prefix = s->cloudPrefix, codec, reusing]() -> bool {
      CheckedBatch batch;
      if (!checkBatch(reply.get(), *toFetch, K, missingKey, remainingKey, prefix, codec, batch)) return false;
      // A non-empty toFetch stands for a batch having been fetched, which feeds the freshCheck
      // rule.
      settleStep(*plan, batch, !toFetch->empty(), reusing, *settled);
      return true;
    };
    auto settlingJob = runStepJob(background, std::move(settling));
    const bool ok = co_await std::move(settlingJob);
    if (!ok) co_return failed;
    // The ticket may lapse while the job runs on the queue. A plan built in this step is simply
    // dropped.
    if (!s->isCurrent()) {
      // The kept manifest stays as it was before this step.
      if (reusing) plan->undo(std::move(settled->change));
      co_return failed;
    }

    _CatalogState& st = _state(plural);
    // Kept together with its prefix, limit and token, so that the next step can tell whether it
    // may reuse the plan.
    if (settled->keepManifest) {
      plan->cloudPrefix = s->cloudPrefix;
      plan->batchLimit = limitValue;
      st.manifest = plan;
      st.manifestToken = s->token;
    } else {
      st.clearManifest();
      releasePlan(plan);
    }
    if (settled->freshCheck) debugLog(plural + u" sync: batches complete; fresh manifest check pending");
    // The step built by settleStep does not know these totals, so they are saved before the
    // assignment overwrites out.
    const int requests = out.requests;
    const qint64 replyBytes = out.replyBytes;
    out = std::move(settled->step);
    out.requests = requests;
    out.replyBytes = replyBytes;
    co_return out;
  } catch (...) {
    co_return failed;
  }
}

}  // namespace zelmora::catalog
