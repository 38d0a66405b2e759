// The journal's bill reprint: every bill device of the check's organization
// prints, an ATOL register out of paper stops the run before any device
// prints, and the print is recorded only when a device printed it.

#include "payment/payment_fixture.h"

#include "records/discount.h"
#include "records/printer_device.h"
#include "services/checks/journal_precheck.h"
#include "services/pricing/pricing_engine.h"
#include "services/fiscal_registers/register_router.h"
#include "state/fiscal_register_route.h"
#include "state/kitchen/state_kitchen_bill_host.h"
#include "state/kitchen/state_kitchen_send_host.h"

namespace zelmora::payment::testing {
namespace {

// The tests set the devices, take a bill from billedCheck and run reprintPrecheck with peers().
// What happened is read from the print commands, the queued operations, errors and paperQuestions.
class JournalPrecheckTest : public PaymentTest {
 protected:
  void SetUp() override {
    // The base goes first because the staff data and both hosts need its state.
    PaymentTest::SetUp();
    Json staff = Json::array({Json{{"_id", "staff-1"}, {"cloudPrefix", u8(venuePrefix)}, {"name", "Кассир Иванова"}, {"roleId", "r"},
                                          {"accessModules", Json::object()}}});
    ASSERT_TRUE(runVoidTask(state->setStaffDataForTerminal(staff)));
    send = std::make_unique<StateKitchenSendHost>(*state);
    bill = std::make_unique<StateKitchenBillHost>(*state);
    registers().add(QStringLiteral("B-1"), QStringLiteral("ATOL"));
    registers().add(QStringLiteral("B-2"), QStringLiteral("SHTRIKH"));
    // Replaces the paper query: it counts the questions and answers with hasPaper as it stands at
    // that moment.
    bill->paperCheck = [this](kitchen::DevicePtr) -> QCoro::Task<bool> {
      ++paperQuestions;
      co_return hasPaper;
    };
  }
  void TearDown() override {
    // Both hosts were built on *state, so they go before the base tears down.
    bill.reset();
    send.reset();
    PaymentTest::TearDown();
  }
  std::shared_ptr<sales::PrinterDevice> billPrinter(const QString& id, const QString& type, bool onNetwork = false) {
    auto d = venueDevice(id, type);
    d->printPrecheck = true;
    d->macAddress = id;
    // A network device gets the loopback address and port 1; for the others neither is set here.
    if (onNetwork) {
      d->ipAddress = QStringLiteral("127.0.0.1");
      d->port = 1;
    }
    return d;
  }
  checks::JournalPrecheckPeers peers() {
    checks::JournalPrecheckPeers p;
    p.send = send.get();
    p.bill = bill.get();
    AppStateModel* s = state.get();
    // The route is made from the state at each call, so devices set after peers() was built still
    // count. The raw pointers in the peers are owned by the fixture, which must outlive the run.
    p.relayBoxFor = [s](const sales::PrinterDevice& device) {
      return fiscal_registers::relayBoxForRegister(registerRouteOf(*s), device);
    };
    p.recordPrinting = [s](kitchen::CheckPtr check) -> QCoro::Task<void> {
      auto recording = s->recordPrecheckPrinting(std::move(check));
      co_await std::move(recording);
    };
    p.tellUser = [this](QString text) -> QCoro::Task<void> {
      errors.push_back(text);
      co_return;
    };
    return p;
  }
  std::shared_ptr<sales::Check> billedCheck() {
    auto check = venueCheck(QStringLiteral("bill"), {{1, unit1, {{300}, {200}}}});
    // staff-1 is the employee registered in SetUp. The print time set below marks the bill as
    // already printed, so the run is a reprint.
    check->openedById = QStringLiteral("staff-1");
    check->precheckPrintedDateTime = appClock().now();
    keep(check);
    return check;
  }
  std::unique_ptr<StateKitchenSendHost> send;
  std::unique_ptr<StateKitchenBillHost> bill;
  int paperQuestions = 0;
  bool hasPaper = true;
};

TEST_F(JournalPrecheckTest, TwoBillPrintersBothPrintAndTheBillIsRecordedOnce) {
  state->setDevices({venueRelayBox(relay.port()), billPrinter(QStringLiteral("B-1"), QStringLiteral("ATOL")),
                     billPrinter(QStringLiteral("B-2"), QStringLiteral("SHTRIKH"))});
  auto check = billedCheck();
  driveVoid(checks::reprintPrecheck(peers(), check));
  settle(5);
  // Puts the text of an unexpected error into the test output, so a failure names its cause
  // instead of showing just a wrong count.
  for (const QString& e : errors) ADD_FAILURE() << e.toStdString();
  const auto sent = registers().commandsTo(QStringLiteral("/printPrecheck"));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body["checkTechnicalName"], "bill");
  EXPECT_FALSE(sent[0].body.contains("reservationNumber")) << "the journal sends no reservation number";
  // Two devices printed, yet the history gets one record: recording belongs to the run and not to
  // the device.
  EXPECT_EQ(operations("CHECK_PRINT_PRECHECK").size(), 1u);
  EXPECT_FALSE(state->getPrecheckLoading());
}

TEST_F(JournalPrecheckTest, AnAtolRegisterWithoutPaperStopsTheRunBeforeAnyPrinterPrints) {
  // A-1 is an ATOL device on the network, and the paper question is counted once for the two
  // printers. B-2 could print, but the empty command list shows that it was held back as well.
  state->setDevices({venueRelayBox(relay.port()), billPrinter(QStringLiteral("A-1"), QStringLiteral("ATOL"), true),
                     billPrinter(QStringLiteral("B-2"), QStringLiteral("SHTRIKH"))});
  hasPaper = false;
  auto check = billedCheck();
  driveVoid(checks::reprintPrecheck(peers(), check));
  settle(5);
  EXPECT_EQ(paperQuestions, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], checks::journalPrecheckPaperText());
  EXPECT_TRUE(registers().commandsTo(QStringLiteral("/printPrecheck")).empty());
  EXPECT_TRUE(operations("CHECK_PRINT_PRECHECK").empty()) << "a bill no device printed is not in the history";
  EXPECT_FALSE(state->getPrecheckLoading());
}

