/*
 * Keeps one catalog list in the data box under a single key, with a cache of its decoded items,
 * stored values and hashes. load fills the cache and save replaces it, both through adopt; save
 * also uses the previous cache to avoid encoding unchanged items again. Before the cache is used,
 * cacheValid checks that the box still holds the very list it was made from, so a write made
 * elsewhere makes it stale by itself. Large decodes and encodes run on a serial queue, and the box
 * may change while they do.
 */
#include "services/catalog/stored_catalog_list.h"

#include "services/store/serial_queue.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>

#include <utility>

namespace zelmora::catalog {

namespace {

constexpr size_t backgroundDecodeItems = 200;
constexpr size_t backgroundEncodeItems = 2000;

// Big decodes run off the UI thread, one at a time; results come back to the UI thread.
store::SerialQueue& listQueue() {
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  return *queue;
}

const QString& syncHashKey() {
  static const QString k = QStringLiteral("_syncHash");
  return k;
}

std::optional<QString> textIn(const store::Value& map, const QString& key) {
  const store::Value* v = map.find(key);
  if (!v || !v->isText()) return std::nullopt;
  return v->toText();
}

}  // namespace

StoredCatalogList::StoredCatalogList(QString key, Reader read, Writer write, IdOf id, QString repairKey)
    : _key(std::move(key)), _read(std::move(read)), _write(std::move(write)), _id(std::move(id)),
      _repairKey(std::move(repairKey)) {}

// Throws when the store or its box is unavailable, whereas cacheValid merely answers false in that
// case.
store::Box* StoredCatalogList::box() const {
  auto* s = store::Store::instance();
  store::Box* b = s ? s->box(QString::fromLatin1(store::boxes::dataBox)) : nullptr;
  if (!b || !b->isOpen()) throw store::BoxError("dataBox is not open");
  return b;
}

bool StoredCatalogList::cacheValid() const {
  if (!_cache) return false;
  auto* s = store::Store::instance();
  store::Box* b = s ? s->box(QString::fromLatin1(store::boxes::dataBox)) : nullptr;
  if (!b || !b->isOpen()) return false;
  const store::Value now = b->get(store::Key(_key));
  // A null list in the cache records that nothing was stored under the key.
  if (_cache->list.isNull()) return now.isNull();
  // The lists are shared and immutable: the same storage means the same list.
  return now.isList() && &now.items() == &_cache->list.items();
}

void StoredCatalogList::adopt(Cache cache) {
  // load leaves the index empty, so it is built here, while save normally brings a complete one.
  // If the same item object occurs twice the sizes differ, and the rebuilt index points to its
  // last position.
  if (cache.indexOf.size() != qsizetype(cache.items.size())) {
    cache.indexOf.clear();
    cache.indexOf.reserve(qsizetype(cache.items.size()));
    for (size_t i = 0; i < cache.items.size(); ++i) cache.indexOf.insert(cache.items[i].get(), qsizetype(i));
  }
  std::shared_ptr<Cache> old = std::exchange(_cache, std::make_shared<Cache>(std::move(cache)));
  // A large list's old tables are freed on the pool, not on the UI thread.
  if (old && old->values.size() >= backgroundEncodeItems) listQueue().post([old = std::move(old)]() mutable { old.reset(); });
}

QCoro::Task<CatalogItems> StoredCatalogList::load() {
  if (cacheValid()) {
    // A copy: QCoro's co_return moves from any non-const lvalue it is given,
    // and the cache must keep its items for the next pass.
    CatalogItems items = _cache->items;
    co_return items;
  }
  const store::Value stored = box()->get(store::Key(_key));
  if (stored.isNull()) {
    Cache empty;
    adopt(std::move(empty));
    co_return CatalogItems{};
  }
  if (!stored.isList()) throw JsonReadError(u8(_key) + ": stored value is not a list");
  // Captures the value and the reader by copy and doesn't touch this object, since it may run on
  // the queue's thread.
  auto decode = [stored, read = _read]() {
    Cache c;
    c.list = stored;
    const auto& elements = stored.items();
    c.items.reserve(elements.size());
    c.values.reserve(elements.size());
    c.hashes.reserve(elements.size());
    for (const store::Value& element : elements) {
      if (!element.isMap()) throw JsonReadError("stored item is not an object");
      const store::Value* id = element.find(QStringLiteral("_id"));
      // One malformed element fails the whole load; nothing is skipped, and the cache stays as it
      // was.
      if (!id || !id->isText()) throw JsonReadError("stored item has no text _id");
      c.items.push_back(read(element.toJson(), id->toText()));
      c.values.push_back(element);
      c.hashes.push_back(textIn(element, syncHashKey()));
    }
    return c;
  };
  Cache decoded;
  if (stored.items().size() >= backgroundDecodeItems) {
    auto _aw33 = store::runOnQueue(listQueue(), QCoreApplication::instance(), decode);
    decoded = co_await std::move(_aw33);
  } else {
    decoded = decode();
  }
  // Copied before `decoded` is moved into the cache. The caller gets these items even if the list
  // was replaced during the decode; they just aren't cached then.
  CatalogItems items = decoded.items;
  // Keep it only when nobody replaced the list meanwhile.
  const store::Value now = box()->get(store::Key(_key));
  if (now.isList() && &now.items() == &stored.items()) adopt(std::move(decoded));
  co_return items;
}

QCoro::Task<void> StoredCatalogList::save(CatalogItems items, SyncHashes hashes) {
  // Holding the previous cache keeps its items alive during the encode, so a new item can't reuse
  // an old one's address and be mistaken for it.
  std::shared_ptr<const Cache> previous = cacheValid() ? _cache : nullptr;
  // Read here, not inside the encode, because needsRepair can set this field while the encode runs
  // on the queue.
  const std::optional<bool> previousLacks = previous ? previous->lacksRepairKey : std::nullopt;
  const bool background = items.size() >= backgroundEncodeItems;
  // Unchanged items reuse their stored value; only new ones are encoded.
  auto encode = [items = std::move(items), hashes = std::move(hashes), previous, previousLacks, write = _write,
                 idOf = _id, repairKey = _repairKey]() mutable {
    auto result = std::make_shared<std::pair<Cache, qint64>>();
    Cache& next = result->first;
    next.items = std::move(items);
    next.values.reserve(next.items.size());
    next.hashes.reserve(next.items.size());
    next.indexOf.reserve(qsizetype(next.items.size()));
    bool newLacks = false;
    qint64 encoded = 0;
    qsizetype withHash = 0;
    for (const auto& item : next.items) {
      next.indexOf.insert(item.get(), qsizetype(next.values.size()));
      const QString id = idOf(item);
      std::optional<QString> hash;
      if (auto it = hashes.constFind(id); it != hashes.cend()) {
        hash = *it;
        ++withHash;
      }
      if (previous) {
        auto at = previous->indexOf.constFind(item.get());
        // An item is unchanged if it is the same object with the same hash. An edit made in place
        // therefore goes unseen: a changed item must come as a new object. The hash is compared
        // because it is part of the stored value, so a new hash alone forces a new encoding.
        if (at != previous->indexOf.cend() && previous->hashes[size_t(*at)] == hash) {
          next.values.push_back(previous->values[size_t(*at)]);
          next.hashes.push_back(hash);
          continue;
        }
      }
      Json object = write(item);
      if (hash) object[u8(syncHashKey())] = u8(*hash);
      store::Value value = store::Value::fromJson(object);
      if (!repairKey.isEmpty() && !value.find(repairKey)) newLacks = true;
      next.values.push_back(std::move(value));
      next.hashes.push_back(hash);
      ++encoded;
    }
    // If no previous value lacked the key, the reused ones don't either, and checking the new ones
    // settles the answer. Otherwise the field stays unset and needsRepair scans the list.
    if (previous && previousLacks == false) next.lacksRepairKey = newLacks;
    // Every given hash belongs to a saved item: the stored hashes are the given ones.
    if (withHash == hashes.size() && next.indexOf.size() == qsizetype(next.items.size())) next.storedHashes = hashes;
    next.list = store::Value::list(next.values);
    result->second = encoded;
    previous.reset();
    return result;
  };
  std::shared_ptr<std::pair<Cache, qint64>> built;
  if (background) {
    auto _aw37 = store::runOnQueue(listQueue(), QCoreApplication::instance(), std::move(encode));
    built = co_await std::move(_aw37);
  } else {
    built = encode();
  }
  _lastEncoded = built->second;
  {
    auto _aw34 = box()->safePut(store::Key(_key), built->first.list);
    co_await std::move(_aw34);
  }
  // Adopted only after the write, since the cache is valid only while the box holds this same
  // list. If the write throws, the old cache stays in place.
  adopt(std::move(built->first));
}

// Answers the hash of each stored item that has both a text id and a hash. With a valid cache the
// result is built once and kept; otherwise the raw stored values are read, without decoding the
// items or filling the cache.
SyncHashes StoredCatalogList::storedHashes() {
  SyncHashes out;
  if (cacheValid()) {
    if (_cache->storedHashes) return *_cache->storedHashes;
    out.reserve(qsizetype(_cache->items.size()));
    for (size_t i = 0; i < _cache->values.size(); ++i) {
      if (!_cache->hashes[i]) continue;
      const auto id = textIn(_cache->values[i], QStringLiteral("_id"));
      if (id) out.insert(*id, *_cache->hashes[i]);
    }
    _cache->storedHashes = out;
    return out;
  }
  const store::Value stored = box()->get(store::Key(_key));
  for (const store::Value& element : stored.items()) {
    if (!element.isMap()) continue;
    const auto id = textIn(element, QStringLiteral("_id"));
    const auto hash = textIn(element, syncHashKey());
    if (id && hash) out.insert(*id, *hash);
  }
  return out;
}

bool StoredCatalogList::storedValueIsList() { return box()->get(store::Key(_key)).isList(); }

// An empty repair key turns the check off. The answer is remembered only on a valid cache, as it
// describes that exact list.
bool StoredCatalogList::needsRepair() {
  if (_repairKey.isEmpty()) return false;
  const bool valid = cacheValid();
  if (valid && _cache->lacksRepairKey) return *_cache->lacksRepairKey;
  const store::Value stored = box()->get(store::Key(_key));
  bool lacks = false;
  for (const store::Value& element : stored.items()) {
    if (element.isMap() && !element.find(_repairKey)) {
      lacks = true;
      break;
    }
  }
  if (valid) _cache->lacksRepairKey = lacks;
  return lacks;
}

// Doesn't add the missing key. It removes the sync hash from items that lack the key, so
// storedHashes stops reporting them as held under a known hash. Other elements are kept as they
// are, in the same order.
QCoro::Task<void> StoredCatalogList::repair() {
  const store::Value stored = box()->get(store::Key(_key));
  store::Value::List out;
  out.reserve(stored.items().size());
  for (const store::Value& element : stored.items()) {
    if (element.isMap() && !element.find(_repairKey) && element.find(syncHashKey())) {
      store::Value::Map entries;
      for (const auto& [k, v] : element.entries())
        if (!(k.isText() && k.toText() == syncHashKey())) entries.emplace_back(k, v);
      out.push_back(store::Value::map(std::move(entries)));
    } else {
      out.push_back(element);
    }
  }
  // Dropped before the write, as its values still carry the hashes being removed.
  _cache.reset();
  {
    auto _aw35 = box()->safePut(store::Key(_key), store::Value::list(std::move(out)));
    co_await std::move(_aw35);
  }
}

QCoro::Task<void> StoredCatalogList::clear() {
  _cache.reset();
  {
    auto _aw36 = box()->safeDelete(store::Key(_key));
    co_await std::move(_aw36);
  }
}

}  // namespace zelmora::catalog
