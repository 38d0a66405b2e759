// The return and the correction against the stand-ins: the card part through
// the Sber terminal behind the relay box, the online part through the cloud,
// the receipt on the relay box's register, and what a repeated press does.

#include "fiscal_return_fixture.h"

#include "screens/bank/bank_payment_sheet.h"
#include "screens/fiscal_return/fiscal_correction_sheet.h"
#include "screens/fiscal_return/fiscal_return_sheet_state.h"

namespace zelmora::fiscal_return::testing {
namespace {

class FiscalReturnFlowTest : public FiscalReturnFixture {
 protected:
  // The base must come first: the window and the sheets rely on the state it prepares. One check
  // serves the whole test, so amounts returned by one sheet are seen by the next.
  void SetUp() override {
    FiscalReturnFixture::SetUp();
    openWindow();
    check = closedCheck();
  }
  std::shared_ptr<FiscalReturnSheetState> sheet() {
    auto s = std::make_shared<FiscalReturnSheetState>(*state, check);
    s->onRunEnded = [this] { ++ended; };
    s->closeSheet = [this] { ++closed; };
    return s;
  }
  // Marks the sheet's own copy, not `check`, so the original changes only when a return is
  // recorded. The soup stays unselected; one unit is 25.00 and two are 50.00.
  static void selectTeas(FiscalReturnSheetState& s, int units) {
    auto& tea = s.checkCopyForSelection()->productsOrdered[1];
    tea->selected = true;
    tea->selectedQuantity = units;
  }
  // Selects `units` teas on the sheet's copy and presses return; waits for the run's end.
  void returnTeas(FiscalReturnSheetState& s, int units) {
    selectTeas(s, units);
    // The counter runs on through the test, so a second press must wait for a value above the
    // present one, not merely above zero.
    const int before = ended;
    // A QCoro task starts at once and runs to its first suspension; the clock steps below carry it
    // further.
    auto run = s.performFiscalReturn(nav);
    ASSERT_TRUE(advanceUntil([&] { return ended > before; }));
    settle(5);
  }
  // Keeps the sheet state and its unfinished run together, so the caller can hold both while it
  // plays the part of the terminal.
  struct HeldBankSheetRun {
    std::shared_ptr<FiscalReturnSheetState> s;
    QCoro::Task<void> run;
  };
  // Returns one tea on a sheet whose bank sheet the test holds in `held`
  // instead of showing it; answers once the bank sheet is asked for.
  HeldBankSheetRun returnOneTeaUpToTheBankSheet() {
    FiscalFlowHooks hooks;
    // Nothing is shown: the test takes the callbacks and calls onApproved or onClosed itself, in
    // the order it wants to try.
    hooks.openBankSheet = [this](ui::Navigator*, bank::BankPaymentSheet config) { held = std::move(config); };
    auto s = std::make_shared<FiscalReturnSheetState>(*state, check, hooks);
    s->onRunEnded = [this] { ++ended; };
    selectTeas(*s, 1);
    HeldBankSheetRun running{s, s->performFiscalReturn(nav)};
    // The result is dropped because an ASSERT cannot be used in a function that returns a value;
    // callers check held.has_value() instead.
    advanceUntil([&] { return held.has_value(); });
    return running;
  }

