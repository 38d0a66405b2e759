/*
 * Keeps settings lists in step with the cloud and with their cache in the data box. refresh first
 * restores the cached list, then either takes a snapshot whose hash matches or fetches, stores and
 * applies new rows. saveLocal stores edited devices under the same lock. Both draw a number per
 * list and check it, with scope and generation, after a wait and before going on, so an overtaken
 * run stops.
 */
#include "services/references/settings_repository.h"

#include "services/store/store.h"
#include "utils/async_lock.h"

#include <qcoro/qcorotask.h>

namespace zelmora::references {

SettingsRepository::SettingsRepository(BoxProvider dataBox) : _dataBox(std::move(dataBox)) {}

store::Box* SettingsRepository::dataBox() const {
  if (_dataBox) return _dataBox();
  return store::openedBox(store::boxes::dataBox);
}

quint64 SettingsRepository::requestNumber(const QString& listName) const {
  const auto it = _requestNumbers.find(listName);
  return it == _requestNumbers.end() ? 0 : it->second;
}

// The scope is read anew, so a sign-out or a changed token during a wait shows up here.
bool SettingsRepository::_current(const SettingsScope& scope, qint64 generation, const Generation& getter) const {
  const auto now = SettingsScope::current();
  return now && now->key() == scope.key() && getter() == generation;
}

// A refresh holding number 3 finds 4 at its next check and stops. Clearing the keys lets restore
// run again even for an unchanged scope and generation.
void SettingsRepository::invalidateAll() {
  for (auto& [name, number] : _requestNumbers) ++number;
  _restoredKeys.clear();
}

namespace {
QString restoreKeyOf(const SettingsScope& scope, qint64 generation) {
  return scope.key() + u':' + QString::number(generation);
}
}  // namespace

bool SettingsRepository::restoredFor(const QString& listName, const SettingsScope& scope, qint64 generation) const {
  const auto it = _restoredKeys.find(listName);
  return it != _restoredKeys.end() && it->second == restoreKeyOf(scope, generation);
}

void SettingsRepository::restore(const ScopedList& list, qint64 generation) {
  if (const auto scope = SettingsScope::current()) restore(list, *scope, generation);
}

void SettingsRepository::restore(const ScopedList& list, const SettingsScope& scope, qint64 generation) {
  const QString restoreKey = restoreKeyOf(scope, generation);
  const auto it = _restoredKeys.find(list.name);
  if (it != _restoredKeys.end() && it->second == restoreKey) return;
  const std::optional<QString> previous =
      it != _restoredKeys.end() ? std::optional<QString>(it->second) : std::nullopt;
  try {
    std::function<void()> apply;
    if (store::Box* box = dataBox()) {
      // convert reads the rows now but leaves the app state alone, so an unreadable row throws
      // before anything is replaced.
      if (const auto snapshot = SettingsCache::read(list.name, *box, scope)) apply = list.convert(*snapshot->rows);
    }
    // On the first restore, a non-empty list whose rows fit the scope wins over the cache. With a
    // previous key the list may come from another scope, so it is replaced or emptied.
    const bool keepCurrent =
        !previous && !list.currentEmpty() && scope.acceptsRows(list.name, list.currentRows());
    if (!keepCurrent) {
      if (apply) {
        apply();
      } else {
        list.applyEmpty();
      }
    }
    _restoredKeys[list.name] = restoreKey;
  } catch (...) {
    // The stored key stays as it was, so a later restore tries again; rows of the previous scope
    // or generation are cleared meanwhile.
    if (previous) list.applyEmpty();
  }
}

QCoro::Task<void> SettingsRepository::refresh(ScopedList list, std::optional<QString> wantedHash, Fetch fetch,
                                              bool force, SetHash setHash, std::function<void()> onFailure,
                                              Generation generation) {
  const auto scope = SettingsScope::current();
  if (!scope) co_return;
  const qint64 gen = generation();
  restore(list, gen);
  // Taking a number makes older runs stale, even if this one ends in a cache hit: with run 1 in
  // flight this gives 2, and run 1 stops.
  const quint64 number = ++_requestNumbers[list.name];
  const std::weak_ptr<const bool> alive = _alive;
  const auto stillCurrent = [&] {
    // alive is tested first, because the calls after it need a repository that still exists.
    return !alive.expired() && requestNumber(list.name) == number && _current(*scope, gen, generation);
  };

  std::function<void()> applySnapshot;
  std::optional<QString> snapshotHash;
  bool writeRuns = false;
  try {
    if (store::Box* box = dataBox()) {
      writeRuns = SettingsCache::storageLockHeld(*box);
      if (const auto snapshot = SettingsCache::read(list.name, *box, *scope)) {
        applySnapshot = list.convert(*snapshot->rows);
        snapshotHash = snapshot->hash;
      }
    }
  } catch (...) {
    applySnapshot = nullptr;
  }

  try {
    // A write that is running or queued may replace the snapshot, so then even a matching hash
    // does not save the fetch.
    if (!force && !writeRuns && applySnapshot && snapshotHash && wantedHash &&
        *snapshotHash == *wantedHash) {
      applySnapshot();
      co_return;
    }
    const Json answer = co_await fetch();
    if (!stillCurrent()) co_return;
    if (!scope->acceptsResponse(list.name, answer)) {
      onFailure();
      co_return;
    }
    const Json rows = answer.at(u8(list.name));
    // Converting before the lock and the write keeps an unreadable row from reaching the cache.
    const auto apply = list.convert(rows);

    store::Box* box = dataBox();
    if (!box) throw store::BoxError("dataBox is not open");
    AsyncLock::Guard guard = co_await SettingsCache::storageLock(*box).lock();
    if (!stillCurrent()) co_return;
    // The box may have been closed or replaced during the wait for the lock, so the pointer is
    // compared again before use.
    if (dataBox() != box) throw store::BoxError("dataBox is not open");
    Json entry = Json::object();
    entry["scope"] = u8(scope->key());
    entry["rows"] = rows;
    entry["hash"] = wantedHash ? Json(u8(*wantedHash)) : Json(nullptr);
    // The rows are on disk before the hash that vouches for them.
    co_await box->safePut(store::Key(SettingsCache::entryKey(list.name)), store::Value::fromJson(entry));
    if (!stillCurrent()) co_return;
    co_await setHash(wantedHash);
    if (!stillCurrent()) co_return;
    apply();
  } catch (...) {
    // An overtaken run ends without calling onFailure.
    if (stillCurrent()) onFailure();
  }
}

QCoro::Task<void> SettingsRepository::saveLocal(Json rows, Generation generation, SetHash setHash) {
  const QString name = QStringLiteral("devices");
  const auto scope = SettingsScope::current();
  if (!scope) co_return;
  if (!scope->acceptsRows(name, rows)) co_return;
  const qint64 gen = generation();
  // The number is shared with refresh of the same list, so a fetch already in flight cannot
  // overwrite these edits.
  const quint64 number = ++_requestNumbers[name];
  const std::weak_ptr<const bool> alive = _alive;
  const auto stillCurrent = [&] {
    return !alive.expired() && requestNumber(name) == number && _current(*scope, gen, generation);
  };

  store::Box* box = dataBox();
  if (!box) co_return;
  AsyncLock::Guard guard = co_await SettingsCache::storageLock(*box).lock();
  if (!stillCurrent() || dataBox() != box) co_return;
  Json entry = Json::object();
  entry["scope"] = u8(scope->key());
  entry["rows"] = std::move(rows);
  // Without a hash the next unforced refresh finds no match and fetches.
  entry["hash"] = nullptr;
  co_await box->safePut(store::Key(SettingsCache::entryKey(name)), store::Value::fromJson(entry));
  if (!stillCurrent()) co_return;
  co_await setHash(std::nullopt);
}

}  // namespace zelmora::references
