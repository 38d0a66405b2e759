// The bill action and the bill print against the relay box, a receipt
// printer and the printing channel: payload, stamps, the queued operation,
// each device's answer and the refusals that end the print.

#include "guest_bill/guest_bill_fixture.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"

namespace zelmora::testing {
namespace {

using GuestBillTest = GuestBillFixture;

// The order matters as well as the names: the tests compare this list with keysOf() as a vector,
// so a key that moves fails like a key that is missing. The list is not alphabetical, so the match
// also relies on Json keeping keys in the order they were written.
const std::vector<std::string> kPayloadKeys = {
    "fiscalIp",        "fiscalPort",      "guestsNumber",      "organizationName",
    "organizationInn", "staffName",       "tableName",         "checkTechnicalName",
    "checkHumanName",  "reservationNumber", "formattedDate",   "makeUntilDateTimeFormatted",
    "online",          "takeaway",        "productsOrdered",   "comments",
    "badgeString",     "electronicQueueNumber", "clientAddress", "clientPhone",
    "clientName",      "orderNumber",     "totalCost",         "tipsQrCode",
    "tipsQrCodeUrl",   "tipsNetmonetCode", "tipsSberCode",     "constructorQuantityMap",
    "serialNumber"};

// Collects the top-level keys in iteration order and does not descend into nested objects. An
// object without keys gives an empty vector.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Runs the full bill action once, then follows its traces in turn: the dialogs and the loading
// flag, the relay box command, the paper from the receipt printer, the queued operation and
// finally the current check.
TEST_F(GuestBillTest, AServedCheckIsBilledOnTheRegisterBehindTheOneRelayBoxAndOnThePrinter) {
  // Another organization's box comes last: it must get nothing.
  standin::RelayBoxStandIn otherBox;
  ASSERT_NE(otherBox.start(), 0);
  // This box knows a register under the same serial, R1, that the bill carries. Choosing a box by
  // serial number alone could therefore land here, and the empty command list checked below would
  // show it.
  standin::relayBoxRegisters(otherBox).add(QStringLiteral("R1"), QStringLiteral("ATOL"));
  auto foreignBox = relayBoxDevice(QStringLiteral("org2"));
  foreignBox->port = otherBox.port();
  useDevices({relayBoxDevice(), billRegister(), billPrinter(), foreignBox});

  auto check = servedCheck(QStringLiteral("B-1"));
  // Starts the counter at 4 so the bill's own operation can be told apart: the queued record and
  // the check inside it must both say 5.
  check->checkOperationNumber = sales::Number(qint64(4));
  // A line discount of 10 % and an option with its organization's price.
  auto discount = std::make_shared<sales::Discount>();
  discount->id = QStringLiteral("d10");
  discount->name = QStringLiteral("Счастливый час");
  discount->type = QStringLiteral("percentage");
  discount->amount = sales::Number(10.0);
  // The applied quantity has to be above zero, because a line discount with quantity 0 does not
  // compete for the bill.
  discount->appliedQuantity = sales::Number(qint64(1));
  check->productsOrdered[0]->appliedDiscount = discount;
  auto option = std::make_shared<sales::ModifierOption>();
  option->name = QStringLiteral("Соус");
  option->addPrice = sales::Number(30.0);
  // Two prices for one option: the general 30 and 40 for the kitchen's organization. The bill must
  // use 40. With 30 the total would come to 180 + 2 × 180 = 540 instead of 560.
  option->addPricesPerOrganization->set(kKitchenOrg, sales::Number(40.0));
  option->appliedQuantity = sales::Number(qint64(1));
  auto group = std::make_shared<sales::Modifier>();
  group->options = {option};
  check->productsOrdered[1]->modifiers = {group};
  // A guest the serving does not list: left off the bill.
  check->productsOrdered.push_back(kitchenLine(QStringLiteral("c"), 1, 1, 3));

  executeBill(check);

  // The message after << is evaluated only when the expectation fails, so told.front() is not
  // reached while the list is empty.
  EXPECT_TRUE(told.empty()) << told.front().toStdString();
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(state->getPrecheckLoading());
  EXPECT_TRUE(standin::relayBoxRegisters(otherBox).commandsTo(QStringLiteral("/printPrecheck")).empty());
  const auto commands = precheckCommands();
  // ASSERT rather than EXPECT, since indexing commands[0] on an empty list would be undefined
  // behaviour.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].deviceType, QStringLiteral("ATOL"));
  const Json& body = commands[0].body;
  EXPECT_EQ(keysOf(body), kPayloadKeys);
  // A register behind the relay box is named by its serial number and carries no address. A
  // register on the network gets its IP here instead.
  EXPECT_TRUE(body["fiscalIp"].is_null());
  // The count comes from the serving, not from the lines: line c belongs to guest 3 and does not
  // raise it.
  EXPECT_EQ(body["guestsNumber"], 2);
  EXPECT_EQ(body["staffName"], "Анна Петрова");
  EXPECT_EQ(body["serialNumber"], "R1");
  EXPECT_TRUE(body["reservationNumber"].is_null());
  EXPECT_EQ(body["formattedDate"], "05.03.24 12:00");
  // 200 × 0.9 + 2 × (150 + 40)
  EXPECT_DOUBLE_EQ(body["totalCost"].get<double>(), 560.0);
  // The lines travel as a JSON text inside the JSON body, so they need a second parse before they
  // can be indexed.
  const Json lines = Json::parse(body["productsOrdered"].get<std::string>());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "Блюдо a");
  EXPECT_DOUBLE_EQ(lines[0]["price"].get<double>(), 200.0);
  // 200 less 10 % is 180. The undiscounted price stays beside it, so both figures reach the
  // register.
  EXPECT_DOUBLE_EQ(lines[0]["priceWithDiscounts"].get<double>(), 180.0);
  EXPECT_EQ(lines[0]["appliedDiscount"]["name"], "Счастливый час");
  EXPECT_EQ(lines[1]["tablePersonNumber"], 2);
  EXPECT_TRUE(lines[1]["appliedDiscount"].is_null());
  // The line discount sits on line a alone, so the option on line b costs 40 both with and without
  // discounts.
  EXPECT_DOUBLE_EQ(lines[1]["modifiers"][0]["options"][0]["addPrice"].get<double>(), 40.0);
  EXPECT_DOUBLE_EQ(lines[1]["modifiers"][0]["options"][0]["addPriceWithDiscounts"].get<double>(), 40.0);

  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1);
  const standin::EscPosReading paper = standin::readEscPos(jobs[0]);
  EXPECT_NE(paper.find(QStringLiteral("Блюдо a")), nullptr);
  EXPECT_NE(paper.find(QStringLiteral("Блюдо b")), nullptr);
  // The same guest filter must hold on paper: line c was already absent from the two payload
  // lines, and here its name must not be found on the receipt.
  EXPECT_EQ(paper.find(QStringLiteral("Блюдо c")), nullptr);