  std::shared_ptr<sales::Check> check;
  std::optional<bank::BankPaymentSheet> held;
  int ended = 0;
  int closed = 0;
};

// Two separate sheets each return one tea of the same check. Every press takes a quarter of the
// original tenders, so the card part is 40 × 0.25 = 10.00 both times and the group's bank total
// ends at 20.00.
TEST_F(FiscalReturnFlowTest, CardOnlineAndReceiptThenASecondPartialReturnRefundsItsOwnCardPart) {
  auto s = sheet();
  returnTeas(*s, 1);
  // 25.00 of 100.00: card 10.00, online 7.50, cash 7.50.
  ASSERT_EQ(bankRefunds(), 1u);
  EXPECT_EQ(relay->starts[0]["check"]["bankPaymentRRN"], "RRN-1");
  ASSERT_EQ(online->requests.size(), 1u);
  EXPECT_EQ(online->requests[0]["checkTechnicalName"], "chk-1");
  EXPECT_DOUBLE_EQ(online->requests[0]["operationAmount"].get<double>(), 7.5);
  EXPECT_TRUE(online->requests[0]["requestId"].is_string());
  const auto printed = receipts("/printFiscalReturn");
  ASSERT_EQ(printed.size(), 1u);
  const Json& body = printed[0].body;
  // Collected in iteration order, so the comparison fixes the order of the fields as well as their
  // names; a Json type that sorted its keys would fail it.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected{"fiscalIp",         "fiscalPort",     "checkTechnicalName", "shiftTechnicalName",
                                          "staffName",        "staffInn",       "productsOrdered",    "paymentMethods",
                                          "taxationType",     "nds",            "correctionType",     "sourceFiscalSign",
                                          "sourceCheckYear",  "sourceCheckMonth", "sourceCheckDay",   "serialNumber"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(body["sourceFiscalSign"], "0123456789");
  EXPECT_EQ(body["sourceCheckDay"], 5) << "the local calendar date of a time held in UTC";
  EXPECT_EQ(body["paymentMethods"], (Json{{"cash", 7.5}, {"card", 10.0}, {"online", 7.5}}));
  // The products travel as a string that itself holds JSON, hence the second parse. One of the two
  // teas is returned, so the quantity is 1, not the line's 2.
  EXPECT_EQ(parseJson(body["productsOrdered"].get<std::string>())[0]["quantity"], 1);
  EXPECT_EQ(registers->commandsTo(QStringLiteral("/printFiscalReturn"))[0].deviceType, QStringLiteral("ATOL"));
  ASSERT_EQ(returnOperations().size(), 1u);
  EXPECT_DOUBLE_EQ(check->fiscalGroups[0]->fiscalReturnAmount->toDouble(), 25.0);
  EXPECT_DOUBLE_EQ(check->fiscalGroups[0]->bankReturnAmount->toDouble(), 10.0);
  EXPECT_DOUBLE_EQ(check->productsOrdered[1]->fiscalReturnAmount->toDouble(), 25.0);
  EXPECT_EQ(closed, 1);

  // The second tea: its own card part goes back through the bank.
  auto again = sheet();
  returnTeas(*again, 1);
  EXPECT_EQ(bankRefunds(), 2u);
  EXPECT_EQ(online->requests.size(), 2u);
  // A new return needs a new id; only a repeat of an unanswered request keeps the old one, as a
  // later test shows.
  EXPECT_NE(online->requests[1]["requestId"], online->requests[0]["requestId"]);
  EXPECT_EQ(receipts("/printFiscalReturn").size(), 2u);
  EXPECT_EQ(returnOperations().size(), 2u);
  EXPECT_DOUBLE_EQ(check->fiscalGroups[0]->bankReturnAmount->toDouble(), 20.0);
}

// Both teas make 50.00, so 20.00 goes to the card and 15.00 online before the receipt is tried.
// The money has moved when the register refuses, and the second press must only finish the receipt
// and the record.
TEST_F(FiscalReturnFlowTest, AReturnStoppedAtTheRegisterRefundsNothingTwiceWhenPressedAgain) {
  // Used up by the first receipt, so the second press meets a register that prints.
  registers->receiptScripts.push_back({standin::RelayBoxRegisters::ReceiptOutcome::errorString, 0, false,
                                       QStringLiteral("Смена превысила 24 часа")});
  auto s = sheet();
  returnTeas(*s, 2);
  EXPECT_EQ(bankRefunds(), 1u);
  EXPECT_EQ(online->requests.size(), 1u);
  // The return is queued only once its receipt is out; a refund alone leaves no operation.
  EXPECT_TRUE(returnOperations().empty());
  EXPECT_EQ(closed, 0) << "the sheet stays open with its selection";
  EXPECT_FALSE(s->busy());
  EXPECT_TRUE(ui::DialogManager::waitingErrors().isEmpty());

  returnTeas(*s, 2);
  EXPECT_EQ(bankRefunds(), 1u) << "the card refund waiting for its receipt is not made again";
  EXPECT_EQ(online->requests.size(), 1u) << "the confirmed online refund is not asked again";
  // One receipt after two presses: the refused attempt is not among the printed ones.
  EXPECT_EQ(receipts("/printFiscalReturn").size(), 1u);
  ASSERT_EQ(returnOperations().size(), 1u);
  EXPECT_DOUBLE_EQ(check->fiscalGroups[0]->fiscalReturnAmount->toDouble(), 50.0);
  EXPECT_EQ(closed, 1);
}

TEST_F(FiscalReturnFlowTest, ARefundToAnotherCardIsRecordedFirstAndNeverAskedAgain) {
  // Through the relay box a refund always names the payment's RRN; a terminal
  // that reads the card answers the RRN of the card it was given.
  int sheets = 0;
  FiscalFlowHooks hooks;
  // Stands in for a terminal that approves at once but names an RRN other than the check's RRN-1.
  hooks.openBankSheet = [&sheets](ui::Navigator*, bank::BankPaymentSheet config) {
    ++sheets;
    // The sheet config is a parameter, not a capture, because a coroutine keeps its parameters in
    // its own frame, while captures would die with this lambda when the hook returns.
    auto approve = [](bank::BankPaymentSheet c) -> QCoro::Task<void> {
      QCoro::Task<bool> answer = c.onApproved(QStringLiteral("OTHER"), QStringLiteral("A1"));
      // The approval is awaited before the sheet reports itself closed, so the refund has been
      // handled by the time onClosed is called.
      co_await std::move(answer);
      c.onClosed(QStringLiteral("session-1"));
    };
    // The task object ends with the hook, but a QCoro coroutine goes on running after its Task is
    // destroyed.
    QCoro::Task<void> run = approve(std::move(config));
  };
  auto s = std::make_shared<FiscalReturnSheetState>(*state, check, hooks);
  s->onRunEnded = [this] { ++ended; };
  returnTeas(*s, 1);
  EXPECT_EQ(sheets, 1);
  EXPECT_DOUBLE_EQ(check->fiscalGroups[0]->bankReturnAmount->toDouble(), 10.0);
  // Read back from the state rather than from `check`, to show that the 10.00 was saved and not
  // merely set on the object in memory.
  const auto stored = state->getLocalCheckByTechnicalName(QStringLiteral("chk-1"));
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(stored->fiscalGroups[0]->bankReturnAmount->toDouble(), 10.0) << "stored before the message";
  EXPECT_TRUE(online->requests.empty()) << "the sequence stops";
  EXPECT_FALSE(s->busy());

  // With the 10.00 already recorded, the second press passes over the bank and goes on to the
  // receipt.
  returnTeas(*s, 1);
  EXPECT_EQ(sheets, 1) << "the approved refund is never asked for again";
  EXPECT_EQ(receipts("/printFiscalReturn").size(), 1u);
}

// After silence the terminal cannot know whether the money went back, so the repeat must carry the
// same id for the cloud to recognise it. The card part, done on the first press, is not started
// again.
TEST_F(FiscalReturnFlowTest, AnUnansweredOnlineRefundIsAskedAgainWithTheSameRequestId) {
  online->queued.push_back({200, 0, true});  // taken, never answered
  auto s = sheet();
  returnTeas(*s, 1);
  ASSERT_EQ(online->requests.size(), 1u) << "one attempt: the client posts nothing again";
  EXPECT_TRUE(receipts("/printFiscalReturn").empty());
  returnTeas(*s, 1);
  ASSERT_EQ(online->requests.size(), 2u);
  EXPECT_EQ(online->requests[1]["requestId"], online->requests[0]["requestId"]);
  EXPECT_EQ(receipts("/printFiscalReturn").size(), 1u);
  EXPECT_EQ(bankRefunds(), 1u);
}

// A correction covers the whole check, unlike a return of chosen lines: the receipt lists all
// three tenders and 100.00 is recorded, while the amount typed in the form sets only the online
// refund.
TEST_F(FiscalReturnFlowTest, ACorrectionWithATaxOrderNumber) {
  auto s = std::make_shared<FiscalCorrectionSheetState>(*state, check);
  s->closeSheet = [this] { ++closed; };
  EXPECT_DOUBLE_EQ(s->getMaximumOnlineMoneyback(), 30.0);
  CorrectionForm form;
  form.typeText = QStringLiteral("1");
  form.taxOrderNumber = QStringLiteral("77-ФНС");
  form.onlineShown = true;
  form.refundSwitch = true;
  // The amount is typed with a decimal comma and must reach the cloud as 30.0.
  form.amountText = QStringLiteral("30,0");
  form.maximum = 30;
  driveVoid(s->press(form));
  ASSERT_EQ(online->requests.size(), 1u);
  EXPECT_DOUBLE_EQ(online->requests[0]["operationAmount"].get<double>(), 30.0);
  const auto paper = registers->commandsTo(QStringLiteral("/doesPrinterHavePaperAndIsClosed"));
  ASSERT_EQ(paper.size(), 1u);
  EXPECT_EQ(paper[0].serialNumber, QStringLiteral("KKT-1")) << "asked of the register that prints";
  const auto printed = receipts("/printFiscalCorrection");
  ASSERT_EQ(printed.size(), 1u);
  const Json& body = printed[0].body;
  EXPECT_EQ(body["correctionType"], 1);
  EXPECT_EQ(body["correctionFnsNumber"], "77-ФНС");
  // Stepping back from end() gives the last key, so this pins the tax order number to the end of
  // the body.
  EXPECT_EQ((--body.end()).key(), "correctionFnsNumber");
  EXPECT_EQ(body["paymentMethods"], (Json{{"cash", 30.0}, {"card", 40.0}, {"online", 30.0}}));
  const auto ops = returnOperations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0]["operationData"]["fiscalCorrection"], true);
  EXPECT_DOUBLE_EQ(check->fiscalReturnAmount->toDouble(), 100.0);
  EXPECT_EQ(closed, 1);
  // The 30.00 online part less the 30.00 just refunded leaves nothing to give back.
  EXPECT_DOUBLE_EQ(s->getMaximumOnlineMoneyback(), 0.0);
}

