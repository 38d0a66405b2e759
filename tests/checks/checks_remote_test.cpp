// Received checks in the state object: the merge rule, the relay-box pull and
// its gates, the cloud's kitchen pages with their limits and generation, the
// fallback file and a customer display's active check; against the loopback
// relay box and cloud stand-ins.

#include "checks/checks_cloud_fixture.h"
#include "cloud/check_endpoints.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "relay_box/check_endpoints.h"
#include "services/checks/checks_repository.h"
#include "support/fake_clock_drive.h"
#include "support/loopback_relay_box.h"

#include <nlohmann/json.hpp>

#include <set>

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;

// Two make-until times that differ; the merge rule is tried with equal and with different ones.
const DateTime kSix = DateTime::local(2024, 3, 5, 18, 0);
const DateTime kSeven = DateTime::local(2024, 3, 5, 19, 0);

// Builds the JSON that a relay box or cloud hands out: the check's own fields, with its id set
// under _id. A check without an id gets no _id here.
Json asReceived(const CheckPtr& c) {
  Json j = c->toJson();
  if (c->id) j["_id"] = u8(*c->id);
  return j;
}

class ChecksRemoteTest : public ChecksCloudFixture {
 protected:
  // The relay box must listen before the state object is pointed at it; a start that returns 0
  // ends the setup.
  void SetUp() override {
    ChecksCloudFixture::SetUp();
    ASSERT_NE(relay.start(), 0);
    useRelayBoxAndSeams();
  }
  // The organization's relay box is the loopback stand-in; the payment
  // recovery holds the checks in `held`; the medium pass waits ten minutes.
  void useRelayBoxAndSeams() {
    // These settings belong to the state object, so a test that restarts it has to call this
    // again.
    useLoopbackRelayBox(*state, relay, kOrg);
    // The lambda reads held at the time of the call, so names inserted later in a test count at
    // once.
    state->paymentSeam().paymentRecoveryHolds = [this](const QString& n) { return held.count(n) > 0; };
    // Ten minutes ahead is far enough that a pull which moves the pass to now can be told from one
    // that leaves it alone.
    state->setNextMediumSyncAt(appClock().nowUtc().addMinutes(10));
  }
  // Exact equality works because the time comes from the fake clock, which a test moves on itself.
  bool mediumPassBroughtForward() const { return state->nextMediumSyncAt() == appClock().nowUtc(); }
  // Called only by the tests that need the cloud. The host check makes sure the state object has
  // picked up the loopback address before a request goes out.
  void startCloud() {
    ASSERT_NO_FATAL_FAILURE(startLoopbackCloud());
    ASSERT_EQ(state->mobileApiHost(), mobile.host());
    runVoidTask(box(store::boxes::cloudInformationBox).safePut(QStringLiteral("staffToken"), store::Value("st")));
  }
  // The id follows from the name, so R gets id_R and a test can predict it. Without a number the
  // check carries none, which the merge rule treats differently from 0.
  CheckPtr received(const char* name, std::optional<double> number, std::optional<DateTime> makeUntil = {}) {
    CheckPtr c = makeCheck(QString::fromLatin1(name), number);
    c->id = QStringLiteral("id_") + QString::fromLatin1(name);
    c->makeUntilDateTime = makeUntil;
    return c;
  }
  void putOnBox(const CheckPtr& c) { standin::relayBoxChecks(relay).put(asReceived(c)); }

  standin::RelayBoxStandIn relay;
  std::set<QString> held;
};