  const auto queued = queuedOfType(QStringLiteral("CHECK_PRINT_PRECHECK"));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].checkOperationNumber->toInt(), 5);
  ASSERT_TRUE(queued[0].operationData);
  EXPECT_EQ(keysOf(*queued[0].operationData), (std::vector<std::string>{"checkTechnicalName", "check"}));
  // The check is embedded in the operation with its number already raised. Serializing it before
  // the increment would put 4 here, while the operation itself says 5.
  EXPECT_EQ((*queued[0].operationData)["check"]["checkOperationNumber"], 5);
  EXPECT_FALSE((*queued[0].operationData)["check"]["sentToKitchenDateTime"].is_null());

  // The printer answered with the check's name: the current check is billed.
  const auto current = state->getCurrentCheck();
  ASSERT_TRUE(current);
  ASSERT_TRUE(current->precheckPrintedDateTime);
  // The stamp is kept in local time, so a UTC value would fail here even if it named the same
  // moment.
  EXPECT_FALSE(current->precheckPrintedDateTime->isUtc());
}

// Puts one answer of the box through the same print per case. The dialog and the stamp are judged
// separately because they do not go together: a reported error shows a text and still stamps the
// check, while a success for another check shows nothing and stamps nothing.
TEST_F(GuestBillTest, EachAnswerOfTheBoxDecidesItsOwnDialogAndStamp) {
  struct Case {
    const char* name;
    standin::HttpAnswer answer;
    bool stamped;
    QString text;  // empty: no dialog
  };
  // The status and the shape of the answer outrank its "success" field: the 500 case says success
  // true and still ends in the general failure text. An errorString is shown in the dialog,
  // followed by the hint that the bill can be printed later.
  const Case cases[] = {
      {"printed with the check's name", standin::jsonAnswer(Json{{"success", true}, {"checkTechnicalName", "A-1"}}),
       true, {}},
      {"printed for another check", standin::jsonAnswer(Json{{"success", true}, {"checkTechnicalName", "Z-9"}}), false,
       {}},
      {"reported", standin::jsonAnswer(Json{{"success", false}, {"errorString", "Нет бумаги"}}), true,
       QStringLiteral("Нет бумаги. Вы можете напечатать пречек позже из экрана 'Чеки'.")},
      {"status 500", standin::jsonAnswer(Json{{"success", true}}, 500), false, kitchen::precheckFailedText()},
      {"FAIL", standin::HttpAnswer::text("FAIL"), false, kitchen::precheckFailedText()},
      {"printError map", standin::jsonAnswer(Json{{"printError", true}}), false, kitchen::precheckFailedText()},
      {"not an object", standin::HttpAnswer::text("[1]"), false, kitchen::precheckFailedText()},
  };
  useDevices({relayBoxDevice(), billRegister()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    // A fresh check per case, because a stamp left from the first case would make the unstamped
    // ones fail. Its name, A-1, is what the first answer repeats and Z-9 does not.
    auto check = makeKitchenCheck(QStringLiteral("A-1"));
    runVoidTask(state->setCurrentCheck(check));
    relay.http().queue("POST", QStringLiteral("/printPrecheck"), c.answer);
    // Raised by hand before the print, so that finding it false afterwards proves the print itself
    // lowered it, on failures too.
    state->setPrecheckLoading(true);
    printBill(check);
    EXPECT_FALSE(state->getPrecheckLoading());
    EXPECT_EQ(state->getCurrentCheck()->precheckPrintedDateTime.has_value(), c.stamped);
    if (c.text.isEmpty()) {
      EXPECT_TRUE(told.empty());
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], c.text);
    }
  }
}

