// Paying checks group by group against the relay-box registers: what is
// queued, stored and printed, and what the cashier is told.

#include "payment/payment_fixture.h"

#include "services/fiscal_registers/register_router.h"

namespace zelmora::payment::testing {
namespace {

using Outcome = standin::RelayBoxRegisters::ReceiptOutcome;

// Group 1 on unit1 comes to 600 x 1 + 200 x 2 = 1000 and group 2 on unit2 to 500, so the check
// totals 1500. The tests below rely on these sums, and on the two units printing on different
// registers.
std::shared_ptr<sales::Check> twoGroupCheck(const QString& name) {
  return venueCheck(name, {{1, unit1, {{600, 1}, {200, 2}}}, {2, unit2, {{500, 1}}}});
}

// Both groups are paid through the same page object. After the first payment only the stored check
// has changed and the page has moved on to group 2. The second payment closes the check and queues
// a single CHECK_PAY that carries both groups.
TEST_F(PaymentTest, TwoCashGroupsQueueOneCheckPayWithTheWholeCheckAndCloseIt) {
  auto check = twoGroupCheck(QStringLiteral("cash-2"));
  keep(check);
  PaymentPageState& page = open(check);
  ASSERT_TRUE(page.activeFiscalGroup);
  EXPECT_EQ(page.activeFiscalGroup->fiscalGroupNumber.toDouble(), 1);
  EXPECT_EQ(page.amountDueText, QStringLiteral("1000.0"));
  EXPECT_EQ(page.getFiscalGroupProgressText(), QStringLiteral(" (1/2)"));
  EXPECT_TRUE(page.payControlEnabled());

  // A fatal assertion inside a helper leaves only the helper, so the wrapper is needed to stop the
  // test as well. Without it the checks below would run on a payment that never finished.
  ASSERT_NO_FATAL_FAILURE(pay(page));
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  EXPECT_TRUE(operations("CHECK_PAY").empty()) << "an intermediate cash group is carried by the next one";
  auto afterFirst = stored(check->checkTechnicalName);
  ASSERT_TRUE(afterFirst->fiscalGroups[0]->paidTotal);
  EXPECT_EQ(afterFirst->fiscalGroups[0]->paidTotal->toDouble(), 1000);
  EXPECT_EQ(afterFirst->fiscalGroups[0]->fiscalPrinted, true);
  EXPECT_FALSE(afterFirst->closedDateTime);
  ASSERT_TRUE(page.activeFiscalGroup);
  EXPECT_EQ(page.activeFiscalGroup->fiscalGroupNumber.toDouble(), 2);
  EXPECT_FALSE(page.paymentInProgress);
  EXPECT_EQ(page.amountDueText, QStringLiteral("500.0"));
  EXPECT_EQ(page.getFiscalGroupProgressText(), QStringLiteral(" (2/2)"));

  ASSERT_NO_FATAL_FAILURE(pay(page));
  EXPECT_TRUE(errors.empty());
  const auto pays = operations("CHECK_PAY");
  ASSERT_EQ(pays.size(), 1u);
  // Vectors compare element by element, so the order of the keys counts as well as their names. A
  // partialPayment key on the closing operation would fail here.
  EXPECT_EQ(dataKeys(pays[0]), (std::vector<std::string>{"check", "checkTechnicalName"}));
  const Json& paid = pays[0]["operationData"]["check"];
  EXPECT_TRUE(paid.contains("closedDateTime") && !paid["closedDateTime"].is_null());
  EXPECT_EQ(paid["fiscalGroups"][0]["paidTotal"], 1000.0);
  EXPECT_EQ(paid["fiscalGroups"][1]["paidTotal"], 500.0);
  EXPECT_EQ(paid["checkPaidTotal"], 1500.0);
  auto closedCheck = stored(check->checkTechnicalName);
  EXPECT_TRUE(closedCheck->closedDateTime);
  EXPECT_EQ(closed, 1) << "the screen closes after the last group";
  // Receipts are reported per group: two groups give two marks, although the payment itself is one
  // operation.
  EXPECT_EQ(operations("MARK_CHECK_FISCAL_PRINTED").size(), 2u);
  const auto printed = registers().receiptsOf(check->checkTechnicalName);
  ASSERT_EQ(printed.size(), 2u);
  // The receipts must come in the order of payment, each on the register of its own group's unit.
  // The unused tender stays in the body as card 0.0 and is not left out.
  EXPECT_EQ(printed[0].serialNumber, register1);
  EXPECT_EQ(printed[1].serialNumber, register2);
  EXPECT_EQ(printed[0].body["paymentMethods"], (Json{{"cash", 1000.0}, {"card", 0.0}}));
  for (double n : {1.0, 2.0}) EXPECT_FALSE(receiptRequested(check->checkTechnicalName, n));
}

// Unlike an intermediate cash group, a card group is queued at once as a partial payment, even
// though group 2 is still open and the receipt was refused. The check is then opened a second time
// to pay the rest.
TEST_F(PaymentTest, ACardGroupWithItsReceiptRefusedIsCommittedOnItsOwnAndReopeningGoesToTheNextGroup) {
  auto check = twoGroupCheck(QStringLiteral("card-2"));
  keep(check);
  registers().receiptScripts.push_back({Outcome::errorString, 0, false, QStringLiteral("Нет бумаги")});
  PaymentPageState& page = open(check);
  // The page opens with the amount on cash, as the cash test shows by paying without setting a
  // tender. Cash is therefore cleared first, so that the whole 1000 goes to the card.
  setTender(page, "cash", 0);
  setTender(page, "card", 1000);
  // At this point the payment is waiting on the card sheet. The test plays the bank terminal's
  // part: it approves with an RRN, then closes the sheet, and only after that are the results
  // checked.
  ASSERT_NO_FATAL_FAILURE(pay(page));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].amount, 1000);
  EXPECT_EQ(sheets[0].bankTerminal->id, QStringLiteral("card-1"));
  auto approved = drive(sheets[0].approved(QStringLiteral("RRN-77"), QStringLiteral("AUTH-1")));
  ASSERT_TRUE(approved);
  EXPECT_TRUE(*approved);
  sheets[0].closed(QString());
  settle(20);

