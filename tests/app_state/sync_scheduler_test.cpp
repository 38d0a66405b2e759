#include "support/app_state_fixture.h"

#include "models/pending_operation.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

class SyncSchedulerTest : public AppStateFixture {
 protected:
  void signIn(const char* tokenKey) {
    runVoidTask(box("cloudInformationBox").safePut(QString::fromLatin1(tokenKey), store::Value("token")));
    runVoidTask(box("cloudInformationBox").safePut(QStringLiteral("cloudPrefix"), store::Value("demo")));
  }
  // One tick at `atMs` after the start, then the queued end step of a full pass.
  void tickAt(qint64 atMs, const char* kind = "terminal") {
    clock.setNowUs(startUs + atMs * 1000);
    ASSERT_TRUE(runVoidTask(state->synchronizeNewData(nullptr, QString::fromLatin1(kind))));
    pumpEvents();
  }
  qint64 startUs = 0;
  void SetUp() override {
    AppStateFixture::SetUp();
    startUs = clock.nowUs();
  }
};

TEST_F(SyncSchedulerTest, WithoutATokenTheTickDoesNothing) {
  tickAt(0);
  EXPECT_EQ(state->syncPassCounts().full, 0);
  EXPECT_EQ(state->syncPassCounts().small, 0);
  EXPECT_FALSE(state->syncTickRunning());
  EXPECT_FALSE(state->fullSyncRunning());
}

TEST_F(SyncSchedulerTest, PassesRunAtTheirDueTimes) {
  signIn("terminalToken");
  struct Case {
    qint64 atMs;
    int small, medium, full;  // counts after the tick
  };
  const Case cases[] = {
      {0, 1, 1, 1},       // all due at the epoch
      {1000, 1, 1, 1},
      {2500, 1, 1, 1},    // small: due only when now is strictly later
      {2501, 2, 1, 1},
      {7000, 3, 1, 1},    // medium: strictly later than 7 s
      {7001, 3, 2, 1},
      {9500, 3, 2, 1},
      {9502, 4, 2, 1},
      {15000, 5, 3, 2},   // full: when now is not earlier than its due time
      {15001, 5, 3, 2},
      {30000, 6, 4, 3},
  };
  for (const Case& c : cases) {
    tickAt(c.atMs);
    EXPECT_EQ(state->syncPassCounts().small, c.small) << "at " << c.atMs;
    EXPECT_EQ(state->syncPassCounts().medium, c.medium) << "at " << c.atMs;
    EXPECT_EQ(state->syncPassCounts().full, c.full) << "at " << c.atMs;
    EXPECT_FALSE(state->fullSyncRunning()) << "at " << c.atMs;
  }
  EXPECT_EQ(state->nextSmallSyncAt().microsecondsSinceEpoch(), startUs + 32'500'000);
  EXPECT_EQ(state->nextFullSyncAt().microsecondsSinceEpoch(), startUs + 45'000'000);
}

TEST_F(SyncSchedulerTest, CheckEditHoldsBackTheShortPassesForThreeSeconds) {
  signIn("terminalToken");
  tickAt(0);
  state->setLastUpdateTime(clock.now());  // an edit at 0 s
  struct Case {
    qint64 atMs;
    int small, medium;
  };
  const Case cases[] = {
      {2600, 1, 1},  // small due, but held back (its due time still moves on)
      {3000, 1, 1},
      {5000, 1, 1},  // not due: 2.6 s + 2.5 s
      {5101, 2, 1},
      {7100, 2, 2},
  };
  for (const Case& c : cases) {
    tickAt(c.atMs);
    EXPECT_EQ(state->syncPassCounts().small, c.small) << "at " << c.atMs;
    EXPECT_EQ(state->syncPassCounts().medium, c.medium) << "at " << c.atMs;
  }
  EXPECT_EQ(state->nextSmallSyncAt().microsecondsSinceEpoch(), startUs + 7'601'000);
}

TEST_F(SyncSchedulerTest, StaffSessionsRunOnlyTheFullPass) {
  signIn("staffToken");
  for (qint64 at : {0, 3000, 8000, 16000}) tickAt(at, "staff");
  EXPECT_EQ(state->syncPassCounts().small, 0);
  EXPECT_EQ(state->syncPassCounts().medium, 0);
  EXPECT_EQ(state->syncPassCounts().full, 2);
}

TEST_F(SyncSchedulerTest, FullPassEndsAlsoWhileOutsideJobsAreCounted) {
  signIn("terminalToken");
  DebugLogCapture log;
  state->_startLoadingOperation(QStringLiteral("tables job"));  // started outside the pass
  clock.advanceMs(5);
  tickAt(0);
  EXPECT_FALSE(state->fullSyncRunning());
  EXPECT_EQ(state->runningJobCount(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("start FULL SYNC")));
  EXPECT_TRUE(log.contains(QStringLiteral("END FULL SYNC (took ")));
  EXPECT_EQ(state->jobStartTimes().count(QStringLiteral("total_sync")), 0u);
  tickAt(15000);
  EXPECT_EQ(state->syncPassCounts().full, 2);  // the tick was never stopped for good
}

TEST_F(SyncSchedulerTest, ManualResetMarksEverythingForTheNextTick) {
  signIn("terminalToken");
  state->_startLoadingOperation(QStringLiteral("categories job"));
  state->setLastUpdateTime(clock.now());
  state->setCloudConnectionAlive(false);
  state->setBoxConnectionAlive(false);
  int notices = 0;
  state->addListener([&] { ++notices; });
  ASSERT_TRUE(runVoidTask(state->resetSynchronization()));
  EXPECT_EQ(state->runningJobCount(), 0);
  EXPECT_FALSE(state->lastCheckEditTime());
  EXPECT_TRUE(state->fullSyncForced());
  EXPECT_TRUE(state->cloudConnectionAlive());
  EXPECT_TRUE(state->boxConnectionAlive());
  EXPECT_EQ(notices, 1);
}

TEST_F(SyncSchedulerTest, SmallPassAsksForOneNoticeWhenTheQueueIsEmpty) {
  signIn("terminalToken");
  tickAt(0);
  int notices = 0;
  state->addListener([&] { ++notices; });
  tickAt(2600);  // only the small pass: one notice at the tick's end
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(state->notifyAfterTick());
}

}  // namespace
}  // namespace zelmora::testing