// With nothing to print on, the print ends quietly: no dialog and no command, but the current
// check is stamped just as after a successful print.
TEST_F(GuestBillTest, ABillWithoutDevicesCountsAsBilled) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});  // no bill printing switched on
  auto check = servedCheck(QStringLiteral("N-1"));
  state->setPrecheckLoading(true);
  printBill(check);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(precheckCommands().empty());
  EXPECT_FALSE(state->getPrecheckLoading());
  EXPECT_TRUE(state->getCurrentCheck()->precheckPrintedDateTime);
}

// The register comes first in the device list and the receipt printer second, so the printer's job
// count shows whether a refusal at the register ended the whole run or just its own part.
TEST_F(GuestBillTest, ARegisterOnTheChannelIsAskedForPaperAndAStopEndsTheWholePrint) {
  struct Case {
    const char* name;
    std::optional<QString> bluetooth;
    bool bluetoothOk;
    bool paperOk;
    QString text;      // the one dialog, empty: none
    // Zero in the Bluetooth case fixes the order of the checks: permission is asked first, and a
    // refusal ends the print before the paper is looked at.
    int paperChecks;
    bool printed;      // the register and the printer after it got the bill
  };
  const Case cases[] = {
      {"paper and cover fine", std::nullopt, true, true, {}, 1, true},
      {"out of paper", std::nullopt, true, false, kitchen::precheckPaperText(), 1, false},
      {"Bluetooth refused", QStringLiteral("AA:BB"), false, true, kitchen::bluetoothPermissionsText(), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    channelCalls.clear();
    paperChecks = 0;
    printer.clearJobs();
    paperOk = c.paperOk;
    bluetoothOk = c.bluetoothOk;
    // Set up again in each round, because the register's Bluetooth address differs between the
    // cases.
    useDevices({networkRegister(c.bluetooth), billPrinter()});
    auto check = servedCheck(QStringLiteral("P-1"));
    state->setPrecheckLoading(true);
    printBill(check);
    EXPECT_FALSE(state->getPrecheckLoading());
    EXPECT_EQ(paperChecks, c.paperChecks);
    if (c.text.isEmpty()) {
      EXPECT_TRUE(told.empty());
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], c.text);
    }
    EXPECT_EQ(channelCalls.size(), c.printed ? 1u : 0u);
    EXPECT_EQ(printer.jobs().size(), c.printed ? 1 : 0);
    // The size check above is an EXPECT and does not stop the test, so the list is tested again
    // before it is indexed.
    if (c.printed && !channelCalls.empty()) {
      EXPECT_EQ(channelCalls[0].first, QStringLiteral("printPrecheck"));
      std::vector<std::string> keys = kPayloadKeys;
      // The channel payload for this register ends with one more key. It is present even here,
      // where the register has no Bluetooth address.
      keys.push_back("bluetoothMacAddress");
      EXPECT_EQ(keysOf(channelCalls[0].second), keys);
      EXPECT_EQ(channelCalls[0].second["fiscalIp"], "127.0.0.1");
      EXPECT_EQ(channelCalls[0].second["serialNumber"], "N1");
    }
  }
}

