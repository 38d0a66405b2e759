#pragma once
// The scoped cache entries of `dataBox`: "settings:<list>" = {"scope": key,
// "rows": [...], "hash": text or null}. An older plain list under the list
// name itself is still read while no entry exists.

#include "services/references/settings_scope.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora {
class AsyncLock;
}

namespace zelmora::references {

struct SettingsSnapshot {
  std::shared_ptr<Json> rows;  // a list of row maps
  std::optional<QString> hash;
};

class SettingsCache final {
 public:
  SettingsCache() = delete;

  static QString entryKey(const QString& listName) { return QStringLiteral("settings:") + listName; }
  // The snapshot of `listName` for `scope`, or none when nothing fits.
  static std::optional<SettingsSnapshot> read(const QString& listName, const store::Box& dataBox,
                                              const SettingsScope& scope);
  // The stored device rows of the current scope; an empty list without scope or entry.
  static Json readRows(const store::Box& dataBox);
  // Serialises every cache write of every list; the data box's own (it goes with its store).
  static AsyncLock& storageLock(store::Box& dataBox);
  static bool storageLockHeld(store::Box& dataBox);
};

}  // namespace zelmora::references
