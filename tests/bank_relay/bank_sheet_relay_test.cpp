// The payment sheet against the relay-box stand-in: the plain path (start,
// statuses, the lost session, refunds and their cancel, a purchase cancel)
// and the check payment through its record, with screenshots of its states.

#include "bank_relay_fixture.h"

#include "services/store/hive_write_protector.h"
#include "utils/async_lock.h"

#include <QPushButton>

namespace zelmora::bank::testing {
namespace {

const QString connectionErrorText = QStringLiteral("Ошибка подключения к терминалу.");

// Shortcuts to the open sheet. `sheet()` dereferences `shown()`, so it may be used only while a
// sheet is up; a test that needs the session id after the close copies it beforehand.
class BankSheetRelayTest : public BankRelayFixture {
 protected:
  BankPaymentSheetState& sheet() { return shown()->sheetState(); }
  bool closedSheet() const { return !shown(); }
  void tapCancel() {
    ASSERT_TRUE(shown());
    // The same control also carries other actions, such as close after a failure, so its label is
    // checked before the click. A failed assertion here leaves just this helper, and the test
    // itself runs on.
    ASSERT_EQ(shown()->actionText(), QStringLiteral("ОТМЕНА"));
    static_cast<QPushButton*>(shown()->actionControl())->click();
  }
};

TEST_F(BankSheetRelayTest, ADeclinedStartEndsAtOnceWithoutPolling) {
  relay->script.startAnswer = RelayJson{{"paymentSuccess", false}, {"status", "failed"}, {"failureReason", "Карта отклонена"}};
  auto* view = open(config(QStringLiteral("PUR"), 150.5, check(QStringLiteral("p-1"))));
  ASSERT_TRUE(view);
  ASSERT_TRUE(advanceUntil([&] { return calls().afterFailed == 1; }));
  // Gives a poll 5 s of fake time (100 x 50 ms) to show itself, so that the empty list below means
  // something.
  settle(100, 50);
  EXPECT_TRUE(relay->statusAsks.empty());
  EXPECT_EQ(view->lineText(), QStringLiteral("Оплата не прошла.")) << "the reason is not taken for a bool outcome";
  EXPECT_EQ(view->iconKind(), BankPaymentSheetView::IconKind::error);
  EXPECT_EQ(view->actionText(), QStringLiteral("close"));
  EXPECT_EQ(calls().failed, 1);
  EXPECT_EQ(calls().approved, 0);
  shot("bank_relay_declined");
  ASSERT_EQ(relay->starts.size(), 1u);
  const RelayJson& body = relay->starts[0];
  // The order of the keys is checked too, not just their presence. The expected list is not
  // alphabetical, so this rests on RelayJson keeping keys in the order they arrived.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"bankTerminal", "check", "operationAmount", "tag", "sessionId", "asyncStateMachine"}));
  EXPECT_EQ(body["operationAmount"], 150.5);
  EXPECT_EQ(body["tag"], "PUR");
  // The sheet's operation uid is the relay box's session id; later status asks and stops refer to
  // the payment by it.
  EXPECT_EQ(body["sessionId"], sheet().operationUid.toStdString());
  EXPECT_EQ(body["bankTerminal"]["_id"], "sber-1");
  EXPECT_EQ(body["check"]["checkTechnicalName"], "p-1");
}

TEST_F(BankSheetRelayTest, AFailedStartShowsItsReason) {
  // Differs from the declined start above in two ways: there is no paymentSuccess field, and the
  // status is in capitals. It still counts as a failure, and here the reason does reach the
  // state's message.
  relay->script.startAnswer = RelayJson{{"status", "FAILED"}, {"failureReason", "Терминал занят"}};
  auto* view = open(config(QStringLiteral("PUR"), 10, check(QStringLiteral("p-2"))));
  ASSERT_TRUE(advanceUntil([&] { return calls().afterFailed == 1; }));
  EXPECT_EQ(sheet().statusMessage, QStringLiteral("Терминал занят"));
  EXPECT_TRUE(sheet().isFailed);
  // The view repaints on the state's notice, which may come a turn of the loop later.
  QDeadlineTimer repainted(std::chrono::seconds(5));
  while (view->lineText() != QStringLiteral("Оплата не прошла.") && !repainted.hasExpired()) spinRealMs(5);
  EXPECT_EQ(view->lineText(), QStringLiteral("Оплата не прошла.")) << "the failed look wins over the status text";
  EXPECT_TRUE(relay->statusAsks.empty());
}

// The view shows `text` once this process has read the relay box's answer, a
// turn or more after the stand-in took the ask: waited for in real time only,
// so no further ask falls due on the fake clock meanwhile.
template <typename View>
bool showsLine(View* view, const QString& text) {
  // The 30 s limit merely keeps a failing run from hanging; the comparison after the loop decides
  // the result.
  QDeadlineTimer shown(std::chrono::seconds(30));
  while (view->lineText() != text && !shown.hasExpired()) spinRealMs(5);
  return view->lineText() == text;
}

TEST_F(BankSheetRelayTest, TheStatusesLeadToTheApprovalAndTheSheetCloses) {
  relay->script.startAnswer = RelayJson{{"status", "queued"}, {"statusText", "В очереди"}};
  // One answer for each ask. The first shows its own text, the second has an empty text and gets
  // the default for its status, and the third has a status the sheet does not know, which counts
  // as still running and not as an end. The fourth, in capitals, ends the payment.
  relay->script.statuses = {RelayJson{{"status", "processing"}, {"statusText", "Приложите карту"}},
                            RelayJson{{"status", "recovering"}, {"statusText", ""}},
                            RelayJson{{"status", "mystery"}},
                            RelayJson{{"status", "SUCCESS"}, {"statusText", "Одобрено"}, {"rrn", 123456789012LL}, {"authCode", 7788}}};
  auto* view = open(config(QStringLiteral("PUR"), 99.99, check(QStringLiteral("p-3"))));
  ASSERT_TRUE(view);
  // This is the sheet's own waiting text, not the shorter one the relay box sends with its start
  // answer.
  EXPECT_EQ(view->lineText(), QStringLiteral("Операция поставлена в очередь..."));
  shot("bank_relay_queued");
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 1; }));
  EXPECT_TRUE(showsLine(view, QStringLiteral("Приложите карту"))) << view->lineText().toStdString();
  EXPECT_EQ(view->actionText(), QStringLiteral("ОТМЕНА"));
  shot("bank_relay_processing");
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 2; }));
  EXPECT_TRUE(showsLine(view, QStringLiteral("Восстанавливаем результат операции...")))
      << "an empty text takes the default: " << view->lineText().toStdString();
  EXPECT_TRUE(sheet().isRecovering);
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 3; }));
  EXPECT_TRUE(showsLine(view, QStringLiteral("Проверяем результат банковской операции...")))
      << view->lineText().toStdString();
  shot("bank_relay_checking");
  ASSERT_TRUE(advanceUntil([&] { return calls().approved == 1; }));
  // The relay box sent both values as JSON numbers, and the callback hears them as text: 7788
  // becomes "7788".
  EXPECT_EQ(calls().rrn, QStringLiteral("123456789012"));
  EXPECT_EQ(calls().authCode, QStringLiteral("7788"));
  EXPECT_TRUE(showsLine(view, QStringLiteral("Успешная оплата!"))) << view->lineText().toStdString();
  // The approval is reported while the sheet is still up. It closes only after more fake time,
  // which leaves room to check the success look first.
  ASSERT_TRUE(shown());
  shot("bank_relay_approved");
  ASSERT_TRUE(advanceUntil([&] { return closedSheet(); }));
  // Four status asks, but a single start: polling alone must not begin the payment again.
  EXPECT_EQ(relay->starts.size(), 1u);
  EXPECT_EQ(calls().closed.size(), 1);
}

