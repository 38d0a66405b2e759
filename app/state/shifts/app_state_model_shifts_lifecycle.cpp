// Opening and closing a shift, the empty checks of a closing shift and the
// income of an open one.

#include "state/shifts/app_state_model_shifts.h"

#include "state/app_state_model.h"
#include "state/shifts/app_state_model_shifts_internal.h"
#include "state/shifts/shift_reports_internal.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/staff_member.h"
#include "services/pricing/pricing_engine.h"
#include "utils/clock.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <stdexcept>

namespace zelmora {

using namespace shifts_area;

namespace {

// Opens and closes shifts around a durable operation queue: an opening is queued before the shift
// is stored locally, and a closing is queued before anything local is cleaned up. A closing works
// with two objects, a copy that becomes the closed shift and the caller's shift that goes into the
// queue. If a closing stops after queueing but before the shift leaves currentShiftsBox,
// finishInterruptedShiftClosings finds the leftover by matching the queue with the box. Income
// figures are made on a worker from a copy, then written to the caller's shift and stored.
const QString openShiftType = QStringLiteral("OPEN_SHIFT");
const QString closeShiftType = QStringLiteral("CLOSE_SHIFT");

Json shiftOperationData(const sales::Shift& shift) {
  Json data = Json::object();
  data["shiftTechnicalName"] = u8(shift.shiftTechnicalName);
  data["shift"] = shift.makeCopy()->toJson();
  return data;
}

// Minus the size, keeping an integer an integer.
sales::Number negativeSize(const sales::Number& n) {
  // The magnitude is taken first, so the sign of the input does not matter: 250 and -250 both give
  // -250, and 12.5 gives -12.5.
  if (n.isInteger()) return sales::Number(-std::llabs(n.toInt()));
  return sales::Number(-std::fabs(n.toDouble()));
}

// A check without a deleted flag counts as not deleted.
bool isOpenLocalCheck(const sales::Check& check) { return !check.closedDateTime && !check.deleted.value_or(false); }

// Runs one step of a closing that must not stop the ones after it.
QCoro::Task<void> closingStep(QCoro::Task<void> step, QString what) {
  // An exception inside a task comes out where the task is awaited, so the await has to stand
  // inside this try. After logging, the task ends normally and closeShift moves on to its next
  // step.
  try {
    co_await std::move(step);
  } catch (...) {
    debugLog(u"Could not " + what + u" while closing a shift: " + errorText(std::current_exception()));
  }
}

}  // namespace

QCoro::Task<AppStateShifts::ShiftPtr> AppStateShifts::openShift(BusinessUnitPtr businessUnit,
                                                                std::optional<sales::Number> startedCash) {
  if (!businessUnit) throw std::invalid_argument("no business unit to open a shift for");
  // Held until the coroutine ends. A second opening that arrives meanwhile waits here and only
  // then looks for an open shift, so it does not decide on a state that the first one is still
  // changing.
  AsyncLock::Guard opening = co_await _shiftOpeningLock.lock();
  if (ShiftPtr open = getCurrentShift(businessUnit->id)) co_return open;

  // Done only while the organization has no open shift at all; opening a shift for a second
  // business unit leaves the current check alone.
  if (getCurrentShifts().empty()) {
    QCoro::Task<void> forgetting = self()._clearCurrentCheckStorageForTerminal(false, true);
    co_await forgetting;
  }

  const auto& staff = self().getAuthenticatedStaffMember();
  if (!staff) throw std::runtime_error("no staff member is signed in");
  sales::Shift::NewShift args;
  args.businessUnitId = businessUnit->id;
  args.businessUnitName = businessUnit->name;
  args.businessUnitInn = businessUnit->inn;
  args.cloudPrefix = self().getCloudPrefix();
  args.organizationId = self().getTerminalOrganization();
  args.paymentMethods = self().getPaymentMethods();
  args.startedBy = staff->name;
  // An empty fiscal name counts as a missing one, and the plain name takes its place.
  args.startedByFiscalName = staff->fiscalName && !staff->fiscalName->isEmpty() ? *staff->fiscalName : staff->name;
  args.startedByInn = staff->inn;
  args.startedDateTime = appClock().nowUtc();
  ShiftPtr shift = sales::Shift::generateNewShift(args);
  if (startedCash) shift->startedCash = *startedCash;

  // On disk before the shift exists: an opened shift is never missing from the queue.
  PendingOperation operation = PendingOperation::generateNewPendingOperation(
      shiftOperationData(*shift), shift->shiftTechnicalName, self().getTerminalId(), openShiftType);
  QCoro::Task<void> queueing = self().addToPendingOperationsDurable(std::move(operation));
  co_await queueing;

  addToCurrentShifts(shift);
  _notifyShifts();
  co_return shift;
}

// `closed` gets the closing time and the negative outgoing total and goes to the reports and the
// remembered shifts; the passed shift goes to the queue and names the record to remove. An
// exception while queueing leaves the shift open, since nothing has been removed by then.
QCoro::Task<AppStateShifts::ClosedShift> AppStateShifts::closeShift(ShiftPtr shift) {
  ShiftPtr closed = shift->makeCopy();
  closed->closedDateTime = appClock().nowUtc();
  // The closed copy carries the outgoing total with a minus: 300 becomes -300, and a total that is
  // already -300 stays so. The caller's shift keeps its own sign.
  closed->totalTransactionsOut = negativeSize(shift->totalTransactionsOut);

  // Stays null when the reports cannot be prepared. The closing goes on and hands the null to
  // rememberClosedShifts.
  std::shared_ptr<const sales_reports::ShiftReportSet> reports;
  try {
    QCoro::Task<sales_reports::ShiftReportSet> preparing = _prepareShiftReportsOffThread(closed);
    sales_reports::ShiftReportSet set = co_await std::move(preparing);
    reports = std::make_shared<const sales_reports::ShiftReportSet>(std::move(set));
  } catch (...) {
    debugLog(u"Could not cache closed shift reports: " + errorText(std::current_exception()));
  }

  // The shift as the caller passed it: closing cash, card and closer, no closing time.
  PendingOperation operation = PendingOperation::generateNewPendingOperation(
      shiftOperationData(*shift), shift->shiftTechnicalName, self().getTerminalId(), closeShiftType);
  QCoro::Task<void> queueing = self().addToPendingOperationsDurable(std::move(operation));
  co_await queueing;

  // CLOSE_SHIFT is queued: from here on every step runs, whatever fails.
  const QString unit = shift->businessUnitId.value_or(QString());
  {
    // Comes before removeFromCurrentShifts, so that on success the closed copy is in place by the
    // time the open record goes.
    QCoro::Task<void> step = closingStep(rememberClosedShifts(ShiftList{closed}, reports),
                                         QStringLiteral("remember the closed shift"));
    co_await step;
  }
  {
    QCoro::Task<void> step = closingStep(closeEmptyShiftChecks(unit), QStringLiteral("close the empty checks"));
    co_await step;
  }
  {
    QCoro::Task<void> step =
        closingStep(self().wipeAllLocalChecksOlderThan3Days(unit), QStringLiteral("wipe old checks"));
    co_await step;
  }
  {
    QCoro::Task<void> step =
        closingStep(wipeAllLocalTransactionsOlderThan3Days(), QStringLiteral("wipe old transactions"));
    co_await step;
  }
  {
    QCoro::Task<void> step = closingStep(wipeAllLocalShiftsOlderThan3Days(), QStringLiteral("wipe old shifts"));
    co_await step;
  }
  // Until this removal the record in currentShiftsBox, together with the queued CLOSE_SHIFT, marks
  // the closing as unfinished for finishInterruptedShiftClosings.
  removeFromCurrentShifts(shift);
  {
    QCoro::Task<void> step =
        closingStep(self()._clearCurrentCheckStorageForTerminal(), QStringLiteral("forget the current check"));
    co_await step;
  }
  co_return ClosedShift{closed};
}

QCoro::Task<void> AppStateShifts::closeEmptyShiftChecks(QString /*businessUnitId*/) {
  // Names first: the list changes while checks are deleted.
  std::vector<QString> names;
  for (const auto& check : self().getLocalChecks())
    if (check && isOpenLocalCheck(*check)) names.push_back(check->checkTechnicalName);

  // Each check is fetched again by name, because during the awaits of earlier rounds it may have
  // been closed, deleted or taken off the list.
  for (const QString& name : names) {
    const auto check = self().getLocalCheckByTechnicalName(name);
    if (!check || !isOpenLocalCheck(*check)) continue;
    // A check with lines of this unit was refused earlier; lines of other
    // units belong to shifts that stay open.
    bool hasLines = false;
    // One group with products not returned is enough to keep the check, whatever its business
    // unit. A check without groups counts as empty.
    for (const auto& group : check->fiscalGroups)
      if (group && pricing::PricingEngine::fiscalGroupHasNotReturnedProducts(*check, *group)) hasLines = true;
    if (hasLines) continue;
    auto copy = check->makeCopy();
    try {
      QCoro::Task<void> deleting = self().markCheckDeleted(copy);
      co_await deleting;
      QCoro::Task<void> storing = self().updateInLocalChecks(copy);
      co_await storing;
    } catch (...) {
      // Left as it is; the closing goes on.
      debugLog(u"Could not delete the empty check " + name + u": " + errorText(std::current_exception()));
    }
  }
  // Asked for once after the loop, even when no check was deleted.
  if (self().tableModeOn()) self().startTablesReload();
}

QCoro::Task<void> AppStateShifts::finishInterruptedShiftClosings() {
  // Runs at start-up: a failure is logged and the start goes on.
  try {
    if (!openShiftsAreaBox(store::boxes::currentShiftsBox)) co_return;
    // Tested after the awaits; once it reads false the coroutine leaves without touching the model
    // again.
    AppStateModel::Guard alive(self());
    std::vector<AppStateQueue::QueuedOperationMarks> queued;
    {
      QCoro::Task<std::vector<AppStateQueue::QueuedOperationMarks>> reading = self().queuedOperationMarksOffUi();
      queued = co_await std::move(reading);
    }
    if (!alive) co_return;
    // Looked up again, since the box may have been closed while the queue was being read.
    store::Box* box = openShiftsAreaBox(store::boxes::currentShiftsBox);
    if (!box) co_return;
    bool removed = false;
    for (const AppStateQueue::QueuedOperationMarks& operation : queued) {
      if (operation.type != closeShiftType || !operation.shiftTechnicalName) continue;
      const std::optional<QString> key = _shiftStoreKey(*operation.shiftTechnicalName);
      // With closings of A and B in the queue and only B in the box, A is already finished and B
      // is deleted here. Only the removal is caught up on; the other steps of closeShift are not
      // run from here.
      if (!key || !box->containsKey(*key)) continue;
      debugLog(u"Finishing the closing of shift " + *operation.shiftTechnicalName);
      co_await box->safeDelete(*key);
      if (!alive) co_return;
      removed = true;
    }
    if (removed) _notifyShifts();
  } catch (...) {
    debugLog(u"Could not finish an interrupted shift closing: " + errorText(std::current_exception()));
  }
}

QCoro::Task<void> AppStateShifts::recalculateCurrentShiftIncome(ShiftPtr shift) {
  // Over a busy organization's checks this takes longer than a frame: the
  // figures are made on the reports' worker and written when they are back.
  AppStateModel::Guard alive(self());
  // Inputs and copy are gathered before the await, so the worker does not read the shift object
  // that the caller may go on changing.
  std::shared_ptr<const sales_reports::ShiftReportInputs> inputs = _shiftReportInputs(*shift, nullptr, nullptr, true);
  std::shared_ptr<const sales::Shift> copy = shift->makeCopy();
  store::Pending<sales_reports::ShiftIncomeFigures> computing =
      shifts_area::onShiftReportsWorker(self(), [inputs, copy] { return sales_reports::shiftIncomeFigures(*copy, *inputs); });
  const sales_reports::ShiftIncomeFigures figures = co_await computing;
  if (!alive) co_return;
  const sales_reports::ShiftPaymentBreakdown& breakdown = figures.breakdown;
  const double certificates = figures.retainedCertificates;
  auto income = std::make_shared<sales::IncomeMap>();
  for (const auto& [method, amount] : breakdown.amountsByMethod)
    income->set(method, sales::Number(money::roundToCents(amount)));
  shift->income = income;
  // Rounded from its own figure, not added up from the rounded amounts by method, so the two can
  // differ by a cent.
  shift->totalCheckSum = money::roundToCents(breakdown.totalAmount);
  shift->totalCashPlan = money::roundToCents(breakdown.cashAmount);
  shift->nonFiscalRevenue = money::roundToCents(breakdown.nonFiscalAmount);
  shift->totalAppliedCertificate = money::roundToCents(certificates);
  // The prepayment figures are whole cents already and need no rounding: 12345 becomes 123.45.
  shift->totalPrepayments = money::centsToUnits(breakdown.prepaymentsReceivedCents);
  shift->totalPrepaymentRefunds = money::centsToUnits(breakdown.prepaymentsRefundedCents);
  shift->totalAppliedPrepayment = money::centsToUnits(breakdown.prepaymentsAppliedCents);
  // updateInCurrentShifts writes only a shift that is still stored, so one closed while the worker
  // was busy is not brought back.
  QCoro::Task<void> storing = updateInCurrentShifts(shift);
  co_await storing;
}

}  // namespace zelmora