  const auto pays = operations("CHECK_PAY");
  ASSERT_EQ(pays.size(), 1u);
  EXPECT_EQ(pays[0]["operationData"]["partialPayment"], true);
  EXPECT_EQ(pays[0]["operationData"]["check"]["fiscalGroups"][0]["bankPaymentRRN"], "RRN-77");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QStringLiteral("Нет бумаги. Вы можете напечатать фискальный чек позже в разделе 'Чеки'."));
  // The screen closes here with group 2 still unpaid, which is why the check has to be opened
  // again below.
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(receiptRequested(check->checkTechnicalName, 1)) << "a refusal is an answer";
  EXPECT_NE(stored(check->checkTechnicalName)->fiscalGroups[0]->fiscalPrinted, true);

  PaymentPageState& again = open(check);
  ASSERT_TRUE(again.activeFiscalGroup);
  EXPECT_EQ(again.activeFiscalGroup->fiscalGroupNumber.toDouble(), 2);
  EXPECT_EQ(again.amountDueText, QStringLiteral("500.0"));
  ASSERT_NO_FATAL_FAILURE(pay(again));
  EXPECT_EQ(sheets.size(), 1u) << "no second card request";
  const auto all = operations("CHECK_PAY");
  ASSERT_EQ(all.size(), 2u);
  // The queued before the delivered: the first may be at the relay box by now.
  const Json& second = all[0]["operationTechnicalName"] == pays[0]["operationTechnicalName"] ? all[1] : all[0];
  // The closing payment is an operation of its own and not a rewrite of the partial one. It still
  // repeats the RRN of group 1, because it carries the whole check.
  EXPECT_NE(second["operationTechnicalName"], pays[0]["operationTechnicalName"]);
  EXPECT_FALSE(second["operationData"].contains("partialPayment"));
  EXPECT_EQ(second["operationData"]["check"]["fiscalGroups"][0]["bankPaymentRRN"], "RRN-77");
  EXPECT_TRUE(stored(check->checkTechnicalName)->closedDateTime);
}