TEST_F(BankSheetRelayTest, ALostSessionGetsTheSameStartAgainAndPollingGoesOn) {
  relay->script.startHttpStatus = 200;
  relay->script.silentStart = false;
  // Together with the unanswered first start, this makes the relay box deny knowing the session,
  // which leads the sheet to send its start again.
  relay->script.notFoundUntilStarts = 2;
  relay->script.statuses = {RelayJson{{"status", "success"}, {"rrn", "R-1"}}};
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  relayBox.http().queue("POST", QStringLiteral("/payWithSberTerminal"), silent);  // the first start goes unanswered
  auto* view = open(config(QStringLiteral("PUR"), 10, check(QStringLiteral("p-4"))));
  ASSERT_TRUE(view);
  // Counted at the HTTP level, where the bodies are kept as they were sent, because the check
  // below compares them whole.
  ASSERT_TRUE(advanceUntil([&] { return relayBox.http().requestsTo(QStringLiteral("/payWithSberTerminal")).size() == 2; }));
  EXPECT_EQ(view->lineText(), QStringLiteral("Повторно связываемся с Trellion..."));
  shot("bank_relay_reconnecting");
  ASSERT_TRUE(advanceUntil([&] { return calls().approved == 1; }));
  const auto bodies = relayBox.http().requestsTo(QStringLiteral("/payWithSberTerminal"));
  // The session id is what ties both starts to one payment; a fresh id in the second could begin
  // another one.
  EXPECT_EQ(bodies[0].body, bodies[1].body) << "the same body, the same session";
  EXPECT_EQ(calls().rrn, QStringLiteral("R-1"));
}

