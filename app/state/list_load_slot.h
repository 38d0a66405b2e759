#pragma once
// The one slot that the state object's date-range list loads share (finance
// shifts, archived online orders, ...): starting a load cancels the one still
// pending, whose caller then gets that load's cancel result at once; the
// cancelled request runs on and its answer is dropped.
//
//   QCoro::Task<ShiftList> load = runInListLoadSlot(slot, repository.loadShiftsByToken(...), ShiftList{});
//   ShiftList shifts = co_await std::move(load);   // (list_load_slot_task.h)

#include <functional>
#include <utility>

namespace zelmora {

class ListLoadSlot {
 public:
  ListLoadSlot() = default;
  ListLoadSlot(const ListLoadSlot&) = delete;
  ListLoadSlot& operator=(const ListLoadSlot&) = delete;

  // Cancels the pending load; one that has already completed is not touched.
  void cancelPending() {
    if (std::function<void()> cancel = std::exchange(_cancel, {})) cancel();
  }
  // Cancels the pending load and takes `cancel` as the new one's.
  void replacePending(std::function<void()> cancel) {
    cancelPending();
    _cancel = std::move(cancel);
  }

 private:
  std::function<void()> _cancel;
};

}  // namespace zelmora
