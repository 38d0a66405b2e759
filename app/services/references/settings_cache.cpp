/*
 * Reads cached settings lists out of the data box and rejects an entry whose scope or rows do not
 * fit the given scope. read does the checking, and readRows applies it to the devices of the
 * current sign-in. The lock helpers expose the box's own lock, which writers of these entries
 * take.
 */
#include "services/references/settings_cache.h"

#include "services/store/box.h"
#include "utils/async_lock.h"

#include <nlohmann/json.hpp>

namespace zelmora::references {

std::optional<SettingsSnapshot> SettingsCache::read(const QString& listName, const store::Box& dataBox,
                                                    const SettingsScope& scope) {
  const Json entry = dataBox.getJson(store::Key(entryKey(listName)));
  if (entry.is_null()) {
    // Only a missing entry leads here; an entry of another scope returns none without trying the
    // plain list. The result carries no hash, so a refresh cannot match it and fetches.
    const Json older = dataBox.getJson(store::Key(listName));
    if (!scope.acceptsRows(listName, older)) return std::nullopt;
    return SettingsSnapshot{std::make_shared<Json>(older), std::nullopt};
  }
  if (!entry.is_object()) return std::nullopt;
  const auto s = entry.find("scope");
  if (s == entry.end() || !s->is_string() || qs(s->get<std::string>()) != scope.key()) return std::nullopt;
  const auto rows = entry.find("rows");
  if (rows == entry.end() || !scope.acceptsRows(listName, *rows)) return std::nullopt;
  const auto hash = entry.find("hash");
  SettingsSnapshot snapshot{std::make_shared<Json>(*rows), std::nullopt};
  if (hash != entry.end() && !hash->is_null()) {
    // A hash of the wrong type voids the entry, whereas a missing or null one leaves the rows
    // usable.
    if (!hash->is_string()) return std::nullopt;
    snapshot.hash = qs(hash->get<std::string>());
  }
  return snapshot;
}

Json SettingsCache::readRows(const store::Box& dataBox) {
  const auto scope = SettingsScope::current();
  if (!scope) return Json::array();
  const auto snapshot = read(QStringLiteral("devices"), dataBox, *scope);
  return snapshot ? *snapshot->rows : Json::array();
}

AsyncLock& SettingsCache::storageLock(store::Box& dataBox) { return dataBox.flowLock(); }

bool SettingsCache::storageLockHeld(store::Box& dataBox) {
  const AsyncLock& lock = storageLock(dataBox);
  // Queued writers count too, since the stored entry is still about to change.
  return lock.isLocked() || lock.waiting() > 0;
}

}  // namespace zelmora::references
