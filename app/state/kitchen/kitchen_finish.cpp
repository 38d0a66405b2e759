/*
 * Finishes a kitchen line by changing the check in place and queueing an operation that carries
 * it. The product copy is taken first, then the finish time and the new operation number go onto
 * the check, and only then is the check serialized. After queueing, the check is stored either as
 * the current check or among the local ones, and delivery starts without being awaited.
 */
#include "state/kitchen/kitchen_finish.h"

#include "records/check.h"
#include "records/product_date_times_object.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/json.h"

#include <qcoro/qcorotask.h>

namespace zelmora::kitchen {

namespace {

QCoro::Task<void> deliverQueueAfterKitchenFinish(AppStateModel* model) {
  // Delivery can outlast the model, hence the guard; a failure after that is dropped without a log
  // line.
  AppStateModel::Guard alive(*model);
  try {
    auto delivering = model->completePendingOperations();
    co_await std::move(delivering);
  } catch (const std::exception& e) {
    if (alive) debugLog(QStringLiteral("Could not deliver queued operations: ") + QString::fromUtf8(e.what()));
  }
}

// The record as a peer reads it back, without its print and finish times.
Json productCopyOfKitchenFinish(const sales::ProductDateTimesObject& record) {
  // The round trip through JSON yields a separate record, so the resets below leave the check's
  // own record untouched.
  std::shared_ptr<sales::ProductDateTimesObject> copy =
      sales::ProductDateTimesObject::fromJson(record.toJson(), record.uniqueId);
  copy->productPrintedDateTime.reset();
  copy->productFinishedDateTime.reset();
  return copy->toJson();
}

PendingOperation finishOperationOfKitchenFinish(const sales::Check& check, Json product,
                                                const std::optional<QString>& terminalId) {
  Json data = Json::object();
  data["check"] = check.toJson();
  data["checkTechnicalName"] = u8(check.checkTechnicalName);
  data["product"] = std::move(product);
  return PendingOperation::generateNewPendingOperationV3(check.checkHumanName, check.checkOperationNumber,
                                                         check.checkTechnicalName, data, terminalId,
                                                         QStringLiteral("MARK_PRODUCT_FINISHED"));
}

}  // namespace

// Changes nothing: the finish and the number must be on the check already. markProductAsFinished
// calls the two helpers itself, because it needs the copy before the stamp.
PendingOperation makeMarkProductFinishedOperation(const sales::Check& check,
                                                  const sales::ProductDateTimesObject& record,
                                                  const std::optional<QString>& terminalId) {
  return finishOperationOfKitchenFinish(check, productCopyOfKitchenFinish(record), terminalId);
}

QCoro::Task<void> markProductAsFinished(AppStateModel& model, std::shared_ptr<sales::Check> check,
                                        std::shared_ptr<sales::ProductDateTimesObject> record) {
  if (!check || !record) co_return;
  AppStateModel::Guard alive(model);
  // The copy holds no times, so it is made first: a record that cannot be read
  // back leaves the line unfinished instead of finished with nothing queued.
  Json product;
  try {
    product = productCopyOfKitchenFinish(*record);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not finish kitchen line ") + record->name + QStringLiteral(": ") +
             QString::fromUtf8(e.what()));
    co_return;
  }
  record->productFinishedDateTime = appClock().nowUtc();
  for (const auto& r : check->productsDateTimes)
    if (r) r->recomputeVisualFields(check->makeUntilDateTime);
  // A check that never had a revision counts from 0, so the finish still goes out.
  const qint64 number = (check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0) + 1;
  // An operation number of 7 becomes 8, and a missing one becomes 1. It must be set before the
  // next line, which serializes the check.
  check->checkOperationNumber = sales::Number(number);
  PendingOperation operation = finishOperationOfKitchenFinish(*check, std::move(product), model.getTerminalId());
  auto queueing = model.addToPendingOperations(std::move(operation));
  co_await std::move(queueing);
  if (!alive) co_return;

  const std::shared_ptr<sales::Check> current = model.getCurrentCheck();
  // Names are compared, not pointers: another object of the same check may be current, and it is
  // then replaced by this one.
  if (current && current->checkTechnicalName == check->checkTechnicalName) {
    model.setCurrentCheck(check);
  } else {
    auto storing = model.updateInLocalChecks(check);
    co_await std::move(storing);
    if (!alive) co_return;
  }
  // Not awaited: the line counts as finished here even when delivery is slow or fails.
  deliverQueueAfterKitchenFinish(&model);
}

}  // namespace zelmora::kitchen
