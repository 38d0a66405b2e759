#pragma once
// Runs jobs one at a time, in the order they were posted, on a thread of the
// store's own pool, so that file work of one box never blocks the UI thread
// and never reorders. `runAfter` hands a job's result back to the UI thread.

#include "services/store/pending.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace zelmora::store {

class SerialQueue final : public std::enable_shared_from_this<SerialQueue> {
 public:
  static std::shared_ptr<SerialQueue> create();
  void post(std::function<void()> job);
  // Blocks until every posted job has run.
  void waitIdle();

 private:
  SerialQueue() = default;
  void drain();

  std::mutex _mutex;
  std::condition_variable _idle;
  std::deque<std::function<void()>> _jobs;
  bool _running = false;
};

// Runs `job` on a thread of the store's pool, in no order with anything else.
void runInStorePool(std::function<void()> job);

// Runs `fn` on `queue` and finishes the returned Pending on the thread of
// `context` (the UI thread) with its result or exception.
template <typename F>
auto runOnQueue(SerialQueue& queue, QObject* context, F fn) -> Pending<decltype(fn())> {
  using T = decltype(fn());
  Pending<T> pending;
  auto state = pending.state();
  QPointer<QObject> ctx(context);
  queue.post([state, ctx, fn = std::move(fn)]() mutable {
    auto result = std::make_shared<std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>>();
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

}  // namespace zelmora::store
