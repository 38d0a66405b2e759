// The small pass's two relay-box steps against the relay-box stand-in: which
// local shifts stay, go or are protected, when a reply is not taken, and the
// transactions of the open shifts.

#include "shift_sync/shift_sync_fixture.h"

#include "services/shifts/shifts_repository.h"
#include "support/fake_clock_drive.h"

using namespace zelmora;
using namespace zelmora::testing;
using standin::HttpAnswer;
using standin::jsonAnswer;

namespace {

class RelayBoxReconciliation : public ShiftSyncFixture {
 protected:
  // The store holds A, B and C of unit bu1 and a shift of another organization.
  void storeABC() {
    for (const char* n : {"A", "B", "C"}) storeShift(QString::fromLatin1(n), QStringLiteral("bu1"), clock.nowUtc());
    // X is kept under the key "other-org_X". storedShiftNames() does not list it, so the expected
    // lists below name this organization's shifts alone.
    storeShift(QStringLiteral("X"), QStringLiteral("bu1"), clock.nowUtc(), QStringLiteral("other-org"));
  }
  // A fresh start of a signed-in terminal whose store holds A, B and C (and
  // X), its relay box the stand-in when `withRelayBox`.
  void startWithABC(bool withRelayBox = true) {
    ASSERT_NO_FATAL_FAILURE(restart());
    signInTerminal();
    // The steps send the cloud prefix and refuse replies that carry another one, so it has to be
    // loaded before a step runs.
    state->loadCloudPrefixFromStorage();
    if (withRelayBox) useRelayBox();
    storeABC();
  }
};

}  // namespace