TEST_F(FiscalReturnFlowTest, ARefundedCorrectionStoppedByPaperLeavesItsOnlineRefundOutOfTheMaximum) {
  // The online refund is made before the lack of paper stops the run, so the money is gone without
  // a receipt. The maximum must count it: 30 − 12 = 18.
  registers->find(QStringLiteral("KKT-1"))->hasPaper = false;
  auto s = std::make_shared<FiscalCorrectionSheetState>(*state, check);
  CorrectionForm form;
  form.typeText = QStringLiteral("0");
  form.onlineShown = true;
  form.amountText = QStringLiteral("12");
  form.maximum = 30;
  driveVoid(s->press(form));
  EXPECT_EQ(online->requests.size(), 1u);
  EXPECT_TRUE(receipts("/printFiscalCorrection").empty());
  EXPECT_FALSE(s->busy());
  EXPECT_DOUBLE_EQ(s->getMaximumOnlineMoneyback(), 18.0);

  // An empty amount with the switch on is refused and the sheet is not left busy.
  form.amountText = QString();
  driveVoid(s->press(form));
  // Still the one request from the first press: the empty amount is turned away before the cloud
  // is asked.
  EXPECT_EQ(online->requests.size(), 1u);
  EXPECT_FALSE(s->busy());
}

// Here the terminal is reached directly, not through the relay box. An approval is answered
// straight away, but the online refund and the receipt wait for onClosed.
TEST_F(FiscalReturnFlowTest, ADirectSberSheetDefersItsFollowUpUntilItHasClosed) {
  sber->communicationThroughTrellion = false;
  const HeldBankSheetRun running = returnOneTeaUpToTheBankSheet();
  ASSERT_TRUE(held.has_value());
  EXPECT_FALSE(running.s->busy()) << "not busy while the bank sheet is open";
  bool answered = false;
  auto approve = [](bank::BankPaymentSheet c, bool* answered) -> QCoro::Task<void> {
    QCoro::Task<bool> answer = c.onApproved(QStringLiteral("RRN-1"), QStringLiteral("A1"));
    *answered = co_await std::move(answer);
  };
  // Passes a copy of the config, so `held` still has its onClosed for the second half of the test.
  auto approving = approve(*held, &answered);
  ASSERT_TRUE(advanceUntil([&] { return answered; }));
  // Gives a follow-up that started too early time to show itself; without these turns the check
  // below would pass for nothing.
  settle(20);
  EXPECT_TRUE(online->requests.empty()) << "the follow-up waits for the sheet to close";
  held->onClosed(QStringLiteral("session-1"));
  ASSERT_TRUE(advanceUntil([&] { return ended > 0; }));
  EXPECT_EQ(online->requests.size(), 1u);
  EXPECT_EQ(receipts("/printFiscalReturn").size(), 1u);
}

