#pragma once
// Helpers of the shift area's sources: the two boxes and started writes.
// Included only by app/state/shifts/*.cpp.

#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QString>

namespace zelmora::shifts_area {

// The box when it is open, else nullptr.
inline store::Box* openShiftsAreaBox(const char* name) { return store::openedBox(name); }

inline store::Box& requireShiftsAreaBox(const char* name) { return store::requireOpenedBox(name); }

// Runs a task that nobody waits for; its failure is logged.
inline QCoro::Task<void> logShiftsAreaFailure(QCoro::Task<void> task, QString what) {
  try {
    co_await std::move(task);
  } catch (...) {
    debugLog(u"Could not " + what + u": " + errorText(std::current_exception()));
  }
}

}  // namespace zelmora::shifts_area
