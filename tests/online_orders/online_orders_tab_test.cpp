// The online-orders tab of the whole terminal against the stand-in cloud, on
// the fake clock: a guest-app order placed while the tab is shown reaches
// "СЕГОДНЯ" within one full pass with its red badge, the tab's badge and the
// order sound; an order due tomorrow counts in "ЗАВТРА"; the organization
// button changes the grid and the badges; the staff name signs out; and the
// pictures of the tab on a tablet, on a phone and empty.

#include "ui/terminal_tab_test.h"

#include "cloud/order_endpoints.h"
#include "components/menu_bottom_liquid.h"
#include "components/elided_label.h"
#include "components/loading_widget.h"
#include "components/order_item/order_widget.h"
#include "components/simple_glass.h"
#include "components/sound_player.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/home/home_tab_bar.h"
#include "screens/home/platform_tab_scaffold.h"
#include "screens/online_orders/online_orders_page.h"
#include "screens/online_orders/orders_grid.h"
#include "services/orders/order_rules.h"

#include <QLabel>
#include <QScrollArea>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using OJson = standin::CloudOrders::Json;

class OnlineOrdersTabTest : public TerminalTabTest {
 protected:
  void SetUp() override {
    TerminalTabTest::SetUp();
    SoundPlayer::setPlayObserver([this](const QUrl& url) { played << url.fileName(); });
    cloudOrders().orders.clear();
  }
  void TearDown() override {
    SoundPlayer::setPlayObserver(nullptr);
    TerminalTabTest::TearDown();
  }

  standin::CloudOrders& cloudOrders() { return standin::cloudOrders(mobile); }

  // A guest-app order of the demo venue, due `dueInDays` from the fake clock's day at 18:30 local time.
  OJson guestAppOrder(const char* name, int number, std::optional<int> dueInDays, const char* state = "Оплачен",
                      const char* spot = demo::organizationId) {
    const DateTime now = appClock().now();
    const QDate day = orders::localDayOf(now);
    OJson lines = OJson::array();
    OJson line = {{"_id", std::string("line-") + name},       {"name", "Борщ с говядиной"}, {"price", 390},
                  {"quantity", 2},                           {"realId", "prod-01"},        {"cookingPlaces", {"cp-kitchen"}},
                  {"modifiers", OJson::array()}};
    lines.push_back(line);
    OJson o = {{"_id", std::string("id-") + name},
               {"orderTechnicalName", name},
               {"cloudPrefix", demo::cloudPrefix},
               {"orderNumber", number},
               {"orderState", state},
               {"clientName", "Ольга"},
               {"clientPhone", "+79990001122"},
               {"takeaway", 1},
               {"payInApp", true},
               {"totalCost", 780},
               {"spot", spot},
               {"version", 1},
               {"createdDateTime", now.addSeconds(-60 * number).toUtc().toIso8601().toStdString()},
               {"productsOrdered", lines}};
    if (dueInDays) {
      const QDate due = day.addDays(*dueInDays);
      o["makeUntilDateTime"] = DateTime::local(due.year(), due.month(), due.day(), 18, 30).toUtc().toIso8601().toStdString();
    }
    return o;
  }

  // The cashier sees every order (the demo's cooking places name no roles).
  void seeAllOrders() {
    auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
    Json modules = staff->accessModules ? *staff->accessModules : Json::object();
    modules["allOrders"] = true;
    staff->accessModules = std::make_shared<Json>(modules);
    state->setAuthenticatedStaffMember(staff);
  }

  OnlineOrdersPage* openOrders(QSize size = {1280, 800}) {
    signInCashier(size);
    seeAllOrders();
    OnlineOrdersPage* page = openLateTab<OnlineOrdersPage>(QStringLiteral("Заказы"));
    if (!page) return nullptr;
    waitWhileTicking([&] { return page->grid() != nullptr; }, 100);
    return page;
  }

  // Runs the clock until the next full pass has polled the orders; answers how many GET /order it took.
  int untilNextPoll(const std::function<bool()>& shown, int maxSeconds = 20) {
    const int before = requests("/order");
    for (int i = 0; i < maxSeconds * 10 && !shown(); ++i) {
      clock.advanceMs(100);
      zelmora::testing::pumpEvents(std::chrono::milliseconds(3));
    }
    zelmora::testing::pumpEvents();
    return requests("/order") - before;
  }
  int requests(const char* path) {
    int n = 0;
    for (const auto& r : mobile.http().requestsTo(QString::fromLatin1(path)))
      if (r.method == "GET") ++n;
    return n;
  }