// Two barriers are tested: the page passes over a paid group when it opens, and the payment itself
// refuses such a group if it is made active anyway.
TEST_F(PaymentTest, APaidGroupIsNeverPaidAgain) {
  auto check = twoGroupCheck(QStringLiteral("paid-1"));
  check->fiscalGroups[0]->paidTotal = sales::Number(1000.0);
  check->fiscalGroups[0]->paymentMethods->set(QStringLiteral("cash"), sales::Number(1000.0));
  keep(check);
  PaymentPageState& page = open(check);
  ASSERT_TRUE(page.activeFiscalGroup);
  EXPECT_EQ(page.activeFiscalGroup->fiscalGroupNumber.toDouble(), 2) << "passed over on a check without reservation";

  // Paying the stored copy's paid group is refused, nothing is queued or printed.
  page.activeFiscalGroup = page.paymentPreviewCheck->fiscalGroups[0];
  // The page would not choose this group itself, so it is forced in order to reach the refusal
  // inside the payment. That early exit must also reset paymentInProgress.
  ASSERT_NO_FATAL_FAILURE(pay(page));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QStringLiteral("Эта часть чека уже оплачена. Повторная оплата не требуется."));
  EXPECT_FALSE(page.paymentInProgress);
  EXPECT_TRUE(operations("CHECK_PAY").empty());
  EXPECT_TRUE(registers().printedReceipts.empty());

  // With every group paid, the pay control stays disabled.
  auto allPaid = stored(check->checkTechnicalName)->makeCopy();
  allPaid->fiscalGroups[1]->paidTotal = sales::Number(500.0);
  keep(allPaid);
  PaymentPageState& done = open(allPaid);
  EXPECT_FALSE(done.payControlEnabled());
}

// The note of a requested receipt stays exactly while the outcome is unknown.
TEST_F(PaymentTest, TheReceiptRequestNoteStaysOnlyWhileTheOutcomeIsUnknown) {
  // noteStays and groupPrinted are what the terminal knows, journal is how many receipts the
  // register really holds. Journal 1 with groupPrinted false means that the paper exists but the
  // terminal has not learned of it, so the note must remain.
  struct Case {
    const char* name;
    standin::RelayBoxRegisters::ReceiptScript script;
    bool noteStays;
    bool groupPrinted;
    std::size_t journal;
    QString message;
  };
  const QString failed = fiscalCheckFailedText();
  // A refusal with an error text is a definite answer and clears the note. FAIL, silence and a
  // late answer leave the outcome open, so the note stays whether the journal holds 0 receipts or
  // 1, and the cashier gets the same general text in all three.
  const Case cases[] = {
      {"printed", {Outcome::printed, 0, false, {}}, false, true, 1, {}},
      {"refused", {Outcome::errorString, 0, false, QStringLiteral("Крышка открыта")}, false, false, 0,
       QStringLiteral("Крышка открыта. Вы можете напечатать фискальный чек позже в разделе 'Чеки'.")},
      {"FAIL", {Outcome::fail, 0, false, {}}, true, false, 0, failed},
      {"silence after printing", {Outcome::silence, 0, true, {}}, true, false, 1, failed},
      {"printed past the deadline", {Outcome::printed, 3000, true, {}}, true, false, 1, failed},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, since each case expects either no message or exactly one.
    errors.clear();
    auto check = venueCheck(QStringLiteral("note-") + QString::number(++n), {{1, unit1, {{700, 1}}}});
    keep(check);
    registers().receiptScripts.push_back(c.script);
    PaymentPageState& page = open(check);
    ASSERT_NO_FATAL_FAILURE(pay(page));
    settle(20);
    // The queue is not emptied between the cases, so the count grows with n: after the third case
    // three payments are expected.
    EXPECT_EQ(operations("CHECK_PAY").size(), std::size_t(n)) << "the payment stands in every case";
    EXPECT_EQ(receiptRequested(check->checkTechnicalName, 1), c.noteStays);
    EXPECT_EQ(stored(check->checkTechnicalName)->fiscalGroups[0]->fiscalPrinted.value_or(false), c.groupPrinted);
    EXPECT_EQ(registers().receiptsOf(check->checkTechnicalName).size(), c.journal);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], c.message);
    }
  }
}

