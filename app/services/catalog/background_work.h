#pragma once
// Work on big catalog data (decoding a multi-megabyte reply, reading a long
// stored list) off the UI thread: the job runs on the catalog's own thread
// pool and its result, or its exception, comes back to the UI thread.
//
//   Json reply = co_await catalog::runInBackground([bytes] { return parseJson(bytes); });
//
// The job must touch nothing the UI thread may change meanwhile.

#include "services/store/pending.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace zelmora::catalog {

namespace detail {
// Runs `job` on the pool (at most two threads).
void startInPool(std::function<void()> job);
// The object whose thread (the UI thread) receives the results.
QObject* resultContext();
}  // namespace detail

template <typename F>
auto runInBackground(F fn) -> store::Pending<std::invoke_result_t<F>> {
  using T = std::invoke_result_t<F>;
  store::Pending<T> pending;
  auto state = pending.state();
  QPointer<QObject> ctx(detail::resultContext());
  detail::startInPool([state, ctx, fn = std::move(fn)]() mutable {
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto result = std::make_shared<std::optional<Slot>>();
    std::exception_ptr error;
    try {
      if constexpr (std::is_void_v<T>) {
        fn();
        result->emplace(true);
      } else {
        result->emplace(fn());
      }
    } catch (...) {
      error = std::current_exception();
    }
    QObject* target = ctx.data();
    if (!target) return;
    QMetaObject::invokeMethod(
        target,
        [state, result, error]() {
          if (error) {
            state->finishError(error);
            return;
          }
          if constexpr (std::is_void_v<T>) {
            state->value.emplace();
          } else {
            state->value.emplace(std::move(**result));
          }
          state->resumeWaiters();
        },
        Qt::QueuedConnection);
  });
  return pending;
}

}  // namespace zelmora::catalog