TEST_F(BankSheetRelayTest, NoStatusReplyKeepsPollingWithTheNoLinkText) {
  // An HTTP error says nothing about the card, so it must not end the payment as failed. Waiting
  // for a second ask shows that polling outlived the first error.
  relay->script.statusHttpStatus = 500;
  auto* view = open(config(QStringLiteral("PUR"), 10, check(QStringLiteral("p-5"))));
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 2; }));
  EXPECT_TRUE(showsLine(view, QStringLiteral("Нет связи с Trellion. Проверяем результат операции...")))
      << view->lineText().toStdString();
  shot("bank_relay_no_link");
  relay->script.statusHttpStatus = 200;
  // The status still says processing, and the cancellation flag alone closes the sheet.
  relay->script.statuses = {RelayJson{{"status", "processing"}, {"cancellationRequested", true}}};
  ASSERT_TRUE(advanceUntil([&] { return closedSheet(); }));
  EXPECT_EQ(calls().failed, 1) << "cancelled at the relay box: the cancelled close";
  EXPECT_EQ(calls().approved, 0);
}

TEST_F(BankSheetRelayTest, WithoutARelayBoxTheSheetShowsTheErrorAndFails) {
  state->setDevices({terminal});
  auto* view = open(config(QStringLiteral("PUR"), 10, check(QStringLiteral("p-6"))));
  ASSERT_TRUE(advanceUntil([&] { return calls().afterFailed == 1; }));
  EXPECT_TRUE(view->showsErrorLine());
  EXPECT_EQ(view->lineText(), connectionErrorText);
  EXPECT_TRUE(relayBox.http().requests().isEmpty());
}

