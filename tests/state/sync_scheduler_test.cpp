#include "sync_cloud_fixture.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/catalog/catalog_repository.h"
#include "support/fake_clock_drive.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;

// The tick on the fake clock: the clock stands still while a tick runs, so
// the due times and hold-backs are exactly those of the tick's start.
class SyncSchedulerTest : public SyncCloudFixture {
 protected:
  void signIn(const char* tokenKey) {
    if (QByteArray(tokenKey) == "staffToken") {
      signInStaff();
    } else {
      signInTerminal();
    }
  }
  // One tick at `atMs` after the start, then the queued end step of a full pass.
  void tickAt(qint64 atMs, const char* kind = "terminal") {
    clock.setNowUs(startUs + atMs * 1000);
    ASSERT_TRUE(runVoidTask(state->synchronizeNewData(nullptr, QString::fromLatin1(kind)), std::chrono::seconds(30)));
    pumpEvents();
  }
  // The cloud's device list names this relay box as the terminal's.
  void listRelayBox(standin::RelayBoxStandIn& relayBox) {
    const standin::CloudStandIn::Json trellion{{"_id", "relay-box"},
                                               {"cloudPrefix", "demo"},
                                               {"name", "Trellion"},
                                               {"type", "TRELLION"},
                                               {"ipAddress", "127.0.0.1"},
                                               {"port", relayBox.port()},
                                               {"organizationId", standin::demo::organizationId}};
    const standin::CloudStandIn::Json devices{{"statusCode", 200}, {"devices", {trellion}}};
    mobile.route("GET", QStringLiteral("/device"), HttpAnswer::json(QByteArray::fromStdString(devices.dump())));
  }
  qint64 startUs = 0;
  void SetUp() override {
    SyncCloudFixture::SetUp();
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
  zelmora::testing::awaitCallsBeforeFakeStep();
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
  struct Case {
    bool queued;
    bool asks;
  };
  const Case cases[] = {{true, false}, {false, true}};  // the queued one is delivered meanwhile
  for (const Case& c : cases) {
    if (c.queued) queueOperation();
    state->setBoxConnectionAlive(false);
    ASSERT_TRUE(runVoidTask(state->_smallSync()));
    EXPECT_EQ(state->notifyAfterTick(), c.asks) << c.queued;
    EXPECT_EQ(state->boxConnectionAlive(), c.asks) << c.queued;  // set before the relay-box steps
    awaitDeliveryRun();
  }
  // The tick gives the notice once and clears the flag.
  state->setNotifyAfterTick();
  int notices = 0;
  state->addListener([&] { ++notices; });
  tickAt(0);
  EXPECT_GE(notices, 1);
  EXPECT_FALSE(state->notifyAfterTick());
}

TEST_F(SyncSchedulerTest, CheckEditHoldsBackTheCatalogCompletionButNotTheResumptions) {
  signIn("terminalToken");
  tickAt(0);
  pumpEvents(std::chrono::milliseconds(200));  // the clean-ups the full pass started
  // A catalog kind with batches left, and a gift cancellation waiting.
  state->catalogRepository()._state(QStringLiteral("products")).pending = true;
  auto check = std::make_shared<sales::Check>();
  check->checkHumanName = QStringLiteral("1");
  check->checkTechnicalName = QStringLiteral("check-1");
  check->cloudPrefix = QStringLiteral("demo");
  check->organizationId = QString::fromLatin1(standin::demo::organizationId);
  auto group = std::make_shared<sales::FiscalGroup>();
  group->fiscalGroupNumber = sales::Number(1);
  group->paymentMethods = sales::TenderMap{};
  group->giftRedemptionRequestId = QStringLiteral("req-1");
  group->giftCancellationPending = true;
  check->fiscalGroups.push_back(group);
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(check)));
  state->setLastUpdateTime(clock.now());  // an edit at 0 s
  struct Case {
    qint64 atMs;
    int small, completion, giftRequests;
  };
  const Case cases[] = {
      {1000, 1, 0, 0},  // nothing due; the completion waits for the hold-back
      {2600, 1, 0, 1},  // small due: held back, but the cancellation starts
      {3100, 1, 1, 1},  // hold-back over: the catalog continues
      {5200, 2, -1, 1},  // small due again and run
  };
  for (const Case& c : cases) {
    tickAt(c.atMs);
    EXPECT_EQ(state->syncPassCounts().small, c.small) << "at " << c.atMs;
    if (c.completion >= 0) {
      EXPECT_EQ(state->syncPassCounts().catalogCompletion, c.completion) << "at " << c.atMs;
    }
    ASSERT_TRUE(waitUntil([&] { return !state->giftCancellationRunning(); }));
    EXPECT_EQ(requests("/giftCheckPayment"), c.giftRequests) << "at " << c.atMs;
  }
}

TEST_F(SyncSchedulerTest, QueuedOperationsHoldBackTheRelayBoxPullButNotTheDelivery) {
  standin::RelayBoxStandIn relayBox;
  ASSERT_NE(relayBox.start(), 0);
  listRelayBox(relayBox);
  signIn("terminalToken");
  tickAt(0);
  ASSERT_TRUE(state->terminalRelayBox());
  auto pulls = [&] {
    return relayBox.http().requestsTo(QStringLiteral("/localChecksManifest")).size() +
           relayBox.http().requestsTo(QStringLiteral("/localChecks")).size();
  };
  auto deliveries = [&] { return relayBox.http().requestsTo(QStringLiteral("/operation")).size(); };

  relayBox.http().on("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"ok"})"));
  queueOperation();
  tickAt(7001);  // small and medium due, one operation queued
  ASSERT_TRUE(waitUntil([&] { return !state->uploadRunning(); }));
  EXPECT_EQ(deliveries(), 1);
  EXPECT_EQ(pulls(), 0);

  relayBox.http().on("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"success"})"));
  tickAt(9600);  // small due: the operation is accepted
  awaitDeliveryRun();
  EXPECT_EQ(deliveries(), 2);
  EXPECT_FALSE(state->pendingOperationsExist());
  tickAt(14100);  // medium due, queue empty: the relay box is asked
  EXPECT_GE(pulls(), 1u);
}

TEST_F(SyncSchedulerTest, CustomerDisplayFetchesTheActiveCheckOnEveryTickAndRunsOnlyTheFullPass) {
  standin::RelayBoxStandIn relayBox;
  ASSERT_NE(relayBox.start(), 0);
  listRelayBox(relayBox);
  signIn("terminalToken");
  put("terminalDisplayMode", true);
  put("displayModeTerminalId", "cashier-terminal");
  standin::CloudStandIn::Json info = standin::demo::cloudInformation();
  info["displayMode"] = true;
  info["displayModeTerminalId"] = "cashier-terminal";
  mobile.route("GET", QStringLiteral("/cloudInformation"), HttpAnswer::json(QByteArray::fromStdString(info.dump())));
  const qint64 ticks[] = {0, 3000, 8000, 16000};
  for (qint64 at : ticks) tickAt(at);
  EXPECT_EQ(state->syncPassCounts().small, 0);
  EXPECT_EQ(state->syncPassCounts().medium, 0);
  EXPECT_EQ(state->syncPassCounts().full, 2);
  // The first tick knows no relay box yet: the full pass lists it.
  EXPECT_EQ(relayBox.http().requestsTo(QStringLiteral("/localCheckActiveForTerminal")).size(), 3);
}

}  // namespace
}  // namespace zelmora::testing
