#pragma once
// The terminal's store over a test's folder: opened as the app opens it at a
// start (every box) and made the instance, and closed again.

#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"

#include <QString>

#include <memory>

namespace zelmora::testing {

inline void openStoreIn(std::unique_ptr<store::Store>& store, const QString& folder) {
  store = std::make_unique<store::Store>(folder);
  store::Store::setInstance(store.get());
  runVoidTask(store::StorageCleanup::openBoxes(*store));
}

inline void closeStore(std::unique_ptr<store::Store>& store) {
  store.reset();
  store::Store::setInstance(nullptr);
}

}  // namespace zelmora::testing
