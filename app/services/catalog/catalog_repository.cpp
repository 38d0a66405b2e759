#include "services/catalog/catalog_repository.h"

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

constexpr qsizetype backgroundDecodeBytes = 256 * 1024;

// Big decodes run off the UI thread, one at a time; results come back to the UI thread.
store::SerialQueue& decodeQueue() {
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  return *queue;
}

store::Box* cloudBox() {
  auto* s = store::Store::instance();
  return s ? s->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
}

store::Box* dataBox() {
  auto* s = store::Store::instance();
  return s ? s->box(QString::fromLatin1(store::boxes::dataBox)) : nullptr;
}

std::optional<QString> storedText(const char* key) {
  store::Box* box = cloudBox();
  if (!box || !box->isOpen()) return std::nullopt;
  const store::Value v = box->get(store::Key(key));
  if (!v.isText()) return std::nullopt;
  return v.toText();
}

std::optional<QString> storedText(const QString& key) {
  store::Box* box = cloudBox();
  if (!box || !box->isOpen()) return std::nullopt;
  const store::Value v = box->get(store::Key(key));
  if (!v.isText()) return std::nullopt;
  return v.toText();
}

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

QString capitalized(const QString& word) {
  if (word.isEmpty()) return word;
  return word.left(1).toUpper() + word.mid(1);
}

// Over this many ids a sync step's bookkeeping runs off the UI thread.
constexpr size_t backgroundStepIds = 2000;

// Runs `job` on the decode queue when `background`, else here.
template <typename F>
QCoro::Task<bool> runStepJob(bool background, F job) {
  if (!background) co_return job();
  auto running = store::runOnQueue(decodeQueue(), QCoreApplication::instance(), std::move(job));
  co_return co_await std::move(running);
}

}  // namespace

// A step's view of the manifest before its batch.
struct StepPlan {
  SyncHashes storedHashes;
  QHash<QString, CatalogItem> held;
  std::vector<QString> order;
  QHash<QString, QString> manifestHashes;
  std::vector<QString> toFetch;
};

// What a step leaves behind once its batch is in.
struct StepOutcome {
  CatalogStepResult step;
  std::shared_ptr<CatalogManifest> manifest;  // the ids still to fetch; none when complete
  bool freshCheck = false;
};