TEST_F(BankSheetRelayTest, ARefundGetsTheGroupsRrnAndItsCancelStopsOnceAndPollsOn) {
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  relay->script.statuses = {RelayJson{{"status", "processing"}}};
  // The group's RRN names the payment to give back. It has to reach the relay box in the request,
  // and it is also the RRN reported at the end.
  auto* view = open(config(QStringLiteral("REF"), 40, check(QStringLiteral("p-7")), QStringLiteral("ORIG-RRN")));
  ASSERT_TRUE(view);
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 1; }));
  const RelayJson& body = relay->starts.at(0);
  EXPECT_EQ(body["tag"], "REF");
  EXPECT_EQ(body["check"].begin().key(), "bankPaymentRRN") << "at the top of the check copy";
  EXPECT_EQ(body["check"]["bankPaymentRRN"], "ORIG-RRN");
  EXPECT_FALSE(sheet().paymentDeadlineArmed()) << "a refund has no deadline";
  pumpEvents(std::chrono::milliseconds(30));  // the status reply is in; the clock stands, so no new ask
  tapCancel();
  // Real time only: the tap is handled while the fake clock stands, so the cancelling text is read
  // before the next poll could replace it.
  pumpEvents(std::chrono::milliseconds(5));
  EXPECT_EQ(view->lineText(), QStringLiteral("Отменяем и проверяем результат операции..."));
  EXPECT_NE(view->actionText(), QStringLiteral("ОТМЕНА")) << "the cancel control is not offered again";
  shot("bank_relay_refund_cancelling");
  ASSERT_TRUE(advanceUntil([&] { return stops->stops.size() == 1; }));
  // A refund's outcome still has to be learned after the stop, so the flag is false and the sheet
  // stays open. A purchase cancel sends true and closes.
  EXPECT_EQ(stops->stops[0]["abandonUncommitted"], false);
  // Asks made before this point do not count. Two more are required, as one could already have
  // been under way when the stop arrived.
  const std::size_t asked = relay->statusAsks.size();
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() >= asked + 2; }));
  EXPECT_TRUE(shown()) << "the refund polls on after its cancel";
  // The answer carries a different RRN on purpose: the refund must report the group's own,
  // ORIG-RRN.
  relay->script.statuses = {RelayJson{{"status", "success"}, {"rrn", "OTHER-RRN"}}};
  ASSERT_TRUE(advanceUntil([&] { return calls().approved == 1; }));
  EXPECT_EQ(calls().rrn, QStringLiteral("ORIG-RRN"));
  // Later polls must not repeat the stop.
  EXPECT_EQ(stops->stops.size(), 1u);
}

TEST_F(BankSheetRelayTest, APurchaseCancelQueuesTheStopDeliversItAndClosesCancelled) {
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  open(config(QStringLiteral("PUR"), 10, check(QStringLiteral("p-8"))));
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 1; }));
  // Read before the tap, because the sheet is gone once the cancel has closed it.
  const QString session = sheet().operationUid;
  tapCancel();
  ASSERT_TRUE(advanceUntil([&] { return closedSheet(); }));
  EXPECT_EQ(calls().failed, 1);
  EXPECT_EQ(calls().afterFailed, 1);
  // The cancellation is stored under the session id, so the stop does not depend on the sheet,
  // which has already closed here.
  EXPECT_TRUE(info().containsKey(store::Key(QStringLiteral("sberCancellation_") + session)));
  ASSERT_TRUE(advanceUntil([&] { return stops->stops.size() == 1; }));
  EXPECT_EQ(stops->stops[0]["sessionId"], session.toStdString());
  EXPECT_EQ(stops->stops[0]["abandonUncommitted"], true);
}

TEST_F(BankSheetRelayTest, ACancellationThatCannotBeWrittenKeepsTheSheetOpenAndOffersCancelAgain) {
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  auto* view = open(config(QStringLiteral("PUR"), 10, check(QStringLiteral("p-9"))));
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() == 1; }));
  // Lets the last status reply be read before the box closes, so that it cannot change the line
  // afterwards.
  pumpEvents(std::chrono::milliseconds(20));
  runVoidTask(info().close());  // the cancellation task cannot be stored
  tapCancel();
  // Steps of 1 ms, not 20, keep the clock close to where it was: the next poll would replace the
  // error text checked below.
  ASSERT_TRUE(advanceUntil([&] { return !sheet().cancelRequested; }, 1));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(shown());
  EXPECT_EQ(view->lineText(), QStringLiteral("Не удалось сохранить отмену. Повторите попытку."));
  EXPECT_EQ(view->actionText(), QStringLiteral("ОТМЕНА"));
  // The sheet must not report a cancel it could not store, because the payment may still go
  // through.
  EXPECT_EQ(calls().failed, 0);
  shot("bank_relay_cancel_not_saved");
  // The status polling takes over again.
  const std::size_t asked = relay->statusAsks.size();
  ASSERT_TRUE(advanceUntil([&] { return relay->statusAsks.size() > asked; }));
}

// ---- The check payment through its record ---------------------------------