// Feeds one received check at a time to the merge and looks at which object the store holds
// afterwards, then at what was written to the box.
TEST_F(ChecksRemoteTest, MergeRule) {
  struct Case {
    const char* what;
    std::optional<double> localNumber;  // none with noLocal: no local record
    bool noLocal;
    std::optional<DateTime> localMakeUntil;
    std::optional<double> receivedNumber;
    std::optional<DateTime> receivedMakeUntil;
    bool heldByRecovery;
    bool giftPending;
    // replaced means the store now holds the received object itself, ignored means it still holds
    // the local one, and makeUntilOnly means local content with the received make-until.
    enum { replaced, ignored, makeUntilOnly } outcome;
  };
  // A higher number wins: 6 over 5, and 0 over none. At equal numbers the received check wins only
  // if its make-until differs. A lower number, 4 against 5, can bring over its make-until but
  // nothing else. A recovery hold or a pending gift payment blocks even 9 against 5.
  const Case cases[] = {
      {"local 5, received 5 with another make-until", 5, false, kSix, 5, kSeven, false, false, Case::replaced},
      {"local 5, received 5 with the same make-until", 5, false, kSix, 5, kSix, false, false, Case::ignored},
      {"local 5, received 6", 5, false, kSix, 6, kSix, false, false, Case::replaced},
      {"local none, received 0", std::nullopt, false, std::nullopt, 0, std::nullopt, false, false, Case::replaced},
      {"no local record", std::nullopt, true, std::nullopt, 3, std::nullopt, false, false, Case::replaced},
      {"local 5, received 4 with the same make-until", 5, false, kSix, 4, kSix, false, false, Case::ignored},
      {"local 5, received 4 with another make-until", 5, false, kSix, 4, kSeven, false, false, Case::makeUntilOnly},
      {"held by the payment recovery", 5, false, kSix, 9, kSix, true, false, Case::ignored},
      {"local gift payment pending", 5, false, kSix, 9, kSix, false, true, Case::ignored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs an empty store; the restart also drops the relay box and the recovery hook,
    // so they are set up again next.
    ASSERT_NO_FATAL_FAILURE(restart());
    useRelayBoxAndSeams();
    held.clear();
    CheckPtr local;
    if (!c.noLocal) {
      local = makeCheck(QStringLiteral("M"), c.localNumber);
      local->makeUntilDateTime = c.localMakeUntil;
      // A mark that the received check lacks, so the makeUntilOnly row can prove that local
      // content survived.
      local->comments = QStringLiteral("local edit");
      if (c.giftPending) local->fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("r1");
      save(local);
    }
    if (c.heldByRecovery) held.insert(QStringLiteral("M"));
    CheckPtr incoming = received("M", c.receivedNumber, c.receivedMakeUntil);
    // The received check carries the local one's technical name, the name the result is looked up
    // by below.
    incoming->checkTechnicalName = QStringLiteral("M");
    runVoidTask(state->compareAndUpdateLocalChecks({incoming}));
    const CheckPtr now = state->getLocalCheckByTechnicalName(QStringLiteral("M"));
    ASSERT_TRUE(now);
    switch (c.outcome) {
      case Case::replaced:
        // Compares addresses, not contents: the store must hold this very object.
        EXPECT_EQ(now.get(), incoming.get());
        break;
      case Case::ignored:
        EXPECT_EQ(now.get(), local.get());
        break;
      case Case::makeUntilOnly:
        // Only rules out the received object. Whether the local record was changed in place or
        // copied is left open.
        EXPECT_NE(now.get(), incoming.get());
        EXPECT_EQ(now->comments, QStringLiteral("local edit"));  // the local changes stay
        EXPECT_EQ(now->checkOperationNumber, sales::Number(5));
        EXPECT_EQ(now->makeUntilDateTime, kSeven);
        break;
    }
    // Holds for each outcome, ignored ones included: the stored record and the one in memory must
    // agree.
    const Json stored = box(store::boxes::allLocalChecksBox).getJson(storedKey(QStringLiteral("M")));
    EXPECT_EQ(stored, now->toJson());
  }
}

TEST_F(ChecksRemoteTest, ReceivedClosedCurrentCheckClearsThePointer) {
  signInStaff(QStringLiteral("staff1"));
  CheckPtr mine = makeCheck(QStringLiteral("C"), 1);
  runVoidTask(state->setCurrentCheck(mine));
  CheckPtr updated = received("C", 2);
  updated->checkTechnicalName = QStringLiteral("C");
  runVoidTask(state->compareAndUpdateLocalChecks({updated}));
  // Number 2 beats 1, so the store swaps in a new object. The current check has to move along with
  // it, or later edits would go to a record the store no longer holds.
  EXPECT_EQ(state->getCurrentCheck().get(), updated.get());  // still the very record of the store

  // Number 3 beats 2, so the closed check is taken over by the ordinary rule; its closing time is
  // what ends its role as current check.
  CheckPtr closed = received("C", 3);
  closed->checkTechnicalName = QStringLiteral("C");
  closed->closedDateTime = appClock().now();
  runVoidTask(state->compareAndUpdateLocalChecks({closed}));
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  // The stored key is emptied along with the pointer in memory.
  EXPECT_TRUE(currentKeyValue().isNull());
  // Closing clears only the pointer; the check itself stays in the store.
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("C")).get(), closed.get());
}

