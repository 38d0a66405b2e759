// The per-terminal request-id counter in cloudInformationBox.

#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "support/store_in_folder.h"
#include "utils/clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace zelmora::bank {
namespace {

using testing::runTask;
using testing::runVoidTask;

class RequestIdTest : public testing::StoreOnFakeClockTest {
 protected:
  // The base sets up the store and the clock first. The three values identify the terminal whose
  // counter key() names.
  void SetUp() override {
    StoreOnFakeClockTest::SetUp();
    device.cloudPrefix = QStringLiteral("zm2");
    device.organizationId = QStringLiteral("org1");
    device.id = QStringLiteral("sber-1");
  }
  QString key() const { return BankTerminalService::_directSberRequestIdCounterKey(device); }

  sales::PrinterDevice device;
  BankTerminalService service;
};

// Each row stores a value and expects the next id. 41.9 loses its fraction and gives 42. The last
// id is 4294967294, after which comes 1; values beyond it and negative ones also start again at 1.
TEST_F(RequestIdTest, CountsOnFromTheStoredIdAndWrapsToOne) {
  struct Case {
    store::Value stored;
    quint32 next;
  };
  const Case cases[] = {{store::Value(9), 10u}, {store::Value(41.9), 42u}, {store::Value(qint64(4294967293)), 4294967294u},
                        {store::Value(qint64(4294967294)), 1u}, {store::Value(qint64(9999999999)), 1u},
                        {store::Value(-5), 1u}};
  for (const Case& c : cases) {
    runVoidTask(info().safePut(store::Key(key()), c.stored));
    EXPECT_EQ(runTask(service.allocateDirectSberRequestId(device)), c.next);
    // The store keeps the id just handed out, not the one to come.
    EXPECT_EQ(info().get(store::Key(key())).toInt(), qint64(c.next));
  }
}

// A missing value, a text and a boolean are not counters, so each is treated as a new terminal. An
// even seed plus one gives an odd id; the check also admits 2, and 0 is ruled out below.
TEST_F(RequestIdTest, ANewTerminalStartsAfterARandomEvenSeed) {
  for (const store::Value& stored : {store::Value(), store::Value(QStringLiteral("12")), store::Value(true)}) {
    if (stored.isNull()) runVoidTask(info().safeDelete(store::Key(key())));
    else runVoidTask(info().safePut(store::Key(key()), stored));
    const quint32 id = *runTask(service.allocateDirectSberRequestId(device));
    EXPECT_TRUE(id % 2 == 1 || id == 2) << id;
    EXPECT_GE(id, 1u);
  }
}

TEST_F(RequestIdTest, TwoAllocationsAtOnceNeverHandOutOneId) {
  runVoidTask(info().safePut(store::Key(key()), store::Value(100)));
  // Both allocations are started before either is awaited, so they overlap. If each read 100
  // before the other wrote, both would return 101.
  auto both = [this]() -> QCoro::Task<std::pair<quint32, quint32>> {
    QCoro::Task<quint32> a = service.allocateDirectSberRequestId(device);
    QCoro::Task<quint32> b = service.allocateDirectSberRequestId(device);
    const quint32 first = co_await std::move(a);
    const quint32 second = co_await std::move(b);
    co_return std::make_pair(first, second);
  };
  const auto ids = *runTask(both());
  EXPECT_NE(ids.first, ids.second);
  // Which of the two gets the lower id is left open, so the pair is compared by smallest and
  // largest.
  EXPECT_EQ(std::min(ids.first, ids.second), 101u);
  EXPECT_EQ(std::max(ids.first, ids.second), 102u);
  EXPECT_EQ(info().get(store::Key(key())).toInt(), 102);
}

TEST_F(RequestIdTest, TheIdIsOnDiskBeforeItIsReturned) {
  runVoidTask(info().safePut(store::Key(key()), store::Value(7)));
  EXPECT_EQ(runTask(service.allocateDirectSberRequestId(device)), 8u);
  // Reading the store afresh shows that the id did not live in memory alone; a restart must not
  // hand out 8 a second time.
  reopenStore();
  EXPECT_EQ(info().get(store::Key(key())).toInt(), 8);
  EXPECT_EQ(runTask(service.allocateDirectSberRequestId(device)), 9u);
}

// Two devices that differ just in their id have separate keys, so 20 and 500 each move on by one
// without touching the other.
TEST_F(RequestIdTest, TerminalsCountApart) {
  sales::PrinterDevice other = device;
  other.id = QStringLiteral("sber-2");
  runVoidTask(info().safePut(store::Key(key()), store::Value(20)));
  runVoidTask(info().safePut(store::Key(BankTerminalService::_directSberRequestIdCounterKey(other)), store::Value(500)));
  EXPECT_EQ(runTask(service.allocateDirectSberRequestId(device)), 21u);
  EXPECT_EQ(runTask(service.allocateDirectSberRequestId(other)), 501u);
}

}  // namespace
}  // namespace zelmora::bank
