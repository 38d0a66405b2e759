#pragma once
// A test worker's last step before "done": the state's queue delivered.

#include "state/app_state_model.h"
#include "utils/clock.h"

#include <qcoro/qcorotask.h>

namespace zelmora::testing {

// Up to `passes` delivery passes 50 ms apart; false when something is left.
inline QCoro::Task<bool> deliverWorkerQueue(AppStateModel& state, int passes) {
  for (int i = 0; i < passes && state.pendingOperationsExist(); ++i) {
    co_await state.completePendingOperations();
    co_await delay(50);
  }
  co_return !state.pendingOperationsExist();
}

}  // namespace zelmora::testing