// Sends the bill to one device of interest at a time, with a relay box always present, and checks
// which of the two roads was taken. None of the three kinds asks for the paper state.
TEST_F(GuestBillTest, EachKindOfDeviceTakesItsOwnRoad) {
  struct Case {
    const char* name;
    std::shared_ptr<sales::PrinterDevice> device;
    QString boxDeviceType;  // empty: the box gets nothing
    QString channelMethod;  // empty: the channel gets nothing
    bool genericText;
  };
  auto shtrikh = networkRegister();
  shtrikh->type = QStringLiteral("SHTRIKH");
  auto boxPrinter = billPrinter();
  // Without an address and a port the printer cannot be reached over the network, so its bill goes
  // through the relay box as a POS_PRINTER command.
  boxPrinter->ipAddress.reset();
  boxPrinter->port.reset();
  auto bank = networkRegister();
  bank->type = QStringLiteral("BANK_TERMINAL");
  const Case cases[] = {
      {"a SHTRIKH on the network", shtrikh, {}, QStringLiteral("printPrecheckStrikh"), false},
      {"a receipt printer without an address", boxPrinter, QStringLiteral("POS_PRINTER"), {}, false},
      {"a bank terminal with bill printing", bank, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    channelCalls.clear();
    paperChecks = 0;
    // The box keeps its commands across the cases, so each round compares with the count from
    // before its own print.
    const std::size_t boxBefore = precheckCommands().size();
    useDevices({relayBoxDevice(), c.device});
    auto check = servedCheck(QStringLiteral("K-1"));
    printBill(check);
    const auto commands = precheckCommands();
    if (c.boxDeviceType.isEmpty()) {
      EXPECT_EQ(commands.size(), boxBefore);
    } else {
      ASSERT_EQ(commands.size(), boxBefore + 1);
      EXPECT_EQ(commands.back().deviceType, c.boxDeviceType);
    }
    if (c.channelMethod.isEmpty()) {
      EXPECT_TRUE(channelCalls.empty());
    } else {
      ASSERT_EQ(channelCalls.size(), 1u);
      EXPECT_EQ(channelCalls[0].first, c.channelMethod);
      EXPECT_EQ(keysOf(channelCalls[0].second), kPayloadKeys);  // no Bluetooth key
    }
    EXPECT_EQ(paperChecks, 0);
    if (c.genericText) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], kitchen::precheckFailedText());
    }
  }
}

// Both refusals must leave the check as it was: no operation number, no kitchen time, nothing
// queued and nothing sent to the box.
TEST_F(GuestBillTest, TheBillActionRefusesBeforeAnythingIsStamped) {
  struct Case {
    const char* name;
    bool needsMark;
    QString openedBy;
    bool expectMarkingText;
  };
  const Case cases[] = {
      {"marking codes missing", true, QStringLiteral("w1"), true},
      {"opening staff member unknown", false, QStringLiteral("nobody"), false},
  };
  useDevices({relayBoxDevice(), billRegister()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    auto check = servedCheck(QStringLiteral("R-1"));
    check->openedById = c.openedBy;
    check->productsOrdered[0]->needCheckMark = c.needsMark;
    // The expected marking text is taken from the state before the bill runs, so the test does not
    // repeat its wording. The assertion below also guarantees that *marking holds a value where it
    // is read.
    const std::optional<QString> marking = state->getCheckMarkingError(*check);
    ASSERT_EQ(marking.has_value(), c.expectMarkingText);
    executeBill(check);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], c.expectMarkingText ? *marking : kitchen::precheckStaffUnknownText());
    EXPECT_FALSE(state->getPrecheckLoading());
    // The counter is not cleared between the rounds, so it must stay at zero through both of them.
    EXPECT_EQ(resets, 0);
    EXPECT_FALSE(check->checkOperationNumber);
    EXPECT_FALSE(check->sentToKitchenDateTime);
    EXPECT_TRUE(queuedOfType(QStringLiteral("CHECK_PRINT_PRECHECK")).empty());
    EXPECT_TRUE(precheckCommands().empty());
  }
}