  static QStringList keys(OrdersGrid* grid) {
    QStringList out;
    for (OrderWidget* card : grid->cards()) out << card->key();
    return out;
  }
  static QString badgeText(OnlineOrdersPage* page, int period) {
    QLabel* badge = page->periodBadge(period);
    return badge ? badge->text() : QString();
  }
  static bool badgeRed(OnlineOrdersPage* page, int period) {
    QLabel* badge = page->periodBadge(period);
    return badge && badge->property("waiting").toBool();
  }
  HomeTabItem ordersTabItem() {
    for (const HomeTabItem& item : app->home()->tabBar()->items())
      if (item.label == QStringLiteral("Заказы")) return item;
    return {};
  }

  QStringList played;
};

TEST_F(OnlineOrdersTabTest, GuestAppOrderReachesTodayWithinOneFullPass) {
  cloudOrders().orders.push_back(guestAppOrder("cooking-today", 11, 0, "Готовится"));
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  OrdersGrid* grid = page->grid();
  ASSERT_NE(grid, nullptr);
  untilNextPoll([&] { return grid->cardCount() == 1; });
  ASSERT_EQ(keys(grid), QStringList{"id-cooking-today"});
  EXPECT_EQ(grid->columns(), 3);
  EXPECT_EQ(badgeText(page, 0), "1");
  EXPECT_FALSE(badgeRed(page, 0)) << "nothing waits for acceptance";
  EXPECT_EQ(page->periodBadge(1), nullptr) << "a count of 0 shows no badge";
  EXPECT_FALSE(ordersTabItem().badgeVisible);
  const int soundsBefore = int(played.size());
  OrderWidget* kept = grid->card(QStringLiteral("id-cooking-today"));
  const int keptBuilds = kept->buildCount();

  // A guest places an order in the app while the tab is shown.
  cloudOrders().orders.push_back(guestAppOrder("guest-app-new", 12, std::nullopt));
  const int polls = untilNextPoll([&] { return grid->cardCount() == 2; });
  EXPECT_EQ(polls, 1) << "one full pass";
  EXPECT_EQ(keys(grid), (QStringList{"id-cooking-today", "id-guest-app-new"}));
  EXPECT_EQ(page->selectedPeriod(), 0);
  EXPECT_EQ(badgeText(page, 0), "2");
  EXPECT_TRUE(badgeRed(page, 0)) << "an order waits";
  EXPECT_TRUE(ordersTabItem().badgeVisible) << "the tab's own badge";
  EXPECT_GT(int(played.size()), soundsBefore);
  EXPECT_TRUE(played.back().startsWith(u"order_notification"_qs)) << played.join(u',').toStdString();
  EXPECT_EQ(grid->card(QStringLiteral("id-cooking-today")), kept) << "the same card, keyed by _id";
  EXPECT_EQ(kept->buildCount(), keptBuilds) << "its order did not change: not rebuilt";

  // A notice that changes nothing the page shows leaves the page alone.
  const int pageBuilds = page->pageBuildCount();
  state->notify();
  zelmora::testing::pumpEvents();
  EXPECT_EQ(page->pageBuildCount(), pageBuilds);
  shoot(u"online_orders_new_guest_order"_qs);
}

TEST_F(OnlineOrdersTabTest, OrderDueTomorrowCountsInTomorrow) {
  cloudOrders().orders.push_back(guestAppOrder("due-today", 21, 0, "Готовится"));
  cloudOrders().orders.push_back(guestAppOrder("due-tomorrow", 22, 1));
  cloudOrders().orders.push_back(guestAppOrder("due-later", 23, 4, "Готовится"));
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  OrdersGrid* grid = page->grid();
  untilNextPoll([&] { return state->recentOrders().size() == 3; });
  zelmora::testing::pumpEvents();
  EXPECT_EQ(keys(grid), QStringList{"id-due-today"});
  EXPECT_EQ(badgeText(page, 1), "1");
  EXPECT_TRUE(badgeRed(page, 1));
  EXPECT_EQ(badgeText(page, 2), "1");
  EXPECT_FALSE(badgeRed(page, 2));

  click(page->periodPill(1));
  EXPECT_EQ(page->selectedPeriod(), 1);
  EXPECT_EQ(keys(page->grid()), QStringList{"id-due-tomorrow"});
  EXPECT_EQ(page->grid()->cards().front()->period(), 1);
  EXPECT_TRUE(page->periodPill(1)->findChild<SimpleGlass*>()->isSelected());
  click(page->periodPill(2));
  EXPECT_EQ(keys(page->grid()), QStringList{"id-due-later"});
}

