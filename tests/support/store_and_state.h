#pragma once
// The store and state object a fixture starts from: the store over a folder
// with every box open, and a state object, each made the instance.

#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <QString>

#include <memory>

namespace zelmora::testing {

// Without the cloud's default key values, so the session reads this store's box.
inline std::unique_ptr<store::Store> openStoreForState(const QString& folder) {
  auto store = std::make_unique<store::Store>(folder);
  store::Store::setInstance(store.get());
  cloud::setDefaultCloudKeyValues(nullptr);
  runVoidTask(store::StorageCleanup::openBoxes(*store));
  return store;
}

inline std::unique_ptr<AppStateModel> makeStateInstance() {
  auto state = std::make_unique<AppStateModel>();
  AppStateModel::setInstance(state.get());
  return state;
}

// The state object let go before the store it writes to.
inline void closeStateAndStore(std::unique_ptr<AppStateModel>& state, std::unique_ptr<store::Store>& store) {
  AppStateModel::setInstance(nullptr);
  state.reset();
  cloud::setDefaultCloudKeyValues(nullptr);
  store.reset();
  store::Store::setInstance(nullptr);
}

}  // namespace zelmora::testing
