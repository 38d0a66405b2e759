#pragma once
// Runs tasks while a fake clock moves on: pauses, read deadlines and timers
// pass in a moment of real time while sockets answer in real time between
// the clock's steps. The clock stands while a call of the app is on its way
// (fakeClockMayMove), so a slow machine's clock does not run past an answer.

#include "common/http_stand_in.h"
#include "services/cloud/plain_http_client.h"
#include "support/fake_clock_drive.h"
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

// Whether a fake clock may move on now. It stands while a call of the app to the cloud, the relay
// box or the storage is on its way (sent, its answer's head not yet back), so that on a slow machine
// the answer comes within the fake time it comes within on a fast one, before a bound on the clock
// gives up on it. A stand-in's stall or delay made on purpose does not hold it (the test means the
// clock to pass them), and calls held `callHoldMs` of real time without an answer let it go (a peer
// that never accepts). One hold for the process: the drivers a test calls one after another share it.
inline constexpr qint64 callHoldMs = 3000;

// Calls of the app sent and not yet answered, less those a stand-in keeps unanswered on purpose.
inline int callsOnTheirWay() {
  return cloud::PlainHttpClient::requestsInFlight() - standin::HttpStandIn::answersHeldBack();
}

inline bool fakeClockMayMove() {
  static std::optional<QDeadlineTimer> held;
  static int heldFor = 0;  // calls on their way when the hold last began or grew
  const int waiting = callsOnTheirWay();
  if (waiting <= 0) {
    held.reset();
    heldFor = 0;
    return true;
  }
  if (!held || waiting > heldFor) held.emplace(callHoldMs);  // another call set off: it gets its hold
  heldFor = waiting;
  return held->hasExpired();
}

// Turns the event loop while a call is on its way (as long as fakeClockMayMove holds it): a fixture's
// own loop calls it before each step of its fake clock.
inline void awaitCallsBeforeFakeStep() {
  while (!fakeClockMayMove()) turnBeforeFakeStep();
}

// `turns` turns of real time, the fake clock moving on by `stepMs` after each (held while a call is
// on its way: `turns` steps in all).
inline void settleFakeClock(FakeClock& clock, int turns, qint64 stepMs = 20) {
  for (int i = 0; i < turns;) {
    turnBeforeFakeStep();
    if (!fakeClockMayMove()) continue;
    clock.advanceMs(stepMs);
    ++i;
  }
}

// When a fixture's steps of the fake clock have run out, a loaded machine may still be doing the app's
// own work the condition waits for (its store's writes behind a large write-back, its workers, the
// hand-backs of answers): up to `loadedGrace` of real time more, the clock creeping on a step per 200 ms.
inline constexpr std::chrono::milliseconds loadedGrace{20000};
inline bool graceAfterFakeSteps(FakeClock& clock, const std::function<bool()>& condition, qint64 stepMs) {
  const QDeadlineTimer grace(loadedGrace);
  while (!condition()) {
    if (grace.hasExpired()) return false;
    if (waitUntil(condition, std::chrono::milliseconds(200))) return true;
    awaitCallsBeforeFakeStep();
    clock.advanceMs(stepMs);
    drainReadyEvents();
  }
  return true;
}

namespace detail {
// Turns until `condition` holds, the clock moving on by `stepMs` after each turn where `mayMove` lets it.
inline bool advanceFakeClockUntilIf(FakeClock& clock, const std::function<bool()>& condition, qint64 stepMs,
                                    std::chrono::milliseconds deadline, const std::function<bool()>& mayMove) {
  QDeadlineTimer timer(deadline);
  while (!condition()) {
    if (timer.hasExpired()) return false;
    turnBeforeFakeStep();
    if (mayMove()) clock.advanceMs(stepMs);
  }
  return true;
}
}  // namespace detail

// Moves the clock on until `condition` holds (false after `deadline` of real time); it stands while
// a call is on its way (fakeClockMayMove).
inline bool advanceFakeClockUntil(FakeClock& clock, const std::function<bool()>& condition, qint64 stepMs = 20,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  return detail::advanceFakeClockUntilIf(clock, condition, stepMs, deadline, fakeClockMayMove);
}

// The same, but the clock stands while a call is on its way however long it takes: for a test whose
// peers all answer.
inline bool advanceFakeClockUntilAnswered(FakeClock& clock, const std::function<bool()>& condition, qint64 stepMs = 20,
                                          std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  return detail::advanceFakeClockUntilIf(clock, condition, stepMs, deadline,
                                         [] { return callsOnTheirWay() <= 0; });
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
    if (going() && fakeClockMayMove()) clock.advanceMs(stepMs);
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
    if (!st->done && fakeClockMayMove()) clock.advanceMs(how.stepMs);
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
