// The relay payment records: what prepare writes, how a step moves a record
// by the relay box's replies, the commit of an approval, cancellations and
// the background pass with its 300 s rule.

#include "bank_relay_fixture.h"

#include "services/store/hive_write_protector.h"
#include "state/checks/app_state_model_checks.h"
#include "support/fake_clock_drive.h"
#include "utils/async_lock.h"

namespace zelmora::bank::testing {
namespace {

// Takes payment records through prepare, step, cancel and the background pass against a scripted
// relay box, then compares what the step answered with what the store, the pending-operation queue
// and the relay box's request log hold. The script has to be set before the step that will meet
// it, because the reply decides where the record goes. A record's first step sends the start, and
// a later step asks for the status. Prepare also attaches the session, so a test detaches it
// before it expects the pass to touch the record. The state, the store and the fake clock are
// shared through the fixture.
class TrellionRecoveryTest : public BankRelayFixture {
 protected:
  // The drive wraps the step's own optional in a second one. Flattening them makes an empty drive
  // and a step without a record look alike, so one ASSERT_TRUE on the result covers both.
  std::optional<Json> step(const QString& session) { return drive(recovery().step(session)).value_or(std::nullopt); }
  std::vector<PendingOperation> queued() { return state->getPendingOperations(); }
};

TEST_F(TrellionRecoveryTest, PrepareWritesTheTwelveKeysOnceAndAnswersTheSameSessionAfterwards) {
  auto paid = check(QStringLiteral("chk-1"));
  const QString session = prepare(*paid);
  ASSERT_FALSE(session.isEmpty());
  EXPECT_TRUE(recovery().isAttached(session));
  const Json stored = get(keyOf(session));
  std::vector<std::string> keys;
  // The keys are gathered in the record's own order and compared as a vector, so the order in
  // which prepare writes them is checked as well as their names.
  for (auto it = stored.begin(); it != stored.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "checkTechnicalName", "fiscalGroupNumber", "amount", "trellion",
                                            "bankTerminal", "check", "operation", "status", "started", "committed",
                                            "createdDateTime"}));
  EXPECT_EQ(stored["status"], "queued");
  EXPECT_EQ(stored["amount"], 1234.5);
  EXPECT_TRUE(stored["fiscalGroupNumber"].is_number_integer());
  EXPECT_EQ(stored["trellion"]["port"], relayBox.port());
  EXPECT_TRUE(QString::fromStdString(stored["createdDateTime"].get<std::string>()).endsWith(u'Z'));

  // A second payment screen for the same check takes the unfinished session; nothing is written.
  recovery().detach(session);
  // An unchanged entry count shows that no second record was added. The amount shows that the
  // first was not overwritten: the second call offers 99 and the record still says 1234.5.
  const qsizetype before = info().length();
  EXPECT_EQ(prepare(*paid, 99), session);
  EXPECT_EQ(info().length(), before);
  EXPECT_EQ(get(keyOf(session))["amount"], 1234.5);
  EXPECT_TRUE(recovery().isAttached(session));
  // Copies: changing an answer never reaches the store.
  Json copy = *recovery().forCheck(QStringLiteral("chk-1"));
  copy["status"] = "failed";
  EXPECT_EQ(recovery().load(session)->at("status"), "queued");
}

TEST_F(TrellionRecoveryTest, WithoutATerminalIdRecordsUseNullAndThePassDoesNothing) {
  // With no terminal id in the store, the record's key carries the word null in its place. The
  // pass then neither starts the payment nor drops the record, so one record is still pending
  // afterwards.
  runVoidTask(info().safeDelete(store::Key("terminalId")));
  const QString session = prepare(*check(QStringLiteral("chk-n")));
  EXPECT_TRUE(info().containsKey(store::Key(QStringLiteral("trellionCheckPayment_null_") + session)));
  recovery().detach(session);
  driveVoid(recovery().resumePending());
  EXPECT_TRUE(relay->starts.empty());
  EXPECT_EQ(recovery().pending().size(), 1u);
}

