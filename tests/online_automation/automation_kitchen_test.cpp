// The automation's kitchen send on the printer and relay-box stand-ins, on
// the fake clock: servings and devices in order, the queued operation, the
// retry every 4 s without a second ticket on a device that already printed,
// whole tickets or none, a check with an unprintable text held back, and the
// register's roads.

#include "online_automation/automation_fixture.h"

#include "services/fiscal_registers/printing_channel.h"
#include "services/kitchen/kitchen_ticket_layout.h"
#include "support/fake_clock_drive.h"

namespace zelmora::testing {
namespace {

class AutomationKitchenTest : public AutomationKitchenFixture {
 protected:
  // The product lines a printer printed over all its jobs ("quantity  name").
  static QStringList printedLines(const standin::EscPosPrinter& printer) {
    QStringList out;
    // Jobs are read in the order they came and duplicates are kept, so comparing the result with a
    // plain list checks the order of the lines and also that none was printed twice.
    for (const QByteArray& job : printer.jobs())
      for (const QString& text : jobTexts(job))
        if (text.contains(QStringLiteral("Блюдо"))) out << text;
    return out;
  }
  // Drives the run on the fake clock one second at a time; `between` runs before every step.
  void driveRun(int maxSteps, const std::function<void(int step)>& between = {}) {
    // The run is started once and its task is held here while the loop moves time for it. The loop
    // ends when the automation calls its done callback, which raises `closed`, or after maxSteps
    // fake seconds.
    QCoro::Task<void> run = automation->startAutomations();
    for (int step = 0; step < maxSteps && closed == 0; ++step) {
      if (between) between(step);
      // Events are pumped and outstanding calls awaited before the clock jumps. The printers and
      // the relay box answer over real sockets, and a jump made too early could run out a timeout
      // while an answer is still on its way.
      pumpEvents(std::chrono::milliseconds(40));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(1000);
    }
    pumpEvents(std::chrono::milliseconds(40));
  }
};

TEST_F(AutomationKitchenTest, TwoServingsGoToThePrinterAndTheRegisterThenOneSendIsQueuedAndTheSheetCloses) {
  // The order of this list is the order of printing that the times below rely on: first the
  // printer, then the register.
  useDevices({relayBoxDevice(), printerDevice(QStringLiteral("hot"), hot), registerDevice(QStringLiteral("R1"))});
  auto check = onlineCheck();
  addLocal(check);
  makeAutomation();
  const qint64 start = clock.monotonicMs();
  runOnClock(wrap(automation->startAutomations()));

  EXPECT_EQ(closed, 1);
  // The streamed text is evaluated only when the assertion fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(dialogs.empty()) << dialogs.front().toStdString();
  const QList<QByteArray> jobs = hot.jobs();
  ASSERT_EQ(jobs.size(), 2);
  EXPECT_TRUE(jobTexts(jobs[0]).contains(QStringLiteral("Подача № 1:")));
  EXPECT_TRUE(jobTexts(jobs[1]).contains(QStringLiteral("Подача № 2:")));
  EXPECT_TRUE(jobTexts(jobs[0]).contains(QStringLiteral("ОНЛАЙН ЗАКАЗ!\n+79991112233 Ирина")));

  const auto commands = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(commands.size(), 2u);
  // The keys are compared as a sequence, so a key that is added, dropped or moved fails the test,
  // not just a missing one.
  const std::vector<std::string> keys = {
      "fiscalIp",       "fiscalPort",   "servingNumber", "guestsNumber",          "staffName",     "tableName",
      "checkTechnicalName", "checkHumanName", "formattedDate", "makeUntilDateTimeFormatted", "online", "takeaway",
      "productsOrdered", "comments",    "badgeString",   "electronicQueueNumber", "clientAddress", "clientPhone",
      "clientName",     "orderNumber",  "constructorQuantityMap", "serialNumber"};
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(commands[i].deviceType, QStringLiteral("ATOL"));
    EXPECT_EQ(commands[i].body["servingNumber"], qint64(i + 1));
    EXPECT_EQ(commands[i].body["serialNumber"], "R1");
    EXPECT_EQ(commands[i].body["online"], true);
    EXPECT_EQ(commands[i].body["orderNumber"], 501);
    std::vector<std::string> got;
    for (auto it = commands[i].body.begin(); it != commands[i].body.end(); ++it) got.push_back(it.key());
    EXPECT_EQ(got, keys);
  }
  // Printer, pause, register, pause: each device 2 s after the one before.
  EXPECT_EQ(commands[0].atMs - start, 2000);
  // Traced from the start: serving 1 goes to the printer at 0 and to the register at 2000, serving
  // 2 to the printer at 4000 and to the register at 6000.
  EXPECT_EQ(commands[1].atMs - start, 6000);