// Opens the two gates one after the other, so each refusal has a single cause: first the recent
// edit, then the waiting operation.
TEST_F(ChecksRemoteTest, RelayBoxPullIsGatedByQuietTimeAndQueue) {
  putOnBox(received("R", 1));
  state->setLastUpdateTime(appClock().now());
  runVoidTask(state->loadTrellionChecks());
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("R")), nullptr);  // an edit is under 3 s old

  zelmora::testing::awaitCallsBeforeFakeStep();
  // One millisecond past the 3 s quiet time. From here on only the queue can hold the pull back.
  clock.advanceMs(3001);
  // An unsent local change of the same check: the received copy must not overwrite it.
  const PendingOperation unsent = PendingOperation::generateNewPendingOperationV3(
      QStringLiteral("R"), sales::Number(2), QStringLiteral("R"), Json::object(), kTerminal,
      QStringLiteral("UPDATE_CHECK_COMMENT"));
  runVoidTask(state->addToPendingOperationsDurable(unsent));
  runVoidTask(state->loadTrellionChecks());
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("R")), nullptr);  // an operation waits

  // The clock is not moved again, so the removal alone must let the check through.
  runVoidTask(state->removeFromPendingOperations(unsent));
  runVoidTask(state->loadTrellionChecks());
  ASSERT_NE(state->getLocalCheckByTechnicalName(QStringLiteral("R")), nullptr);
  EXPECT_TRUE(state->boxConnectionAlive());
  // The box held a single check and nothing is left to fetch, so the medium pass keeps its time.
  EXPECT_FALSE(mediumPassBroughtForward());
}

TEST_F(ChecksRemoteTest, MoreOnTheRelayBoxBringsTheNextPassForward) {
  // Three checks with two per answer: the first pull brings 2 and leaves 1, the second brings the
  // last.
  standin::relayBoxChecks(relay).batchLimit = 2;
  for (const char* n : {"a", "b", "c"}) putOnBox(received(n, 1));
  runVoidTask(state->loadTrellionChecks());
  EXPECT_EQ(state->getLocalChecks().size(), 2u);
  EXPECT_TRUE(mediumPassBroughtForward());
  // Pushes the pass away again; otherwise the mark of the first pull would still stand and the
  // last expectation could not hold.
  state->setNextMediumSyncAt(appClock().nowUtc().addMinutes(10));
  runVoidTask(state->loadTrellionChecks());
  EXPECT_EQ(state->getLocalChecks().size(), 3u);
  EXPECT_FALSE(mediumPassBroughtForward()) << "nothing more waits";
}

TEST_F(ChecksRemoteTest, UnreachableRelayBoxIsMarked) {
  // The box does reply here, but a 500 on the manifest counts as no connection just the same.
  relay.http().queue("GET", QStringLiteral("/localChecksManifest"), HttpAnswer::json("{}", 500));
  runVoidTask(state->loadTrellionChecks());
  EXPECT_FALSE(state->boxConnectionAlive());
}

