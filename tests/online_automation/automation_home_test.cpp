// The automation in the whole terminal: the demo venue accepts its online
// orders automatically; the home's 4 s tick opens the sheet, the paid order
// placed by the guest app is accepted into a check, its ticket prints on the
// kitchen's receipt printer and on its register behind the relay box, the
// kitchen send is queued and the sheet closes.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/order_endpoints.h"
#include "order_sources/order_sources.h"
#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"
#include "screens/automations/automations_sheet.h"

#include <QTimeZone>

namespace zelmora::ui::testing {
namespace {

using OJson = nlohmann::ordered_json;

constexpr const char* kitchenRegisterSerial = "00106512345680";

class AutomationHomeTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    standin::relayBoxRegisters(relay).add(QString::fromLatin1(kitchenRegisterSerial), QStringLiteral("ATOL"));
    ASSERT_NE(printer.listen(), 0);
    standin::demo::setDevicePort("POS_PRINTER", printer.port());
    standin::demo::setAcceptOrdersAutomatically(true);
    standin::cloudOrders(mobile).orders.clear();
    // The cloud dates its orders by the fake clock, whose microseconds are divided down to
    // milliseconds: 1500000 becomes 1500.
    standin::cloudOrders(mobile).now = [this] {
      return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc());
    };
  }
  // The demo settings are set through free functions, not fixture members, so without this reset
  // the next test in the process would still accept orders by itself and use this printer's port.
  void TearDown() override {
    DemoVenueRelayBoxTest::TearDown();
    standin::demo::setAcceptOrdersAutomatically(false);
    standin::demo::setDevicePort("POS_PRINTER", 0);
  }
  // Null stands both for no window and for no open sheet, so the test can read it as "closed".
  AutomationsSheet* sheet() const { return window ? window->findChild<AutomationsSheet*>() : nullptr; }
  bool kitchenTicketPrinted() const {
    for (const QByteArray& job : printer.jobs())
      if (standin::readEscPos(job).find(QStringLiteral("Подача № 1:"))) return true;
    return false;
  }
  std::vector<standin::HttpRequest> registerTickets() {
    std::vector<standin::HttpRequest> out;
    for (const auto& r : relay.http().requestsTo(QStringLiteral("/printKitchenCheck"))) out.push_back(r);
    return out;
  }

  standin::EscPosPrinter printer;
  standin::OrderSources sources{[this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); }};
};

TEST_F(AutomationHomeTest, APaidGuestAppOrderIsAcceptedPrintedAndQueuedWithoutAnyone) {
  storeOpenShifts();
  ASSERT_NO_FATAL_FAILURE(signInAt(standin::demo::manager.pin));
  ASSERT_FALSE(HasFatalFailure());
  // The order is placed only after the organization has arrived with its acceptance flag on. An
  // unset flag compares unequal to true and keeps the wait going.
  ASSERT_TRUE(waitWhileTicking([&] {
    const auto org = state->getOrganizationById(QString::fromLatin1(standin::demo::organizationId));
    return org && org->acceptOrdersAutomatically == true;
  }, 400)) << "the organization did not load";

  standin::OrderDetails details;
  details.takeaway = 2;
  details.makeUntil = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).addSecs(3600);
  const std::string name =
      standin::placeOrder(mobile, sources.guestApp(true, details))["orderTechnicalName"].get<std::string>();

  ASSERT_TRUE(waitWhileTicking([&] { return sheet() != nullptr; }, 400)) << "the sheet did not open";
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("automations_sheet_home"));
  // Both conditions are asked together: a sheet that closed without printing would satisfy the
  // first one alone.
  ASSERT_TRUE(waitWhileTicking([&] { return sheet() == nullptr && kitchenTicketPrinted(); }, 900))
      << "the sheet did not close after printing";
  ASSERT_TRUE(reached("SEND_CHECK_TO_KITCHEN"));

  std::vector<OJson> accepts;
  // Posts of other orders are skipped by technical name, so the size below counts how often this
  // one order was posted.
  for (const OJson& p : standin::cloudOrders(mobile).posts)
    if (p["order"].value("orderTechnicalName", "") == name) accepts.push_back(p);
  ASSERT_EQ(accepts.size(), 1u);
  EXPECT_EQ(accepts[0].value("createCheck", false), true);
  int checks = 0;
  for (const auto& c : state->getLocalChecks())
    if (c && c->onlineOrderId) ++checks;
  EXPECT_EQ(checks, 1);
  const auto tickets = registerTickets();
  ASSERT_FALSE(tickets.empty());
  EXPECT_EQ(tickets[0].query.queryItemValue(QStringLiteral("deviceType")), QStringLiteral("ATOL"));
  const auto sends = received("SEND_CHECK_TO_KITCHEN");
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0]["operationData"]["tableMode"], true);
  // Nothing waits any more: no second sheet.
  advance(9000);
  // Nine seconds cover two more of the home's 4 s ticks, at which a check still counted as unsent
  // would open the sheet again.
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(received("SEND_CHECK_TO_KITCHEN").size(), 1u);
}

}  // namespace
}  // namespace zelmora::ui::testing
