// The assembled terminal accepting online orders by itself, in real time: the
// stand-ins started with the venue's automatic acceptance on, signed in by
// touch, the online-orders tab opened from the bar; the home's 4 s tick opens
// the automation sheet over it, the demo venue's waiting orders of today are
// accepted into checks, the next ticks send their kitchen tickets to the
// kitchen printer and the kitchen register behind the relay box, and the
// sheets close by themselves;
// nothing is printed again over several more ticks, and the program lives.

#include "assembled/assembled_terminal.h"

#include <QElapsedTimer>

namespace zelmora::testing {
namespace {

class AutomationTerminal : public TouchTerminal {
 protected:
  void SetUp() override {
    qputenv("ZELMORA_ACCEPT_ORDERS_AUTOMATICALLY", "1");  // the stand-ins started next read it
    TouchTerminal::SetUp();
  }
  void TearDown() override {
    TouchTerminal::TearDown();
    qunsetenv("ZELMORA_ACCEPT_ORDERS_AUTOMATICALLY");
  }
  int kitchenTickets() const {
    int n = 0;
    for (const QString& text : _standIns->printedTexts())
      if (text.contains(QStringLiteral("ОНЛАЙН ЗАКАЗ!"))) ++n;
    return n;
  }
  // The kitchen tickets the kitchen register printed behind the relay box.
  int registerKitchenTickets() const {
    int n = 0;
    const auto journal = _standIns->registerJournal();
    if (journal.is_object() && journal.contains("kitchenTickets"))
      for (const auto& t : journal["kitchenTickets"])
        if (t.value("serialNumber", "") == "00106512345680" && t.value("deviceType", "") == "ATOL") ++n;
    return n;
  }
};

TEST_F(AutomationTerminal, DISABLED_OnlineOrderAutomation) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Заказы"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("onlineOrdersPage"), 30)) << screen();
  // A full pass brings the venue's setting and its orders; the next tick opens the sheet.
  ASSERT_TRUE(waitForName(QStringLiteral("automationsSheet"), 60)) << screen();
  shot(QStringLiteral("automation-sheet"));
  // The tick that accepted the orders opens another sheet for their tickets; it closes once all are out.
  ASSERT_TRUE(waitFor([&] {
    return kitchenTickets() > 0 && registerKitchenTickets() > 0 &&
           _finger->byName(QStringLiteral("automationsSheet")) == nullptr;
  }, 180)) << screen();
  shot(QStringLiteral("automation-done"));
  const int printed = kitchenTickets();
  const int registered = registerKitchenTickets();
  // Several more ticks: every ticket is out, so nothing is printed again.
  QElapsedTimer after;
  after.start();
  while (after.elapsed() < 20000) pumpEvents(std::chrono::milliseconds(250));
  EXPECT_EQ(kitchenTickets(), printed);
  EXPECT_EQ(registerKitchenTickets(), registered);
  EXPECT_EQ(_finger->byName(QStringLiteral("automationsSheet")), nullptr) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("onlineOrdersPage"), 5)) << screen();
  shot(QStringLiteral("automation-after-ticks"));
}

constexpr const char* kAutomation = "AutomationTerminal.DISABLED_OnlineOrderAutomation";

}  // namespace

TEST(AssembledTerminal, OnlineOrderAutomationInRussian) { runInChild(kAutomation, "ru", "ru_RU.UTF-8", "127.0.0.70"); }
TEST(AssembledTerminal, OnlineOrderAutomationInEnglish) { runInChild(kAutomation, "en", "C.UTF-8", "127.0.0.71"); }

}  // namespace zelmora::testing