TEST_F(ChecksRemoteTest, KitchenPageLimits) {
  startCloud();
  auto& data = standin::cloudChecks(mobile);
  // Sixty checks one minute apart, k00 to k59, with k59 the newest; more than two pages of 24, so
  // older ones remain after both.
  for (int i = 0; i < 60; ++i) {
    CheckPtr c = received(QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0')).toLatin1().constData(), 1);
    c->kitchenSortDateTime = DateTime::utc(2024, 3, 5, 8, 0).addMinutes(i);
    data.kitchenChecks.push_back(asReceived(c));
  }
  // Reads the latest request. A load that sent nothing would show the previous limit, so the
  // ignored load below is proved by counting requests instead.
  auto lastLimit = [&] {
    return mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).last().query.queryItemValue(
        QStringLiteral("limit"));
  };
  runVoidTask(state->loadRecentChecks());
  EXPECT_EQ(lastLimit(), QStringLiteral("24"));  // an empty list asks for 24
  ASSERT_EQ(state->recentChecks().size(), 24u);
  EXPECT_EQ(state->recentChecks()[0]->checkTechnicalName, QStringLiteral("k59"));  // newest first
  EXPECT_TRUE(state->recentChecksHasOlder());

  runVoidTask(state->loadRecentChecks(QStringLiteral("older")));
  EXPECT_EQ(lastLimit(), QStringLiteral("24"));
  // 24 + 24: an older page is added to the list and does not replace it.
  EXPECT_EQ(state->recentChecks().size(), 48u);
  EXPECT_TRUE(state->recentChecksHasNewer());

  runVoidTask(state->loadRecentChecks());  // ignored once an older page was loaded
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).size(), 2);

  // Going back to the head lifts the block, so the plain load after it is sent again.
  runVoidTask(state->loadRecentChecks(QStringLiteral("newer")));
  EXPECT_TRUE(state->recentChecksAtHead());
  EXPECT_FALSE(state->recentChecksHasNewer());
  runVoidTask(state->loadRecentChecks());  // 48 listed: at most 36
  EXPECT_EQ(lastLimit(), QStringLiteral("36"));
  // The reload replaces the list, which shrinks from 48 to 36.
  EXPECT_EQ(state->recentChecks().size(), 36u);
}

TEST_F(ChecksRemoteTest, KitchenInitialReloadLimits) {
  startCloud();
  struct Case {
    int listed;
    const char* limit;
  };
  // The reload asks for as many checks as are listed, held between 24 and 36: 50 gives 36, 10
  // gives 24 and 30 stays 30.
  const Case cases[] = {{50, "36"}, {10, "24"}, {30, "30"}};
  auto& data = standin::cloudChecks(mobile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    data.kitchenChecks.clear();
    for (int i = 0; i < c.listed; ++i) {
      CheckPtr k = received(QStringLiteral("k%1").arg(i).toLatin1().constData(), 1);
      k->kitchenSortDateTime = DateTime::utc(2024, 3, 5, 8, 0).addMinutes(i);
      data.kitchenChecks.push_back(asReceived(k));
    }
    // Clears the pages of the previous row, which would otherwise count towards this row's length.
    state->resetKitchenPagination();
    // Fill the list with the case's length (pages of 36 and the older pages).
    runVoidTask(state->loadRecentChecks());
    while (int(state->recentChecks().size()) < c.listed) runVoidTask(state->loadRecentChecks(QStringLiteral("older")));
    while (state->recentChecksHasNewer()) runVoidTask(state->loadRecentChecks(QStringLiteral("newer")));
    // The newer pages must be loaded to the end before this point: away from the head a plain load
    // is ignored, and the limit read below would belong to an earlier request.
    ASSERT_EQ(int(state->recentChecks().size()), c.listed);
    runVoidTask(state->loadRecentChecks());
    EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).last().query.queryItemValue(
                  QStringLiteral("limit")),
              QString::fromLatin1(c.limit));
  }
}