// Prints through the reservation entry of the kitchen printing, which reports problems like a bill
// but neither stamps the current check nor queues an operation. The answer used here is the kind
// that stamps a check in an ordinary print.
TEST_F(GuestBillTest, AReservationBillNamesTheReservationAndStampsNothing) {
  useDevices({relayBoxDevice(), billRegister()});
  auto preorder = makeKitchenCheck(QStringLiteral("reservation_r1"));
  preorder->checkHumanName = QStringLiteral("17");
  preorder->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  // An answer that would bill the current check of the same name outside reservation mode.
  runVoidTask(state->setCurrentCheck(preorder->makeCopy()));
  std::vector<Json> bodies;
  // The handler keeps a reference to the local vector, so no request may reach it after the test
  // has returned. It collects the bodies of both runs.
  relay.http().on("POST", QStringLiteral("/printPrecheck"), [&bodies](const standin::HttpRequest& r) {
    bodies.push_back(Json::parse(r.body.toStdString()));
    return standin::jsonAnswer(Json{{"success", false}, {"errorString", "Нет бумаги"}});
  });
  auto run = state->kitchenPrinting().printReservation;
  runVoidTask(run(preorder, QStringLiteral("PRINT_RESERVATION_PRECHECK")));
  ASSERT_EQ(bodies.size(), 1u);
  // The reservation number is the preorder's human name, 17. An ordinary bill leaves this field
  // null.
  EXPECT_EQ(bodies[0]["reservationNumber"], "17");
  EXPECT_EQ(bodies[0]["checkTechnicalName"], "reservation_r1");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_FALSE(state->getCurrentCheck()->precheckPrintedDateTime);
  EXPECT_TRUE(queuedOfType(QStringLiteral("CHECK_PRINT_PRECHECK")).empty());

  // The signed-in staff member the reservation names is not in the terminal's list.
  told.clear();
  preorder->openedById = QStringLiteral("nobody");
  runVoidTask(run(preorder, QStringLiteral("PRINT_RESERVATION_PRECHECK")));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], kitchen::precheckStaffUnknownText());
  // Still one body, the one from the first run: the unknown staff member stops the second before
  // anything is sent to the box.
  EXPECT_EQ(bodies.size(), 1u);
}

// Line a and its serving are already marked as sent to the kitchen, yet both servings get a
// ticket. A reservation preorder prints again in full, one ticket per serving and in serving
// order.
TEST_F(GuestBillTest, AReservationPreorderGoesToTheKitchenServingByServingAgain) {
  auto reg = registerDevice(QStringLiteral("K1"));
  useDevices({relayBoxDevice(), reg});
  auto preorder = makeKitchenCheck(QStringLiteral("reservation_r2"));
  preorder->checkHumanName = QStringLiteral("18");
  preorder->servings = {serving(1, true), serving(2, false)};
  auto a = kitchenLine(QStringLiteral("a"), 1, 1);
  a->sentToKitchen = true;
  preorder->productsOrdered = {a, kitchenLine(QStringLiteral("b"), 1, 2)};
  std::unique_ptr<kitchen::KitchenSend> bill = state->makeKitchenBill(preorder, true);
  // The closure is itself a coroutine, so its captures must outlive the call. Stored in the bill,
  // which lives to the end of the test, it meets that, and capturing the preorder by value keeps
  // the check alive too.
  bill->onReservationPrint = [preorder](QString) -> QCoro::Task<std::shared_ptr<sales::Check>> {
    co_return preorder;
  };
  runOnClock(wrap(bill->printReservation(QStringLiteral("PRINT_RESERVATION_PREORDER"))));
  const auto tickets = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_EQ(tickets[0].body["servingNumber"], 1);
  EXPECT_EQ(tickets[1].body["servingNumber"], 2);
  EXPECT_EQ(tickets[0].body["reservationNumber"], "18");
  // The flag must be down again once the print has finished.
  EXPECT_FALSE(bill->printingReservation());
}

}  // namespace
}  // namespace zelmora::testing