  EXPECT_EQ(queued(QStringLiteral("SEND_CHECK_TO_KITCHEN")), 1);
  const auto data = queuedData(QStringLiteral("SEND_CHECK_TO_KITCHEN"));
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ((*data)["tableMode"], true);
  EXPECT_EQ((*data)["checkTechnicalName"], u8(check->checkTechnicalName));
  // The servings and the lines carry separate marks and both must be set. A serving whose mark was
  // never set counts as unsent.
  for (const auto& s : check->servings) EXPECT_TRUE(s->sentToKitchen.value_or(false));
  for (const auto& l : check->productsOrdered) EXPECT_TRUE(l->sentToKitchen);
  EXPECT_EQ(check->checkOperationNumber, sales::Number(qint64(1)));
  // This is the question that decides whether there is anything to send, so false here means the
  // finished check will not start another run.
  EXPECT_FALSE(automation::checksToSend(*state));
}

// One printer off for a while: one dialog while it stays open, a pass every
// 4 s, and once it is back every device holds every line exactly once.
TEST_F(AutomationKitchenTest, APrinterOffForAWhileGetsEveryLineOnceAndTheOtherNoneTwice) {
  bar.setMode(standin::EscPosPrinter::Mode::Refuse);
  useDevices({relayBoxDevice(), printerDevice(QStringLiteral("hot"), hot), printerDevice(QStringLiteral("bar"), bar)});
  auto check = onlineCheck();
  addLocal(check);
  makeAutomation();
  // Fake-clock time from a failed pass to the next one. A pass's own work waits on real sockets,
  // which a loaded machine answers after the clock moved on: the pause is what is timed.
  std::vector<qint64> pauses;
  std::optional<qint64> failedAt;
  // Watches the status on every rebuild. The first "retrying" notes the time and repeated ones
  // leave it alone; the next "printing" closes the pause. Retrying at 10000 and printing at 14000
  // gives one pause of 4000. Printing without a failure before it, as in the first pass, adds
  // nothing.
  automation->rebuild = [this, &pauses, &failedAt] {
    const qint64 now = clock.monotonicMs();
    if (automation->status() == OnlineOrderAutomation::retryingStatus()) {
      if (!failedAt) failedAt = now;
    } else if (automation->status() == OnlineOrderAutomation::printingStatus() && failedAt) {
      pauses.push_back(now - *failedAt);
      failedAt.reset();
    }
  };
  // Back after three pauses, however many steps a loaded machine's failed passes took.
  driveRun(240, [this, &pauses](int) {
    // Runs before every step, so the printer comes back on the first step after the third pause
    // was recorded. Setting the mode again on later steps changes nothing.
    if (pauses.size() >= 3) bar.setMode(standin::EscPosPrinter::Mode::Print);
  });

  EXPECT_EQ(closed, 1);
  // The test never opens the dialog's gate, so the first dialog stays open through all failed
  // passes, and they must not add a second one.
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].startsWith(QStringLiteral("Нет соединения с принтером \"bar\"!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!")));
  ASSERT_GE(pauses.size(), 3u);
  for (size_t i = 0; i < pauses.size(); ++i) EXPECT_EQ(pauses[i], 4000) << i;
  // One entry for each serving's line. If a retry printed again on "hot", which worked from the
  // start, its list would grow beyond these two.
  const QStringList once = {QStringLiteral("1  Блюдо a"), QStringLiteral("2  Блюдо b")};
  EXPECT_EQ(printedLines(hot), once);
  EXPECT_EQ(printedLines(bar), once);
  // The numbering is the send's own: the reprinted first serving is still number 1.
  ASSERT_EQ(bar.jobs().size(), 2);
  EXPECT_TRUE(jobTexts(bar.jobs()[0]).contains(QStringLiteral("Подача № 1:")));
  EXPECT_EQ(queued(QStringLiteral("SEND_CHECK_TO_KITCHEN")), 1);
}