TEST_F(FiscalReturnFlowTest, ARelayBoxSheetClosedWithoutResultStopsItsSessionAndEndsQuietly) {
  const HeldBankSheetRun running = returnOneTeaUpToTheBankSheet();
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->operationCode, QStringLiteral("REF"));
  EXPECT_DOUBLE_EQ(held->paymentAmount, 10.0);
  // Closed with no approval before it: the run has to tell the relay box to stop the session, then
  // end with no online refund and no error waiting.
  held->onClosed(QStringLiteral("session-9"));
  ASSERT_TRUE(advanceUntil([&] { return !stops->stops.empty(); }));
  EXPECT_EQ(stops->stops[0]["sessionId"], "session-9");
  EXPECT_EQ(stops->stops[0]["abandonUncommitted"], false);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(running.s->busy());
  EXPECT_TRUE(online->requests.empty());
  EXPECT_TRUE(ui::DialogManager::waitingErrors().isEmpty());
}

TEST_F(FiscalReturnFlowTest, TheReceiptGoesToTheOneRelayBoxOfTheRegistersOrganization) {
  standin::RelayBoxStandIn otherBox;
  ASSERT_NE(otherBox.start(), 0);
  // The same serial number on both boxes, so the serial cannot decide the route and a misdirected
  // receipt would appear in this box's log.
  standin::relayBoxRegisters(otherBox).add(QStringLiteral("KKT-1"), QStringLiteral("ATOL"));
  auto other = device("box-2", "TRELLION");
  other->organizationId = QStringLiteral("org-2");
  other->ipAddress = QStringLiteral("127.0.0.1");
  other->port = otherBox.port();
  auto second = device("box-3", "TRELLION");
  second->organizationId = QStringLiteral("org-2");
  second->ipAddress = QStringLiteral("127.0.0.1");
  second->port = otherBox.port();
  // The foreign box stands ahead of the right one, so picking the first relay box in the list
  // would fail the test.
  state->setDevices({other, trellion, second, kkt, sber});
  auto s = sheet();
  returnTeas(*s, 1);
  EXPECT_EQ(receipts("/printFiscalReturn").size(), 1u);
  EXPECT_TRUE(standin::relayBoxRegisters(otherBox).commandsTo(QStringLiteral("/printFiscalReturn")).empty());
}

