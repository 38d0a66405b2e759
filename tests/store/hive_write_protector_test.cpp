#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "store_test_util.h"
#include "services/store/box_file.h"
#include "utils/async_lock.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace zelmora::store {
namespace {

using namespace zelmora::store::testing;

class HiveWriteProtectorTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Store store{dir.path()};
};

TEST_F(HiveWriteProtectorTest, TwoPutsOfOneKeyLandInCallOrder) {
  Box* box = open(store, "pendingOperationsBox");
  std::vector<int> finished;
  // Lambda coroutines must outlive their tasks: they are named.
  auto firstFn = [&]() -> QCoro::Task<void> {
    QCoro::Task<void> put = HiveWriteProtector::safePut(*box, "op", Value(1));
    co_await put;
    finished.push_back(1);
  };
  auto secondFn = [&]() -> QCoro::Task<void> {
    QCoro::Task<void> put = box->safePut("op", Value(2));
    co_await put;
    finished.push_back(2);
  };
  auto first = firstFn();
  auto second = secondFn();
  run(std::move(first));
  run(std::move(second));
  EXPECT_EQ(finished, (std::vector<int>{1, 2}));
  run(box->close());
  box = open(store, "pendingOperationsBox");
  EXPECT_EQ(box->get("op"), Value(2));
}

TEST_F(HiveWriteProtectorTest, DifferentKeysDoNotWaitForEachOther) {
  Box* box = open(store, "pendingOperationsBox");
  auto guard = zelmora::testing::runTask(HiveWriteProtector::lockFor(*box, Key("a")).lock());
  ASSERT_TRUE(guard);
  bool aDone = false;
  auto aFn = [&]() -> QCoro::Task<void> {
    QCoro::Task<void> put = box->safePut("a", Value(1));
    co_await put;
    aDone = true;
  };
  auto aTask = aFn();
  run(box->safePut("b", Value(2)));  // not held up by the lock of "a"
  EXPECT_FALSE(aDone);
  EXPECT_FALSE(box->containsKey("a"));
  guard->release();
  run(std::move(aTask));
  EXPECT_TRUE(aDone);
  EXPECT_EQ(box->get("a"), Value(1));
}

// A lock per key ever written would grow with the program's uptime (one per
// check, one per queued operation): the safe writes let go of an idle one.
TEST_F(HiveWriteProtectorTest, KeysWrittenLeaveNoLockBehindOnceIdle) {
  Box* box = open(store, "pendingOperationsBox");
  const std::size_t before = HiveWriteProtector::lockCount(*box);
  for (int i = 0; i < 40; ++i) run(box->safePut(QStringLiteral("op%1").arg(i), Value(i)));
  run(box->safeDelete("op0"));
  run(HiveWriteProtector::safeUpdate(*box, "op1", [](const Value& v) { return Value(v.toInt() + 1); }));
  EXPECT_EQ(HiveWriteProtector::lockCount(*box), before);

  // Held by someone else, or handed from one write to the next, it stays until the last lets go.
  auto guard = zelmora::testing::runTask(HiveWriteProtector::lockFor(*box, Key("held")).lock());
  ASSERT_TRUE(guard);
  std::vector<int> finished;
  auto putFn = [&](int n) -> QCoro::Task<void> {
    QCoro::Task<void> put = box->safePut("held", Value(n));
    co_await put;
    finished.push_back(n);
  };
  auto first = putFn(1);
  auto second = putFn(2);
  EXPECT_EQ(HiveWriteProtector::lockCount(*box), before + 1);
  guard->release();
  run(std::move(first));
  run(std::move(second));
  EXPECT_EQ(finished, (std::vector<int>{1, 2}));
  EXPECT_EQ(box->get("held"), Value(2));
  EXPECT_EQ(HiveWriteProtector::lockCount(*box), before);
}

TEST_F(HiveWriteProtectorTest, SafeUpdate) {
  Box* box = open(store, "currentTransactionsBox");
  int calls = 0;
  auto bump = [&](const Value& v) {
    ++calls;
    return Value(v.toInt() + 1);
  };
  run(HiveWriteProtector::safeUpdate(*box, "absent", bump));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(box->containsKey("absent"));
  wait(box->flush());
  EXPECT_EQ(QFileInfo(BoxFile::dataPath(dir.path(), "currenttransactionsbox")).size(), 0);
  wait(box->put("n", Value(41)));
  run(HiveWriteProtector::safeUpdate(*box, "n", bump));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(box->get("n"), Value(42));
}

TEST_F(HiveWriteProtectorTest, AFailedWriteReleasesTheLockAndReachesTheCaller) {
  Box* box = open(store, "currentShiftsBox");
  run(box->close());
  EXPECT_THROW(run(box->safePut("k", Value(1))), BoxClosedError);
  EXPECT_THROW(run(box->safeDelete("k")), BoxClosedError);
  box = open(store, "currentShiftsBox");
  run(box->safePut("k", Value(1)));
  run(box->safeDelete("k"));
  EXPECT_FALSE(box->containsKey("k"));
}

// A write still on its way when its store goes never finishes: the key's lock it held must not
// go on holding the same key of the next store (the next store's first write would wait forever).
TEST_F(HiveWriteProtectorTest, AStoreThatGoesMidWriteLeavesTheNextStoresKeysFree) {
  QTemporaryDir earlierDir;
  auto earlier = std::make_unique<Store>(earlierDir.path());
  Box* old = open(*earlier, "cloudInformationBox");
  ASSERT_NE(old, nullptr);
  BoxFile::setSlowSyncForTesting(std::chrono::milliseconds(200));
  struct Restore {
    ~Restore() { BoxFile::setSlowSyncForTesting(std::chrono::milliseconds(0)); }
  } restore;
  QCoro::Task<void> unfinished = old->safePut("hash", Value("h0"));
  earlier.reset();  // the write reaches its file, its answer goes with the box
  BoxFile::setSlowSyncForTesting(std::chrono::milliseconds(0));

  Box* box = open(store, "cloudInformationBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(zelmora::testing::runVoidTask(box->safePut("hash", Value("h1")), std::chrono::seconds(10)));
  EXPECT_EQ(box->get("hash"), Value("h1"));
  EXPECT_EQ(HiveWriteProtector::busyLockCount(*box), 0u);
}

}  // namespace
}  // namespace zelmora::store