// A line name outside code page 866 in the second line: nothing after the
// printer reset, the field's text once, the check held back (the sheet
// closes) until it changes.
TEST_F(AutomationKitchenTest, AnUnprintableLinePrintsNothingAndHoldsTheCheckUntilItChanges) {
  useDevices({relayBoxDevice(), printerDevice(QStringLiteral("hot"), hot)});
  auto check = onlineCheck();
  // Without servings both lines belong to one ticket, so the bad second line has to keep the good
  // first one off the paper as well.
  check->servings.clear();
  check->productsOrdered = {kitchenLine(QStringLiteral("a")), kitchenLine(QStringLiteral("b"))};
  check->productsOrdered[1]->name = QStringLiteral("Суши \U0001F363");
  addLocal(check);
  makeAutomation();
  driveRun(30);

  // The sheet closes although nobody has closed the error dialog: a check that is held back leaves
  // nothing to retry.
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(hot.jobs().size(), 1);
  // The whole job is compared byte for byte, so even the printable first line would show up here.
  EXPECT_EQ(hot.jobs()[0], QByteArrayLiteral("\x1b@"));
  EXPECT_EQ(dialogs, std::vector<QString>{kitchen::cp866RejectedText(QStringLiteral("Название товара"))});
  for (const auto& l : check->productsOrdered) EXPECT_FALSE(l->sentToKitchen);
  EXPECT_FALSE(check->sentToKitchenDateTime.has_value());
  EXPECT_EQ(queued(QStringLiteral("SEND_CHECK_TO_KITCHEN")), 0);
  EXPECT_FALSE(automation::checksToSend(*state));

  // Only the name changes, with no other call in between. The hold therefore depends on the
  // content of the check and ends as soon as that content differs.
  check->productsOrdered[1]->name = QStringLiteral("Суши");
  EXPECT_TRUE(automation::checksToSend(*state));
}

// The register's roads and what each reply means.
TEST_F(AutomationKitchenTest, ARegisterTicketTakesOneRoadAndItsReplyDecides) {
  // A second box, listed under another organization. It has to stay without a single ticket in
  // every case below.
  standin::RelayBoxStandIn otherBox;
  ASSERT_NE(otherBox.start(), 0);
  auto& host = static_cast<StateKitchenSendHost&>(state->kitchenSendHost());
  std::vector<std::pair<QString, Json>> calls;
  std::optional<QString> channelReply;
  bool channelRaises = false;
  // Stands in for the platform channel. The call is recorded before the exception is thrown, so
  // the method and its arguments can be checked in the failing case too. The lambda refers to
  // locals of this test, which is why it is removed from the host at the end.
  host.channelCall = [&](QString method, Json arguments) -> QCoro::Task<std::optional<QString>> {
    calls.emplace_back(method, arguments);
    if (channelRaises) throw fiscal_registers::PrintingChannelError("the platform refused");
    co_return channelReply;
  };
  const auto otherOrgBox = [&] { return loopbackDevice("TRELLION", QStringLiteral("Trellion 2"), otherBox.port(), "org2"); };
  // This register has a network address and a Bluetooth address at once, so the cases can show
  // which of them reaches the channel for each type.
  const auto networkRegister = [](const QString& type) {
    auto d = registerDevice(QStringLiteral("N1"), type);
    d->ipAddress = QStringLiteral("127.0.0.1");
    d->port = 5555;
    d->bluetoothMacAddress = QStringLiteral("AA:BB");
    return d;
  };
  struct Case {
    const char* what;
    std::function<std::vector<std::shared_ptr<sales::PrinterDevice>>()> devices;
    std::function<std::shared_ptr<sales::PrinterDevice>()> device;
    // What the channel answers. Empty means no answer, and also fits the cases in which the
    // channel is not called at all.
    std::optional<QString> reply;
    bool raises;
    bool printed;
    int boxCommands;
    QString method;  // channel method, empty: none
    QString dialogStart;
  };
  // The other organization's box comes first in the lists that hold it, so code that simply took
  // the first box would fail. A reply with a null errorString counts as printed, one with a text
  // as the register's own error.
  const Case cases[] = {
      {"behind the register organization's box, not another's", [&] { return std::vector{otherOrgBox(), relayBoxDevice()}; },
       [] { return registerDevice(QStringLiteral("R1")); }, std::nullopt, false, true, 1, {}, {}},
      {"no relay box: no reply", [&] { return std::vector{otherOrgBox()}; },
       [] { return registerDevice(QStringLiteral("R1")); }, std::nullopt, false, false, 0, {},
       QStringLiteral("Нет соединения с принтером \"Касса R1\"!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Проинформируйте")},
      {"ATOL on the channel with its Bluetooth address", [&] { return std::vector{relayBoxDevice()}; },
       [&] { return networkRegister("ATOL"); }, QStringLiteral("{}"), false, true, 0, QStringLiteral("printKitchenCheck"), {}},
      {"SHTRIKH on the channel", [&] { return std::vector{relayBoxDevice()}; }, [&] { return networkRegister("SHTRIKH"); },
       QStringLiteral("{\"errorString\":null}"), false, true, 0, QStringLiteral("printKitchenCheckStrikh"), {}},
      {"FAIL: no connection", [&] { return std::vector{relayBoxDevice()}; }, [&] { return networkRegister("ATOL"); },
       QStringLiteral("FAIL"), false, false, 0, QStringLiteral("printKitchenCheck"),
       QStringLiteral("Нет соединения с принтером \"Касса N1\"!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!")},
      {"the register's own error", [&] { return std::vector{relayBoxDevice()}; }, [&] { return networkRegister("ATOL"); },
       QStringLiteral("{\"errorString\":\"Нет бумаги\"}"), false, false, 0, QStringLiteral("printKitchenCheck"),
       QStringLiteral("Не удалось послать чек на принтер \"Касса N1\"!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!")},
      {"a platform exception: failed, without a dialog", [&] { return std::vector{relayBoxDevice()}; },
       [&] { return networkRegister("ATOL"); }, std::nullopt, true, false, 0, QStringLiteral("printKitchenCheck"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    received.clear();
    calls.clear();
    // The dialog of the previous case is a coroutine still waiting at its gate. It has to finish
    // before its texts are cleared and before makeAutomation replaces the automation it belongs
    // to.
    closeDialogs();
    dialogs.clear();
    channelReply = c.reply;
    channelRaises = c.raises;
    // Created once, so the register in the device list and the one given to the print call are the
    // same object.
    const auto device = c.device();
    auto list = c.devices();
    list.push_back(device);
    useDevices(list);
    makeAutomation();
    auto check = onlineCheck();
    const auto answer = runOnClock(
        automation->printKitchenCheckOnFiscalRegistrator(check, device, 1, {check->productsOrdered[0]}, 1));
    ASSERT_TRUE(answer.has_value());
    // Two optionals are nested: the outer one tells that the call finished, the inner one is empty
    // when the ticket was printed and filled when it failed.
    EXPECT_EQ(!answer->has_value(), c.printed);
    EXPECT_EQ(int(receivedTo(QStringLiteral("/printKitchenCheck")).size()), c.boxCommands);
    EXPECT_TRUE(otherBox.http().requestsTo(QStringLiteral("/printKitchenCheck")).empty());
    if (c.method.isEmpty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].first, c.method);
      EXPECT_FALSE(calls[0].second.contains("reservationNumber"));
      if (c.method == QStringLiteral("printKitchenCheck")) {
        // The address must be the last key, after the ticket's own fields.
        EXPECT_EQ((--calls[0].second.end()).key(), "bluetoothMacAddress");
        EXPECT_EQ(calls[0].second["bluetoothMacAddress"], "AA:BB");
      } else {
        // The device has a Bluetooth address here as well, but this method must not be given it.
        EXPECT_FALSE(calls[0].second.contains("bluetoothMacAddress"));
      }
    }
    if (c.dialogStart.isEmpty()) {
      EXPECT_TRUE(dialogs.empty());
    } else {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_TRUE(dialogs[0].startsWith(c.dialogStart)) << dialogs[0].toStdString();
    }
  }
  closeDialogs();
  // The host belongs to the state, which outlives this function, while the lambda refers to locals
  // that end here.
  host.channelCall = nullptr;
}