TEST_F(TrellionRecoveryTest, TheStartReplyDecidesTheRecordedStatus) {
  struct Case {
    const char* what;
    RelayJson startAnswer;
    int httpStatus;
    const char* status;
  };
  // In the first row the two fields contradict each other: paymentSuccess false gives failed
  // although the status says processing. A reply with neither field leaves the queued that prepare
  // wrote.
  const Case cases[] = {
      {"the bool wins over the status", RelayJson{{"paymentSuccess", false}, {"status", "processing"}}, 200, "failed"},
      {"neither bool nor status", RelayJson{{"statusText", "Ждём"}}, 200, "queued"},
      {"a status in capitals", RelayJson{{"status", "PROCESSING"}, {"statusText", "Вставьте карту"}}, 200, "processing"},
      {"a 500 leaves the record unchanged", RelayJson::object(), 500, "queued"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    relay->script.startAnswer = c.startAnswer;
    relay->script.startHttpStatus = c.httpStatus;
    // Each row needs a check name of its own. With a repeated name prepare would answer the
    // unfinished session of an earlier row, and that row's start would already have been sent.
    const QString session = prepare(*check(QStringLiteral("case-%1").arg(++n)));
    const auto after = step(session);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["status"], c.status);
    // This holds for the 500 row too: a start that was sent counts as started whatever the relay
    // box replied.
    EXPECT_EQ((*after)["started"], true);
    EXPECT_EQ(get(keyOf(session))["status"], c.status);
    EXPECT_EQ(relay->startsOf(session.toStdString()), 1);
  }
  EXPECT_TRUE(relay->statusAsks.empty()) << "a step that started asks nothing";
}

TEST_F(TrellionRecoveryTest, AnApprovalIsWrittenIntoThePaidGroupQueuedAndStoredPaid) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "a closed check" : "an open check");
    relay->script.startAnswer = RelayJson{{"status", "queued"}};
    // The RRN comes as a number here, too large for 32 bits, to show both forms: the record keeps
    // the number, while the paid fiscal group gets the text "412345678901".
    relay->script.statuses = {RelayJson{{"status", "success"}, {"rrn", 412345678901LL}, {"authCode", "A1B2C3"}}};
    auto paid = check(closed ? QStringLiteral("closed-1") : QStringLiteral("open-1"), closed);
    const QString session = prepare(*paid);
    const QString opName = QString::fromStdString(get(keyOf(session))["operation"]["operationTechnicalName"].get<std::string>());
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(5000);
    // This step sends the start and leaves the record queued. The next one asks for the status,
    // gets the approval and carries the commit through before it returns.
    step(session);
    const auto after = step(session);
    ASSERT_TRUE(after);
    const Json& r = *after;
    EXPECT_EQ(r["status"], "success");
    EXPECT_EQ(r["committed"], true);
    EXPECT_EQ(r["pendingLocalCommit"], false);
    EXPECT_EQ(r["rrn"], 412345678901LL) << "kept as replied";
    // Index 1 is fiscal group 2, the one the fixture pays for, which is why committedGroup below
    // finds Json(2) and not Json(1).
    const Json& group = r["check"]["fiscalGroups"][1];
    EXPECT_EQ(group["bankPaymentRRN"], "412345678901") << "the paid group holds it as text";
    EXPECT_EQ(group["bankPaymentAuthCode"], "A1B2C3");
    // The unpaid group may lack the key or hold null. The contains test has to come first, because
    // indexing a const Json with a missing key is undefined.
    EXPECT_FALSE(r["check"]["fiscalGroups"][0].contains("bankPaymentRRN") &&
                 !r["check"]["fiscalGroups"][0]["bankPaymentRRN"].is_null());
    // The first 16 characters of an ISO time end at the minute, so the seconds between the commit
    // and this reading are not compared.
    const std::string now = clock.nowUtc().toIso8601().toStdString();
    EXPECT_EQ(r["operation"]["localCreatedDateTime"].get<std::string>().substr(0, 16), now.substr(0, 16));
    // The operation carries its own copy of the check, taken when the payment was prepared. It
    // must be replaced by the approved check, or the queue would deliver one without the RRN.
    EXPECT_EQ(r["operation"]["operationData"]["check"], r["check"]);
    if (closed) {
      EXPECT_EQ(r["check"]["closedDateTime"], r["operation"]["localCreatedDateTime"]) << "re-dated with the same now";
    } else {
      EXPECT_TRUE(r["check"]["closedDateTime"].is_null());
    }
    // The queue holds the operation under its own key, with the approved check.
    const auto ops = queued();
    // The operation is looked up by name rather than by position, as the queue can still hold the
    // one from the loop's first turn.
    const auto found = std::find_if(ops.begin(), ops.end(), [&](const PendingOperation& op) { return op.operationTechnicalName == opName; });
    ASSERT_NE(found, ops.end());
    EXPECT_EQ((*found->operationData)["check"]["fiscalGroups"][1]["bankPaymentRRN"], "412345678901");
    const auto local = state->getLocalCheckByTechnicalName(paid->checkTechnicalName);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->fiscalGroups[1]->bankPaymentRRN, QStringLiteral("412345678901"));
    EXPECT_FALSE(recovery().forCheck(paid->checkTechnicalName)) << "a committed record no longer holds the check";
    // The commit frees the check but the record remembers its group. A further prepare for group 2
    // therefore answers the old session instead of opening a second charge.
    EXPECT_TRUE(recovery().committedGroup(paid->checkTechnicalName, Json(2)));
    EXPECT_FALSE(recovery().committedGroup(paid->checkTechnicalName, Json(1)));
    EXPECT_EQ(prepare(*paid), session) << "the committed payment of that group is not taken twice";
  }
}