// The hook looks at the note, the stored check and the queue at three points of one payment. Each
// point may show only the steps done so far: first the note alone, then the note and the printed
// check, and at last the mark.
TEST_F(PaymentTest, TheReceiptIsOnDiskBeforeTheMarkThatReportsIt) {
  // The register's answer, then the check with it, then the mark: a crash
  // between any two leaves what a restart settles without a second document.
  auto check = venueCheck(QStringLiteral("mark-1"), {{1, unit1, {{300, 1}}}});
  keep(check);
  std::vector<std::string> seenPoints;
  // The hook is a static member and captures locals of this test by reference, so it is reset
  // after the payment, before those locals go out of scope.
  PaymentPageState::paymentStepHook = [&](const QString& point) {
    bool marked = false;
    for (const PendingOperation& op : state->getPendingOperations())
      marked = marked || op.type == QLatin1String("MARK_CHECK_FISCAL_PRINTED");
    const bool printed = stored(check->checkTechnicalName)->fiscalGroups[0]->fiscalPrinted.value_or(false);
    const bool noted = !printedReceiptNotes().empty();
    if (point == QLatin1String("receiptNoted")) {
      EXPECT_TRUE(noted);
      EXPECT_FALSE(printed);
      EXPECT_FALSE(marked);
    } else if (point == QLatin1String("printedCheckStored")) {
      EXPECT_TRUE(noted);
      EXPECT_TRUE(printed);
      EXPECT_FALSE(marked);
    } else if (point == QLatin1String("markPrintedDurable")) {
      EXPECT_TRUE(printed);
      EXPECT_TRUE(marked);
    } else {
      // Other points of the payment are left unrecorded, so seenPoints holds just the three that
      // matter here.
      return;
    }
    seenPoints.push_back(point.toStdString());
  };
  PaymentPageState& page = open(check);
  ASSERT_NO_FATAL_FAILURE(pay(page));
  PaymentPageState::paymentStepHook = nullptr;
  // The expectations in the hook run only if their point is reached. This comparison catches a
  // point that is missing, repeated or out of order.
  EXPECT_EQ(seenPoints, (std::vector<std::string>{"receiptNoted", "printedCheckStored", "markPrintedDurable"}));
  EXPECT_TRUE(printedReceiptNotes().empty()) << "the note goes once the mark is queued";
  EXPECT_EQ(stored(check->checkTechnicalName)->fiscalGroups[0]->fiscalPrinted, true);
  const auto marks = operations("MARK_CHECK_FISCAL_PRINTED");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(dataKeys(marks[0]), (std::vector<std::string>{"check", "checkTechnicalName", "shiftTechnicalName",
                                                          "fiscalNumber", "fiscalSign", "fnSerialNumber",
                                                          "kktSerialNumber", "ofd"}));
  // The register's "0000012341" is kept as the integer's text.
  EXPECT_EQ(marks[0]["operationData"]["fiscalSign"], "12341");
}

// Two relay boxes offer the same register1. Which of them prints is left open, but the receipt
// must not come out on both.
TEST_F(PaymentTest, AReceiptGoesToOneRelayBoxOfTheRegistersOrganization) {
  standin::RelayBoxStandIn second;
  standin::installRegisteredRelayBoxEndpoints(second);
  // The port is read further down for the device entry, so the box has to be listening first; a
  // result of 0 counts as a failed start.
  ASSERT_NE(second.start(), 0);
  standin::relayBoxRegisters(second).add(register1, QStringLiteral("ATOL"));
  standin::relayBoxRegisters(second).printsReceipts = true;
  auto devices = state->devices();
  devices.push_back(venueRelayBox(second.port(), QStringLiteral("box-2")));
  state->setDevices(devices);
  auto check = venueCheck(QStringLiteral("route-1"), {{1, unit1, {{250, 1}}}});
  keep(check);
  PaymentPageState& page = open(check);
  ASSERT_NO_FATAL_FAILURE(pay(page));
  // The sum over both boxes must be exactly 1: 0 would be a lost receipt, 2 a second fiscal
  // document for one payment.
  EXPECT_EQ(registers().printedReceipts.size() + standin::relayBoxRegisters(second).printedReceipts.size(), 1u);
  EXPECT_EQ(stored(check->checkTechnicalName)->fiscalGroups[0]->fiscalPrinted, true);
}

