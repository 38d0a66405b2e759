#pragma once
// Waits for a task at most `ms` on the app clock. The task keeps running
// when the limit passes; its result is then dropped.

#include "services/cloud/http_types.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace zelmora::cloud {

namespace detail {
template <typename T>
struct LimitState {
  std::optional<T> result;
  std::exception_ptr error;
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

template <typename T>
QCoro::Task<void> driveLimited(QCoro::Task<T> task, std::shared_ptr<LimitState<T>> state) {
  try {
    state->result.emplace(co_await std::move(task));
  } catch (...) {
    state->error = std::current_exception();
  }
  state->gate->open(1);
}
}  // namespace detail

// nullopt when the limit passed first.
template <typename T>
QCoro::Task<std::optional<T>> withinLimit(QCoro::Task<T> task, qint64 ms) {
  auto state = std::make_shared<detail::LimitState<T>>();
  auto gate = state->gate;
  { auto driver = detail::driveLimited<T>(std::move(task), state); }  // runs on by itself
  if (!gate->isOpen()) gate->openAfter(ms, 2);
  const int why = co_await gate->wait();
  if (why != 1) co_return std::nullopt;
  if (state->error) std::rethrow_exception(state->error);
  co_return std::move(state->result);
}

}  // namespace zelmora::cloud