TEST_F(TrellionRecoveryTest, ALostSessionIsStartedAgainAsAPurchaseWithoutTheOriginalRrn) {
  relay->script.startAnswer = RelayJson{{"status", "queued"}};
  // Status requests are answered with "not found" until two starts have arrived. The second step
  // asks once, learns that the session is unknown and sends the start again within the same step:
  // two starts, one status request.
  relay->script.notFoundUntilStarts = 2;  // the relay box forgot the first start
  const QString session = prepare(*check(QStringLiteral("lost-1")));
  step(session);
  const auto after = step(session);
  ASSERT_EQ(relay->starts.size(), 2u);
  EXPECT_EQ(relay->statusAsksOf(session.toStdString()), 1);
  EXPECT_EQ(relay->starts[0], relay->starts[1]) << "the same start";
  EXPECT_EQ(relay->starts[1]["tag"], "PUR");
  EXPECT_FALSE(relay->starts[1]["check"].contains("bankPaymentRRN"));
  EXPECT_EQ(relay->starts[1]["sessionId"], session.toStdString());
  EXPECT_EQ(relay->starts[1]["operationAmount"], 1234.5);
  EXPECT_EQ(relay->starts[1]["asyncStateMachine"], true);
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)["status"], "queued");
}

TEST_F(TrellionRecoveryTest, AFiscalGroupTheCheckLacksLeavesTheRecordToTheNextStep) {
  // An approval in the start reply leads straight to the commit, with no status request in
  // between.
  relay->script.startAnswer = RelayJson{{"paymentSuccess", true}, {"rrn", "1"}};
  auto paid = check(QStringLiteral("short-1"));
  paid->fiscalGroups.pop_back();  // no group 2
  const QString session = prepare(*paid);
  const auto after = step(session);
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)["status"], "queued") << "the stored record as it was before the failing write";
  // The started mark is stored apart from the approval, so it stays when the approval cannot be
  // written. The committing mark is cleared on the failure, which leaves the session free for
  // another step.
  EXPECT_EQ((*after)["started"], true);
  EXPECT_FALSE(recovery().committing(session));
  EXPECT_TRUE(queued().empty());
}

