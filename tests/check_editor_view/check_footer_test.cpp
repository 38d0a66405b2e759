// The editor's footer actions against the check-editing fixture: the kitchen
// send through a recording KitchenPrinting, the cancel actions and their
// queued operations, and the footer's texts.

#include "editor_view_fixture.h"

#include "screens/check_editor/check_footer.h"

using namespace zelmora;
using namespace zelmora::ui;
using namespace zelmora::testing;

using CheckFooterActions = EditorViewFixture;

// The certificate is kept in cents and the line price in rubles: one soup at 150.25 less 5000
// cents (50.00) leaves 100.25 to show. The gift row has a text because a certificate is applied,
// while the discount and bonus rows stay unset rather than showing a zero.
TEST_F(CheckFooterActions, AmountsWithACertificate) {
  auto check = create();
  ASSERT_TRUE(check);
  check->productsOrdered = {line("soup", 1, 150.25)};
  check->appliedGiftCents = 5000;
  CurrentCheckWidgetState editor(*state);
  const CheckFooterTexts shown = CheckFooter::texts(editor, *check);
  EXPECT_EQ(shown.amount, "100.25 ₽");
  ASSERT_TRUE(shown.gift);
  EXPECT_EQ(*shown.gift, "Сертификатом: 50.00 ₽");
  EXPECT_FALSE(shown.discount);
  EXPECT_FALSE(shown.bonus);

  struct Case {
    qint64 cents;
    const char* text;
  };
  // The cents are padded to two digits and a minus stands once, before the whole amount: 5 reads
  // 0.05, not 0.5, and -150 reads -1.50, where a bare division and remainder would give a second
  // minus after the point.
  const Case cases[] = {{0, "0.00"}, {5, "0.05"}, {10025, "100.25"}, {-150, "-1.50"}};
  for (const auto& c : cases) EXPECT_EQ(checkFooterCentsText(c.cents), c.text);
}

// One check is moved through its stages by setting its fields directly, so each expectation builds
// on the changes above it. An unsent kitchen line asks for the send; once sent, the button is pay,
// or the bill first when the terminal prints bills; after the bill it is pay again.
TEST_F(CheckFooterActions, MainButtonFollowsTheCheckStage) {
  auto check = create();
  ASSERT_TRUE(check);
  CurrentCheckWidgetState editor(*state);
  editor.editedCheck = check;
  check->productsOrdered = {kitchenLine("soup", {})};
  EXPECT_EQ(CheckFooter::mainButton(editor, *check), CheckFooterMainButton::sendToKitchen);
  check->productsOrdered[0]->sentToKitchen = true;
  check->sentToKitchenDateTime = DateTime::utc(2024, 3, 5);
  EXPECT_EQ(CheckFooter::mainButton(editor, *check), CheckFooterMainButton::pay);
  EXPECT_TRUE(CheckFooter::showsCancelKitchen(*check));
  runVoidTask(state->setTerminalPrintPrecheckEnabled(true));
  EXPECT_EQ(CheckFooter::mainButton(editor, *check), CheckFooterMainButton::precheck);
  check->precheckPrintedDateTime = DateTime::local(2024, 3, 5, 12);
  EXPECT_EQ(CheckFooter::mainButton(editor, *check), CheckFooterMainButton::pay);
  EXPECT_FALSE(CheckFooter::showsCancelKitchen(*check)) << "not once the bill is printed";
  // The check is still sent and billed here, so this holds only if preorder mode is looked at
  // before the stages of the check.
  editor.preorderMode = true;
  EXPECT_EQ(CheckFooter::mainButton(editor, *check), CheckFooterMainButton::savePreorder);
}

