#pragma once
// The local store: named boxes, one file each, in one folder given at run
// time (the documents folder in the app, a temporary folder in tests).
//
//   store::Store store(documentsFolder);
//   store::Store::setInstance(&store);              // the app's one store
//   co_await store::StorageCleanup::openBoxes(store);
//   store::Box* checks = store.box("allLocalChecksBox");   // an opened box
//   co_await checks->safePut(key, store::Value::fromJson(check.toJson()));
//
// Box names are case-insensitive; files and the registry use the lower-cased
// name. A Box* stays valid for the store's life, also across close and reopen.

#include "services/store/box.h"
#include "services/store/hive_write_protector.h"
#include "services/store/value.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

namespace zelmora::store {

// The box names of the system.
namespace boxes {
inline constexpr auto cloudInformationBox = "cloudInformationBox";
inline constexpr auto dataBox = "dataBox";
inline constexpr auto currentChecksBox = "currentChecksBox";
inline constexpr auto allLocalChecksBox = "allLocalChecksBox";
inline constexpr auto pendingOperationsBox = "pendingOperationsBox";
inline constexpr auto currentShiftsBox = "currentShiftsBox";
inline constexpr auto currentTransactionsBox = "currentTransactionsBox";
inline constexpr auto reservations = "reservations";
inline constexpr auto longtermChecksBox = "longtermChecksBox";
}  // namespace boxes

class Store final {
 public:
  explicit Store(QString folder);
  ~Store();  // closes every open box (waits for its file work)
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const QString& folder() const { return _folder; }

  // Opens a box; a box that is already open is returned as it is.
  QCoro::Task<Box*> openBox(const QString& name, OpenOptions options = {});
  // The box of this name when it was ever opened (check isOpen()), else nullptr.
  Box* box(const QString& name) const;
  bool isBoxOpen(const QString& name) const;
  // Whether the data, compaction or lock file of the box exists.
  bool boxExists(const QString& name) const;
  QCoro::Task<void> closeBox(const QString& name);

  // The app's store (set by the app entry; tests set their own).
  static Store* instance();
  static void setInstance(Store* store);

 private:
  QString _folder;
  std::map<QString, std::unique_ptr<Box>> _boxes;
};

// The open box of `name` in the app's store, or nullptr (no store, never
// opened, or closed).
Box* openedBox(const char* name);
// The same for a caller that cannot go on without it: raises BoxClosedError.
Box& requireOpenedBox(const char* name);

}  // namespace zelmora::store
