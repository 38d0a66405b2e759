/*
 * Turns a finished kitchen line into label jobs and hands their keys to the label sheet, which
 * does the printing. Jobs are prepared one record at a time under a shared lock, and the sheet
 * opens once with the keys gathered. The pending test and the retry work from the key alone and
 * prepare nothing.
 */
#include "screens/labels/finished_line_labels.h"

#include "records/check.h"
#include "records/product_date_times_object.h"
#include "screens/labels/product_labels_sheet.h"
#include "screens/labels/state_label_jobs.h"
#include "services/labels/product_labels.h"
#include "state/app_state_model.h"
#include "utils/async_lock.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// A line of a composed product is labelled with every part of it.
std::vector<std::shared_ptr<sales::ProductDateTimesObject>> finishedLabelRecords(
    const sales::Check& check, const std::shared_ptr<sales::ProductDateTimesObject>& line) {
  std::vector<std::shared_ptr<sales::ProductDateTimesObject>> out;
  if (!line->constructorId) {
    out.push_back(line);
    return out;
  }
  // Serving and guest must match as well as the constructor: if guests 1 and 2 have lines with the
  // same constructor, finishing guest 1's line picks only guest 1's parts.
  for (const auto& record : check.productsDateTimes) {
    if (!record || record->constructorId != line->constructorId) continue;
    if (!(record->servingNumber == line->servingNumber) || !(record->tablePersonNumber == line->tablePersonNumber))
      continue;
    out.push_back(record);
  }
  if (out.empty()) out.push_back(line);
  return out;
}

}  // namespace

QCoro::Task<void> printLabelsForFinishedLine(QWidget* context, AppStateModel& state,
                                             std::shared_ptr<sales::Check> check,
                                             std::shared_ptr<sales::ProductDateTimesObject> line) {
  if (!check || !line) co_return;
  QPointer<QWidget> where(context);
  const AppStateModel::Guard alive(state);
  QStringList keys;
  try {
    for (const auto& record : finishedLabelRecords(*check, line)) {
      // The lock is taken anew for each record and freed at the end of its pass, so other jobs can
      // get in between. The state may go away during either wait, hence the two checks of the
      // guard.
      auto locking = labels::ProductLabels::_jobs().lock();
      AsyncLock::Guard guard = co_await std::move(locking);
      if (!alive) co_return;
      const StateLabelJobs jobsState(state);
      auto preparing = labels::ProductLabels::prepare(jobsState, check, record);
      const std::optional<QString> key = co_await std::move(preparing);
      if (!alive) co_return;
      if (key) keys << *key;
    }
  } catch (...) {
    // A job that could not be stored is not printed; the line's retry button stays away.
  }
  // A null context is allowed and goes on to the sheet; one that was given but has since been
  // destroyed ends the work here.
  if (keys.isEmpty() || (context && !where)) co_return;
  auto showing = ProductLabelsSheet::show(where, keys);
  co_await std::move(showing);
}

QString labelJobKey(const AppStateModel& state, const sales::Check& check, const sales::ProductDateTimesObject& line) {
  return labels::ProductLabels::key(StateLabelJobs(state), check, line);
}

bool labelJobPending(const AppStateModel& state, const sales::Check& check, const sales::ProductDateTimesObject& line) {
  return labels::ProductLabels::pending(labelJobKey(state, check, line));
}

QCoro::Task<void> retryLabelJob(QWidget* context, AppStateModel& state, std::shared_ptr<sales::Check> check,
                                std::shared_ptr<sales::ProductDateTimesObject> line) {
  if (!check || !line) co_return;
  const QString key = labelJobKey(state, *check, *line);
  // The sheet drops a key that is already queued or no longer pending, so a second tap during
  // printing opens no second sheet.
  auto showing = ProductLabelsSheet::show(context, QStringList{key});
  co_await std::move(showing);
}

}  // namespace zelmora::ui
