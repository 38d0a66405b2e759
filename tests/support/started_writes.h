#pragma once
// Waits until the safe writes a test started and did not await have landed, before their store
// goes: a write on its way when its store goes is never answered.

#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "support/run_task.h"

#include <chrono>

namespace zelmora::testing {

// False when some write still holds its key's lock at the deadline.
inline bool awaitStartedWrites(const store::Store* store, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  if (!store) return true;
  return waitUntil(
      [store] {
        for (const char* name :
             {store::boxes::cloudInformationBox, store::boxes::dataBox, store::boxes::currentChecksBox,
              store::boxes::allLocalChecksBox, store::boxes::pendingOperationsBox, store::boxes::currentShiftsBox,
              store::boxes::currentTransactionsBox, store::boxes::reservations, store::boxes::longtermChecksBox}) {
          const store::Box* box = store->box(QString::fromLatin1(name));
          if (box && store::HiveWriteProtector::busyLockCount(*box) != 0) return false;
        }
        return true;
      },
      deadline);
}

}  // namespace zelmora::testing
