#pragma once
// Runs tasks while a fake clock moves on: pauses, read deadlines and timers
// pass in a moment of real time while sockets answer in real time between
// the clock's steps.

#include "services/cloud/plain_http_client.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zelmora::testing {

// Runs the event loop for `ms` of real time (sockets answer meanwhile).
inline void spinRealMs(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// One turn before the fake clock moves on: a millisecond of real time, then whatever is ready,
// so that work already under way is done before the clock passes a bound.
inline void turnBeforeFakeStep() {
  spinRealMs(1);
  drainReadyEvents();
}

// `turns` turns of real time, the fake clock moving on by `stepMs` after each.
inline void settleFakeClock(FakeClock& clock, int turns, qint64 stepMs = 20) {
  for (int i = 0; i < turns; ++i) {
    turnBeforeFakeStep();
    clock.advanceMs(stepMs);
  }
}

namespace detail {
// Turns until `condition` holds, the clock moving on by `stepMs` after each turn where `mayMove` lets it.
inline bool advanceFakeClockUntilIf(FakeClock& clock, const std::function<bool()>& condition, qint64 stepMs,
                                    std::chrono::milliseconds deadline, bool (*mayMove)()) {
  QDeadlineTimer timer(deadline);
  while (!condition()) {
    if (timer.hasExpired()) return false;
    turnBeforeFakeStep();
    if (mayMove()) clock.advanceMs(stepMs);
  }
  return true;
}
}  // namespace detail

// Moves the clock on until `condition` holds (false after `deadline` of real time).
inline bool advanceFakeClockUntil(FakeClock& clock, const std::function<bool()>& condition, qint64 stepMs = 20,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  return detail::advanceFakeClockUntilIf(clock, condition, stepMs, deadline, [] { return true; });
}

// The same, but the clock stands while a call to the cloud or the relay box is on its way: on a slow
// machine the answer then comes within the fake time it comes within on a fast one, before a bound on
// the clock can give up on it.
inline bool advanceFakeClockUntilAnswered(FakeClock& clock, const std::function<bool()>& condition, qint64 stepMs = 20,
                                          std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  return detail::advanceFakeClockUntilIf(clock, condition, stepMs, deadline,
                                         [] { return cloud::PlainHttpClient::requestsInFlight() == 0; });
}

// Turns the event loop for `realStep` at a time while `going` holds, the
// clock moving on by `stepMs` after each turn it still holds; answers
// whether it ended before `deadline` of real time.
inline bool awaitEndOnFakeClock(FakeClock& clock, const std::function<bool()>& going, std::chrono::milliseconds realStep,
                                qint64 stepMs, std::chrono::milliseconds deadline) {
  QDeadlineTimer timer(deadline);
  while (going() && !timer.hasExpired()) {
    pumpEvents(realStep);
    drainReadyEvents();
    if (going()) clock.advanceMs(stepMs);
  }
  return !going();
}

// How a task is driven: the clock's step per turn of the event loop, the real
// time it may take, and what else runs at every turn.
struct FakeClockDrive {
  qint64 stepMs = 20;
  std::chrono::milliseconds deadline = std::chrono::seconds(30);
  std::function<void()> onTurn;
};

namespace detail {
template <typename T>
bool driveOnFakeClock(FakeClock& clock, QCoro::Task<T> task, const std::shared_ptr<TaskState<T>>& st,
                      const FakeClockDrive& how) {
  auto* driver = new QCoro::Task<void>(drive<T>(std::move(task), st));
  QDeadlineTimer timer(how.deadline);
  while (!st->done && !timer.hasExpired()) {
    turnBeforeFakeStep();
    if (how.onTurn) how.onTurn();
    if (!st->done) clock.advanceMs(how.stepMs);
  }
  if (!st->done) {
    ADD_FAILURE() << "the task did not end";
    return false;  // the driver is leaked on purpose: the task may still run
  }
  delete driver;
  if (st->error) std::rethrow_exception(st->error);
  return true;
}
}  // namespace detail

// The task's value; nullopt (and a failure) when it did not end in time. Rethrows its exception.
template <typename T>
std::optional<T> driveOnFakeClock(FakeClock& clock, QCoro::Task<T> task, const FakeClockDrive& how = {}) {
  auto st = std::make_shared<detail::TaskState<T>>();
  if (!detail::driveOnFakeClock<T>(clock, std::move(task), st, how)) return std::nullopt;
  return std::move(st->result);
}

// False (and a failure) when the task did not end in time. Rethrows its exception.
inline bool driveVoidOnFakeClock(FakeClock& clock, QCoro::Task<void> task, const FakeClockDrive& how = {}) {
  auto st = std::make_shared<detail::TaskState<void>>();
  return detail::driveOnFakeClock<void>(clock, std::move(task), st, how);
}

}  // namespace zelmora::testing
