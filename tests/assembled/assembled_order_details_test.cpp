// The assembled terminal's order details page in real time: signed in by
// touch (the manager), the orders tab opened from the bar, a card's pencil
// tapped, "as soon as possible" chosen and the order saved to the cloud stand-in; the sheet
// closes and the tab is still shown, the program alive.

#include "assembled/assembled_terminal.h"

#include "screens/online_orders/online_orders_page.h"

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_OrderDetailsSaves) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Заказы"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("onlineOrdersPage"), 30)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("orderCard"), 30)) << screen();
  ASSERT_TRUE(tapNameUntil(QStringLiteral("orderEditPencil"),
                           [&] { return _finger->byName(QStringLiteral("orderMenuPage")) != nullptr; }, 30))
      << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("orderMenuSave"), 10)) << screen();
  shot(QStringLiteral("order-details"));
  ASSERT_TRUE(tapName(QStringLiteral("orderMenuSoon"))) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("order-details-edited"));
  ASSERT_TRUE(tapName(QStringLiteral("orderMenuSave"))) << screen();
  ASSERT_TRUE(waitFor([&] { return waitForName(QStringLiteral("orderMenuPage"), 1) == nullptr; }, 30)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("onlineOrdersPage"), 5)) << screen();
  shot(QStringLiteral("order-details-saved"));
}

constexpr const char* kOrderDetails = "TouchTerminal.DISABLED_OrderDetailsSaves";

}  // namespace

TEST(AssembledTerminal, OrderDetailsSavesInRussian) { runInChild(kOrderDetails, "ru", "ru_RU.UTF-8", "127.0.0.72"); }
TEST(AssembledTerminal, OrderDetailsSavesInEnglish) { runInChild(kOrderDetails, "en", "C.UTF-8", "127.0.0.73"); }

}  // namespace zelmora::testing
