/*
 * Drives the fixture's state object by hand and reads back its job count, its log lines and
 * whether it allows data sync. Jobs are started and ended by name, and the time between the two
 * comes from a fake clock. Before each clock step a test calls awaitCallsBeforeFakeStep, and log
 * lines are compared only after the jobs they describe.
 */
#include "support/app_state_fixture.h"

#include "support/fake_clock_drive.h"
#include "utils/debug_log.h"

namespace zelmora::testing {
namespace {

using AppStateModelTest = AppStateFixture;

TEST_F(AppStateModelTest, FreshObjectNotifiesNobodyAndMarksPeersReachable) {
  EXPECT_EQ(state->listenerCount(), 0);
  EXPECT_TRUE(state->cloudConnectionAlive());
  EXPECT_TRUE(state->boxConnectionAlive());
  EXPECT_EQ(state->runningJobCount(), 0);
  EXPECT_TRUE(state->canWeSyncDataWithoutGlitch());
}

TEST_F(AppStateModelTest, LoadingJobsLogAndCount) {
  DebugLogCapture log;
  // Ending a job with no start entry keeps the count at 0, not below, and logs -1ms.
  state->_endLoadingOperation(QStringLiteral("never job"));
  EXPECT_EQ(state->runningJobCount(), 0);
  state->_startLoadingOperation(QStringLiteral("categories job"));
  EXPECT_EQ(state->runningJobCount(), 1);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(42);
  state->_endLoadingOperation(QStringLiteral("categories job"));
  EXPECT_EQ(state->runningJobCount(), 0);
  EXPECT_TRUE(state->jobStartTimes().empty());
  const QStringList expected = {QStringLiteral("end: never job (took -1ms)"), QStringLiteral("start: categories job"),
                                QStringLiteral("end: categories job (took 42ms)")};
  EXPECT_EQ(log.lines(), expected);
}

TEST_F(AppStateModelTest, SameJobTwiceSharesOneStartEntry) {
  DebugLogCapture log;
  state->_startLoadingOperation(QStringLiteral("pm job"));
  state->_startLoadingOperation(QStringLiteral("pm job"));
  state->_endLoadingOperation(QStringLiteral("pm job"));
  state->_endLoadingOperation(QStringLiteral("pm job"));
  EXPECT_EQ(state->runningJobCount(), 0);
  // The first end removes the shared entry, so the second finds no start time and logs -1ms.
  EXPECT_EQ(log.lines().last(), QStringLiteral("end: pm job (took -1ms)"));
}

TEST_F(AppStateModelTest, CheckEditHoldsSyncBackForThreeSeconds) {
  state->setLastUpdateTime(appClock().now());
  EXPECT_FALSE(state->canWeSyncDataWithoutGlitch());
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The hold includes its last millisecond: 3000 is still blocked, 3001 is free.
  clock.advanceMs(3000);
  EXPECT_FALSE(state->canWeSyncDataWithoutGlitch());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  EXPECT_TRUE(state->canWeSyncDataWithoutGlitch());
}

}  // namespace
}  // namespace zelmora::testing