TEST_F(TrellionRecoveryTest, CancelQueuesTheStopAndIsRefusedOnceThePaymentIsApproved) {
  // An unfinished record: the cancellation is queued, then the record fails.
  const QString open = prepare(*check(QStringLiteral("c-1")));
  // No step has run yet, so this cancels a payment the relay box never heard of. The stop is
  // queued all the same, and no start may follow it.
  EXPECT_TRUE(*drive(recovery().cancel(open)));
  // The cancellation is an entry of its own that includes the device, so it does not depend on the
  // payment record to know which relay box to address.
  const Json task = get(QStringLiteral("sberCancellation_") + open);
  EXPECT_EQ(task["kind"], "trellion");
  EXPECT_EQ(task["device"]["port"], relayBox.port());
  EXPECT_EQ(get(keyOf(open))["status"], "failed");
  EXPECT_EQ(get(keyOf(open))["cancellationRequested"], true);
  // A session without a record answers true: there is no approval that could refuse the
  // cancellation.
  EXPECT_TRUE(*drive(recovery().cancel(QStringLiteral("unknown-session"))));
  EXPECT_TRUE(relay->starts.empty());
  EXPECT_EQ(step(open)->at("status"), "failed") << "a failed record is never stepped again";
  EXPECT_TRUE(relay->starts.empty());

  // An approved record is never cancelled.
  relay->script.startAnswer = RelayJson{{"paymentSuccess", true}, {"rrn", "777"}};
  const QString approved = prepare(*check(QStringLiteral("c-2")));
  step(approved);
  EXPECT_FALSE(*drive(recovery().cancel(approved)));
  EXPECT_EQ(get(keyOf(approved))["status"], "success");
  EXPECT_FALSE(info().containsKey(store::Key(QStringLiteral("sberCancellation_") + approved)));
}

TEST_F(TrellionRecoveryTest, CancelIsRefusedWhileTheApprovalIsBeingCommitted) {
  relay->script.startAnswer = RelayJson{{"paymentSuccess", true}, {"rrn", "555"}};
  auto paid = check(QStringLiteral("c-3"));
  const QString session = prepare(*paid);
  // The queue's write of the operation waits behind this lock.
  auto guard = holdQueueWriteOf(session);
  ASSERT_TRUE(guard);
  auto stepping = std::make_shared<std::optional<Json>>();
  bool done = false;
  // The coroutine takes all it needs as parameters, which are copied into its frame, and captures
  // nothing. The flag is a plain pointer to the test's local, so the test waits for it before it
  // reads the shared result.
  auto run = [](TrellionPaymentRecovery* r, QString s, std::shared_ptr<std::optional<Json>> out, bool* flag) -> QCoro::Task<void> {
    *out = co_await r->step(s);
    *flag = true;
  };
  auto task = run(&recovery(), session, stepping, &done);
  // The cancellation must not begin before the commit has. Any earlier it would meet an unfinished
  // record and succeed.
  ASSERT_TRUE(advanceUntil([&] { return recovery().committing(session); }));
  EXPECT_FALSE(*drive(recovery().cancel(session)));
  EXPECT_FALSE(info().containsKey(store::Key(QStringLiteral("sberCancellation_") + session)));
  // The step cannot finish while the lock is held, so the release has to come before the wait for
  // done.
  guard->release();
  ASSERT_TRUE(advanceUntil([&] { return done; }));
  ASSERT_TRUE(*stepping);
  EXPECT_EQ((**stepping)["committed"], true);
  EXPECT_FALSE(recovery().committing(session));
}

TEST_F(TrellionRecoveryTest, ACancellationBeginningDuringTheStatusWaitWins) {
  relay->script.startAnswer = RelayJson{{"status", "queued"}};
  const QString session = prepare(*check(QStringLiteral("w-1")));
  step(session);
  relay->script.statuses = {RelayJson{{"paymentSuccess", true}, {"rrn", "9"}}};
  standin::HttpAnswer slow = standin::jsonAnswer(RelayJson{{"paymentSuccess", true}, {"rrn", "9"}});
  slow.delayMs = 300;
  // This answer is served in place of the scripted one and holds the step in its status request
  // for 300 ms, the gap in which the cancellation has to land.
  relayBox.http().queue("GET", QStringLiteral("/sberPaymentStatus"), slow);
  auto answer = std::make_shared<std::optional<Json>>();
  bool done = false;
  auto run = [](TrellionPaymentRecovery* r, QString s, std::shared_ptr<std::optional<Json>> out, bool* flag) -> QCoro::Task<void> {
    *out = co_await r->step(s);
    *flag = true;
  };
  auto task = run(&recovery(), session, answer, &done);
  // The request has reached the HTTP server, but the script has not logged it because the queued
  // answer took it. At this point the step is waiting for the reply.
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 0 && relayBox.http().requestsTo(QStringLiteral("/sberPaymentStatus")).size() == 1; }, 1));
  auto cancelled = drive(recovery().cancel(session), 1);
  ASSERT_TRUE(advanceUntil([&] { return done; }, 5));
  EXPECT_TRUE(*cancelled);
  ASSERT_TRUE(*answer);
  // The step must look at the stored record again after the wait. If it trusted what it read
  // before the request, the approval would overwrite the cancellation.
  EXPECT_EQ((**answer)["status"], "failed") << "the late approval is not written";
  EXPECT_EQ(get(keyOf(session))["status"], "failed");
  EXPECT_TRUE(queued().empty());
}

