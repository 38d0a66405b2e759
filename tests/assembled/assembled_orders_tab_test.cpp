// The assembled terminal's online-orders tab in real time: signed in by
// touch (the manager, who sees every order), the tab opened from the bar, the
// demo venue's orders of today as cards, the period pills tapped, and the tab
// kept on screen over two full passes of the real clock, the program alive
// and the tab still shown at the end.

#include "assembled/assembled_terminal.h"

#include "screens/online_orders/online_orders_page.h"
#include "screens/online_orders/orders_grid.h"

#include <QElapsedTimer>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_OnlineOrdersTabOpensAndLives) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Заказы"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("onlineOrdersPage"), 30)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("periodBar"), 30)) << screen();
  // The first full pass brings the cloud's orders.
  ASSERT_TRUE(waitForName(QStringLiteral("orderCard"), 30)) << screen();
  shot(QStringLiteral("orders-tab"));
  for (const char* pill : {"periodPill1", "periodPill2", "periodPill0"}) {
    ASSERT_TRUE(tapName(QString::fromLatin1(pill))) << screen();
    pumpEvents(std::chrono::milliseconds(500));
  }
  // Two full passes (every 15 s) poll the orders while the tab is shown.
  QElapsedTimer shown;
  shown.start();
  while (shown.elapsed() < 35000) pumpEvents(std::chrono::milliseconds(250));
  auto* page = qobject_cast<ui::OnlineOrdersPage*>(waitForName(QStringLiteral("onlineOrdersPage"), 5));
  ASSERT_NE(page, nullptr) << screen();
  EXPECT_EQ(page->selectedPeriod(), 0);
  ASSERT_NE(page->grid(), nullptr) << screen();
  EXPECT_GT(page->grid()->cardCount(), 0);
  shot(QStringLiteral("orders-tab-after-passes"));
}

constexpr const char* kOrdersTab = "TouchTerminal.DISABLED_OnlineOrdersTabOpensAndLives";

}  // namespace

TEST(AssembledTerminal, OrdersTabInRussian) { runInChild(kOrdersTab, "ru", "ru_RU.UTF-8", "127.0.0.64"); }
TEST(AssembledTerminal, OrdersTabInEnglish) { runInChild(kOrdersTab, "en", "C.UTF-8", "127.0.0.65"); }

}  // namespace zelmora::testing
