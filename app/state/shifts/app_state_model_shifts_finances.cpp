// The finances tab's lists: the cloud's shifts and cash transactions of the
// top date bar's range.

#include "state/shifts/app_state_model_shifts.h"

#include "state/app_state_model.h"
#include "state/list_load_slot_task.h"
#include "records/shift.h"
#include "records/transaction.h"
#include "services/cloud/time_limit.h"
#include "services/shifts/shifts_repository.h"
#include "services/shifts/transactions_repository.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

constexpr qint64 financesTransactionsMs = 5000;

// The answer of `task`, or a connection error when it fails or `ms` pass first.
QCoro::Task<shifts::TransactionsAnswer> transactionsWithin(QCoro::Task<shifts::TransactionsAnswer> task, qint64 ms) {
  // Stays empty when the time limit passes first, while a failed request throws. Both become the
  // same connection error, so the caller has one error field to test.
  std::optional<shifts::TransactionsAnswer> answer;
  try {
    QCoro::Task<std::optional<shifts::TransactionsAnswer>> limited = cloud::withinLimit(std::move(task), ms);
    answer = co_await std::move(limited);
  } catch (...) {
    co_return shifts::TransactionsAnswer::connectionError();
  }
  if (!answer) co_return shifts::TransactionsAnswer::connectionError();
  co_return std::move(*answer);
}

}  // namespace

// Only returns the list; `_shifts` changes when setShifts is called with it.
QCoro::Task<ListLoad<AppStateShifts::ShiftList>> AppStateShifts::loadShifts() {
  AppStateModel& s = self();
  // Called for its effect: it makes the repository on first use, so the member copied next is not
  // null. The local shared pointer then keeps the repository alive while the request is pending.
  shiftsRepository();
  std::shared_ptr<shifts::ShiftsRepository> repository = _shiftsRepository;
  QCoro::Task<ShiftList> request = repository->loadShiftsByToken(
      s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd());
  QCoro::Task<ListLoad<ShiftList>> load = runInListLoadSlot(s.listLoadSlot(), std::move(request), ShiftList{});
  co_return co_await std::move(load);
}

void AppStateShifts::setShifts(ShiftList list) {
  // The list is replaced before the notice goes out, so listeners read the new shifts.
  _shifts = std::move(list);
  _notifyShifts();
}

// Failures never reach the caller: an error answer or an exception leaves the previous
// transactions in place. Unlike setShifts, this sends no notice, so a caller that needs a redraw
// must see to it.
QCoro::Task<void> AppStateShifts::loadTransactions() {
  AppStateModel& s = self();
  // Taken before the wait and tested after it, ahead of any access to the state's members.
  AppStateModel::Guard guard(s);
  try {
    transactionsRepository();
    std::shared_ptr<shifts::TransactionsRepository> repository = _transactionsRepository;
    // The limit covers the whole request: an answer that takes 6000 ms against the 5000 ms allowed
    // arrives here as a connection error, and the list stays as it was.
    QCoro::Task<shifts::TransactionsAnswer> request = transactionsWithin(
        repository->loadTransactionsByToken(s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(),
                                            s.getTopMenuSelectedDateTimeEnd()),
        financesTransactionsMs);
    shifts::TransactionsAnswer answer = co_await std::move(request);
    if (!guard || answer.error) co_return;
    setTransactions(std::move(answer.transactions));
  } catch (...) {
    debugLog(u"Could not load the transactions of the range: " + errorText(std::current_exception()));
  }
}

}  // namespace zelmora