// The checks the automation sends (the home's tick asks the same).
TEST_F(AutomationKitchenTest, OnlyOpenOnlineChecksWithUnsentPrintingLinesAreSent) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> change;
    bool sent;
  };
  // Each case changes one thing in a check that would otherwise be sent. A return of 0.01 is
  // already enough to stop it, and an unsent serving does not count when all lines are marked
  // sent.
  const Case cases[] = {
      {"unsent servings", [](sales::Check&) {}, true},
      {"closed", [](sales::Check& c) { c.closedDateTime = DateTime::utc(2026, 12, 15, 10, 0); }, false},
      {"deleted", [](sales::Check& c) { c.deleted = true; }, false},
      {"returned for a cent", [](sales::Check& c) { c.fiscalReturnAmount = sales::Number(0.01); }, false},
      {"no line for a printing place", [](sales::Check& c) { for (auto& l : c.productsOrdered) l->cookingPlaces = {}; }, false},
      {"servings sent", [](sales::Check& c) { for (auto& s : c.servings) s->sentToKitchen = true; }, false},
      {"an unsent serving whose lines are all sent",
       [](sales::Check& c) { for (auto& l : c.productsOrdered) l->sentToKitchen = true; }, false},
      {"without servings, a line unsent", [](sales::Check& c) { c.servings.clear(); }, true},
      {"not an online order", [](sales::Check& c) { c.onlineOrderId.reset(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto check = onlineCheck(QString::fromUtf8(c.what));
    c.change(*check);
    // The rule is asked directly, without adding the check to the local ones. Without an order id
    // the left side alone gives false and the rule is not called.
    EXPECT_EQ(check->onlineOrderId && automation::shouldSendToKitchen(*state, *check), c.sent);
  }
}

}  // namespace
}  // namespace zelmora::testing
