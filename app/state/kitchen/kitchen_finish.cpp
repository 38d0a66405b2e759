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
  AppStateModel::Guard alive(*model);
  try {
    auto delivering = model->completePendingOperations();
    co_await std::move(delivering);
  } catch (const std::exception& e) {
    if (alive) debugLog(QStringLiteral("Could not deliver queued operations: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

PendingOperation makeMarkProductFinishedOperation(const sales::Check& check,
                                                  const sales::ProductDateTimesObject& record,
                                                  const std::optional<QString>& terminalId) {
  // The copy is read back from the stored form, so it carries what a peer reads.
  std::shared_ptr<sales::ProductDateTimesObject> copy =
      sales::ProductDateTimesObject::fromJson(record.toJson(), record.uniqueId);
  copy->productPrintedDateTime.reset();
  copy->productFinishedDateTime.reset();
  Json data = Json::object();
  data["check"] = check.toJson();
  data["checkTechnicalName"] = u8(check.checkTechnicalName);
  data["product"] = copy->toJson();
  return PendingOperation::generateNewPendingOperationV3(check.checkHumanName, check.checkOperationNumber,
                                                         check.checkTechnicalName, data, terminalId,
                                                         QStringLiteral("MARK_PRODUCT_FINISHED"));
}

QCoro::Task<void> markProductAsFinished(AppStateModel& model, std::shared_ptr<sales::Check> check,
                                        std::shared_ptr<sales::ProductDateTimesObject> record) {
  if (!check || !record) co_return;
  AppStateModel::Guard alive(model);
  record->productFinishedDateTime = appClock().nowUtc();
  for (const auto& r : check->productsDateTimes)
    if (r) r->recomputeVisualFields(check->makeUntilDateTime);
  // A check that never had a revision counts from 0, so the finish still goes out.
  const qint64 number = (check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0) + 1;
  check->checkOperationNumber = sales::Number(number);
  PendingOperation operation = makeMarkProductFinishedOperation(*check, *record, model.getTerminalId());
  auto queueing = model.addToPendingOperations(std::move(operation));
  co_await std::move(queueing);
  if (!alive) co_return;

  const std::shared_ptr<sales::Check> current = model.getCurrentCheck();
  if (current && current->checkTechnicalName == check->checkTechnicalName) {
    model.setCurrentCheck(check);
  } else {
    auto storing = model.updateInLocalChecks(check);
    co_await std::move(storing);
    if (!alive) co_return;
  }
  deliverQueueAfterKitchenFinish(&model);
}

}  // namespace zelmora::kitchen