TEST_F(ChecksRemoteTest, AnswerAfterAResetIsDropped) {
  startCloud();
  auto& data = standin::cloudChecks(mobile);
  CheckPtr k = received("old_org", 1);
  k->kitchenSortDateTime = DateTime::utc(2024, 3, 5, 8, 0);
  data.kitchenChecks.push_back(asReceived(k));
  // The delay keeps the answer back, so the reset can happen while the request is under way.
  mobile.http().queue("GET", QStringLiteral("/checksForKitchenV2"),
                        HttpAnswer{.status = 200,
                                   .body = QByteArray::fromStdString(
                                       Json{{"statusCode", 200}, {"checks", {asReceived(k)}}}.dump()),
                                   .delayMs = 300});
  bool done = false;
  // Named: the coroutine reads its captures after the statement that starts it.
  auto body = [&]() -> QCoro::Task<void> {
    co_await state->loadRecentChecks();
    done = true;
  };
  auto task = body();
  // Waits until the request has arrived. A reset before that would leave no outdated answer to
  // drop.
  ASSERT_TRUE(waitUntil([&] { return !mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).isEmpty(); }));
  const qint64 generation = state->recentChecksGeneration();
  state->resetKitchenPagination();  // the organization was switched
  EXPECT_GT(state->recentChecksGeneration(), generation);
  // Lets the late answer come in and the coroutine finish; the checks after it would prove nothing
  // earlier, and the coroutine still refers to done.
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(state->recentChecks().empty());
  // A dropped answer must not mark the list as loaded either.
  EXPECT_FALSE(state->recentChecksLoaded());
}

TEST_F(ChecksRemoteTest, KitchenPageTiesAreOrderedByIdGreaterFirst) {
  startCloud();
  auto& data = standin::cloudChecks(mobile);
  // All three share one sort time and are stored as a, c, b, neither rising nor falling, so the
  // order c, b, a can only come from sorting by id.
  for (const char* n : {"a", "c", "b"}) {
    CheckPtr k = received(n, 1);
    k->kitchenSortDateTime = DateTime::utc(2024, 3, 5, 8, 0);
    data.kitchenChecks.push_back(asReceived(k));
  }
  runVoidTask(state->loadRecentChecks());
  ASSERT_EQ(state->recentChecks().size(), 3u);
  EXPECT_EQ(state->recentChecks()[0]->id, QStringLiteral("id_c"));
  EXPECT_EQ(state->recentChecks()[2]->id, QStringLiteral("id_a"));
}

TEST_F(ChecksRemoteTest, FallbackRestoreReportsItsOutcome) {
  startCloud();
  auto& data = standin::cloudChecks(mobile);
  data.fallbackChecks = {asReceived(received("f1", 2)), asReceived(received("f2", 2))};
  // Local number 7 beats the file's 2, so f2 counts as received but not as merged: 2 received, 1
  // merged.
  save(makeCheck(QStringLiteral("f2"), 7));  // newer locally: kept

  auto outcome = runTask(state->loadChecksFallbackFromRemote());
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->ok()) << outcome->detail.toStdString();
  EXPECT_EQ(outcome->received, 2);
  EXPECT_EQ(outcome->merged, 1);
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("f2"))->checkOperationNumber, sales::Number(7));

  // Unsent local changes are never overwritten.
  data.fallbackChecks = {asReceived(received("f3", 2))};
  // An entry in the box is enough to refuse the restore, even though its value is just null.
  runVoidTask(box(store::boxes::pendingOperationsBox).safePut(QStringLiteral("T1_op"), store::Value::fromJson(Json{})));
  outcome = runTask(state->loadChecksFallbackFromRemote());
  EXPECT_EQ(outcome->failure, checks::FallbackRestoreFailure::operationsQueued);
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("f3")), nullptr);
  // Removed so that the next refusal comes from the recent edit alone.
  runVoidTask(box(store::boxes::pendingOperationsBox).safeDelete(QStringLiteral("T1_op")));

  state->setLastUpdateTime(appClock().now());
  outcome = runTask(state->loadChecksFallbackFromRemote());
  EXPECT_EQ(outcome->failure, checks::FallbackRestoreFailure::localEditRecent);

  zelmora::testing::awaitCallsBeforeFakeStep();
  // Past the quiet time, so the restore gets as far as asking the cloud, which now has no file.
  clock.advanceMs(3001);
  data.fallbackHasFile = false;
  outcome = runTask(state->loadChecksFallbackFromRemote());
  EXPECT_EQ(outcome->failure, checks::FallbackRestoreFailure::loadFailed);
  EXPECT_FALSE(outcome->detail.isEmpty());
}