TEST_F(OnlineOrdersTabTest, OrganizationSwitchChangesGridAndBadges) {
  put("terminalCanGrabOrdersFromAllOrganizations", true);
  cloudOrders().orders.push_back(guestAppOrder("first-org", 31, 0));
  cloudOrders().orders.push_back(guestAppOrder("second-org-a", 32, 0, "Готовится", "demo-org-2"));
  cloudOrders().orders.push_back(guestAppOrder("second-org-b", 33, 1, "Готовится", "demo-org-2"));
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  auto second = std::make_shared<sales::Organization>(*state->organizations().front());
  second->id = QStringLiteral("demo-org-2");
  second->spotName = QStringLiteral("Демо-бар");
  second->color = QStringLiteral("#3949AB");
  state->setOrganizations({state->organizations().front(), second});
  untilNextPoll([&] { return state->recentOrders().size() == 3; });
  ASSERT_NE(page->menuBottom(), nullptr) << "the terminal may take orders of every organization";
  ASSERT_NE(page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle")), nullptr);

  struct Seen {
    QStringList cards;
    QString today, tomorrow;
    bool todayRed;
  };
  auto seen = [&]() -> Seen {
    zelmora::testing::pumpEvents();
    return {keys(page->grid()), badgeText(page, 0), badgeText(page, 1), badgeRed(page, 0)};
  };
  std::vector<Seen> steps;
  steps.push_back(seen());
  for (int i = 0; i < 3; ++i) {
    // The bar makes its toggles anew after a choice: found again before each tap.
    click(page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle")));
    steps.push_back(seen());
  }
  // Every organization, the first, the second, every organization again (in some order of the toggle).
  bool sawFirst = false, sawSecond = false, sawAll = false;
  for (const Seen& s : steps) {
    if (s.cards == QStringList{"id-first-org"}) {
      sawFirst = true;
      EXPECT_EQ(s.today, "1");
      EXPECT_TRUE(s.todayRed);
      EXPECT_EQ(s.tomorrow, "");
    } else if (s.cards == QStringList{"id-second-org-a"}) {
      sawSecond = true;
      EXPECT_EQ(s.today, "1");
      EXPECT_FALSE(s.todayRed);
      EXPECT_EQ(s.tomorrow, "1");
    } else if (s.cards.size() == 2) {
      sawAll = true;
      EXPECT_EQ(s.today, "2");
      EXPECT_TRUE(s.todayRed);
    } else {
      ADD_FAILURE() << "cards " << s.cards.join(u',').toStdString();
    }
  }
  EXPECT_TRUE(sawFirst && sawSecond && sawAll);
}

TEST_F(OnlineOrdersTabTest, StaffNameSignsOutOnATerminal) {
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->staffName()->text(), QString::fromUtf8(demo::cashier.name));
  click(page->staffName());
  EXPECT_TRUE(waitFor([&] { return shown() == Shown::Pin; }, std::chrono::seconds(5)));
  EXPECT_EQ(state->getAuthenticatedStaffMember(), nullptr);
}

TEST_F(OnlineOrdersTabTest, Pictures) {
  const QDate day = orders::localDayOf(appClock().now());
  for (OJson& o : standin::demoOnlineOrders(day)) {
    o["_id"] = "id-" + o["orderTechnicalName"].get<std::string>();
    cloudOrders().orders.push_back(o);
  }
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  untilNextPoll([&] { return page->grid()->cardCount() >= 4; });
  advance(400);
  EXPECT_EQ(page->grid()->columns(), 3);
  shoot(u"online_orders_tablet_landscape"_qs);
  // The first row stays clear of the period bar, the grid of the screen's sides.
  OrderWidget* first = page->grid()->cards().front();
  EXPECT_EQ(first->geometry().top(), OrdersGrid::firstRowSpace);
  EXPECT_EQ(first->geometry().left(), OrdersGrid::sideMargin);
  EXPECT_GE(first->mapTo(page, QPoint(0, 0)).y(), page->periodBar()->mapTo(page, QPoint(0, page->periodBar()->height())).y());

  click(page->periodPill(2));
  shoot(u"online_orders_later"_qs);
  cloudOrders().orders.clear();
  untilNextPoll([&] { return state->recentOrders().empty(); });
  click(page->periodPill(0));
  ASSERT_TRUE(page->grid()->emptyText()->isVisible());
  EXPECT_EQ(page->grid()->emptyText()->text(), "Онлайн-заказов пока нет! 🤓");
  shoot(u"online_orders_empty"_qs);
}

TEST_F(OnlineOrdersTabTest, PhonePortraitHasOneColumn) {
  const QDate day = orders::localDayOf(appClock().now());
  for (OJson& o : standin::demoOnlineOrders(day)) {
    if (o["orderTechnicalName"] == "demo-order-hall-today") o.erase("_id");
    cloudOrders().orders.push_back(o);
  }
  OnlineOrdersPage* page = openOrders({390, 844});
  ASSERT_NE(page, nullptr);
  untilNextPoll([&] { return page->grid()->cardCount() >= 4; });
  advance(400);
  EXPECT_EQ(page->grid()->columns(), 1);
  ASSERT_NE(page->grid()->card(QStringLiteral("demo-order-hall-today")), nullptr)
      << "an order without _id is keyed by its technical name";
  shoot(u"online_orders_phone_portrait"_qs);
}

}  // namespace
}  // namespace zelmora::ui::testing
