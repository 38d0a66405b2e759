// The card's register and printer work against the stand-ins: report
// dispatch over the report-printing devices with its failures, the X report
// and the parameter printout on one relay box, and the cash movements with
// their records.

#include "current_shift/current_shift_fixture.h"

#include "records/transaction.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/sales_reports/shift_report_document.h"

#include <gmock/gmock.h>

namespace zelmora::testing {
namespace {

namespace cs = ui::current_shift;
using namespace Qt::StringLiterals;

// Runs the card's coroutines without the card itself: run() passes hooks that note the busy flag
// in the fields below, and the tests then look at dialogs, printer jobs and relay box requests.
class ShiftCardActions : public CurrentShiftFixture {
 protected:
  // Runs one card action to its end, as the card runs it, and answers whether it left the card idle.
  bool run(const std::function<QCoro::Task<void>(cs::CardHooks)>& action) {
    // Reset on each run, so the values describe the latest action alone and one test can run
    // several actions.
    loading = false;
    loadingChanges = 0;
    cs::CardHooks hooks;
    // Answers that the card is still on screen, so the actions follow the path where results may
    // be shown.
    hooks.stillShown = [] { return true; };
    hooks.setLoading = [this](bool on) {
      loading = on;
      ++loadingChanges;
    };
    bool done = false;
    // The lambda captures nothing. The task and the flag come in as parameters, which are kept in
    // the coroutine frame, whereas captures would live in the lambda object and have to outlive
    // each suspension.
    auto driver = [](QCoro::Task<void> task, bool* flag) -> QCoro::Task<void> {
      co_await std::move(task);
      *flag = true;
    };
    // A QCoro task starts at once, so the action has already run to its first suspension when this
    // line ends. The local variable holds the task while the event loop drives the rest.
    QCoro::Task<void> running = driver(action(hooks), &done);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns bool.
    EXPECT_TRUE(waitUntil([&] { return done; }, 2000));
    // The printer stand-in reads what came on its connection.
    pumpEvents(std::chrono::milliseconds(30));
    // True also when the action never touched the flag; loadingChanges tells the two cases apart.
    return !loading;
  }
  bool printReport(const ShiftPtr& shift, const char* kind) {
    return run([&](cs::CardHooks h) { return cs::printShiftReport(*state, shift, QString::fromLatin1(kind), h); });
  }
  QString printed() {
    QString all;
    for (const QByteArray& job : printer.jobs()) all += QString::fromUtf8(job);
    return all;
  }

