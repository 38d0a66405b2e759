#pragma once
// The one slot that the state object's list loads share (finance shifts,
// archived online orders, the stock documents, ...): starting a load cancels
// the operation of the one still pending, whose caller then gets that load's
// cancel result at once, marked as cancelled; the cancelled request runs on
// and its answer is dropped. Cancelling an operation whose request has
// already completed changes nothing.
//
//   QCoro::Task<ListLoad<ShiftList>> load = runInListLoadSlot(slot, repository.loadShiftsByToken(...), ShiftList{});
//   ListLoad<ShiftList> shifts = co_await std::move(load);   // (list_load_slot_task.h)
//   if (shifts.cancelled) ... keep the rows shown, stop the indicators ...

#include "services/cloud/http_types.h"

#include <memory>
#include <utility>

namespace zelmora {

// What a load in the slot answers: its list, or (superseded) the cancel
// result with `cancelled` set, so that a page tells it from an empty list.
template <typename T>
struct ListLoad {
  T value;
  bool cancelled = false;
};

// The cancellable operation of one list load.
class ListLoadOperation {
 public:
  bool isCompleted() const { return _gate.isOpen() && _gate.reason() == completedReason; }
  bool isCancelled() const { return _gate.isOpen() && _gate.reason() == cancelledReason; }
  // Answers the caller the cancel result at once; nothing once completed.
  void cancel() { _gate.open(cancelledReason); }

  // For runInListLoadSlot.
  void _complete() { _gate.open(completedReason); }
  cloud::Gate& _waitGate() { return _gate; }

  static constexpr int completedReason = 1;
  static constexpr int cancelledReason = 2;

 private:
  cloud::Gate _gate;
};

class ListLoadSlot {
 public:
  ListLoadSlot() = default;
  ListLoadSlot(const ListLoadSlot&) = delete;
  ListLoadSlot& operator=(const ListLoadSlot&) = delete;

  // The newest load's operation, completed or not; none before the first. Never cleared.
  const std::shared_ptr<ListLoadOperation>& operation() const { return _operation; }
  // Cancels the held operation and holds `operation` instead.
  void replace(std::shared_ptr<ListLoadOperation> operation) {
    if (_operation) _operation->cancel();
    _operation = std::move(operation);
  }

 private:
  std::shared_ptr<ListLoadOperation> _operation;
};

}  // namespace zelmora
