#include "utils/pooled_allocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using zelmora::utils::PooledAllocator;

namespace {

struct Record {
  std::string text;
  char payload[1500] = {};
};

std::shared_ptr<Record> makeRecord(int i) {
  auto r = std::allocate_shared<Record>(PooledAllocator<Record>{});
  r->text = "record " + std::to_string(i) + " with a text too long for the small-string buffer";
  return r;
}

// Holds records until the thread's own storage is torn down, after the
// allocator's list of that thread may be gone already.
struct HeldToTheEnd {
  std::vector<std::shared_ptr<Record>> records;
};

}  // namespace

TEST(PooledAllocator, RecordsMoveBetweenThreadsAndOutliveTheirLists) {
  // Made here and let go on a worker, whose list is torn down when it ends.
  std::vector<std::shared_ptr<Record>> made;
  for (int i = 0; i < 3000; ++i) made.push_back(makeRecord(i));
  std::thread([list = std::move(made)]() mutable { list.clear(); }).join();

  // Made on a worker and let go here, where the blocks are reused.
  std::vector<std::shared_ptr<Record>> fromWorker;
  std::thread([&] {
    for (int i = 0; i < 2000; ++i) fromWorker.push_back(makeRecord(i));
  }).join();
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(fromWorker[i]->text.substr(0, 7 + std::to_string(i).size()),
                                           "record " + std::to_string(i));
  fromWorker.clear();
  std::vector<std::shared_ptr<Record>> again;
  for (int i = 0; i < 2000; ++i) again.push_back(makeRecord(i));
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(again[i]->payload[0], 0);

  // A thread-local holder created before the list is destroyed after it.
  std::thread([] {
    thread_local HeldToTheEnd held;
    for (int i = 0; i < 10; ++i) held.records.push_back(makeRecord(i));
    auto dropped = makeRecord(99);
    dropped.reset();  // the list now exists and holds a block
  }).join();
}