class BankSheetRecordTest : public BankSheetRelayTest {
 protected:
  // Opens the sheet on a session that `prepare` has already stored, in place of a fresh one. The
  // amount equals the default of `prepare`, so record and sheet speak of the same payment.
  BankPaymentSheet recordConfig(const QString& session, std::shared_ptr<sales::Check> paid) {
    BankPaymentSheet c = config(QStringLiteral("PUR"), 1234.5, std::move(paid));
    c.givenOperationUid = session;
    c.isTrellionCheckPayment = true;
    return c;
  }
};

TEST_F(BankSheetRecordTest, TheSheetDrivesTheRecordToItsCommitAndForgetsIt) {
  relay->script.startAnswer = RelayJson{{"status", "queued"}, {"statusText", "В очереди у терминала"}};
  relay->script.statuses = {RelayJson{{"status", "processing"}, {"statusText", "Приложите карту"}},
                            RelayJson{{"status", "success"}, {"rrn", "REC-RRN"}, {"authCode", "AC1"}}};
  auto paid = check(QStringLiteral("r-1"), true);
  // The commit writes the RRN into the local check, so the check has to be stored before the
  // payment runs.
  runVoidTask(state->updateInLocalChecks(paid, true));
  const QString session = prepare(*paid);
  auto* view = open(recordConfig(session, paid));
  ASSERT_TRUE(view);
  // Attaching marks the session as driven by this sheet, which keeps the background pass from
  // driving the same record at the same time.
  EXPECT_TRUE(recovery().isAttached(session));
  ASSERT_TRUE(advanceUntil([&] { return relay->starts.size() == 1; }));
  // The start's answer arrives in real time; the clock stays, so no status poll runs meanwhile.
  QDeadlineTimer answered(std::chrono::seconds(10));
  while (view->lineText() != QStringLiteral("В очереди у терминала") && !answered.hasExpired()) spinRealMs(5);
  EXPECT_EQ(view->lineText(), QStringLiteral("В очереди у терминала"));
  shot("bank_relay_record_waiting");
  // The background pass leaves an attached session alone.
  driveVoid(recovery().resumePending());
  ASSERT_TRUE(advanceUntil([&] { return calls().approved == 1; }));
  EXPECT_EQ(calls().rrn, QStringLiteral("REC-RRN"));
  EXPECT_EQ(calls().authCode, QStringLiteral("AC1"));
  ASSERT_TRUE(advanceUntil([&] { return closedSheet(); }));
  // A committed record is erased. What remains of the payment is the RRN in group 2 of the local
  // check.
  EXPECT_FALSE(info().containsKey(store::Key(keyOf(session))));
  EXPECT_FALSE(recovery().isAttached(session));
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("r-1"))->fiscalGroups[1]->bankPaymentRRN,
            QStringLiteral("REC-RRN"));
  // Still one start, although the background pass also ran while the sheet was driving the record.
  EXPECT_EQ(relay->starts.size(), 1u);
  EXPECT_EQ(calls().closed, QStringList{session});
}

TEST_F(BankSheetRecordTest, ClosingTheSheetLeavesTheRecordToTheBackgroundPass) {
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  auto paid = check(QStringLiteral("r-2"), true);
  runVoidTask(state->updateInLocalChecks(paid, true));
  const QString session = prepare(*paid);
  open(recordConfig(session, paid));
  ASSERT_TRUE(advanceUntil([&] { return relay->starts.size() == 1; }));
  // This is no cancel: the start has gone out and the card may yet be charged, so the record must
  // stay and the check must remain pending.
  window.reset();  // the sheet goes with its window
  settle(5);
  EXPECT_FALSE(recovery().isAttached(session));
  EXPECT_TRUE(state->isCheckPaymentPending(QStringLiteral("r-2")));
  // Set only after the sheet has gone, so BG-RRN in the check can have come only through the
  // background pass.
  relay->script.statuses = {RelayJson{{"status", "success"}, {"rrn", "BG-RRN"}}};
  driveVoid(recovery().resumePending());
  EXPECT_FALSE(info().containsKey(store::Key(keyOf(session))));
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("r-2"))->fiscalGroups[1]->bankPaymentRRN,
            QStringLiteral("BG-RRN"));
  EXPECT_FALSE(state->isCheckPaymentPending(QStringLiteral("r-2")));
}