TEST_F(RelayBoxReconciliation, LocalShiftsFollowTheRelayBox) {
  struct Case {
    const char* what;
    std::vector<QString> doNotSyncIds;
    bool doNotSyncAtAll;
    std::vector<QString> left;
  };
  // B leaves although the box knows it, because it is closed there; C leaves because the box does
  // not know it at all. A protected name is neither deleted nor overwritten, even when the box
  // lists that shift as open, as in the third case.
  const Case cases[] = {
      {"A open, B closed, C unknown: only A stays", {}, false, {"A"}},
      {"C protected: it stays untouched", {"C"}, false, {"A", "C"}},
      {"A protected as well: it is not written", {"A", "C"}, false, {"A", "C"}},
      {"do not sync at all: nothing changes", {}, true, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithABC();
    // Taken after the fresh start and before the step, so that a protected shift can be compared
    // as a whole with what it was.
    const Json storedA = storedShift(QStringLiteral("A"));
    const Json storedC = storedShift(QStringLiteral("C"));
    boxShifts() = {};
    Json a = shiftJson(QStringLiteral("A"));
    a["startedBy"] = "на кассе 2";  // the box's copy differs from the local one
    boxShifts().putShift(a);
    boxShifts().putShift(closedJson(QStringLiteral("B")));
    boxShifts().doNotSyncIds = c.doNotSyncIds;
    boxShifts().doNotSyncAtAll = c.doNotSyncAtAll;
    ASSERT_NO_FATAL_FAILURE(runShiftStep());
    EXPECT_EQ(storedShiftNames(), c.left);
    EXPECT_EQ(box(store::boxes::currentShiftsBox).getJson(QStringLiteral("other-org_X")).is_object(), true)
        << "another organization's entry is never touched";
    const bool aProtected = std::find(c.doNotSyncIds.begin(), c.doNotSyncIds.end(), "A") != c.doNotSyncIds.end();
    if (c.doNotSyncAtAll || aProtected) {
      EXPECT_EQ(storedShift(QStringLiteral("A")), storedA);
    } else {
      EXPECT_EQ(storedShift(QStringLiteral("A"))["startedBy"], "на кассе 2");
    }
    if (std::find(c.left.begin(), c.left.end(), "C") != c.left.end()) {
      EXPECT_EQ(storedShift(QStringLiteral("C")), storedC);
    }
  }
  // The names asked are the same in each case, since protection is known only from the reply. X is
  // missing because it belongs to another organization.
  const Json body = lastBoxBody("/shiftCheckStateWithInformationForTerminal");
  EXPECT_EQ(body, Json::parse(R"({"shiftTechnicalNames":["A","B","C"],"organizationId":"demo-org-1","cloudPrefix":"demo"})"));
}

TEST_F(RelayBoxReconciliation, RepliesThatAreNotTakenChangeNothing) {
  struct Case {
    const char* what;
    std::optional<HttpAnswer> scripted;  // none: no relay box in the device list
  };
  // Taken as it stands, this reply would delete B and C. Finding all three shifts afterwards
  // therefore shows that the reply was refused.
  const Json listsOnlyA = Json{{"openedShifts", Json::array({shiftJson(QStringLiteral("A"))})},
                               {"doNotSyncIds", Json::array()},
                               {"doNotSyncAtAll", false}};
  auto without = [&](const char* key) {
    Json j = listsOnlyA;
    j.erase(key);
    return j;
  };
  auto withIds = [&](Json ids) {
    Json j = listsOnlyA;
    j["doNotSyncIds"] = std::move(ids);
    return j;
  };
  HttpAnswer silent = jsonAnswer(listsOnlyA);
  silent.neverAnswer = true;
  const Case cases[] = {
      {"status 500", jsonAnswer(Json{{"error", "INTERNAL"}}, 500)},
      {"an error in a 200 reply", jsonAnswer(Json{{"error", "BUSY"}, {"openedShifts", Json::array()}})},
      {"no openedShifts", jsonAnswer(without("openedShifts"))},
      {"no doNotSyncIds", jsonAnswer(without("doNotSyncIds"))},
      {"a doNotSyncIds entry that is not a text", jsonAnswer(withIds(Json::array({1})))},
      {"an unreadable shift", jsonAnswer(Json{{"openedShifts", Json::array({Json{{"cloudPrefix", "demo"}}})},
                                              {"doNotSyncIds", Json::array()}})},
      {"not JSON", HttpAnswer::text("<html>")},
      {"no answer within 5 s", silent},
      {"no relay box of the organization", std::nullopt},
  };
  // Keeps the count from the start of the latest round. The check after the loop relies on the
  // case without a relay box being the last in the table.
  int requestsBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithABC(false);
    requestsBefore = boxRequests("/shiftCheckStateWithInformationForTerminal");
    if (c.scripted) {
      useRelayBox();
      relay.http().queue("POST", QStringLiteral("/shiftCheckStateWithInformationForTerminal"), *c.scripted);
    } else {
      useRelayBox(QStringLiteral("other-org"));
    }
    QCoro::Task<void> step = state->checkCurrentShiftsTrellionStateAndPerformChanges();
    // The request has to be on its way before the fake clock moves, otherwise the jump would come
    // before the wait it is meant to end. 5001 ms is just past the 5 s limit.
    if (c.scripted && c.scripted->neverAnswer) {
      pumpEvents(std::chrono::milliseconds(30));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(5001);
    }
    // A refused reply is not an error for the caller: the task still completes normally.
    ASSERT_TRUE(runVoidTask(std::move(step)));
    EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"A", "B", "C"}));
  }
  EXPECT_EQ(boxRequests("/shiftCheckStateWithInformationForTerminal"), requestsBefore)
      << "without a relay box of the organization nothing is asked";
}

// A reply naming a shift or transaction of another cloud or organization is
// the box answering for someone else: the whole reply counts as failed.
TEST_F(RelayBoxReconciliation, RepliesWithAnotherScopeAreRefusedWhole) {
  struct Case {
    const char* what;
    const char* org;
    const char* prefix;
  };
  const Case cases[] = {
      {"another organization", "other-org", "demo"},
      {"another cloud", standin::demo::organizationId, "other-cloud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithABC();
    // A is in the right scope, and B and C are not listed. Leaving out D and applying the rest
    // would still delete B and C, so their survival shows that the whole reply was refused.
    Json reply = Json{{"openedShifts", Json::array({shiftJson(QStringLiteral("A")),
                                                    shiftJson(QStringLiteral("D"), "bu2", c.org, c.prefix)})},
                      {"doNotSyncIds", Json::array()},
                      {"doNotSyncAtAll", false}};
    relay.http().queue("POST", QStringLiteral("/shiftCheckStateWithInformationForTerminal"), jsonAnswer(reply));
    ASSERT_NO_FATAL_FAILURE(runShiftStep());
    EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"A", "B", "C"})) << "B and C were not deleted, D not added";

    Json transactions = Json{{"transactions", Json::array({transactionJson("t1", "A", 100, "in"),
                                                           transactionJson("t2", "A", 50, "out", c.org, c.prefix)})}};
    relay.http().queue("POST", QStringLiteral("/transaction"), jsonAnswer(transactions));
    ASSERT_NO_FATAL_FAILURE(runTransactionStep());
    EXPECT_TRUE(storedTransaction(QStringLiteral("t1")).is_null()) << "not even the transaction of the right scope";
    EXPECT_TRUE(state->getLocalTransactions().empty());
  }
}

