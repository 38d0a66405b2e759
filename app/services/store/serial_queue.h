#pragma once
// Runs jobs one at a time, in the order they were posted, on a thread of the
// store's own pool, so that file work of one box never blocks the UI thread
// and never reorders. `runAfter` hands a job's result back to the UI thread.

#include "services/store/pending.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace zelmora::store {

class SerialQueue final : public std::enable_shared_from_this<SerialQueue> {
 public:
  // `lingerForNext`: after its last job the worker keeps its thread a short
  // while for the next one. For a box, whose caller typically awaits one
  // write and posts the next at once, this saves a thread start and a
  // wake-up per write.
  static std::shared_ptr<SerialQueue> create(bool lingerForNext = false);
  void post(std::function<void()> job);
  // Blocks until every posted job has run.
  void waitIdle();

 private:
  explicit SerialQueue(bool linger) : _linger(linger) {}
  void drain();
  bool nextArrives(std::unique_lock<std::mutex>& lock);

  const bool _linger;
  std::mutex _mutex;
  std::condition_variable _idle;
  std::condition_variable _posted;
  std::deque<std::function<void()>> _jobs;
  std::atomic<size_t> _waiting{0};
  bool _running = false;
  bool _lingering = false;
  int _idleWaiters = 0;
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