// Serving 1 is already sent, 2 and 3 are due. The first send prints 2 and stops at 3: the mark of
// serving 2 stays, because its ticket is out, but the check as a whole does not count as sent and
// no operation goes into the queue. The second send then prints 3 alone and queues one operation
// for the whole check.
TEST_F(CheckFooterActions, TableSendQueuesTableModeAndAFailingDeviceLeavesEarlierServingsSent) {
  auto check = tableCheckWithServings();
  CurrentCheckWidgetState editor(*state);
  editor.editedCheck = check;
  printer.failAtServing = 3;
  runVoidTask(editor._runWithLoading([&editor] { return editor.sendToKitchen(); }));

  EXPECT_EQ(printer.printedServings, (std::vector<qint64>{2})) << "serving 1 was sent before";
  EXPECT_FALSE(check->sentToKitchenDateTime) << "the send is undone";
  EXPECT_TRUE(check->servings[0]->sentToKitchen.value_or(false)) << "sent before";
  EXPECT_TRUE(check->servings[1]->sentToKitchen.value_or(false)) << "printed before the failing device";
  EXPECT_FALSE(check->servings[2]->sentToKitchen.value_or(false));
  EXPECT_TRUE(operationsOfType("SEND_CHECK_TO_KITCHEN").empty()) << "nothing is queued";
  EXPECT_FALSE(state->sendToKitchenLoading());
  EXPECT_FALSE(editor.loading());

  // The same check and editor go on from the failed send. The record of printed servings is
  // emptied so that a second ticket for serving 2 would show up in the comparison below.
  printer.failAtServing.reset();
  printer.printedServings.clear();
  runVoidTask(editor._runWithLoading([&editor] { return editor.sendToKitchen(); }));
  EXPECT_EQ(printer.printedServings, (std::vector<qint64>{3})) << "only what is still due";
  const auto sent = operationsOfType("SEND_CHECK_TO_KITCHEN");
  ASSERT_EQ(sent.size(), 1u);
  // The vectors are compared in order, so this pins the sequence of the payload's keys as well as
  // their names.
  EXPECT_EQ(keysOf(sent[0].data()), (std::vector<std::string>{"checkTechnicalName", "check", "tableMode"}));
  EXPECT_EQ(sent[0].data()["tableMode"], true);
  EXPECT_TRUE(check->sentToKitchenDateTime);
  for (const auto& s : check->servings) EXPECT_TRUE(s->sentToKitchen.value_or(false));
  for (const auto& l : check->productsOrdered) EXPECT_TRUE(l->sentToKitchen);
  EXPECT_EQ(check->productsDateTimes.size(), check->productsOrdered.size());
  // The queued operation carries the number the check itself has reached, so the two must move
  // together.
  EXPECT_EQ(sent[0].checkOperationNumber->toInt(), check->checkOperationNumber->toInt());
}

// A failed quick send takes the line marks back, unless an earlier cancelKitchen left a snapshot
// for the check: then the lines keep the mark they had. In both cases the send time of the check
// is cleared.
TEST_F(CheckFooterActions, QuickSendFailureKeepsMarksOnlyWithASnapshot) {
  struct Case {
    const char* what;
    bool snapshot;
    bool linesSentAfterFailure;
  };
  const Case cases[] = {{"first send", false, false}, {"after cancel-kitchen", true, true}};
  for (const auto& c : cases) {
    auto check = create();
    ASSERT_TRUE(check);
    check->productsOrdered = {kitchenLine("soup", {})};
    CurrentCheckWidgetState editor(*state);
    editor.editedCheck = check;
    // The snapshot comes from a real cancelKitchen on a sent check, which also clears the line's
    // mark; the mark is then set again by hand so that the failing send has something to keep.
    if (c.snapshot) {
      check->productsOrdered[0]->sentToKitchen = true;
      check->sentToKitchenDateTime = DateTime::utc(2024, 3, 5);
      runVoidTask(editor.cancelKitchen());
      check->productsOrdered[0]->sentToKitchen = true;  // as the earlier send left it
    }
    printer.failQuick = true;
    runVoidTask(editor._runWithLoading([&editor] { return editor.sendToKitchen(); }));
    EXPECT_FALSE(check->sentToKitchenDateTime) << c.what;
    EXPECT_EQ(check->productsOrdered[0]->sentToKitchen, c.linesSentAfterFailure) << c.what;
  }
  printer.failQuick = false;
  auto check = create();
  check->productsOrdered = {kitchenLine("soup", {})};
  CurrentCheckWidgetState editor(*state);
  editor.editedCheck = check;
  runVoidTask(editor._runWithLoading([&editor] { return editor.sendToKitchen(); }));
  // The count covers the whole test, so a single operation here also proves that neither failed
  // send in the loop queued one.
  const auto sent = operationsOfType("SEND_CHECK_TO_KITCHEN");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data()["tableMode"], false);
  EXPECT_TRUE(check->productsOrdered[0]->sentToKitchen);
}