TEST_F(JournalPrecheckTest, AFailingDeviceIsToldAndTheNextIsTried) {
  state->setDevices({venueRelayBox(relay.port()), billPrinter(QStringLiteral("B-1"), QStringLiteral("ATOL")),
                     billPrinter(QStringLiteral("B-2"), QStringLiteral("SHTRIKH"))});
  // Queued answers are used in order: the first printer gets the cover message, shown word for
  // word, and the second gets FAIL, which carries no reason and so gives the general text. Two
  // errors mean the run went on after the first, and with no successful print nothing is recorded.
  relay.http().queue(QByteArrayLiteral("POST"), QStringLiteral("/printPrecheck"),
              standin::jsonAnswer(Json{{"errorString", "Крышка открыта"}}));
  relay.http().queue(QByteArrayLiteral("POST"), QStringLiteral("/printPrecheck"), standin::HttpAnswer::text("FAIL"));
  auto check = billedCheck();
  driveVoid(checks::reprintPrecheck(peers(), check));
  settle(5);
  EXPECT_EQ(errors, (std::vector<QString>{QStringLiteral("Крышка открыта"), QStringLiteral("При печати пречека произошла ошибка. Попробуйте ещё раз.")}));
  EXPECT_TRUE(operations("CHECK_PRINT_PRECHECK").empty());
}

TEST_F(JournalPrecheckTest, WinningDiscountOfABillLine) {
  // The bill's line price comparison is the kitchen bill's; the journal shares it.
  const pricing::PricingEngine engine = bill->pricingEngine();
  const auto make = [](double price) {
    auto check = venueCheck(QStringLiteral("w"), {{1, unit1, {{price}}}});
    return check;
  };
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> set;
    const char* winner;  // discount name, "" for none
  };
  // On a price of 100 a personal discount of 10 gives 90, and a percentage of -5 gives 105, since
  // a negative amount is a surcharge. The line's own entry wins in the last case although it is
  // dearer. A personal value of 0 leaves 100 and gives no winner.
  const Case cases[] = {
      {"nothing applied", [](sales::Check&) {}, ""},
      {"a personal discount equal to the price is no discount",
       [](sales::Check& c) { c.appliedPersonalDiscount = sales::Number(0); }, ""},
      {"a personal discount", [](sales::Check& c) { c.appliedPersonalDiscount = sales::Number(10); }, "Персональная скидка"},
      {"a surcharge on the line beats a lower personal price",
       [](sales::Check& c) {
         c.appliedPersonalDiscount = sales::Number(10);
         auto d = std::make_shared<sales::Discount>();
         d->id = QStringLiteral("s");
         d->name = QStringLiteral("Наценка");
         d->type = QStringLiteral("percentage");
         d->amount = sales::Number(-5);
         d->appliedQuantity = sales::Number(1);
         c.productsOrdered[0]->appliedDiscount = d;
       },
       "Наценка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto check = make(100);
    c.set(*check);
    auto winner = kitchen::precheckWinningDiscount(engine, *check->productsOrdered[0], *check);
    // No winner comes back as null and is compared as an empty name.
    EXPECT_EQ(winner ? winner->name : QString(), QString::fromUtf8(c.winner));
  }
}

}  // namespace
}  // namespace zelmora::payment::testing