// Rebuilds by hand what a crash leaves between queueing a payment and storing the check: the queue
// holds the paid and closed copy, the store still the unpaid one.
TEST_F(PaymentTest, LoadingTheLocalChecksRestoresACheckFromItsNewerQueuedPayment) {
  auto check = venueCheck(QStringLiteral("restore-1"), {{1, unit1, {{400, 1}}}});
  keep(check);
  auto paid = check->makeCopy();
  paid->checkOperationNumber = sales::Number(2);
  paid->fiscalGroups[0]->paidTotal = sales::Number(400.0);
  paid->fiscalGroups[0]->paymentMethods->set(QStringLiteral("cash"), sales::Number(400.0));
  paid->closedDateTime = appClock().now();
  Json data = Json::object();
  data["check"] = paid->toJson();
  data["checkTechnicalName"] = u8(paid->checkTechnicalName);
  // An older queued copy must not win over the newer one.
  Json olderData = data;
  // Only the number differs from the newer copy, both being paid and closed, so the restored
  // number 2 tells which one was taken.
  olderData["check"]["checkOperationNumber"] = 1;
  // Both operations are generated with the number 2 of the paid copy; only the check inside them
  // carries 1 or 2.
  for (const Json& d : {olderData, data})
    ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(PendingOperation::generateNewPendingOperationV3(
        paid->checkHumanName, paid->checkOperationNumber, paid->checkTechnicalName, d, venueTerminal,
        QStringLiteral("CHECK_PAY")))));
  ASSERT_FALSE(stored(check->checkTechnicalName)->closedDateTime) << "the crash came before the store write";

  ASSERT_TRUE(runVoidTask(state->loadLocalChecksFromStorage()));
  auto restored = stored(check->checkTechnicalName);
  EXPECT_EQ(restored->checkOperationNumber->toDouble(), 2);
  EXPECT_TRUE(restored->closedDateTime);
  ASSERT_TRUE(restored->fiscalGroups[0]->paidTotal);
  // The restored check must also be written back to its box, under organization, underscore and
  // check name, and not just be held in memory.
  const Json onDisk = box(store::boxes::allLocalChecksBox)
                          .getJson(QString(venueOrganization + u'_' + check->checkTechnicalName));
  EXPECT_EQ(onDisk["checkOperationNumber"], 2);
  PaymentPageState& page = open(restored);
  EXPECT_FALSE(page.payControlEnabled());
}

