#pragma once
// A load run in the shared list-load slot (list_load_slot.h).

#include "state/list_load_slot.h"
#include "services/cloud/http_types.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace zelmora {

namespace detail {
template <typename T>
struct ListLoadOperation {
  cloud::Gate gate;  // 1: the request ended, 2: a newer load cancelled this one
  std::optional<T> value;
  std::exception_ptr error;
};
}  // namespace detail

// Cancels the slot's pending load, starts `request` as the new one and
// answers its value (its error passes on), or `cancelResult` once a newer load
// cancels it first.
template <typename T>
QCoro::Task<T> runInListLoadSlot(ListLoadSlot& slot, QCoro::Task<T> request, T cancelResult) {
  using Operation = detail::ListLoadOperation<T>;
  auto operation = std::make_shared<Operation>();
  std::weak_ptr<Operation> weak = operation;
  slot.replacePending([weak] {
    if (std::shared_ptr<Operation> pending = weak.lock()) pending->gate.open(2);
  });
  auto drive = [](QCoro::Task<T> running, std::shared_ptr<Operation> op) -> QCoro::Task<void> {
    try {
      op->value.emplace(co_await std::move(running));
    } catch (...) {
      op->error = std::current_exception();
    }
    op->gate.open(1);
  };
  drive(std::move(request), operation);
  const int reason = co_await operation->gate.wait();
  if (reason == 2) co_return cancelResult;
  if (operation->error) std::rethrow_exception(operation->error);
  co_return std::move(*operation->value);
}

}  // namespace zelmora