TEST_F(ChecksRemoteTest, CustomerDisplayFollowsTheActiveCheck) {
  runVoidTask(box(store::boxes::cloudInformationBox).safePut(QStringLiteral("displayModeTerminalId"),
                                                             store::Value("T9")));
  // Kept under the terminal id stored above; the display asks for the check of that terminal.
  standin::relayBoxChecks(relay).activeCheckByTerminal[QStringLiteral("T9")] = asReceived(received("shown", 1));
  runVoidTask(state->_syncActiveCheck());
  ASSERT_TRUE(state->displayedActiveCheck());
  EXPECT_EQ(state->displayedActiveCheck()->id, QStringLiteral("id_shown"));
  EXPECT_TRUE(state->activeCheckChanged());

  // The mark stays set until cleared, so it is cleared here to show that the failed pass does not
  // set it.
  state->clearActiveCheckChanged();
  relay.http().queue("GET", QStringLiteral("/localCheckActiveForTerminal"), HttpAnswer::json("{}", 500));
  runVoidTask(state->_syncActiveCheck());
  EXPECT_TRUE(state->displayedActiveCheck());  // a failed request keeps what is shown
  EXPECT_FALSE(state->activeCheckChanged());
}


TEST_F(ChecksRemoteTest, RelayBoxComesFromTheDeviceList) {
  restart();  // a fresh state object without devices
  auto device = [](const char* type, const char* org, int port) {
    auto d = std::make_shared<sales::PrinterDevice>();
    d->type = QString::fromLatin1(type);
    d->organizationId = QString::fromLatin1(org);
    d->ipAddress = QStringLiteral("127.0.0.1");
    d->port = port;
    return d;
  };
  const int closedPort = 1;  // nothing listens there
  // Two checks with one per answer: after the first pull one still waits, which the later steps
  // rely on.
  putOnBox(received("D", 1));
  putOnBox(received("E", 1));
  standin::relayBoxChecks(relay).batchLimit = 1;

  state->setDevices({device("TRELLION", "org1", relay.port()), device("TRELLION", "org2", relay.port()),
                     device("KKT", "org1", relay.port())});
  runVoidTask(state->loadTrellionChecks());
  EXPECT_EQ(state->getLocalChecks().size(), 1u) << "the organization's relay box answers";
  EXPECT_TRUE(state->boxConnectionAlive());
  EXPECT_EQ(state->nextMediumSyncAt(), appClock().nowUtc()) << "more changes wait: the next pass is due now";

  // With several of the organization's relay boxes the last one listed is asked.
  state->setDevices({device("TRELLION", "org1", relay.port()), device("TRELLION", "org1", closedPort)});
  runVoidTask(state->loadTrellionChecks());
  // The first box listed works and still has a check to give, so asking it would make the count 2.
  // Staying at 1 shows that the closed port was asked.
  EXPECT_EQ(state->getLocalChecks().size(), 1u);
  EXPECT_FALSE(state->boxConnectionAlive());

  state->setDevices({device("TRELLION", "org2", relay.port())});
  // The failed pull left this false. Set to true by hand, it stays true only if no connection is
  // tried.
  state->setBoxConnectionAlive(true);
  runVoidTask(state->loadTrellionChecks());
  EXPECT_EQ(state->getLocalChecks().size(), 1u) << "another organization's relay box is not ours";
  EXPECT_TRUE(state->boxConnectionAlive());
}

}  // namespace
}  // namespace zelmora::testing
