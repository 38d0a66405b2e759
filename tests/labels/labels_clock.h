#pragma once
// The label tests' time: a fake clock moved on in small steps while the
// event loop carries the loopback traffic, so a three-second answer wait
// takes a fraction of a second.

#include "support/run_task.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zelmora::testing {

class LabelsClockTest : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  void TearDown() override {
    pumpEvents(std::chrono::milliseconds(20));
    setClock(nullptr);
  }

  // Runs `task` to its end, moving the fake clock 50 ms for every 5 ms of
  // event-loop time; fails the test when `fakeLimitMs` of fake time pass.
  // Rethrows the task's failure.
  template <typename T>
  void drive(QCoro::Task<T> task, qint64 fakeLimitMs = 120000) {
    auto state = std::make_shared<detail::TaskState<T>>();
    auto* driver = new QCoro::Task<void>(detail::drive<T>(std::move(task), state));
    const qint64 start = clock.monotonicMs();
    while (!state->done && clock.monotonicMs() - start <= fakeLimitMs) {
      pumpEvents(std::chrono::milliseconds(5));
      if (!state->done) clock.advanceMs(50);
    }
    elapsedMs = clock.monotonicMs() - start;
    if (!state->done) {
      ADD_FAILURE() << "task did not finish within " << fakeLimitMs << " fake ms";
      return;  // left running on purpose
    }
    delete driver;
    if (state->error) std::rethrow_exception(state->error);
  }

  FakeClock clock;
  qint64 elapsedMs = 0;
};

}  // namespace zelmora::testing
