// The assembled terminal's online-orders tab in real time: signed in by
// touch (the manager, who sees every order), the tab opened from the bar, the
// demo venue's orders of today as cards, the period pills tapped, and the tab
// kept on screen over two full passes of the real clock, the program alive
// and the tab still shown at the end.

#include "assembled/assembled_terminal.h"

#include "components/order_item/order_widget.h"
#include "screens/online_orders/online_orders_page.h"
#include "screens/online_orders/orders_grid.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>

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

// A new order from the order sources while a finger is down on a card: the
// card stays where the finger is, the new one shows once the finger has
// lifted and the pause after it is over, newest first. Then one that comes
// while the screen is read untouched: a tap on a card it just moved does
// nothing, a tap once the cards stand still acts on the card there.
TEST_F(TouchTerminal, DISABLED_ANewOrderWaitsWhileAFingerIsDown) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Заказы"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("orderCard"), 30)) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  auto* page = qobject_cast<ui::OnlineOrdersPage*>(waitForName(QStringLiteral("onlineOrdersPage"), 5));
  ASSERT_TRUE(page && page->grid() && !page->grid()->cards().empty()) << screen();
  const auto todayCount = [&] {
    QLabel* badge = page->periodBadge(0);
    return badge ? badge->text().toInt() : 0;
  };
  const int listed = page->grid()->cardCount();
  const int counted = todayCount();
  ui::OrderWidget* first = page->grid()->cards().front();
  const QString firstKey = first->key();
  const QRect placed = first->geometry();
  QPointer<QWidget> held = first->part(QStringLiteral("orderTotal"));
  ASSERT_TRUE(held) << screen();
  const QPoint local = held->rect().center();
  QTest::mousePress(held, Qt::LeftButton, {}, local);

  // A guest's new order at the cloud; the next full pass brings it while the finger stays down.
  const Json atCloud = _standIns->cloudJson(QStringLiteral("/standIn/orders"))["orders"];
  Json order = atCloud[0];
  order.erase("_id");
  order["orderTechnicalName"] = "assembled-under-a-finger";
  order["orderState"] = "Создан";
  order.erase("makeUntilDateTime");
  // The newest of all: the demo venue dates today's orders at 09:00, later than "now" before nine.
  QDateTime created = QDateTime::currentDateTimeUtc();
  for (const Json& o : atCloud) {
    if (!o.contains("createdDateTime") || !o["createdDateTime"].is_string()) continue;
    const QDateTime at = QDateTime::fromString(QString::fromStdString(o["createdDateTime"].get<std::string>()), Qt::ISODateWithMs);
    if (at.isValid() && at >= created) created = at.addSecs(60);
  }
  order["createdDateTime"] = created.toUTC().toString(Qt::ISODateWithMs).toStdString();
  _standIns->cloudJson(QStringLiteral("/standIn/placeOrder"), Json{{"order", order}});
  ASSERT_TRUE(waitFor([&] { return todayCount() > counted; }, 45)) << screen();
  pumpEvents(std::chrono::milliseconds(300));
  ui::OrdersGrid* grid = page->grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->cardCount(), listed) << "no card moved in under the finger";
  ui::OrderWidget* still = grid->card(firstKey);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->geometry(), placed);
  shot(QStringLiteral("orders-under-a-finger"));
  if (held) QTest::mouseRelease(held, Qt::LeftButton, {}, local);

  ASSERT_TRUE(waitFor([&] { return page->grid() && page->grid()->cardCount() == listed + 1; }, 10)) << screen();
  EXPECT_EQ(page->grid()->cards().front()->order()->orderTechnicalName, QStringLiteral("assembled-under-a-finger"));
  shot(QStringLiteral("orders-after-the-pause"));

  // The screen read, untouched past the pause; a guest's order comes and moves every card a place. A tap
  // where the read card's pencil stood, a moment after, opens nothing; once the cards have stood still,
  // the same tap opens the order the card there shows.
  pumpEvents(std::chrono::milliseconds(ui::OrdersGrid::touchPauseMs + 1500));
  ASSERT_NE(page->grid(), nullptr);
  ASSERT_FALSE(page->grid()->holdsCards());
  QPointer<QWidget> pencil = page->grid()->cards().front()->editPencil();
  ASSERT_TRUE(pencil) << screen();
  const QPoint readAt = pencil->mapTo(_window.get(), pencil->rect().center());
  const int shown = page->grid()->cardCount();
  order["orderTechnicalName"] = "assembled-while-read";
  order["createdDateTime"] = created.addSecs(120).toUTC().toString(Qt::ISODateWithMs).toStdString();
  _standIns->cloudJson(QStringLiteral("/standIn/placeOrder"), Json{{"order", order}});
  ASSERT_TRUE(waitFor([&] { return page->grid() && page->grid()->cardCount() == shown + 1; }, 45)) << screen();
  // The card under the finger, as the pass left it.
  const auto cardAt = [&]() -> ui::OrderWidget* {
    for (QWidget* w = _window->childAt(readAt); w; w = w->parentWidget())
      if (auto* card = qobject_cast<ui::OrderWidget*>(w)) return card;
    return nullptr;
  };
  ui::OrderWidget* moved = cardAt();
  ASSERT_NE(moved, nullptr) << screen();
  EXPECT_EQ(moved->order()->orderTechnicalName, QStringLiteral("assembled-while-read")) << "newest first";
  EXPECT_TRUE(page->grid()->newOrdersPill()->isVisible()) << "the move is announced";
  // A machine slow enough to take the settling time between the pass and the tap sees the tap act.
  const bool justMoved = page->grid()->settling(moved->key());
  ASSERT_TRUE(_finger->tapAt(readAt));
  pumpEvents(std::chrono::milliseconds(800));
  if (justMoved) {
    EXPECT_EQ(_finger->byName(QStringLiteral("orderMenuPage")), nullptr) << "a card that just moved opens nothing";
  }
  shot(QStringLiteral("orders-tapped-as-they-moved"));
  if (_finger->byName(QStringLiteral("orderMenuPage"))) return;

  // Once the card there has stood still its settling time (a later pass may place it again: then anew).
  ASSERT_TRUE(waitFor([&] { return page->grid() && cardAt() && !page->grid()->settling(cardAt()->key()); }, 30)) << screen();
  ASSERT_TRUE(_finger->tapAt(readAt));
  ASSERT_TRUE(waitForName(QStringLiteral("orderMenuPage"), 15)) << screen();
  shot(QStringLiteral("orders-tapped-when-still"));
}

constexpr const char* kOrdersTab = "TouchTerminal.DISABLED_OnlineOrdersTabOpensAndLives";
constexpr const char* kUnderAFinger = "TouchTerminal.DISABLED_ANewOrderWaitsWhileAFingerIsDown";

}  // namespace

TEST(AssembledTerminal, OrdersTabInRussian) { runInChild(kOrdersTab, "ru", "ru_RU.UTF-8", "127.0.0.64"); }
TEST(AssembledTerminal, OrdersTabInEnglish) { runInChild(kOrdersTab, "en", "C.UTF-8", "127.0.0.65"); }
TEST(AssembledTerminal, OrdersUnderAFingerInRussian) { runInChild(kUnderAFinger, "ru", "ru_RU.UTF-8", "127.0.0.66"); }
TEST(AssembledTerminal, OrdersUnderAFingerInEnglish) { runInChild(kUnderAFinger, "en", "C.UTF-8", "127.0.0.67"); }

}  // namespace zelmora::testing
