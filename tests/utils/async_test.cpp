#include "support/run_task.h"
#include "utils/async_lock.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <gtest/gtest.h>

using namespace zelmora;
using zelmora::testing::runVoidTask;

TEST(AsyncLock, WaitersEnterInArrivalOrder) {
  AsyncLock lock;
  std::vector<int> order;
  FakeClock fake;
  setClock(&fake);
  auto worker = [&](int id, int holdMs) -> QCoro::Task<void> {
    auto guard = co_await lock.lock();
    order.push_back(id);
    co_await delay(holdMs);
    order.push_back(-id);
  };
  auto a = worker(1, 30);
  auto b = worker(2, 0);
  auto c = worker(3, 10);
  EXPECT_EQ(lock.waiting(), 2);
  for (int i = 0; i < 10 && lock.isLocked(); ++i) {
    fake.advanceMs(50);
    zelmora::testing::pumpEvents();
  }
  setClock(nullptr);
  EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2, 3, -3}));
  EXPECT_FALSE(lock.isLocked());
}

TEST(FakeClock, RunsTimersInDueOrder) {
  FakeClock fake;
  setClock(&fake);
  std::vector<QString> fired;
  const qint64 start = fake.nowMs();
  ClockTimer periodic;
  periodic.startPeriodic(1000, [&] { fired.push_back("tick@" + QString::number(fake.nowMs() - start)); });
  appClock().callAfter(1500, [&] { fired.push_back("once@" + QString::number(fake.nowMs() - start)); });
  fake.advanceMs(3000);
  periodic.stop();
  fake.advanceMs(3000);
  setClock(nullptr);
  EXPECT_EQ(fired, (std::vector<QString>{"tick@1000", "once@1500", "tick@2000", "tick@3000"}));
}

TEST(SystemClock, DelayWaits) {
  const qint64 before = appClock().monotonicMs();
  ASSERT_TRUE(runVoidTask(delay(20)));
  EXPECT_GE(appClock().monotonicMs() - before, 19);
}

// Calls due at the same time come in the order they were set, so a last call
// tells that an earlier cancelled one, or one whose context is gone, was left out.
TEST(SystemClock, CallsComeInOrderAndNotAfterCancelOrTheirContextGoes) {
  SystemClock clock;
  std::vector<QString> fired;
  bool last = false;
  auto* context = new QObject;
  clock.callAfter(5, [&] { fired.push_back("plain"); });
  const Clock::TimerId cancelled = clock.callAfter(5, [&] { fired.push_back("cancelled"); });
  clock.callAfter(5, [&] { fired.push_back("context gone"); }, context);
  QObject kept;
  clock.callAfter(5, [&] { fired.push_back("context kept"); }, &kept);
  // A call may set the next one from inside.
  clock.callAfter(5, [&] { clock.callAfter(0, [&] { fired.push_back("set inside"); last = true; }); });
  clock.cancel(cancelled);
  delete context;
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return last; }, std::chrono::seconds(10)));
  EXPECT_EQ(fired, (std::vector<QString>{"plain", "context kept", "set inside"}));
}

// Every request sets a deadline timer owned by an object of its own: a timer
// that goes with its owner, fires or is cancelled leaves nothing behind, or
// the clock's book of timers would grow with every request of the program's life.
TEST(SystemClock, ATimerGoneWithItsOwnerLeavesNothingBehind) {
  SystemClock clock;
  bool fired = false;
  for (int i = 0; i < 20; ++i) {
    QObject owner;
    clock.callAfter(60000, [&fired] { fired = true; }, &owner);
  }
  clock.cancel(clock.callAfter(60000, [&fired] { fired = true; }));
  bool ran = false;
  clock.callAfter(0, [&ran] { ran = true; });
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return ran; }));
  EXPECT_FALSE(fired);
  EXPECT_EQ(clock.timerCount(), 0u);
}

TEST(DebugLog, JobLines) {
  DebugLogCapture capture;
  logJobStart("loadHalls");
  logJobEnd("loadHalls", 12);
  EXPECT_EQ(capture.lines(), (QStringList{"start: loadHalls", "end: loadHalls (took 12ms)"}));
}