// Each cancel clears its own timestamp, queues one operation and raises the check's operation
// number by one: cancelKitchen takes it to before + 1, cancelPrecheck to before + 2.
TEST_F(CheckFooterActions, CancelActionsQueueTheirOperations) {
  auto check = create();
  ASSERT_TRUE(check);
  auto soup = kitchenLine("soup", {});
  soup->sentToKitchen = true;
  check->productsOrdered = {soup};
  check->sentToKitchenDateTime = DateTime::utc(2024, 3, 5);
  CurrentCheckWidgetState editor(*state);
  editor.editedCheck = check;
  // A new check may have no operation number yet, which counts as 0 here.
  const qint64 before = check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0;

  runVoidTask(editor.cancelKitchen());
  EXPECT_FALSE(check->sentToKitchenDateTime);
  EXPECT_FALSE(soup->sentToKitchen);
  // The snapshot must hold copies: the live soup has just lost its mark while the snapshot's line
  // still has it. Sharing the line objects would clear both.
  const auto* snapshot = state->getQuickKitchenSnapshot(check->checkTechnicalName);
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->size(), 1u);
  EXPECT_TRUE((*snapshot)[0]->sentToKitchen) << "the lines as they were";
  const auto editable = operationsOfType("MAKE_CHECK_EDITABLE");
  ASSERT_EQ(editable.size(), 1u);
  EXPECT_EQ(keysOf(editable[0].data()), (std::vector<std::string>{"checkTechnicalName", "check", "tableMode"}));
  EXPECT_EQ(editable[0].data()["tableMode"], false);
  EXPECT_EQ(editable[0].checkOperationNumber->toInt(), before + 1);

  check->precheckPrintedDateTime = DateTime::local(2024, 3, 5, 12);
  runVoidTask(editor.cancelPrecheck());
  EXPECT_FALSE(check->precheckPrintedDateTime);
  const auto cancelled = operationsOfType("CANCEL_PRECHECK");
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(keysOf(cancelled[0].data()), (std::vector<std::string>{"checkTechnicalName", "check"}));
  EXPECT_EQ(cancelled[0].checkOperationNumber->toInt(), before + 2);
}

// With the printing functions unset, the send has to end in one error message and an unchanged
// check. Marking it sent would hide from the staff that the kitchen got no ticket.
TEST_F(CheckFooterActions, WithoutKitchenPrintingNothingIsMarkedSent) {
  state->kitchenPrinting().printKitchenChecks = nullptr;
  state->kitchenPrinting().executePrecheckPrinting = nullptr;
  auto check = create();
  check->productsOrdered = {kitchenLine("soup", {})};
  CurrentCheckWidgetState editor(*state);
  editor.editedCheck = check;
  const auto before = DialogManager::waitingErrors().size();
  runVoidTask(editor._runWithLoading([&editor] { return editor.sendToKitchen(); }));
  ASSERT_EQ(DialogManager::waitingErrors().size(), before + 1);
  EXPECT_EQ(DialogManager::waitingErrors().back(), QString::fromUtf8(CurrentCheckWidgetState::printingMissingText()));
  EXPECT_FALSE(check->sentToKitchenDateTime);
  EXPECT_FALSE(check->productsOrdered[0]->sentToKitchen);
  EXPECT_TRUE(operationsOfType("SEND_CHECK_TO_KITCHEN").empty());

  // The precheck raises a flag in the shared state besides the editor's own loading flag, so a
  // refusal must lower that one too.
  runVoidTask(editor._runWithLoading([&editor] { return editor.precheck(); }));
  EXPECT_FALSE(state->getPrecheckLoading()) << "the precheck flag goes off again";
  EXPECT_FALSE(check->precheckPrintedDateTime);
  EXPECT_TRUE(operationsOfType("CHECK_PRINT_PRECHECK").empty());
}

