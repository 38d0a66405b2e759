#pragma once
// The scoped settings cache's refresh, restore and local save. Every answer,
// write and hash update is dropped once a newer request for the same list
// started, the sign-in scope changed or the catalog generation moved on.
// Internal to the references area (pulls in the full JSON header).

#include "services/references/settings_cache.h"
#include "services/references/settings_scope.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::references {

// How the cache reaches one list of the app state.
struct ScopedList {
  QString name;
  // Reads every row (throws on a row that cannot be read) and gives the
  // operation that replaces the app state's list with the records.
  std::function<std::function<void()>(const Json& rows)> convert;
  std::function<Json()> currentRows;  // the current list through the writer
  std::function<bool()> currentEmpty;
  std::function<void()> applyEmpty;
};

template <typename T>
ScopedList scopedList(QString name, std::function<std::shared_ptr<T>(const Json&)> reader,
                      std::function<const std::vector<std::shared_ptr<T>>&()> get,
                      std::function<void(std::vector<std::shared_ptr<T>>)> set) {
  ScopedList list;
  list.name = std::move(name);
  list.convert = [reader, set](const Json& rows) {
    auto records = std::make_shared<std::vector<std::shared_ptr<T>>>();
    records->reserve(rows.size());
    for (const Json& row : rows) records->push_back(reader(row));
    return std::function<void()>([set, records] { set(*records); });
  };
  list.currentRows = [get] {
    Json out = Json::array();
    for (const auto& record : get()) out.push_back(record->toJson());
    return out;
  };
  list.currentEmpty = [get] { return get().empty(); };
  list.applyEmpty = [set] { set({}); };
  return list;
}

class SettingsRepository final {
 public:
  using BoxProvider = std::function<store::Box*()>;
  using Fetch = std::function<QCoro::Task<Json>()>;
  using SetHash = std::function<QCoro::Task<void>(std::optional<QString>)>;
  using Generation = std::function<qint64()>;

  // `dataBox` defaults to the app store's `dataBox`.
  explicit SettingsRepository(BoxProvider dataBox = {});

  QCoro::Task<void> refresh(ScopedList list, std::optional<QString> wantedHash, Fetch fetch, bool force,
                            SetHash setHash, std::function<void()> onFailure, Generation generation);
  // Fills the list from the cache once per scope and generation.
  void restore(const ScopedList& list, qint64 generation);
  void restore(const ScopedList& list, const SettingsScope& scope, qint64 generation);
  // The list was filled for this scope and generation: a restore would do nothing.
  bool restoredFor(const QString& listName, const SettingsScope& scope, qint64 generation) const;
  // Stores edited device rows for the current scope without hash.
  QCoro::Task<void> saveLocal(Json rows, Generation generation, SetHash setHash);

  bool _current(const SettingsScope& scope, qint64 generation, const Generation& getter) const;
  // Sign-out: every request in flight becomes stale and the next restore reads the cache again.
  void invalidateAll();

  quint64 requestNumber(const QString& listName) const;

 private:
  store::Box* dataBox() const;

  BoxProvider _dataBox;
  // Runs in flight outlive a destroyed repository only as far as their next check.
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
  std::map<QString, quint64> _requestNumbers;
  std::map<QString, QString> _restoredKeys;
};

}  // namespace zelmora::references