// Two groups of 100.00 are corrected in turn: the first belongs to a unit without fiscalization
// and needs no receipt, the second needs a register that is not there. The first must stay
// recorded although the run stops at the second.
TEST_F(FiscalReturnFlowTest, ACorrectionRecordsAnUnfiscalizedUnitAtOnceAndStopsWithoutARegister) {
  auto plain = std::make_shared<sales::BusinessUnit>();
  plain->id = QStringLiteral("bu-2");
  plain->fiscalization = false;
  auto unit = state->getBusinessUnitById(QStringLiteral("bu-1"));
  // The list is replaced as a whole, so the existing unit is fetched and passed back with the new
  // one.
  state->setBusinessUnits({unit, plain});
  auto g2 = check->fiscalGroups[0]->makeCopy();
  g2->fiscalGroupNumber = sales::Number(0);  // corrected first
  g2->businessUnitId = QStringLiteral("bu-2");
  // The inserted group moves the original to index 1, which is where the check below looks for it.
  // The changes to the check and the devices are made before the sheet state is created.
  check->fiscalGroups.insert(check->fiscalGroups.begin(), g2);
  // Gives the new group a line of its own worth 100, matching the paid total copied from the first
  // group.
  auto cake = line("Торт", 100, 1);
  cake->fiscalGroupNumber = sales::Number(0);
  check->productsOrdered.push_back(cake);
  state->setDevices({trellion, sber});  // no register for bu-1
  auto s = std::make_shared<FiscalCorrectionSheetState>(*state, check);
  CorrectionForm form;
  form.typeText = QStringLiteral("0");
  driveVoid(s->press(form));
  EXPECT_DOUBLE_EQ(g2->fiscalReturnAmount->toDouble(), 100.0) << "the unit without fiscalization is recorded";
  EXPECT_FALSE(check->fiscalGroups[1]->fiscalReturnAmount.has_value()) << "no register: stopped";
  EXPECT_TRUE(receipts("/printFiscalCorrection").empty());
  EXPECT_FALSE(s->busy());
}

}  // namespace
}  // namespace zelmora::fiscal_return::testing
