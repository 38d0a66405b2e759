#pragma once
// Runs a coroutine to completion inside the test's event loop, with a
// deadline. A task that misses the deadline fails the test (and is left
// running, never destroyed under its own feet).

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace zelmora::testing {

namespace detail {
template <typename T>
struct TaskState {
  std::optional<T> result;
  bool done = false;
  std::exception_ptr error;
};
template <>
struct TaskState<void> {
  bool done = false;
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      state->result.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  // The waiting loop may be about to block: let it see the end at once.
  if (auto* dispatcher = QThread::currentThread()->eventDispatcher()) dispatcher->wakeUp();
}

// Sleeps in the event loop between events rather than polling it: a loop that
// spins steals the cores the store's workers and the disk's completions need,
// and makes every synced write look several times slower than it is.
inline void waitForEvents(const QDeadlineTimer& until, std::chrono::milliseconds recheck) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(std::chrono::milliseconds(std::max<qint64>(0, std::min<qint64>(until.remainingTime(), recheck.count()))));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // Then whatever else is pending, so a condition is looked at only once the
  // events that came with it have been handled.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline void spinUntil(const bool& done, std::chrono::milliseconds deadline) {
  QDeadlineTimer timer(deadline);
  while (!done && !timer.hasExpired()) waitForEvents(timer, deadline);
}
}  // namespace detail

// The default bound of a task run to its end. Generous: most tasks end with a write to the store,
// which waits until the disk has it, and behind a large build's write-back one sync of the disk can
// take more than ten seconds.
inline constexpr std::chrono::seconds taskDeadline{60};

// Returns the task's value (nullopt on a missed deadline); rethrows its exception.
template <typename T>
std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = taskDeadline) {
  auto state = std::make_shared<detail::TaskState<T>>();
  auto* driver = new QCoro::Task<void>(detail::drive<T>(std::move(task), state));
  detail::spinUntil(state->done, deadline);
  if (!state->done) {
    ADD_FAILURE() << "task did not finish within " << deadline.count() << " ms";
    return std::nullopt;  // the driver is leaked on purpose: the task may still run
  }
  delete driver;
  if (state->error) std::rethrow_exception(state->error);
  return std::move(state->result);
}

// For Task<void>: true when the task finished in time.
inline bool runVoidTask(QCoro::Task<void> task, std::chrono::milliseconds deadline = taskDeadline) {
  auto state = std::make_shared<detail::TaskState<void>>();
  auto* driver = new QCoro::Task<void>(detail::drive<void>(std::move(task), state));
  detail::spinUntil(state->done, deadline);
  if (!state->done) {
    ADD_FAILURE() << "task did not finish within " << deadline.count() << " ms";
    return false;
  }
  delete driver;
  if (state->error) std::rethrow_exception(state->error);
  return true;
}

// Lets the event loop run for a short, bounded while (queued calls, sockets).
inline void pumpEvents(std::chrono::milliseconds forAtLeast = std::chrono::milliseconds(0)) {
  QDeadlineTimer timer(forAtLeast);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  while (!timer.hasExpired()) detail::waitForEvents(timer, forAtLeast);
}

// Does whatever is ready now (a socket's bytes, a posted reply), without waiting: before a fake
// clock moves on, work already under way is done, however slow the machine. Bounded, so a screen
// that keeps posting work still lets the clock move.
inline void drainReadyEvents() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  for (int i = 0; dispatcher && i < 200 && dispatcher->processEvents(QEventLoop::AllEvents); ++i) {
  }
}

// Spins the event loop until `condition` holds or the deadline passes. The default bound is what
// a loaded machine may take for an awaited store write behind a large writer's write-back (over
// 10 s seen); a condition met sooner returns sooner.
template <typename F>
bool waitUntil(F condition, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  QDeadlineTimer timer(deadline);
  while (!condition()) {
    if (timer.hasExpired()) return false;
    // A condition another thread changes sends no event: look again soon.
    detail::waitForEvents(timer, std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace zelmora::testing
