#pragma once
// A load run in the shared list-load slot (list_load_slot.h).

#include "state/list_load_slot.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace zelmora {

namespace detail {
template <typename T>
struct ListLoadRun {
  std::shared_ptr<ListLoadOperation> operation = std::make_shared<ListLoadOperation>();
  std::optional<T> value;
  std::exception_ptr error;
};
}  // namespace detail

// Cancels the slot's pending load, starts `request` as the new one and
// answers its value (its error passes on), or `cancelResult` marked as
// cancelled once a newer load cancels it first.
template <typename T>
QCoro::Task<ListLoad<T>> runInListLoadSlot(ListLoadSlot& slot, QCoro::Task<T> request, T cancelResult) {
  using Run = detail::ListLoadRun<T>;
  auto run = std::make_shared<Run>();
  slot.replace(run->operation);
  auto drive = [](QCoro::Task<T> running, std::shared_ptr<Run> r) -> QCoro::Task<void> {
    try {
      r->value.emplace(co_await std::move(running));
    } catch (...) {
      r->error = std::current_exception();
    }
    r->operation->_complete();
  };
  drive(std::move(request), run);
  const int reason = co_await run->operation->_waitGate().wait();
  if (reason == ListLoadOperation::cancelledReason) co_return ListLoad<T>{std::move(cancelResult), true};
  if (run->error) std::rethrow_exception(run->error);
  co_return ListLoad<T>{std::move(*run->value), false};
}

}  // namespace zelmora
