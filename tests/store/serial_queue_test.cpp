#include "services/store/serial_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zelmora::store {
namespace {

// Both kinds of queue: the plain one and the box's, whose worker waits a
// little for the next job.
class SerialQueueTest : public ::testing::TestWithParam<bool> {};

TEST_P(SerialQueueTest, JobsRunOneAtATimeInPostOrderWhoeverPostsThem) {
  auto queue = SerialQueue::create(GetParam());
  std::mutex m;
  std::vector<int> ran;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  auto job = [&](int n) {
    return [&, n] {
      if (inside.fetch_add(1) != 0) overlapped = true;
      {
        std::lock_guard<std::mutex> lock(m);
        ran.push_back(n);
      }
      inside.fetch_sub(1);
    };
  };
  // Posts between pauses, so some land while the worker lingers and some
  // after it has let its thread go; one job posts the next from inside.
  for (int i = 0; i < 40; ++i) {
    if (i == 20) {
      queue->post([&, queue] { queue->post(job(1000)); });
    } else {
      queue->post(job(i));
    }
    if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300 * i));
  }
  queue->waitIdle();
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i)
    if (i != 20) expected.push_back(i);
  // The job posted from inside runs after everything posted before it.
  std::vector<int> withoutInner;
  int innerAt = -1;
  for (size_t k = 0; k < ran.size(); ++k) {
    if (ran[k] == 1000) {
      innerAt = int(k);
    } else {
      withoutInner.push_back(ran[k]);
    }
  }
  EXPECT_EQ(withoutInner, expected);
  EXPECT_GE(innerAt, 20);
  EXPECT_FALSE(overlapped);
}

TEST_P(SerialQueueTest, WaitIdleReturnsWhileTheWorkerWouldStillLinger) {
  auto queue = SerialQueue::create(GetParam());
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> done{0};
    queue->post([&] { done.fetch_add(1); });
    queue->waitIdle();
    EXPECT_EQ(done.load(), 1) << round;
  }
  // Posting after a wait starts the work again.
  std::atomic<bool> later{false};
  queue->post([&] { later = true; });
  queue->waitIdle();
  EXPECT_TRUE(later);
}

TEST_P(SerialQueueTest, TheQueueMayBeDroppedWhileItsWorkerLingers) {
  std::atomic<int> done{0};
  {
    auto queue = SerialQueue::create(GetParam());
    for (int i = 0; i < 10; ++i) queue->post([&] { done.fetch_add(1); });
  }
  // The worker holds the queue until it lets its thread go.
  for (int i = 0; i < 500 && done.load() < 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(done.load(), 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SerialQueueTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Lingering" : "Plain"; });

}  // namespace
}  // namespace zelmora::store