namespace {

// Ids in manifest order with their hashes, and the first `limit` that need
// fetching. False when the manifest is malformed.
bool planStep(StepPlan& plan, const CatalogManifest* cached, const Json* fresh, const std::string& K,
              const CatalogItems& stored, const std::function<QString(const CatalogItem&)>& idOf, qsizetype limit) {
  plan.held.reserve(qsizetype(stored.size()));
  for (const auto& item : stored) plan.held.insert(idOf(item), item);
  const size_t entryCount = cached ? cached->entries.size() : fresh->at(K).size();
  plan.order.reserve(entryCount);
  plan.manifestHashes.reserve(qsizetype(entryCount));
  auto take = [&](const QString& id, const QString& hash) {
    plan.manifestHashes.insert(id, hash);
    plan.order.push_back(id);
    const auto sh = plan.storedHashes.constFind(id);
    const bool current = sh != plan.storedHashes.cend() && *sh == hash && plan.held.contains(id);
    if (!current && qsizetype(plan.toFetch.size()) < limit) plan.toFetch.push_back(id);
  };
  if (cached) {
    for (const auto& [id, hash] : cached->entries) take(id, hash);
    return true;
  }
  for (const Json& entry : fresh->at(K)) {
    if (!entry.is_object()) return false;
    const auto id = nonEmptyText(entry, "_id");
    const auto hash = nonEmptyText(entry, "syncHash");
    if (!id || !hash || plan.manifestHashes.contains(*id)) return false;
    take(*id, *hash);
  }
  return true;
}

// Takes the batch reply (none when nothing was asked) into the plan and
// reconciles the held items with the manifest. False when the reply fails
// any of its checks.
bool settleStep(StepPlan& plan, const Json* reply, const std::string& K, const QString& missingKey,
                const QString& remainingKey, const QString& cloudPrefix, const CatalogKindCodec& codec,
                const CatalogItems& stored, bool reusing, qint64 limitValue, StepOutcome& outcome) {
  QHash<QString, CatalogItem>& held = plan.held;
  QHash<QString, QString>& manifestHashes = plan.manifestHashes;
  SyncHashes& storedHashes = plan.storedHashes;
  std::vector<QString>& order = plan.order;
  QSet<QString> removed;
  qint64 downloaded = 0;
  if (!plan.toFetch.empty()) {
    if (!reply) return false;
    const Json* missing = json::member(*reply, u8(missingKey));
    const Json* remainingIds = json::member(*reply, u8(remainingKey));
    if (!missing || !missing->is_array() || !remainingIds || !remainingIds->is_array()) return false;
    QSet<QString> requested(plan.toFetch.begin(), plan.toFetch.end());
    const Json* itemsValue = json::member(*reply, K);
    if (!itemsValue) return false;
    const Json& items = *itemsValue;
    for (const Json& item : items) {
      if (!item.is_object()) return false;
      const Json* idValue = json::member(item, "_id");
      if (!idValue || !idValue->is_string()) return false;
      const QString id = qs(idValue->get<std::string>());
      if (!requested.remove(id)) return false;
      const Json* prefix = json::member(item, "cloudPrefix");
      if (!prefix || !prefix->is_string() || qs(prefix->get<std::string>()) != cloudPrefix) return false;
      const auto hash = nonEmptyText(item, "syncHash");
      if (!hash) return false;
      CatalogItem record = codec.read(item, id);
      const QString key = codec.id(record);
      held.insert(key, record);
      storedHashes.insert(key, *hash);
      if (!manifestHashes.contains(key)) order.push_back(key);
      manifestHashes.insert(key, *hash);
    }
    for (const Json& v : *missing) {
      if (!v.is_string()) return false;
      const QString id = qs(v.get<std::string>());
      if (!requested.remove(id)) return false;
      removed.insert(id);
    }
    for (const Json& v : *remainingIds) {
      if (!v.is_string()) return false;
      if (!requested.remove(qs(v.get<std::string>()))) return false;
    }
    if (!requested.isEmpty()) return false;
    if (items.empty() && missing->empty()) return false;
    downloaded = qint64(items.size());
  }

  // Reconcile.
  for (auto it = held.begin(); it != held.end();) {
    if (!manifestHashes.contains(it.key()) || removed.contains(it.key())) {
      it = held.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& id : removed) manifestHashes.remove(id);
  for (auto it = storedHashes.begin(); it != storedHashes.end();) {
    if (!held.contains(it.key())) {
      it = storedHashes.erase(it);
    } else {
      ++it;
    }
  }

  qint64 remaining = 0;
  for (const auto& id : order) {
    const auto mh = manifestHashes.constFind(id);
    if (mh == manifestHashes.cend()) continue;
    const auto sh = storedHashes.constFind(id);
    if (!held.contains(id) || sh == storedHashes.cend() || *sh != *mh) ++remaining;
  }
  outcome.freshCheck = remaining == 0 && (reusing || !plan.toFetch.empty());
  if (remaining > 0) {
    auto reduced = std::make_shared<CatalogManifest>();
    reduced->batchLimit = limitValue;
    reduced->entries.reserve(size_t(manifestHashes.size()));
    for (const auto& id : order) {
      const auto mh = manifestHashes.constFind(id);
      if (mh != manifestHashes.cend()) reduced->entries.emplace_back(id, *mh);
    }
    outcome.manifest = std::move(reduced);
  }

  CatalogStepResult& out = outcome.step;
  out.items.reserve(order.size());
  for (const auto& id : order) {
    if (!manifestHashes.contains(id)) continue;
    auto h = held.constFind(id);
    if (h != held.cend()) out.items.push_back(*h);
  }
  qint64 removedCount = 0;
  for (const auto& item : stored)
    if (!held.contains(codec.id(item))) ++removedCount;
  out.hashes = std::move(storedHashes);
  out.hasMore = remaining > 0 || outcome.freshCheck;
  out.downloaded = downloaded;
  out.remaining = remaining;
  out.removed = removedCount;
  // The plan's tables are large: they are freed here, not on the UI thread.
  plan.held.clear();
  plan.manifestHashes.clear();
  plan.order.clear();
  return true;
}

// Thrown inside a step for any breach of the reply rules.
struct StepFailure {};

}  // namespace

std::optional<QString> storedCloudPrefix() { return storedText("cloudPrefix"); }

std::optional<QString> storedSessionToken() {
  store::Box* box = cloudBox();
  if (!box || !box->isOpen()) return std::nullopt;
  const store::Value terminal = box->get(store::Key("terminalToken"));
  if (!terminal.isNull()) return terminal.isText() ? std::optional<QString>(terminal.toText()) : std::nullopt;
  return storedText("staffToken");
}

bool CatalogSync::isCurrent() const {
  if (!repository || repository->generation() != generation) return false;
  return storedCloudPrefix() == std::optional<QString>(cloudPrefix) &&
         storedSessionToken() == std::optional<QString>(token);
}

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
    error = std::current_exception();
  }
  --_resetDepth;
  if (error) std::rethrow_exception(error);
}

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

_CatalogState& CatalogRepository::_state(const QString& kind) { return _states[kind]; }