TEST_F(RelayBoxReconciliation, StoredCloudNumberSurvivesTheBoxsCopy) {
  Json stored = shiftJson(QStringLiteral("A"));
  stored["shiftNumber"] = 41;
  stored["shiftNumberSource"] = "cloud";
  putShiftJson(kShiftsOrg + u"_A", stored);
  // The box's copy has no number but a total of 300. Seeing both 41 and 300 afterwards shows that
  // the copy was written with the number carried over, not that the reply was ignored.
  Json fromBox = shiftJson(QStringLiteral("A"));
  fromBox["totalTransactionsIn"] = 300;
  boxShifts().putShift(fromBox);
  ASSERT_NO_FATAL_FAILURE(runShiftStep());
  const Json now = storedShift(QStringLiteral("A"));
  EXPECT_EQ(now["shiftNumber"], 41);
  EXPECT_EQ(now["shiftNumberSource"], "cloud");
  EXPECT_EQ(now["totalTransactionsIn"], 300);

  // A number without the cloud's mark is not one to keep.
  stored["shiftNumberSource"] = nullptr;
  putShiftJson(kShiftsOrg + u"_A", stored);
  // The same copy arrives again, and this time its missing number replaces the unmarked 41.
  ASSERT_NO_FATAL_FAILURE(runShiftStep());
  EXPECT_TRUE(storedShift(QStringLiteral("A"))["shiftNumber"].is_null());
}

// The reply is as old as its request: a shift that appeared locally meanwhile
// is not in it and must stay; a local change under 3 s old or a queued
// operation drops the reply.
TEST_F(RelayBoxReconciliation, ChangesDuringTheRequestAreNotUndone) {
  storeShift(QStringLiteral("A"), QStringLiteral("bu1"), clock.nowUtc());
  // An empty list of opened shifts is a valid reply, and doNotSyncAtAll may be absent. Once
  // applied, it deletes the shifts that were asked about, here A.
  HttpAnswer late = jsonAnswer(Json{{"openedShifts", Json::array()}, {"doNotSyncIds", Json::array()}});
  late.delayMs = 300;
  relay.http().queue("POST", QStringLiteral("/shiftCheckStateWithInformationForTerminal"), late);
  QCoro::Task<void> step = state->checkCurrentShiftsTrellionStateAndPerformChanges();
  // The names are fixed when the request is made, so this wait places D's arrival between request
  // and reply.
  pumpEvents(std::chrono::milliseconds(50));
  storeShift(QStringLiteral("D"), QStringLiteral("bu2"), clock.nowUtc());  // opened and delivered meanwhile
  ASSERT_TRUE(runVoidTask(std::move(step)));
  EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"D"})) << "A was asked about and is gone; D stays";

  // D is now among the asked shifts, so the same empty reply would delete it if it were applied.
  for (bool recentEdit : {true, false}) {
    SCOPED_TRACE(recentEdit ? "a local edit" : "a queued operation");
    relay.http().queue("POST", QStringLiteral("/shiftCheckStateWithInformationForTerminal"), late);
    QCoro::Task<void> again = state->checkCurrentShiftsTrellionStateAndPerformChanges();
    pumpEvents(std::chrono::milliseconds(50));
    if (recentEdit) {
      state->setLastUpdateTime(appClock().now());
    } else {
      queueOperation();
    }
    ASSERT_TRUE(runVoidTask(std::move(again)));
    EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"D"}));
    zelmora::testing::awaitCallsBeforeFakeStep();
    // 3001 ms takes the edit of the first round out of the 3 s window, so that in the second round
    // it is the queued operation that stops the reply.
    clock.advanceMs(3001);
  }
}