TEST_F(TrellionRecoveryTest, ForCheckSkipsASessionWithAQueuedCancellation) {
  const QString session = prepare(*check(QStringLiteral("q-1")));
  EXPECT_TRUE(recovery().forCheck(QStringLiteral("q-1")));
  EXPECT_TRUE(state->isCheckPaymentPending(QStringLiteral("q-1")));
  // The task is put into the store directly, without cancel(), so the record itself is still
  // queued. It is the task alone that makes forCheck pass over the session.
  put(QStringLiteral("sberCancellation_") + session, Json{{"sessionId", session.toStdString()}, {"state", "pending"}});
  EXPECT_FALSE(recovery().forCheck(QStringLiteral("q-1")));
  EXPECT_FALSE(state->isCheckPaymentPending(QStringLiteral("q-1")));
  EXPECT_EQ(step(session)->at("status"), "failed") << "the queued cancellation fails the record";
}

TEST_F(TrellionRecoveryTest, AnUnfinishedRecordRefusesEditsOfItsCheck) {
  auto paid = check(QStringLiteral("e-1"));
  runVoidTask(state->updateInLocalChecks(paid, true));
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  EXPECT_TRUE(state->canEditCheckPrices(*paid));
  const QString session = prepare(*paid);
  // Edits are refused from prepare on, before any start has been sent.
  EXPECT_FALSE(state->canEditCheckPrices(*paid));
  step(session);
  EXPECT_TRUE(state->isCheckPaymentPending(QStringLiteral("e-1")));
  EXPECT_ANY_THROW(runVoidTask(state->markCheckDeleted(paid->makeCopy()))) << "money may be on its way";
  relay->script.statuses = {RelayJson{{"status", "failed"}, {"statusText", "Отказ"}}};
  EXPECT_EQ(step(session)->at("status"), "failed");
  EXPECT_FALSE(state->isCheckPaymentPending(QStringLiteral("e-1")));
  EXPECT_TRUE(state->canEditCheckPrices(*paid));
}

