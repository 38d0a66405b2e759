#pragma once
// What the kitchen display calls for labels: after a line is finished it
// prepares the label jobs (every timing record of a composed product with the
// same constructor, serving and guest) and opens the label sheet for them;
// a line's retry button asks whether its job is pending and prints it again.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>

class QWidget;

namespace zelmora::ui {

// Prepares the jobs of the finished `line` of `check` and prints them in the
// label sheet; completes when the sheet has closed (at once when nothing is
// to print). Never fails.
QCoro::Task<void> printLabelsForFinishedLine(QWidget* context, AppStateModel& state,
                                             std::shared_ptr<sales::Check> check,
                                             std::shared_ptr<sales::ProductDateTimesObject> line);
// The job key of a kitchen line.
QString labelJobKey(const AppStateModel& state, const sales::Check& check, const sales::ProductDateTimesObject& line);
// Whether the line's job still owes copies (the line's retry button shows then).
bool labelJobPending(const AppStateModel& state, const sales::Check& check, const sales::ProductDateTimesObject& line);
// The retry button: prints the line's job again in the label sheet.
QCoro::Task<void> retryLabelJob(QWidget* context, AppStateModel& state, std::shared_ptr<sales::Check> check,
                                std::shared_ptr<sales::ProductDateTimesObject> line);

}  // namespace zelmora::ui