// Opening and closing go through the queue to the relay box, which then
// answers from what it received: the local shift stays while open and leaves
// once closed.
TEST_F(RelayBoxReconciliation, OpenedAndClosedShiftsRoundTripThroughTheRelayBox) {
  const auto opened = runTask(state->openShift(unit("bu1"), sales::Number(500)));
  ASSERT_TRUE(opened && *opened);
  state->completePendingOperations();
  awaitDeliveryRun();
  // An operation still in the queue would make the shift step drop the box's reply, so delivery
  // must be over first.
  ASSERT_FALSE(state->pendingOperationsExist());
  ASSERT_NO_FATAL_FAILURE(runShiftStep());
  ASSERT_EQ(storedShiftNames(), (std::vector<QString>{(*opened)->shiftTechnicalName}));
  EXPECT_EQ(storedShift((*opened)->shiftTechnicalName)["startedCash"], 500);

  boxShifts().putShift(shiftJson(QStringLiteral("other-terminal"), "bu2"));
  ASSERT_NO_FATAL_FAILURE(runShiftStep());
  EXPECT_EQ(storedShiftNames().size(), 2u) << "the shift another terminal opened arrives";

  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(4000);
  const auto closed = runTask(state->closeShift((*opened)->makeCopy()));
  ASSERT_TRUE(closed);
  state->completePendingOperations();
  awaitDeliveryRun();
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Four seconds lie beyond the 3 s in which a recent local change drops the reply, so the closing
  // can take effect.
  clock.advanceMs(4000);
  // The box has received the closing and no longer lists the shift as open, so the step deletes it
  // locally. The other terminal's shift is still listed and stays.
  ASSERT_NO_FATAL_FAILURE(runShiftStep());
  EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"other-terminal"}));
}

TEST_F(RelayBoxReconciliation, TransactionsOfTheOpenShiftsAreStoredNeverDeleted) {
  storeShift(QStringLiteral("A"), QStringLiteral("bu1"), clock.nowUtc());
  // The box does not know this transaction, so a step that mirrored the reply would remove it.
  storeTransaction(QStringLiteral("local-only"), 20, QStringLiteral("in"), std::nullopt, clock.now());
  boxShifts().putTransaction(transactionJson("t1", "A", 100, "in"));
  boxShifts().putTransaction(transactionJson("t2", "A", 40.5, "out"));
  // Its shift is not open locally, so the request does not name that shift.
  boxShifts().putTransaction(transactionJson("t3", "closed-elsewhere", 70, "in"));
  ASSERT_NO_FATAL_FAILURE(runTransactionStep());
  EXPECT_EQ(storedTransaction(QStringLiteral("t1"))["amount"], 100);
  EXPECT_EQ(storedTransaction(QStringLiteral("t2"))["amount"], 40.5);
  EXPECT_TRUE(storedTransaction(QStringLiteral("t3")).is_null()) << "the box sends only the asked shifts'";
  EXPECT_FALSE(storedTransaction(QStringLiteral("local-only")).is_null());
  EXPECT_EQ(storedShift(QStringLiteral("A"))["totalTransactionsIn"], 0) << "the totals are not touched";
  const Json body = lastBoxBody("/transaction");
  EXPECT_EQ(body["shiftTechnicalNames"], Json::array({"A"}));
  EXPECT_EQ(body["cloudPrefix"], "demo");
  EXPECT_EQ(body["organizationId"], standin::demo::organizationId);
  EXPECT_TRUE(body["deviceTimezone"].is_string());

  // An unchanged transaction is not written again; a changed one is.
  const qint64 writes = state->reconciliationWrites().writes;
  ASSERT_NO_FATAL_FAILURE(runTransactionStep());
  EXPECT_EQ(state->reconciliationWrites().writes, writes);
  Json changed = transactionJson("t2", "A", 40.5, "out");
  changed["comments"] = "сдача";
  boxShifts().putTransaction(changed);
  // Both transactions come back again, but t2 alone differs, in its comments, so the counter rises
  // by exactly one.
  ASSERT_NO_FATAL_FAILURE(runTransactionStep());
  EXPECT_EQ(state->reconciliationWrites().writes, writes + 1);
  EXPECT_EQ(storedTransaction(QStringLiteral("t2"))["comments"], "сдача");
}
