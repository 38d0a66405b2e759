#pragma once
// Finishing one kitchen line of a check: the finish time on its timing record,
// every record recomputed, the check's next operation number, the queued
// MARK_PRODUCT_FINISHED carrying the whole check, the local save and the
// start of the queue's delivery. The check and its record are changed in
// place: the kitchen screen holds the state object's own check.

#include "records/pending_operation.h"
#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <memory>
#include <optional>

namespace zelmora {
class AppStateModel;
}

namespace zelmora::kitchen {

// The operation of the finished `record` of `check`, numbered already.
PendingOperation makeMarkProductFinishedOperation(const sales::Check& check,
                                                  const sales::ProductDateTimesObject& record,
                                                  const std::optional<QString>& terminalId);

// Stamps the finish before its first wait (a caller may repaint at once);
// completes once the operation is queued and the check stored.
QCoro::Task<void> markProductAsFinished(AppStateModel& model, std::shared_ptr<sales::Check> check,
                                        std::shared_ptr<sales::ProductDateTimesObject> record);

}  // namespace zelmora::kitchen