std::shared_ptr<const UnsavedCatalogList> CatalogRepository::_unsavedFor(const CatalogSync& ticket) {
  _CatalogState& st = _state(ticket.kind);
  const auto& u = st.unsaved;
  if (u && (u->generation != ticket.generation || u->cloudPrefix != ticket.cloudPrefix || u->token != ticket.token))
    st.unsaved.reset();
  return st.unsaved;
}

CatalogSyncPtr CatalogRepository::startSync(const QString& kind, const std::optional<QString>& cloudPrefix) {
  if (_state(kind).running) return nullptr;
  CatalogSyncPtr ticket = _captureSync(kind, cloudPrefix);
  if (ticket) _state(kind).running = true;
  return ticket;
}

void CatalogRepository::finishSync(const CatalogSyncPtr& ticket) {
  if (ticket) _state(ticket->kind).running = false;
}

bool CatalogRepository::isPending(const QString& kind) const {
  auto it = _states.find(kind);
  return it != _states.end() && it->second.pending;
}

bool CatalogRepository::hasPending() const {
  for (const auto& [kind, s] : _states)
    if (s.pending) return true;
  return false;
}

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
    const bool keyMissing = !data || !data->containsKey(store::Key(kind));
    const bool needsCloud = !storedHash || (compare && storedHash != latestHash) || (stored.empty() && keyMissing);
    CatalogSyncResult result;
    if (!needsCloud) {
      _state(kind).pending = false;
      result.items = std::move(stored);
    } else {
      auto _aw22 = changeLoader(stored);
      CatalogStepResult reply = co_await std::move(_aw22);
      if (!ticket->isCurrent()) co_return std::nullopt;
      if (reply.error) {
        _state(kind).pending = false;
        {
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
        result.error = reply.error;
        result.items = std::move(stored);
        co_return result;
      }
      if (applyTest()) {
        {
          auto _aw24 = _saveHash(kind, std::nullopt);
          co_await std::move(_aw24);
        }
        if (!ticket->isCurrent()) co_return std::nullopt;
        const bool pending = reply.hasMore;
        // A step rewrites nothing while its run goes on: the list is written
        // at the run's end and, during a long run, as writeIntervalMs says.
        const qint64 nowMs = appClock().monotonicMs();
        const qint64 downloaded = (unsaved ? unsaved->downloaded : 0) + reply.downloaded;
        const bool due = unsaved && nowMs - unsaved->sinceMs >= writeIntervalMs &&
                         2 * downloaded >= qint64(reply.items.size());
        if (!pending || due) {
          auto _aw25 = saver(reply.items, reply.hashes);
          co_await std::move(_aw25);
          _state(kind).unsaved.reset();
          if (!ticket->isCurrent()) co_return std::nullopt;
        } else {
          auto next = std::make_shared<UnsavedCatalogList>();
          next->items = reply.items;
          next->hashes = reply.hashes;
          next->cloudPrefix = ticket->cloudPrefix;
          next->token = ticket->token;
          next->generation = ticket->generation;
          next->sinceMs = unsaved ? unsaved->sinceMs : nowMs;
          next->downloaded = downloaded;
          _state(kind).unsaved = std::move(next);
        }
        _state(kind).pending = pending;
        if (!pending) {
          {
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
        result.items = std::move(stored);
      }
    }
    if (!ticket->isCurrent()) co_return std::nullopt;
    co_return result;
  } catch (...) {
    if (ticket->isCurrent()) {
      _state(kind).pending = false;
      _state(kind).unsaved.reset();  // back to what the store holds
    }
    throw;
  }
}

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
    struct AbortOnExit {
      std::shared_ptr<cloud::AbortTrigger> t;
      ~AbortOnExit() {
        if (!t->isFired()) t->fire();
      }
    } abortOnExit{trigger};
    auto _aw27 = client->fetch(std::move(request), requestLimitMs);
    cloud::HttpResponse response = co_await std::move(_aw27);
    if (replyBytes) *replyBytes += response.body.size();
    debugLog(plural + u" sync " + url.path() + u": HTTP " + QString::number(response.statusCode) +
             u"; decoded response body: " + QString::number(response.body.size()) + u" bytes");
    if (response.statusCode != 200) co_return std::shared_ptr<Json>();
    std::shared_ptr<Json> decoded;
    if (response.body.size() >= backgroundDecodeBytes) {
      QByteArray bytes = std::move(response.body);
      auto _aw28 = store::runOnQueue(decodeQueue(), QCoreApplication::instance(),
                                     [bytes]() { return std::make_shared<Json>(parseJson(bytes)); });
      decoded = co_await std::move(_aw28);
    } else {
      decoded = std::make_shared<Json>(parseJson(response.body));
    }
    const Json& o = *decoded;
    if (!o.is_object()) co_return std::shared_ptr<Json>();
    if (!numberIs(json::member(o, "statusCode"), 200) || !numberIs(json::member(o, "protocolVersion"), 1))
      co_return std::shared_ptr<Json>();
    const Json* prefix = json::member(o, "cloudPrefix");
    if (!prefix || !prefix->is_string() || qs(prefix->get<std::string>()) != cloudPrefix) co_return std::shared_ptr<Json>();
    const Json* list = json::member(o, u8(plural));
    if (!list || !list->is_array()) co_return std::shared_ptr<Json>();
    co_return decoded;
  } catch (...) {
    co_return std::shared_ptr<Json>();
  }
}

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
    CatalogSyncPtr s = _captureSync(plural);
    if (!s) {
      _state(plural).clearManifest();
      co_return failed;
    }
    {
      _CatalogState& st = _state(plural);
      const bool otherSession = st.manifest && (st.manifest->cloudPrefix != s->cloudPrefix ||
                                                st.manifestToken != std::optional<QString>(s->token));
      if (otherSession) st.clearManifest();
    }
    std::shared_ptr<const CatalogManifest> cached = _state(plural).manifest;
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
      debugLog(plural + u" sync: reusing manifest (" + QString::number(cached->entries.size()) + u" items)");
      limitValue = cached->batchLimit;
    } else {
      const Json& m = *fresh;
      const Json* complete = json::member(m, "complete");
      if (!complete || !complete->is_boolean() || !complete->get<bool>()) co_return failed;
      const Json* count = json::member(m, "count");
      if (!count || !json::isInt(*count) || !numberIs(count, qint64(m.at(K).size()))) co_return failed;
      const Json* batchLimit = json::member(m, "batchLimit");
      if (!batchLimit || !json::isInt(*batchLimit)) co_return failed;
      limitValue = batchLimit->is_number_unsigned()
                       ? qint64(std::min<quint64>(batchLimit->get<quint64>(), 1u << 30))
                       : batchLimit->get<qint64>();
    }
    if (limitValue < 1) co_return failed;
    const qsizetype limit = qsizetype(std::min<qint64>(limitValue, maxBatch));

    // The bookkeeping below walks every id of the kind; over a large catalog
    // it runs off the UI thread (item records are only read there).
    auto plan = std::make_shared<StepPlan>();
    if (const auto unsaved = _unsavedFor(*s)) {
      plan->storedHashes = unsaved->hashes;
    } else if (codec.storedHashes) {
      plan->storedHashes = codec.storedHashes();
    }
    const size_t entryCount = reusing ? cached->entries.size() : fresh->at(K).size();
    const bool background = entryCount >= backgroundStepIds || stored.size() >= backgroundStepIds;
    auto planning = [plan, cached, fresh, K, stored, id = codec.id, limit]() -> bool {
      return planStep(*plan, cached.get(), fresh.get(), K, stored, id, limit);
    };
    auto planningJob = runStepJob(background, std::move(planning));
    const bool planned = co_await std::move(planningJob);
    if (!planned || !s->isCurrent()) co_return failed;

    std::shared_ptr<Json> reply;
    if (!plan->toFetch.empty()) {
      Json ids = Json::array();
      for (const auto& id : plan->toFetch) ids.push_back(u8(id));
      Json body = Json::object();
      body[u8(singular + u"Ids")] = std::move(ids);
      ++out.requests;
      auto _aw30 = _loadSyncResponse("POST", origin + u"/" + singular + u"Batch",
                                     s->cloudPrefix, client, plural, std::make_shared<const Json>(std::move(body)), &out.replyBytes);
      reply = co_await std::move(_aw30);
      if (!reply || !s->isCurrent()) co_return failed;
    }

    auto settled = std::make_shared<StepOutcome>();
    auto settling = [plan, reply, settled, K, missingKey, remainingKey, prefix = s->cloudPrefix, codec, stored,
                     reusing, limitValue]() -> bool {
      return settleStep(*plan, reply.get(), K, missingKey, remainingKey, prefix, codec, stored, reusing, limitValue,
                        *settled);
    };
    auto settlingJob = runStepJob(background, std::move(settling));
    const bool ok = co_await std::move(settlingJob);
    if (!ok || !s->isCurrent()) co_return failed;

    _CatalogState& st = _state(plural);
    if (settled->manifest) {
      settled->manifest->cloudPrefix = s->cloudPrefix;
      st.manifest = std::move(settled->manifest);
      st.manifestToken = s->token;
    } else {
      st.clearManifest();
    }
    if (settled->freshCheck) debugLog(plural + u" sync: batches complete; fresh manifest check pending");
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