  bool loading = false;
  // Counts calls of the hook, not changes of value. It stays 0 when an action gives up before it
  // becomes busy.
  int loadingChanges = 0;
};

// The rule under test: a JSON refusal is shown and the run goes on to the next device, while an
// unusable reply from the relay box, "FAIL" or status 500, ends the run. Either way the card must
// be idle afterwards.
TEST_F(ShiftCardActions, ReportDispatchOverTheDevices) {
  const QString noTrellion = QStringLiteral("Не найден Trellion для печати отчета.");
  const QString notPrinted = QStringLiteral("Не удалось напечатать отчет.");
  // For the failures the register comes first, so the printer behind it shows whether the run went
  // on or stopped.
  enum class Order { printerThenRegister, registerThenPrinter };
  struct Case {
    const char* name;
    Order order;
    std::optional<standin::HttpAnswer> registerAnswer;  // none: the register stand-in answers
    bool withRelayBox;
    QStringList dialogs;
    bool printerPrints;
    // Counts requests that reached the relay box, including those it refused. It is 0 just where
    // the devices contain no relay box to send to.
    int relayRequests;
  };
  const Case cases[] = {
      {"both print", Order::printerThenRegister, std::nullopt, true, {}, true, 1},
      {"a refusal is shown and the next device still prints", Order::registerThenPrinter,
       standin::jsonAnswer(Json{{"success", false}, {"errorString", "Закончилась бумага в ККТ"}}), true,
       {QStringLiteral("Закончилась бумага в ККТ")}, true, 1},
      {"a refusal without text", Order::registerThenPrinter, standin::jsonAnswer(Json{{"success", false}}), true,
       {notPrinted}, true, 1},
      {"FAIL stops the run", Order::registerThenPrinter, standin::HttpAnswer::text("FAIL"), true, {notPrinted}, false,
       1},
      {"another status stops the run", Order::registerThenPrinter, standin::HttpAnswer::text("oops", 500), true,
       {notPrinted}, false, 1},
      {"no relay box of the organization", Order::registerThenPrinter, std::nullopt, false, {noTrellion}, false, 0},
  };
  const ShiftPtr shift = openShift();
  showPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer.clearJobs();
    relay.http().clearRequests();
    // Closes the dialogs of the case before, so that dialogs() lists the texts of this case alone.
    nav->popToRoot();
    settle(1);
    std::vector<std::shared_ptr<sales::PrinterDevice>> devices;
    if (c.withRelayBox) devices.push_back(relayBoxRow());
    if (c.order == Order::printerThenRegister) devices.push_back(receiptPrinterRow(printer.port()));
    devices.push_back(addresslessRegister());
    if (c.order == Order::registerThenPrinter) devices.push_back(receiptPrinterRow(printer.port()));
    useDevices(devices);
    if (c.registerAnswer) relay.http().queue("POST", QStringLiteral("/printDiscountReport"), *c.registerAnswer);

    EXPECT_TRUE(printReport(shift, "discounts"));
    EXPECT_EQ(dialogs(), c.dialogs);
    EXPECT_EQ(printed().contains(reportTitle(QStringLiteral("discounts"))), c.printerPrints);
    const auto sent = relay.http().requestsTo(QStringLiteral("/printDiscountReport"));
    // Must stop the case on a wrong count, as sent[0] is read next. The case without a relay box
    // expects 0 and skips the body checks.
    ASSERT_EQ(sent.size(), c.relayRequests);
    if (!sent.isEmpty()) {
      // The query carries the device type alone; the register's serial number travels in the body.
      EXPECT_EQ(sent[0].url.query(), QStringLiteral("deviceType=ATOL"));
      const Json body = Json::parse(sent[0].body.toStdString());
      // The document over the terminal's local checks, as the builder makes it.
      const Json document = state->prepareShiftDiscountReport(*shift).toJson();
      EXPECT_EQ(body["reportRows"], document["reportRows"]);
      EXPECT_EQ(body["staffName"], "Мария Управляющая");
      EXPECT_TRUE(QString::fromStdString(body["reportRows"].get<std::string>()).contains(reportTitle(u"discounts"_s)));
      // The four keys at the end, a missing address as null.
      std::vector<std::string> keys;
      for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
      // ElementsAre checks order as well as presence. The expected order is not alphabetical, so
      // Json has to be a type that keeps keys in the order they were inserted.
      EXPECT_THAT(keys, ::testing::ElementsAre("reportRows", "staffName", "fiscalIp", "fiscalPort",
                                               "bluetoothMacAddress", "serialNumber"));
      // These keys must be present with null as their value. The body is const, and reading a
      // missing key of a const object with operator[] is not allowed, so the key list is checked
      // first.
      EXPECT_TRUE(body["fiscalIp"].is_null());
      EXPECT_TRUE(body["fiscalPort"].is_null());
      EXPECT_TRUE(body["bluetoothMacAddress"].is_null());
      EXPECT_EQ(body["serialNumber"], kDemoRegisterSerial);
    }
  }
}

TEST_F(ShiftCardActions, ReportFailuresBeforeAnyDevice) {
  const ShiftPtr shift = openShift();
  showPage();
  // No device prints reports: nothing starts, the busy flag is never set.
  useDevices({relayBoxRow(), addresslessRegister(false)});
  EXPECT_TRUE(printReport(shift, "revenue"));
  // run() answers true both for a flag never set and for one set and cleared; the count of 0
  // proves the former.
  EXPECT_EQ(loadingChanges, 0);
  EXPECT_THAT(dialogs(), ::testing::ElementsAre(QStringLiteral("Не найден принтер с включенной настройкой «Печатать отчёты».")));

  // A closed shift whose data the cloud does not give and that has no cached reports.
  nav->popToRoot();
  // The register prints reports here, so the device check passes and the failure comes from the
  // missing shift data.
  useDevices({relayBoxRow(), addresslessRegister()});
  mobile.http().queue("POST", QStringLiteral("/shiftInformation"), standin::HttpAnswer::text("", 500));
  EXPECT_TRUE(printReport(closedShift("closed-1"), "hourly"));
  EXPECT_THAT(dialogs(), ::testing::ElementsAre(QStringLiteral(
                             "Не удалось загрузить данные закрытой смены. Проверьте соединение и повторите после синхронизации.")));
  // No report has gone to a relay box yet in this test, so the empty list covers the two runs
  // above together.
  EXPECT_TRUE(relay.http().requestsTo(QStringLiteral("/printDiscountReport")).isEmpty());

  // A receipt printer that cannot be reached: its text, and the register still prints.
  nav->popToRoot();
  // The mode is not set back, so the printer refuses connections for the rest of the test. It
  // stands before the register to show that its failure does not end the run.
  printer.setMode(standin::EscPosPrinter::Mode::Refuse);
  useDevices({relayBoxRow(), receiptPrinterRow(printer.port()), addresslessRegister()});
  EXPECT_TRUE(printReport(shift, "products"));
  EXPECT_THAT(dialogs(), ::testing::ElementsAre(QStringLiteral(
                             "Не удалось отправить отчет по скидкам на принтер Касса-принтер. Проверьте связь с принтером.")));
  const auto sent = relay.http().requestsTo(QStringLiteral("/printDiscountReport"));
  ASSERT_EQ(sent.size(), 1);
  // The products report goes to the same address as the discount report; the title inside the rows
  // tells them apart.
  EXPECT_TRUE(QString::fromUtf8(sent[0].body).contains(reportTitle(u"products"_s)));
}

TEST_F(ShiftCardActions, TheXReportAndTheParametersGoToTheOneRelayBoxOfTheOrganization) {
  // A relay box of another organization listed after ours: it must not print a second report.
  standin::RelayBoxStandIn otherBox;
  ASSERT_NE(otherBox.start(), 0);
  auto other = sales::PrinterDevice::fromJson(Json{{"type", "TRELLION"},
                                                   {"ipAddress", "127.0.0.1"},
                                                   {"port", otherBox.port()},
                                                   {"organizationId", "other-org"}},
                                              std::nullopt);
  const ShiftPtr shift = openShift();
  showPage();
  useDevices({relayBoxRow(), addresslessRegister(), other});

  EXPECT_TRUE(run([&](cs::CardHooks h) { return cs::printXReport(*state, shift, h); }));
  EXPECT_TRUE(run([&](cs::CardHooks h) { return cs::printKktParameters(*state, shift, h); }));
  // On failure the texts of the open dialogs are printed, which tells why an action did not go
  // through.
  EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(u'|').toStdString();
  const auto x = relay.http().requestsTo(QStringLiteral("/printXReport"));
  ASSERT_EQ(x.size(), 1);
  // The X report names both the device type and the serial number, while the parameter printout
  // sends the serial number alone.
  EXPECT_EQ(x[0].url.query(), QStringLiteral("deviceType=ATOL&serialNumber=") + QLatin1String(kDemoRegisterSerial));
  const auto kkt = relay.http().requestsTo(QStringLiteral("/printKktParameters"));
  ASSERT_EQ(kkt.size(), 1);
  EXPECT_EQ(kkt[0].url.query(), QStringLiteral("serialNumber=") + QLatin1String(kDemoRegisterSerial));
  EXPECT_TRUE(otherBox.http().requests().isEmpty());
}

TEST_F(ShiftCardActions, RegisterReportFailures) {
  const QString unexpected = QStringLiteral(
      "При проведении фискальной транзакции произошла непредвиденная ошибка. Попробуйте перезагрузить фискальный "
      "регистратор.");
  const ShiftPtr shift = openShift();
  showPage();
  // This register has an address of its own, yet the parameter printout is turned down because of
  // its type, with a text that names the model.
  auto shtrikh = sales::PrinterDevice::fromJson(Json{{"type", "SHTRIKH"},
                                                     {"ipAddress", "127.0.0.1"},
                                                     {"port", 5555},
                                                     {"businessUnitId", standin::demo::businessUnitId1},
                                                     {"organizationId", standin::demo::organizationId}},
                                                std::nullopt);
  // An empty dialog text means the action succeeds silently. The answer field is used for the X
  // report alone, since it is queued for that address.
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<sales::PrinterDevice>> devices;
    bool xReport;
    std::optional<standin::HttpAnswer> answer;
    QString dialog;
  };
  // A refusal that brings errorString is shown word for word. A missing relay box and a status of
  // 500 both end in the general text about an unexpected error.
  const Case cases[] = {
      {"X report without a register", {relayBoxRow()}, true, std::nullopt,
       QStringLiteral("Не найден фискальный регистратор для печати X-отчёта.")},
      {"parameters without a register", {relayBoxRow()}, false, std::nullopt,
       QStringLiteral("Не найден фискальный регистратор для печати параметров.")},
      {"X report without a relay box", {addresslessRegister()}, true, std::nullopt, unexpected},
      {"X report refused", {relayBoxRow(), addresslessRegister()}, true,
       standin::jsonAnswer(Json{{"errorString", "Смена превысила 24 часа"}}), QStringLiteral("Смена превысила 24 часа")},
      {"X report: the relay box answers another status", {relayBoxRow(), addresslessRegister()}, true,
       standin::HttpAnswer::text("", 500), unexpected},
      {"X report printed", {relayBoxRow(), addresslessRegister()}, true, std::nullopt, QString()},
      {"parameters on a SHTRIKH", {relayBoxRow(), shtrikh}, false, std::nullopt,
       QStringLiteral("Фискальный регистратор ШТРИХ-М не поддерживает данную функцию.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nav->popToRoot();
    settle(1);
    useDevices(c.devices);
    if (c.answer) relay.http().queue("GET", QStringLiteral("/printXReport"), *c.answer);
    EXPECT_TRUE(run([&](cs::CardHooks h) {
      return c.xReport ? cs::printXReport(*state, shift, h) : cs::printKktParameters(*state, shift, h);
    }));
    // An empty text has to become an empty list. A list holding one empty string would mean a
    // dialog without text and would not equal "no dialogs".
    EXPECT_EQ(dialogs(), c.dialog.isEmpty() ? QStringList() : QStringList{c.dialog});
  }
}

class ShiftCashMovements : public CurrentShiftFixture {
 protected:
  // If the task yields no outcome, the movement counts as refused. A test that expects a refusal
  // therefore also has to check the dialog, as the last test does. settle() runs before the caller
  // looks at dialogs and records.
  cs::CashMovementOutcome move(const ShiftPtr& shift, cs::CashMovement movement) {
    auto outcome = runTask(cs::executeCashMovement(*state, shift, std::move(movement)));
    settle(1);
    return outcome.value_or(cs::CashMovementOutcome::refused);
  }
  std::vector<std::string> registerCommands() { return registerTraffic(); }
};

// One deposit and one payout are followed through the places they must reach: the register, the
// queue of operations, the local transactions and the totals of the stored shift.
TEST_F(ShiftCashMovements, AFiscalMovementGoesToTheRegisterThenIsRecorded) {
  useDevices({relayBoxRow(), addresslessRegister()});
  const ShiftPtr shift = openShift();
  showPage();
  ASSERT_EQ(move(shift, {sales::Number(qint64(150)), QStringLiteral("in"), QStringLiteral("tc-1"), std::nullopt}),
            cs::CashMovementOutcome::recorded);
  ASSERT_EQ(move(shift, {sales::Number(50.5), QStringLiteral("out"), QStringLiteral("tc-2"), QStringLiteral("Банк")}),
            cs::CashMovementOutcome::recorded);
  // The transport writes the amount as a real number.
  EXPECT_THAT(registerCommands(), ::testing::ElementsAre("/makeFiscalIncome 150.0", "/makeFiscalPayout 50.5"));
  // The register's drawer fits a starting 200: 200 + 150 − 50.5 = 299.5. A command sent twice or
  // with the wrong sign would change this sum.
  EXPECT_DOUBLE_EQ(standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash, 299.5);

  const auto ops = queuedOfType("EXECUTE_TRANSACTION");
  // Operations are read by index below, in the order of the movements: the deposit first, then the
  // payout.
  ASSERT_EQ(ops.size(), 2u);
  std::vector<std::string> keys;
  for (auto it = ops[0].operationData->begin(); it != ops[0].operationData->end(); ++it) keys.push_back(it.key());
  EXPECT_THAT(keys, ::testing::ElementsAre("transactionTechnicalName", "transaction"));
  EXPECT_EQ(ops[0].shiftTechnicalName, QStringLiteral("shift-1"));
  const Json& deposit = (*ops[0].operationData)["transaction"];
  EXPECT_EQ(deposit["amount"], 150);
  EXPECT_EQ(deposit["type"], "in");
  EXPECT_EQ(deposit["transactionCategoryId"], "tc-1");
  // A movement without a comment still writes the key, with null as its value; the payout below
  // carries its text.
  EXPECT_TRUE(deposit["comments"].is_null());
  EXPECT_EQ(deposit["organizationId"], standin::demo::organizationId);
  EXPECT_EQ(deposit["staffCreatedName"], "Мария Управляющая");
  EXPECT_EQ((*ops[1].operationData)["transaction"]["comments"], "Банк");

  EXPECT_EQ(state->getLocalTransactions().size(), 2u);
  // The totals are read back from storage, so they show that the movement was saved. The payout
  // total is positive here, unlike the negative one of a closed copy.
  const Json stored = storedShift(QStringLiteral("shift-1"));
  EXPECT_EQ(stored["totalTransactionsIn"], 150);
  EXPECT_EQ(stored["totalTransactionsOut"], 50.5);
}

TEST_F(ShiftCashMovements, WhatStopsAMovementAndWhatNeedsNoRegister) {
  const ShiftPtr shift = openShift();
  showPage();
  // A fiscal movement of a staff member without an INN: nothing is sent or recorded.
  useDevices({relayBoxRow(), addresslessRegister()});
  // Works on a copy, so taking the INN away does not alter the object the state handed out, and
  // the changed member is then set explicitly.
  auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
  staff->inn.reset();
  state->setAuthenticatedStaffMember(staff);
  // The missing INN has an outcome of its own, apart from a refusal by the register.
  EXPECT_EQ(move(shift, {sales::Number(qint64(10)), QStringLiteral("in"), QStringLiteral("tc-1"), std::nullopt}),
            cs::CashMovementOutcome::innMissing);
  // A unit without a register of the terminal organization needs no INN and contacts no device.
  useDevices({relayBoxRow()});
  EXPECT_EQ(move(shift, {sales::Number(qint64(10)), QStringLiteral("in"), QStringLiteral("tc-1"), std::nullopt}),
            cs::CashMovementOutcome::recorded);
  EXPECT_TRUE(registerCommands().empty());
  // The single operation belongs to the movement without a register. The count must still be 1 at
  // the end, after two refusals.
  EXPECT_EQ(queuedOfType("EXECUTE_TRANSACTION").size(), 1u);

  // The register's refusal is shown and nothing is recorded.
  staff->inn = QStringLiteral("500100732259");
  // Set again after the change, so the state gets the new INN whether or not it shares this
  // object.
  state->setAuthenticatedStaffMember(staff);
  useDevices({relayBoxRow(), addresslessRegister()});
  // 5000 is more than the drawer holds, and the INN is back, so the refusal comes from the
  // register itself and its text is shown.
  EXPECT_EQ(move(shift, {sales::Number(qint64(5000)), QStringLiteral("out"), QStringLiteral("tc-2"), std::nullopt}),
            cs::CashMovementOutcome::refused);
  EXPECT_THAT(dialogs(), ::testing::ElementsAre(QStringLiteral("Недостаточно наличных в денежном ящике.")));
  // A relay box that does not answer usably.
  relay.http().queue("POST", QStringLiteral("/makeFiscalIncome"), standin::HttpAnswer::text("", 500));
  EXPECT_EQ(move(shift, {sales::Number(qint64(5)), QStringLiteral("in"), QStringLiteral("tc-2"), std::nullopt}),
            cs::CashMovementOutcome::refused);
  // The first dialog was not closed, so the second failure brings the count to 2.
  EXPECT_EQ(dialogs().size(), 2);
  EXPECT_EQ(queuedOfType("EXECUTE_TRANSACTION").size(), 1u);
  // A refused movement must leave no trace in the local transactions either. A record without the
  // register's consent would make the shift's totals differ from the drawer.
  EXPECT_EQ(state->getLocalTransactions().size(), 1u);
}

}  // namespace
}  // namespace zelmora::testing