// The call sets its mark only when the print succeeds: serving 1 gets it, serving 2 with the
// failing printer does not and so can be called again.
TEST_F(CheckFooterActions, ServingCallMarksTheServingUnlessThePrintFails) {
  auto check = tableCheckWithServings();
  CurrentCheckWidgetState editor(*state);
  editor.editedCheck = check;
  runVoidTask(editor.notifyServingShouldBeStarted(check->servings[0]));
  EXPECT_EQ(check->servings[0]->kitchenNotifiedToStartCooking, true);
  EXPECT_EQ(printer.calledServings, (std::vector<qint64>{1}));
  printer.failCalls = true;
  runVoidTask(editor.notifyServingShouldBeStarted(check->servings[1]));
  EXPECT_EQ(check->servings[1]->kitchenNotifiedToStartCooking, false);
}

// Three guards of _runWithLoading in turn: an exception from the action becomes a waiting error
// message, a pending card payment stops the action before it starts, and a running action shuts
// out a second one. The loading flag must be down again after the first and the last.
TEST_F(CheckFooterActions, GuardedRunnerShowsRefusalsAndRunsOneActionAtATime) {
  auto check = create();
  ASSERT_TRUE(check);
  CurrentCheckWidgetState editor(*state);
  editor.editedCheck = check;
  const auto before = DialogManager::waitingErrors().size();
  runVoidTask(editor._runWithLoading([]() -> QCoro::Task<void> {
    throw checks::CheckBlockedException(checks::CheckIssue::invalidFiscalData);
    // Never reached, but it makes the lambda a coroutine, so the exception is thrown inside the
    // task and not by a plain function call.
    co_return;
  }));
  ASSERT_EQ(DialogManager::waitingErrors().size(), before + 1);
  EXPECT_EQ(DialogManager::waitingErrors().back(), checks::checkIssueReasonMessage(checks::CheckIssue::invalidFiscalData));
  EXPECT_FALSE(editor.loading());

  // A card payment pending on the current check: its text, and the action never runs.
  boxPaymentPendingFor = check->checkTechnicalName;
  bool ran = false;
  runVoidTask(editor._runWithLoading([&ran]() -> QCoro::Task<void> {
    ran = true;
    co_return;
  }));
  EXPECT_FALSE(ran);
  ASSERT_EQ(DialogManager::waitingErrors().size(), before + 2);
  EXPECT_EQ(DialogManager::waitingErrors().back(), QString::fromUtf8(checks::texts::cardPaymentPending));
  boxPaymentPendingFor.clear();

  // A second press while the first action runs does nothing.
  int runs = 0;
  // Holds the first action open: it loops on waitABit until this turns true, so the second call is
  // sure to arrive while the first is still running.
  bool release = false;
  auto first = editor._runWithLoading([&]() -> QCoro::Task<void> {
    ++runs;
    while (!release) co_await waitABit();
  });
  EXPECT_TRUE(editor.loading());
  runVoidTask(editor._runWithLoading([&]() -> QCoro::Task<void> {
    ++runs;
    co_return;
  }));
  // Set before the first task is waited for; the other way round its loop would never end. The
  // counter then stays at 1, since the second action was dropped and not put off until later.
  release = true;
  runVoidTask(std::move(first));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(editor.loading());
}