TEST_F(TrellionRecoveryTest, ThePassCancelsAtThreeHundredSecondsAndForgetsWhatIsSettled) {
  struct Case {
    const char* name;
    qint64 ageMs;         // -1: an unparsable creation time
    const char* status;
    bool committed;
    bool closedCheck;
    bool attached;
    bool cancelled;       // a cancellation task was queued
    bool kept;
  };
  const Case cases[] = {
      // The clock moves on while the pass runs (20 ms a turn, many turns on a loaded machine): ten
      // seconds short of the bound, where a second short was taken for old behind a slow disk.
      {"young", 290000, "processing", false, false, false, false, true},
      {"old", 300000, "processing", false, false, false, true, false},
      {"undated", -1, "processing", false, false, false, false, true},
      {"attached old", 400000, "processing", false, false, true, false, true},
      {"failed", 1000, "failed", false, false, false, false, false},
      {"committed closed", 1000, "success", true, true, false, false, false},
      {"committed open", 1000, "success", true, false, false, false, true},
  };
  // The sessions below are marked as started by hand and the relay box never saw a start for them.
  // Zero lets it answer their status requests instead of reporting them as not found.
  relay->script.notFoundUntilStarts = 0;
  relay->script.statuses = {RelayJson{{"status", "processing"}}};
  std::map<std::string, QString> sessions;
  for (const Case& c : cases) {
    auto paid = check(QString::fromLatin1(c.name).replace(u' ', u'-'), c.closedCheck);
    const QString session = prepare(*paid);
    // Prepare attached the session, and the pass leaves attached records to their screen:
    // "attached old" is 400 s old and is still neither asked about nor cancelled.
    if (!c.attached) recovery().detach(session);
    Json r = get(keyOf(session));
    // The record is rewritten in place to give it the row's age and state. The bound is inclusive:
    // 300000 ms is cancelled, 290000 ms is not, and a time that cannot be parsed never counts as
    // old.
    r["createdDateTime"] = c.ageMs < 0 ? "yesterday" : isoAgo(c.ageMs).toStdString();
    r["status"] = c.status;
    r["started"] = true;
    r["committed"] = c.committed;
    put(keyOf(session), r);
    sessions[c.name] = session;
  }
  driveVoid(recovery().resumePending());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString session = sessions[c.name];
    // "old" loses its record in the same pass that queues its cancellation, and the task outlives
    // it. "committed open" keeps its record because its check is not closed yet.
    EXPECT_EQ(info().containsKey(store::Key(keyOf(session))), c.kept);
    EXPECT_EQ(info().containsKey(store::Key(QStringLiteral("sberCancellation_") + session)), c.cancelled);
    const bool asked = relay->statusAsksOf(session.toStdString()) > 0;
    // This leaves "young" and "undated" as the rows that are asked about. An old record is
    // cancelled without a last status request.
    EXPECT_EQ(asked, !c.attached && !c.committed && c.status != std::string("failed") && !c.cancelled);
  }
  EXPECT_FALSE(recovery().resuming());
}

TEST_F(TrellionRecoveryTest, ACheckPaymentSurvivesARestartAndThePassCommitsIt) {
  relay->script.startAnswer = RelayJson{{"status", "queued"}};
  auto paid = check(QStringLiteral("r-1"), true);
  runVoidTask(state->updateInLocalChecks(paid, true));
  const QString session = prepare(*paid);
  step(session);  // the sheet started it, then the terminal went down
  // A restart: a new state object over the same store.
  state.reset();
  // The session was never detached, yet the pass below takes it up: attachment lives in memory and
  // ends with the old state, while the record is in the store.
  state = std::make_unique<AppStateModel>();
  AppStateModel::setInstance(state.get());
  state->loadCloudPrefixFromStorage();
  state->setDevices({terminal, trellion});
  runVoidTask(state->loadLocalChecksFromStorage());
  EXPECT_TRUE(state->isCheckPaymentPending(QStringLiteral("r-1")));
  relay->script.statuses = {RelayJson{{"status", "success"}, {"rrn", "RRN-42"}, {"authCode", "42"}}};
  driveVoid(recovery().resumePending());
  EXPECT_FALSE(info().containsKey(store::Key(keyOf(session)))) << "committed with a closed check: forgotten";
  const auto local = state->getLocalCheckByTechnicalName(QStringLiteral("r-1"));
  ASSERT_TRUE(local);
  EXPECT_EQ(local->fiscalGroups[1]->bankPaymentRRN, QStringLiteral("RRN-42"));
  EXPECT_EQ(queued().size(), 1u);
  EXPECT_FALSE(state->isCheckPaymentPending(QStringLiteral("r-1")));
  // The stored started mark makes the pass ask for the status rather than send a second start.
  EXPECT_EQ(relay->startsOf(session.toStdString()), 1);
}

TEST_F(TrellionRecoveryTest, TheSmallPassStartsTheRecovery) {
  relay->script.startAnswer = RelayJson{{"status", "queued"}};
  runVoidTask(info().safePut(store::Key("terminalToken"), store::Value(QStringLiteral("token"))));
  const QString session = prepare(*check(QStringLiteral("s-1")));
  recovery().detach(session);
  // The synchronization is not awaited. The test needs it to run just far enough for the relay box
  // to see the start.
  auto tick = state->synchronizeNewData(nullptr, QStringLiteral("terminal"));
  ASSERT_TRUE(advanceUntil([&] { return relay->startsOf(session.toStdString()) == 1; }));
  EXPECT_EQ(get(keyOf(session))["started"], true);
}

}  // namespace
}  // namespace zelmora::bank::testing
