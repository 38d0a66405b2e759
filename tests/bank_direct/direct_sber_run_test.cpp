// The direct Sber payment run through the bank sheet against the Sber
// stand-in: approvals, refusals, interim messages, lost links, cancels, a busy
// terminal, and what a new sheet does with the record an earlier one left.

#include "bank_direct_fixture.h"

#include "l10n/message_templates.h"
#include "l10n/terminal_messages.h"
#include "services/bank/direct_sber_run_rules.h"

#include <QLabel>
#include <QPushButton>

namespace zelmora::bank::testing {
namespace {

using books::textAt;

const QString strandedText = QStringLiteral(
    "Банк подтвердил оплату, но чек был изменён после её начала. Оплата будет отменена на терминале; повторите "
    "оплату.");

class DirectSberRunTest : public BankDirectFixture {
 protected:
  // Goes through `view`, so once a second sheet is opened it means that one.
  BankPaymentSheetState& state() { return view->sheetState(); }
  // Opening also replaces `route`, so a test that keeps two sheets open must save the first route
  // beforehand.
  void openSheet(BankPaymentSheet c) {
    view = open(std::move(c));
    ASSERT_NE(view, nullptr);
  }
  // The short pump lets the view redraw after a state change. With no sheet shown the result is a
  // null string, so a comparison inside until() fails quietly and is tried again.
  QString line() {
    pumpEvents(std::chrono::milliseconds(2));
    return shown() ? shown()->lineText() : QString();
  }
  // The session id must be taken while the sheet still exists, because nothing else here leads to
  // its task.
  Json task(const QString& sessionId) { return get(QStringLiteral("sberCancellation_") + sessionId); }
  // Asks `sheet` (once it is set) to cancel its run when the run is queued;
  // `session` keeps the run's id, read while the sheet is there: it is gone
  // once it closes.
  static void cancelOnceQueued(BankPaymentSheetState*& sheet, QString& session) {
    // The hook is static and refers to the caller's two locals, so it must not fire once they are
    // out of scope. While the caller has not yet set `sheet` it does nothing. The id is copied
    // before the cancel request, which may lead to the sheet closing.
    BankPaymentSheetState::directSberStepHook = [&sheet, &session](const QString& point) {
      if (point != QStringLiteral("queued") || !sheet) return;
      session = sheet->operationUid;
      sheet->requestDirectSberPaymentCancellation();
    };
  }
};

TEST_F(DirectSberRunTest, AnApprovalIsBookedOnceAndTheJournalFreed) {
  terminal.setScript(QStringLiteral("PUR"), {.approve = true, .interimMessages = 2});
  auto check = makeCheck(QStringLiteral("A-0000012345678"));
  // -1 means the journal has not been cleared yet; the hook stores the fixture clock's time, from
  // which the closing delay is measured below.
  qint64 clearedAtMs = -1;
  BankPaymentSheetState::directSberStepHook = [&](const QString& point) {
    if (point == QStringLiteral("cleared")) clearedAtMs = clock.monotonicMs();
  };
  openSheet(sheetFor(check, QStringLiteral("PUR"), 1234.56));
  ASSERT_TRUE(until([&] { return booked().size() == 1; }));
  const auto op = terminal.operations().front();
  EXPECT_EQ(booked()[0].rrn, op.rrn);
  EXPECT_EQ(booked()[0].authCode, op.authCode);
  // 1234.56 goes out as 123456 kopecks, whole units with no fraction left.
  EXPECT_EQ(op.amountKopecks, 123456);
  // The check number has 15 characters and the terminal gets the first ten: "A-0000012345678"
  // becomes "A-00000123". A short number such as "17" passes whole, as the decline test shows.
  EXPECT_EQ(op.ern, QStringLiteral("A-00000123"));
  EXPECT_EQ(requests(QStringLiteral("PUR")), 1);
  EXPECT_EQ(line(), QStringLiteral("Успешная оплата!"));
  // Booking precedes the clearing of the journal, so the journal may be read as empty only after
  // this wait.
  ASSERT_TRUE(until([&] { return clearedAtMs >= 0; }));
  EXPECT_TRUE(journal().is_null());
  // The identity of the interim messages is kept for the cancellation queue.
  EXPECT_EQ(SberCancellationService::shared().knownIdentity(*sber)["bankTerminalNumber"], "00912345");
  ASSERT_TRUE(until([&] { return shown() == nullptr; }, 5000));
  EXPECT_GE(clock.monotonicMs() - clearedAtMs, 2000) << "closes 2 s after the commit";
  EXPECT_EQ(calls().failed, 0);
}

TEST_F(DirectSberRunTest, ADeclineIsJournalledAndReported) {
  terminal.setScript(QStringLiteral("PUR"), {.approve = false, .errorCode = QStringLiteral("4134")});
  auto check = makeCheck(QStringLiteral("17"));
  // 0.125 is exact in binary, so 12.5 kopecks is a true half. The 13 expected below therefore
  // tells rounding away from zero from rounding to even, which would give 12.
  openSheet(sheetFor(check, QStringLiteral("PUR"), 0.125));
  ASSERT_TRUE(until([&] { return state().isFailed; }));
  ASSERT_TRUE(until([&] { return calls().failed == 1; }));
  const Json j = journal();
  EXPECT_EQ(j["status"], "failed");
  EXPECT_EQ(j["operationAmountKopecks"], 13) << "halves away from zero";
  EXPECT_EQ(j["errorCode"], "4134");
  // A decline leaves nothing to book, so a later sheet must not find a commit waiting.
  EXPECT_EQ(j["pendingLocalCommit"], false);
  EXPECT_EQ(terminal.operations().front().ern, QStringLiteral("17"));
  EXPECT_EQ(line(), QStringLiteral("ОТКАЗ")) << "the terminal's own words";
  EXPECT_EQ(shown()->actionText(), QStringLiteral("close"));
  EXPECT_TRUE(booked().empty());
}

TEST_F(DirectSberRunTest, InterimWaitingTimes) {
  struct Case {
    const char* what;
    QString timeout;  // null: no tag
    qint64 journalled;
    // True where the journalled time is 0: the sheet then gives up waiting for the terminal and
    // asks for the result.
    bool stopsWaiting;
  };
  // The text is trimmed, so " 45 " counts as 45; a missing tag falls back to 10, and a negative
  // value is raised to 0. Missing and zero are thus different: the first still waits, the second
  // does not.
  const Case cases[] = {
      {"45 between blanks", QStringLiteral(" 45 "), 45, false},
      {"no tag", QString(), 10, false},
      {"zero", QStringLiteral("0"), 0, true},
      {"negative", QStringLiteral("-5"), 0, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that the request count and operations().front() below speak of
    // this case alone.
    terminal.clear();
    standin::SberTerminalStandIn::Script script{.approve = true,
                                                .delivery = standin::SberTerminalStandIn::Delivery::interimOnly,
                                                .interimMessages = 1};
    script.interimTimeout = c.timeout;
    script.interimText = QStringLiteral("Введите ПИН-код");
    terminal.setScript(QStringLiteral("PUR"), script);
    auto check = makeCheck(QStringLiteral("W-%1").arg(++n));
    openSheet(sheetFor(check, QStringLiteral("PUR"), 10));
    // The journalled value shows that the interim message was processed; the line and state checks
    // would be premature before that.
    ASSERT_TRUE(until([&] { return journal()["terminalTimeout"] == c.journalled; }));
    if (!c.stopsWaiting) {
      ASSERT_TRUE(until([&] { return line() == QStringLiteral("Введите ПИН-код"); }));
      EXPECT_FALSE(state().isRecovering);
      EXPECT_EQ(journal()["terminalStatusText"], "Введите ПИН-код");
      if (n == 1) shot("bank_direct_waiting_terminal_text");
    } else {
      // The status query finds the purchase the terminal logged and approved.
      ASSERT_TRUE(until([&] { return booked().size() == size_t(n - 2); }));
      // Bookings add up over the cases while the terminal's list is cleared. The first two cases
      // book nothing, so n - 2 gives 1 for the third and 2 for the fourth, and back() is the
      // newest.
      EXPECT_EQ(booked().back().rrn, terminal.operations().front().rrn);
    }
    EXPECT_EQ(requests(QStringLiteral("PUR")), 1) << "never sent twice";
    // Closing takes some event turns, so time is advanced before the journal and the shared
    // service are reset. Otherwise the old sheet could still write to them.
    nav->popRoute(route);
    advance(200, 20);
    // What the sheet left behind must not hold the next case.
    runVoidTask(BankTerminalService().clearDirectSberOperation(*sber));
    SberCancellationService::shared().resetForTests();
  }
}

TEST_F(DirectSberRunTest, ALinkLostAfterTheMarkIsAskedAboutNotSentAgain) {
  // The reply breaks off inside a frame: the terminal has approved, but the sheet cannot know it.
  terminal.setScript(QStringLiteral("PUR"),
                     {.approve = true, .delivery = standin::SberTerminalStandIn::Delivery::dropMidFrame});
  auto check = makeCheck(QStringLiteral("L-1"));
  openSheet(sheetFor(check, QStringLiteral("PUR"), 99));
  ASSERT_TRUE(until([&] { return state().isRecovering; }));
  EXPECT_EQ(line(), QStringLiteral("Восстанавливаем результат операции..."));
  shot("bank_direct_recovering");
  ASSERT_TRUE(until([&] { return booked().size() == 1; }));
  EXPECT_EQ(booked()[0].rrn, terminal.operations().front().rrn);
  EXPECT_EQ(requests(QStringLiteral("PUR")), 1);
  // Recovery may ask more than once, so this is a lower bound, while the purchase count above must
  // be exact.
  EXPECT_GE(requests(QStringLiteral("SRV")), 1);
  ASSERT_TRUE(until([&] { return journal().is_null(); }));
}

TEST_F(DirectSberRunTest, APurchaseCancelledBeforeTheMarkNeverReachesTheTerminal) {
  auto check = makeCheck(QStringLiteral("C-1"));
  // Null until the sheet exists, which keeps the hook idle if it is called during opening.
  BankPaymentSheetState* sheet = nullptr;
  QString session;
  cancelOnceQueued(sheet, session);
  auto c = sheetFor(check, QStringLiteral("PUR"), 10);
  // The hook needs the state before the run reaches the journal.
  route = showBankPaymentSheet(nav, std::move(c));
  view = shown();
  // From here the hook can cancel. The run moves on in the until() below, so it finds the pointer
  // set when it reaches "queued".
  sheet = &view->sheetState();
  ASSERT_TRUE(until([&] { return shown() == nullptr; }));
  // Proves that the hook ran; with an empty id the task lookup below would use a key belonging to
  // no run.
  ASSERT_FALSE(session.isEmpty());
  EXPECT_EQ(requests(QStringLiteral("PUR")), 0);
  EXPECT_EQ(task(session)["state"], "complete") << "nothing can have been charged";
  // The record stays in the journal as failed, unlike after a booked approval, where it is
  // removed.
  EXPECT_EQ(journal()["status"], "failed");
  EXPECT_EQ(journal()["cancellationRequested"], true);
  EXPECT_EQ(calls().failed, 1);
}

TEST_F(DirectSberRunTest, APurchaseCancelledAfterTheMarkGoesToTheQueue) {
  terminal.setScript(QStringLiteral("PUR"),
                     {.approve = true, .delivery = standin::SberTerminalStandIn::Delivery::interimOnly, .interimMessages = 1});
  auto check = makeCheck(QStringLiteral("C-2"));
  openSheet(sheetFor(check, QStringLiteral("PUR"), 10));
  ASSERT_TRUE(until([&] { return line() == QStringLiteral("Вставьте или приложите карту"); }));
  // Read before the click, since the cancel closes the sheet.
  const QString session = state().operationUid;
  auto sheet = view->sharedState();
  ASSERT_EQ(shown()->actionText(), QStringLiteral("ОТМЕНА"));
  static_cast<QPushButton*>(shown()->actionControl())->click();
  ASSERT_TRUE(until([&] { return shown() == nullptr; }));
  // Checked first because a missing task would also differ from "complete" and satisfy the next
  // line.
  EXPECT_EQ(task(session)["state"].is_string(), true);
  EXPECT_NE(task(session)["state"], "complete") << "the terminal may have charged the card: it is asked";
  EXPECT_EQ(journal()["status"], "failed");
  EXPECT_EQ(journal()["pendingLocalCommit"], false);
  EXPECT_EQ(calls().failed, 1);
  // The sheet must have given up its hold on the device by now, as the queue needs the same
  // terminal for the void.
  EXPECT_EQ(SberCancellationService::shared().activeDeviceKeys.count(SberCancellationService::deviceKey(*sber)), 0u);
  // The queue voids the purchase the terminal logged.
  ASSERT_TRUE(until([&] { return terminal.operations().front().cancelled || task(session)["state"] == "complete"; }, 30000));
  EXPECT_EQ(requests(QStringLiteral("PUR")), 1);
}

TEST_F(DirectSberRunTest, ASecondSheetOnABusyTerminalChangesNothing) {
  terminal.setScript(QStringLiteral("PUR"),
                     {.approve = true, .delivery = standin::SberTerminalStandIn::Delivery::interimOnly, .interimMessages = 1});
  auto first = makeCheck(QStringLiteral("B-1"));
  openSheet(sheetFor(first, QStringLiteral("PUR"), 10));
  // Both conditions are needed before the snapshot: the first sheet has journalled the interim
  // message and shown its text. The extra time after it lets remaining writes settle, so that a
  // later difference comes from the second sheet.
  ASSERT_TRUE(until([&] { return journal()["terminalTimeout"] == 60 && line() != QString(); }));
  advance(200, 20);
  const Json before = journal();
  auto firstRoute = route;
  auto second = makeCheck(QStringLiteral("B-2"));
  openSheet(sheetFor(second, QStringLiteral("PUR"), 20));
  ASSERT_TRUE(until([&] { return state().hasError; }));
  EXPECT_EQ(line(), QStringLiteral("Нет связи с банковским терминалом. Проверьте подключение."));
  // The whole record is compared, so even a changed timestamp or status text would show that the
  // second sheet wrote to it.
  EXPECT_EQ(journal(), before);
  EXPECT_EQ(requests(QStringLiteral("PUR")), 1);
  ASSERT_TRUE(until([&] { return calls().failed == 1; }));
  // Closes the second sheet and makes `route` mean the first again, which is still open.
  nav->popRoute(route);
  route = firstRoute;
}

TEST_F(DirectSberRunTest, AStoredSentPurchaseOfThisCheckIsRecoveredWithoutANewRequest) {
  // The request goes to the terminal before the sheet opens and counts as one PUR. The record and
  // the request carry 5000 kopecks, matching the 50 the sheet asks for.
  const quint32 id = earlierPurchase(5000, QStringLiteral("R-1"));
  auto check = makeCheck(QStringLiteral("R-1"));
  storeRecord(storedRecord(QStringLiteral("earlier-session"), id, 5000, QStringLiteral("R-1"), QStringLiteral("processing"), true));
  openSheet(sheetFor(check, QStringLiteral("PUR"), 50));
  ASSERT_TRUE(until([&] { return booked().size() == 1; }));
  EXPECT_EQ(booked()[0].rrn, terminal.operation(id)->rrn);
  EXPECT_EQ(requests(QStringLiteral("PUR")), 1) << "only the earlier sheet's";
  EXPECT_EQ(requests(QStringLiteral("SRV")), 1);
  ASSERT_TRUE(until([&] { return journal().is_null(); }));
}

TEST_F(DirectSberRunTest, AStalePurchaseIsVoidedBeforeTheNewPaymentGoesOut) {
  const quint32 id = earlierPurchase(7000, QStringLiteral("Z-1"));
  Json stale = storedRecord(QStringLiteral("stale-session"), id, 7000, QStringLiteral("Z-1"), QStringLiteral("processing"), true);
  // Puts the creation time 400 seconds back, 6 minutes 40 seconds. The sheet voids such a record
  // and goes on to its own payment, rather than ending with a message about the other check.
  stale["createdDateTime"] = u8(clock.nowUtc().addMilliseconds(-400000).toIso8601());
  storeRecord(stale);
  auto check = makeCheck(QStringLiteral("Z-2"));
  openSheet(sheetFor(check, QStringLiteral("PUR"), 30));
  ASSERT_TRUE(until([&] { return booked().size() == 1; }, 30000));
  EXPECT_TRUE(terminal.operation(id)->cancelled) << "voided through the queue first";
  EXPECT_EQ(task(QStringLiteral("stale-session"))["resolution"], "reversed");
  // One is the earlier purchase and one the new payment.
  EXPECT_EQ(requests(QStringLiteral("PUR")), 2);
}

// An unfinished purchase of a check that was later paid by card some other
// way is not "committed": its charge is asked about, not left behind.
TEST_F(DirectSberRunTest, AnUnfinishedPurchaseIsNotTakenForCommitted) {
  const quint32 id = earlierPurchase(5000, QStringLiteral("U-1"));
  auto check = makeCheck(QStringLiteral("U-1"));
  // The pointer is shared with the check, so the edits below reach both the stored copy and the
  // check given to the sheet.
  auto group = check->fiscalGroups.front();
  sales::TenderMap methods;
  methods.set(QStringLiteral("card"), sales::Number(50.0));
  group->paymentMethods = methods;
  // Differs from the RRN the terminal gave the earlier purchase. Equal amounts alone must not make
  // the two the same payment.
  group->bankPaymentRRN = QStringLiteral("999999999999");
  group->paidTotal = sales::Number(50.0);
  storeCheck(*check);
  storeRecord(storedRecord(QStringLiteral("earlier-session"), id, 5000, QStringLiteral("U-1"), QStringLiteral("processing"), true));
  openSheet(sheetFor(check, QStringLiteral("PUR"), 50));
  // A second purchase also ends the wait, so a wrong run fails at the count below instead of
  // timing out here. The second that follows gives a late request time to show up.
  ASSERT_TRUE(until([&] { return requests(QStringLiteral("SRV")) >= 1 || requests(QStringLiteral("PUR")) >= 2; }));
  advance(1000, 50);
  EXPECT_EQ(requests(QStringLiteral("PUR")), 1) << "the slot was freed for a second charge";
  // The first charge is found and handed to the opener.
  ASSERT_TRUE(until([&] { return booked().size() == 1; }));
  EXPECT_EQ(booked()[0].rrn, terminal.operation(id)->rrn);
}

TEST_F(DirectSberRunTest, CommittedLocallyTable) {
  struct Case {
    const char* what;
    QString status;
    QString recordRrn;  // empty: none
    QString groupRrn;
    double card;
    double paid;
    bool committed;
  };
  // The first row meets all conditions: status success, the same RRN in record and group, a card
  // sum covering 5000 kopecks, and a paid total. The later rows each break at least one; 49.99,
  // for example, is 4999 kopecks, one short.
  const Case cases[] = {
      {"approved and booked", QStringLiteral("success"), QStringLiteral("4001"), QStringLiteral("4001"), 50, 50, true},
      {"paid by card under another RRN", QStringLiteral("success"), QStringLiteral("4001"), QStringLiteral("4002"), 50, 50, false},
      {"unfinished, paid by card later", QStringLiteral("processing"), QString(), QStringLiteral("4002"), 50, 50, false},
      {"approved, no RRN journalled", QStringLiteral("success"), QString(), QStringLiteral("4002"), 50, 50, false},
      {"card short of the amount", QStringLiteral("success"), QStringLiteral("4001"), QStringLiteral("4001"), 49.99, 50, false},
      {"not paid yet", QStringLiteral("success"), QStringLiteral("4001"), QStringLiteral("4001"), 50, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json record = storedRecord(QStringLiteral("s"), 7, 5000, QStringLiteral("T-1"), c.status, true);
    // With no RRN in the row the key is left out of the record rather than stored as empty text.
    if (!c.recordRrn.isEmpty()) record["rrn"] = u8(c.recordRrn);
    sales::Check check;
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = 1;
    sales::TenderMap methods;
    methods.set(QStringLiteral("card"), sales::Number(c.card));
    group->paymentMethods = methods;
    group->bankPaymentRRN = c.groupRrn;
    group->paidTotal = sales::Number(c.paid);
    check.fiscalGroups.push_back(group);
    EXPECT_EQ(direct::committedInCheck(record, &check), c.committed);
  }
  // A refund counts once the group's returns reach the amount over what was returned before.
  Json refund = storedRecord(QStringLiteral("s"), 7, 3000, QStringLiteral("T-1"), QStringLiteral("processing"), true);
  refund["tag"] = "REF";
  // This is in whole roubles while the operation amount is in kopecks. 20 returned earlier plus
  // 3000 kopecks makes 50, so 49.99 is still uncommitted and 50.0 is committed.
  refund["bankReturnAmountBefore"] = 20;
  sales::Check check;
  auto group = std::make_shared<sales::FiscalGroup>();
  group->fiscalGroupNumber = 1;
  group->bankReturnAmount = sales::Number(49.99);
  check.fiscalGroups.push_back(group);
  EXPECT_FALSE(direct::committedInCheck(refund, &check));
  // The check holds a pointer to this group, so changing it here changes what the next call sees.
  group->bankReturnAmount = sales::Number(50.0);
  EXPECT_TRUE(direct::committedInCheck(refund, &check));
}

TEST_F(DirectSberRunTest, AnApprovalTheOpenerCouldNotBookKeepsTheRestoreText) {
  terminal.setScript(QStringLiteral("PUR"), {.approve = true});
  auto check = makeCheck(QStringLiteral("F-1"));
  openSheet(sheetFor(check, QStringLiteral("PUR"), 10, Opener::refuses));
  // booked() lists the approvals handed to the opener, refused ones included, so it reaches 1
  // although the check was not completed.
  ASSERT_TRUE(until([&] { return booked().size() == 1; }));
  ASSERT_TRUE(until([&] { return journal()["localCommitErrorDateTime"].is_string(); }));
  EXPECT_EQ(journal()["status"], "success");
  // Status success with this flag still set is what lets the next sheet finish the check from the
  // journal.
  EXPECT_EQ(journal()["pendingLocalCommit"], true);
  ASSERT_TRUE(until([&] {
    return line() == QStringLiteral("Оплата подтверждена банком. Завершение чека будет восстановлено без повторного списания.");
  }));
  shot("bank_direct_approval_restore_text");
  ASSERT_TRUE(until([&] { return shown() == nullptr; }, 5000));

  // The next sheet of this check books the stored approval without a new charge.
  terminal.clear();
  // Measures the second sheet's closing delay, which is shorter than the 2 s after a fresh
  // approval; the upper bound below tells the two apart.
  qint64 clearedAtMs = -1;
  BankPaymentSheetState::directSberStepHook = [&](const QString& point) {
    if (point == QStringLiteral("cleared")) clearedAtMs = clock.monotonicMs();
  };
  openSheet(sheetFor(check, QStringLiteral("PUR"), 10));
  ASSERT_TRUE(until([&] { return booked().size() == 2; }));
  EXPECT_EQ(booked()[1].rrn, booked()[0].rrn);
  EXPECT_EQ(line(), QStringLiteral("Оплата уже подтверждена банком. Завершаем чек..."));
  // Counted since the clear above: the RRN of the second booking comes from the journal, and not
  // even a status query was needed.
  EXPECT_EQ(terminal.connections(), 0);
  ASSERT_TRUE(until([&] { return clearedAtMs >= 0; }));
  EXPECT_TRUE(journal().is_null());
  ASSERT_TRUE(until([&] { return shown() == nullptr; }, 5000));
  EXPECT_GE(clock.monotonicMs() - clearedAtMs, 1200) << "closes 1.2 s later";
  EXPECT_LT(clock.monotonicMs() - clearedAtMs, 2000);
}

// An approval of a check that changed while the customer paid can never be
// booked: it is voided through the queue and the terminal is free again.
TEST_F(DirectSberRunTest, AnApprovalOfAChangedCheckIsVoidedNotStranded) {
  terminal.setScript(QStringLiteral("PUR"), {.approve = true, .interimMessages = 1});
  auto check = makeCheck(QStringLiteral("S-1"));
  // Changes only the stored check, through a copy, while the sheet keeps the original. Doing it at
  // "processing" puts the change after the run has started and before its approval is booked.
  BankPaymentSheetState::directSberStepHook = [this, check](const QString& point) {
    if (point != QStringLiteral("processing")) return;
    sales::Check changed = *check;
    changed.checkOperationNumber = sales::Number(qint64(4));
    storeCheck(changed);
  };
  openSheet(sheetFor(check, QStringLiteral("PUR"), 10));
  const QString session = state().operationUid;
  ASSERT_TRUE(until([&] { return state().isFailed; }));
  ASSERT_TRUE(until([&] { return calls().failed == 1; }));
  // Removed before the next sheet, whose own "processing" step would otherwise store the changed
  // check again.
  BankPaymentSheetState::directSberStepHook = nullptr;
  EXPECT_TRUE(booked().empty());
  EXPECT_EQ(line(), strandedText);
  const Json j = journal();
  EXPECT_EQ(j["status"], "failed");
  EXPECT_EQ(j["cancellationRequested"], true);
  EXPECT_EQ(j["pendingLocalCommit"], false);
  // The sheet only queues the void; it is carried out when the next sheet on this terminal opens.
  EXPECT_EQ(task(session)["state"], "pending");
  // A device key left behind would keep the terminal busy for both the void and the next payment.
  EXPECT_EQ(SberCancellationService::shared().activeDeviceKeys.count(SberCancellationService::deviceKey(*sber)), 0u);
  nav->popRoute(route);
  advance(100, 20);

  // The next sheet, of another check, first voids it and then pays.
  auto other = makeCheck(QStringLiteral("S-2"));
  openSheet(sheetFor(other, QStringLiteral("PUR"), 20));
  ASSERT_TRUE(until([&] { return booked().size() == 1; }, 30000));
  EXPECT_TRUE(terminal.operations().front().cancelled);
  EXPECT_EQ(task(session)["state"], "complete");
  EXPECT_EQ(task(session)["resolution"], "reversed");
}

TEST_F(DirectSberRunTest, ARefundCancelledBeforeAndAfterSending) {
  // Before: the connection is still being opened.
  auto check = makeCheck(QStringLiteral("F-2"));
  // Starts as null, as in the purchase case, so that the hook waits until the sheet's state is
  // known.
  BankPaymentSheetState* sheet = nullptr;
  QString session;
  cancelOnceQueued(sheet, session);
  route = showBankPaymentSheet(nav, sheetFor(check, QStringLiteral("REF"), 10));
  view = shown();
  sheet = &view->sheetState();
  // Unlike a cancelled purchase, which closes the sheet, a cancelled refund leaves it open with a
  // message.
  ASSERT_TRUE(until([&] { return state().isFailed; }));
  BankPaymentSheetState::directSberStepHook = nullptr;
  EXPECT_EQ(line(), QStringLiteral("Операция отменена до отправки в терминал."));
  EXPECT_EQ(journal()["failureReason"], "cancelled_before_send");
  EXPECT_EQ(requests(QStringLiteral("REF")), 0);
  nav->popRoute(route);
  advance(100, 20);
  // Frees the journal, so the second half starts with a new refund instead of examining the failed
  // record.
  runVoidTask(BankTerminalService().clearDirectSberOperation(*sber));

  // After: the terminal keeps the refund and does not answer status queries either.
  terminal.setScript(QStringLiteral("REF"),
                     {.approve = true, .delivery = standin::SberTerminalStandIn::Delivery::interimOnly, .interimMessages = 1});
  // Without an answer to status queries the recovery cannot settle, which keeps the sheet in that
  // state long enough to be closed by hand.
  terminal.setScript(QStringLiteral("SRV"), {.approve = true, .delivery = standin::SberTerminalStandIn::Delivery::silent});
  openSheet(sheetFor(check, QStringLiteral("REF"), 10));
  ASSERT_TRUE(until([&] { return journal()["terminalTimeout"] == 60 && line() == QStringLiteral("Вставьте или приложите карту"); }));
  static_cast<QPushButton*>(shown()->actionControl())->click();
  ASSERT_TRUE(until([&] { return state().isRecovering; }));
  EXPECT_EQ(line(), QStringLiteral("Отменяем и проверяем результат операции..."));
  EXPECT_EQ(shown()->actionText(), QStringLiteral("close")) << "the cashier may leave the recovery";
  // The same control now closes the sheet; the first click asked for the cancellation.
  static_cast<QPushButton*>(shown()->actionControl())->click();
  ASSERT_TRUE(until([&] { return shown() == nullptr; }));
  advance(2000, 50);
  // Closing must not turn an unknown result into a failure, since the refund may have gone
  // through. The count below shows it was not repeated either.
  EXPECT_EQ(journal()["status"], "recovering") << "left for the next sheet on this terminal";
  EXPECT_EQ(requests(QStringLiteral("REF")), 1);
}

// ---- The previous operation of another check ---------------------------

TEST_F(DirectSberRunTest, PreviousOperationOutcomes) {
  struct Case {
    const char* what;
    QString status;
    bool sent;
    bool knownToTerminal;
    bool noRequestId;
    bool closedCheck;
    bool changedCheck;
    QString message;  // the start of it
    bool released;
    QString settledStatus;  // of the journal afterwards; empty: gone or not checked
    const char* shot;
  };
  // An approval blocks the terminal only while its check can still be completed. If that check is
  // closed the record is archived, and if it has changed the charge is queued for a void; both
  // free the terminal. A record without a request id cannot be asked about, so it stays
  // unreleased.
  const Case cases[] = {
      {"sent, unknown to the terminal", QStringLiteral("processing"), true, false, false, false, false,
       QStringLiteral("Предыдущая банковская операция по чеку №P-1 завершена без оплаты."), true, QStringLiteral("failed"),
       "bank_direct_previous_released"},
      {"never sent", QStringLiteral("queued"), false, false, false, false, false,
       QStringLiteral("Предыдущая банковская операция по чеку №P-1 завершена без оплаты."), true, QStringLiteral("failed"),
       nullptr},
      {"approved, its check still open", QStringLiteral("processing"), true, true, false, false, false,
       QStringLiteral("Банк подтвердил операцию по чеку №P-1."), false, QStringLiteral("success"),
       "bank_direct_previous_not_released"},
      {"approved, its check closed", QStringLiteral("processing"), true, true, false, true, false,
       QStringLiteral("Банк подтвердил оплату по уже закрытому чеку №P-1."), true, QStringLiteral("success"), nullptr},
      {"approved, its check changed since", QStringLiteral("processing"), true, true, false, false, true, strandedText,
       true, QStringLiteral("failed"), nullptr},
      {"no request id", QStringLiteral("processing"), true, false, true, false, false,
       QStringLiteral("Не сохранены данные для проверки предыдущей банковской операции."), false, QString(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.clear();
    // The service is shared by the whole process, so tasks and identities from the previous case
    // would carry over.
    SberCancellationService::shared().resetForTests();
    auto previous = makeCheck(QStringLiteral("P-1"));
    if (c.closedCheck) {
      previous->closedDateTime = clock.nowUtc();
      storeCheck(*previous);
    }
    if (c.changedCheck) {
      // 9 stands for operations made after the payment began, so the stored check no longer
      // matches the one the record was made for.
      previous->checkOperationNumber = sales::Number(qint64(9));
      storeCheck(*previous);
    }
    // Three outcomes: the id of a real purchase, an id the terminal has never seen, or none at
    // all, which leaves the record without one.
    std::optional<quint32> id;
    if (c.knownToTerminal) id = earlierPurchase(7000, QStringLiteral("P-1"));
    else if (!c.noRequestId) id = 424242;
    const QString session = QStringLiteral("prev-") + QString::fromLatin1(c.what);
    storeRecord(storedRecord(session, id, 7000, QStringLiteral("P-1"), c.status, c.sent));
    // Taken after the earlier purchase was made, so that the later comparison covers just the
    // sheet under test.
    const int purchasesBefore = requests(QStringLiteral("PUR"));
    auto current = makeCheck(QStringLiteral("N-1"));
    openSheet(sheetFor(current, QStringLiteral("PUR"), 12));
    ASSERT_TRUE(until([&] { return state().directOperationFinalized; }, 30000));
    ASSERT_TRUE(until([&] { return calls().failed > 0; }));
    // The counter runs on across the cases; without the reset the wait above would pass at once in
    // the next one.
    calls().failed = 0;
    pumpEvents(std::chrono::milliseconds(5));  // the view redraws
    EXPECT_TRUE(state().statusMessage->startsWith(c.message)) << state().statusMessage->toStdString();
    EXPECT_EQ(state().previousOperationReleased, c.released);
    EXPECT_EQ(shown()->iconKind(), c.released ? BankPaymentSheetView::IconKind::done : BankPaymentSheetView::IconKind::error);
    EXPECT_EQ(shown()->titleText(), QStringLiteral("Проверка предыдущей операции: Терминал кассы"));
    EXPECT_EQ(shown()->actionText(), QStringLiteral("close"));
    if (c.shot) shot(c.shot);
    EXPECT_EQ(requests(QStringLiteral("PUR")), purchasesBefore) << "no payment of its own";
    // Checked for the unsent case alone, because a sent record with an id leads to a status query.
    if (!c.sent) {
      EXPECT_EQ(terminal.connections(), 0) << "a request never sent is not asked about";
    }
    if (!c.settledStatus.isEmpty()) {
      // The archive key joins the terminal's storage key and the session id, so records of
      // different runs do not overwrite each other. The journal keeps its own copy, checked just
      // below.
      if (c.closedCheck) {
        const Json archived = get(QStringLiteral("resolvedDirectSberOperation_") +
                                  BankTerminalService::_directSberTerminalStorageKey(*sber) + u'_' + session);
        EXPECT_EQ(archived["localResolution"], "check_already_closed");
      }
      EXPECT_EQ(journal()["status"], u8(c.settledStatus));
    }
    if (c.changedCheck) {
      EXPECT_EQ(journal()["cancellationRequested"], true);
      EXPECT_EQ(task(session)["state"], "pending");
    }
    // Selects the first row: a request marked as sent, with an id the terminal does not know.
    if (c.status == QStringLiteral("processing") && c.sent && !c.knownToTerminal && !c.noRequestId) {
      EXPECT_EQ(journal()["failureReason"], "status_not_found");
    }
    if (!c.sent) {
      EXPECT_EQ(journal()["resolution"], "not_sent");
    }
    nav->popRoute(route);
    advance(200, 20);
    // Removes the settled or blocked record, so the next case meets nothing but the one it stores
    // itself.
    runVoidTask(BankTerminalService().clearDirectSberOperation(*sber));
  }
}

TEST_F(DirectSberRunTest, TheSheetsTextsAreInTheCatalogInEveryLanguage) {
  const QString texts[] = {
      QStringLiteral("Нет связи с банковским терминалом. Проверьте подключение."),
      strandedText,
      QStringLiteral("Проверяем предыдущую банковскую операцию по чеку №A-17. Текущая оплата ещё не отправлена. Можно "
                     "закрыть окно; проверка возобновится при следующей попытке оплаты."),
      QStringLiteral("Банк подтвердил операцию по чеку №A-17. Откройте этот чек и завершите операцию. Если чек "
                     "недоступен, обратитесь к администратору. Текущая оплата не отправлена."),
  };
  // A text containing a check number cannot be an exact key, so it must fit a template; A-17 is a
  // sample number. The fixed texts are looked up directly and skip the template loop.
  for (const QString& text : texts) {
    const bool exact = !l10n::terminalExactKey(text).isNull();
    bool templated = false;
    for (int i = 0; i < l10n::messageTemplateCount() && !exact; ++i) {
      // A match is kept once found, so a later template that does not fit cannot undo it.
      templated = templated || l10n::matchMessageTemplate(i, text).has_value();
    }
    EXPECT_TRUE(exact || templated) << text.toStdString();
  }
}

}  // namespace
}  // namespace zelmora::bank::testing