TEST_F(BankSheetRecordTest, AnOldRecordIsCancelledByTheDeadlineAtOnce) {
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  auto paid = check(QStringLiteral("r-3"));
  const QString session = prepare(*paid);
  Json r = get(keyOf(session));
  // Moves the creation time back by 5 min 20 s and leaves the other fields alone. The deadline
  // counts from the record's creation, not from the opening of the sheet, so reopening an old
  // payment gives it no new time.
  r["createdDateTime"] = isoAgo(320000).toStdString();
  put(keyOf(session), r);
  open(recordConfig(session, paid));
  ASSERT_TRUE(advanceUntil([&] { return closedSheet(); }));
  EXPECT_EQ(calls().failed, 1);
  // Unlike a committed record, a cancelled one stays in the box, marked as failed and with its
  // cancellation noted.
  EXPECT_EQ(get(keyOf(session))["status"], "failed");
  EXPECT_EQ(get(keyOf(session))["cancellationRequested"], true);
  EXPECT_TRUE(info().containsKey(store::Key(QStringLiteral("sberCancellation_") + session)));
  // The cancel may come before the start or after it, so both none and one are right; a second
  // start is not.
  EXPECT_LE(relay->starts.size(), 1u);
}

TEST_F(BankSheetRecordTest, ACancelWhileTheRecordCommitsIsRefusedAndThePaymentEnds) {
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  relay->script.statuses = {RelayJson{{"status", "success"}, {"rrn", "C-RRN"}}};
  auto paid = check(QStringLiteral("r-4"));
  const QString session = prepare(*paid);
  // The queue's write of the operation waits behind this lock.
  auto guard = holdQueueWriteOf(session);
  ASSERT_TRUE(guard);
  auto* view = open(recordConfig(session, paid));
  // The lock was taken before the sheet opened, so the commit has begun but cannot end. Without it
  // the commit could be over before the tap.
  ASSERT_TRUE(advanceUntil([&] { return recovery().committing(session); }));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(get(keyOf(session))["status"], "success") << "the approval is saved before the commit";
  // The step that commits has not answered yet: the cancel control is still there.
  tapCancel();
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_FALSE(sheet().cancelRequested) << "the record refuses: the payment goes on";
  EXPECT_EQ(view->actionText(), QStringLiteral("ОТМЕНА"));
  // Nothing may be queued for the relay box here: a stored cancellation would later send a stop
  // for a payment that is already approved.
  EXPECT_FALSE(info().containsKey(store::Key(QStringLiteral("sberCancellation_") + session)));
  // Lets the blocked write through. The commit then ends as if no cancel had been tried: one
  // approval, no failure.
  guard->release();
  ASSERT_TRUE(advanceUntil([&] { return closedSheet(); }));
  EXPECT_EQ(calls().approved, 1);
  EXPECT_EQ(calls().rrn, QStringLiteral("C-RRN"));
  EXPECT_EQ(calls().failed, 0);
}

TEST_F(BankSheetRecordTest, ACancelOfAnUnfinishedRecordFailsItAndTellsTheRelayBox) {
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  auto paid = check(QStringLiteral("r-5"));
  const QString session = prepare(*paid);
  open(recordConfig(session, paid));
  ASSERT_TRUE(advanceUntil([&] { return relay->starts.size() == 1; }));
  // Gives the start's answer real time to be read, so the cancel meets a running payment and not
  // an unanswered start.
  pumpEvents(std::chrono::milliseconds(20));
  tapCancel();
  ASSERT_TRUE(advanceUntil([&] { return closedSheet(); }));
  EXPECT_EQ(calls().failed, 1);
  EXPECT_EQ(get(keyOf(session))["status"], "failed");
  ASSERT_TRUE(advanceUntil([&] { return stops->stops.size() == 1; }));
  // The failed record is still stored, but it no longer holds the check, which can be paid again.
  EXPECT_FALSE(state->isCheckPaymentPending(QStringLiteral("r-5")));
}

}  // namespace
}  // namespace zelmora::bank::testing