// The load reads the queue's marks and decodes only the copy that wins: the highest
// number above the stored one, of the same check (of equal ones the first in the box's key order).
TEST_F(PaymentTest, TheLoadRestoresTheFirstOfTheNewestQueuedCopiesOnly) {
  // One queued operation of a case. With otherCheckInside the operation still names the stored
  // check, but the check in its data bears another name.
  struct Copy {
    int number;
    const char* comment;
    bool otherCheckInside = false;
  };
  struct Case {
    const char* name;
    int storedNumber;
    std::vector<Copy> copies;
    int expectedNumber;
    const char* expectedComment;
  };
  // A copy wins only with a number above the stored one: 4 against 4 keeps the stored check. In
  // the last case 6 is the highest but belongs to another check, so it is passed over and 2 beats
  // the stored 1.
  const Case cases[] = {
      {"an equal copy is not newer", 4, {{4, "queued"}}, 4, "stored"},
      {"older copies lose", 5, {{2, "a"}, {3, "b"}}, 5, "stored"},
      {"the highest wins whatever its place", 1, {{3, "three"}, {2, "two"}}, 3, "three"},
      {"of equal highest copies one", 1, {{2, "two"}, {3, "three"}, {3, "three"}}, 3, "three"},
      {"a copy of another check inside is passed over", 1, {{6, "foreign", true}, {2, "own"}}, 2, "own"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto check = venueCheck(QStringLiteral("restore-marks-%1").arg(++n), {{1, unit1, {{100, 1}}}});
    check->checkOperationNumber = sales::Number(c.storedNumber);
    // The comment text serves as a label: after the load it shows whether the stored check or
    // which of the queued copies was kept.
    check->comments = QStringLiteral("stored");
    keep(check);
    for (const Copy& copy : c.copies) {
      auto queued = check->makeCopy();
      queued->checkOperationNumber = sales::Number(copy.number);
      queued->comments = QString::fromLatin1(copy.comment);
      if (copy.otherCheckInside) queued->checkTechnicalName = QStringLiteral("somebody-else");
      Json data = Json::object();
      data["check"] = queued->toJson();
      data["checkTechnicalName"] = u8(check->checkTechnicalName);
      // These are comment changes, while the test before queues CHECK_PAY: a check is restored
      // from either type of operation.
      ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(PendingOperation::generateNewPendingOperationV3(
          check->checkHumanName, queued->checkOperationNumber, check->checkTechnicalName, data, venueTerminal,
          QStringLiteral("CHANGE_CHECK_COMMENT")))));
    }
    ASSERT_TRUE(runVoidTask(state->loadLocalChecksFromStorage()));
    auto restored = stored(check->checkTechnicalName);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->checkOperationNumber->toDouble(), c.expectedNumber);
    EXPECT_EQ(restored->comments, QString::fromLatin1(c.expectedComment));
    // The next case must find only its own copies in the queue.
    ASSERT_TRUE(runVoidTask(state->wipeAllPendingOperations()));
  }
}

// Three empty checks compete. The one made 1 minute ago is the newest but belongs to another
// shift, so it does not count; of the two in unit1's shift, 5 minutes ago beats 30.
TEST_F(PaymentTest, AfterTheLastGroupTheNewestEmptyCheckOfThisTerminalBecomesCurrent) {
  // An empty check here is one group without items. Its age and shift are set before it is stored,
  // as these two values decide the choice.
  auto emptyOf = [&](const char* name, qint64 minutesAgo, const QString& shift) {
    auto empty = venueCheck(QString::fromLatin1(name), {{1, unit1, {}}});
    empty->createdDateTime = appClock().now().addMinutes(-minutesAgo);
    empty->fiscalGroups[0]->shiftTechnicalName = shift;
    keep(empty);
    return empty;
  };
  emptyOf("empty-old", 30, shiftOf(unit1));
  emptyOf("empty-new", 5, shiftOf(unit1));
  emptyOf("empty-other-shift", 1, QStringLiteral("shift-closed"));
  auto check = venueCheck(QStringLiteral("last-1"), {{1, unit1, {{80, 1}}}});
  keep(check);
  PaymentPageState& page = open(check);
  ASSERT_NO_FATAL_FAILURE(pay(page));
  ASSERT_TRUE(state->currentCheckInMemory());
  EXPECT_EQ(state->currentCheckInMemory()->checkTechnicalName, QStringLiteral("empty-new"));
}

// No reservation res-1 can be found, so the prepayments stay unknown. The 900 must then not be
// payable at all, because the amount still due cannot be settled without them.
TEST_F(PaymentTest, ACheckWithAReservationIsNotPaidWithoutItsPrepayments) {
  auto check = venueCheck(QStringLiteral("reserved-1"), {{1, unit1, {{900, 1}}}});
  check->reservationId = QStringLiteral("res-1");
  keep(check);
  PaymentPageState& page = open(check);
  // The reservation is loaded after the page has opened, so the error is there only once
  // reservationLoading has fallen.
  ASSERT_TRUE(settleWhile([&] { return page.reservationLoading; }));
  ASSERT_TRUE(page.calculationError);
  EXPECT_EQ(*page.calculationError, QStringLiteral("Не удалось загрузить предоплаты: Бронирование не найдено."));
  ASSERT_EQ(errors.size(), 1u);
  // The cashier sees the same text in the dialog as the page keeps in calculationError, and sees
  // it once.
  EXPECT_EQ(errors[0], *page.calculationError);
  EXPECT_FALSE(page.payControlEnabled());
}

}  // namespace
}  // namespace zelmora::payment::testing
