#pragma once
// The terminal a test worker runs: its state object over the store of the
// test's folder, and its last step before "done", the queue delivered.

#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/worker_process_main.h"
#include "utils/clock.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace zelmora::testing {

// Opens every box of `store` and makes a state object over it, both the
// instance; the session reads this store's box.
inline QCoro::Task<std::unique_ptr<AppStateModel>> openWorkerState(store::Store& store) {
  store::Store::setInstance(&store);
  co_await store::StorageCleanup::openBoxes(store);
  cloud::setDefaultCloudKeyValues(nullptr);
  auto state = std::make_unique<AppStateModel>();
  AppStateModel::setInstance(state.get());
  co_return state;
}

// A worker's terminal: the store over the test's folder and the state object
// over it (gone before the store).
struct WorkerTerminal {
  explicit WorkerTerminal(const QString& folder) : store(folder) {}
  store::Store store;
  std::unique_ptr<AppStateModel> state;
};

// Opens every box of the folder's store and the state object, both the instance.
inline QCoro::Task<std::unique_ptr<WorkerTerminal>> openWorkerTerminal(QString folder) {
  auto terminal = std::make_unique<WorkerTerminal>(folder);
  QCoro::Task<std::unique_ptr<AppStateModel>> opening = openWorkerState(terminal->store);
  terminal->state = co_await opening;
  co_return terminal;
}

// Up to `passes` delivery passes 50 ms apart; false when something is left.
inline QCoro::Task<bool> deliverWorkerQueue(AppStateModel& state, int passes) {
  for (int i = 0; i < passes && state.pendingOperationsExist(); ++i) {
    co_await state.completePendingOperations();
    co_await delay(50);
  }
  co_return !state.pendingOperationsExist();
}

// The end of a worker's run: the queue delivered and "done" said, answering
// exit code 0, or 7 when something is left.
inline QCoro::Task<int> finishWorkerRun(AppStateModel& state, int passes) {
  QCoro::Task<bool> delivering = deliverWorkerQueue(state, passes);
  const bool delivered = co_await delivering;
  if (!delivered) co_return 7;
  workerSay(QStringLiteral("done"));
  co_return 0;
}

}  // namespace zelmora::testing
