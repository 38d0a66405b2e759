// The online-orders tab of the whole terminal against the stand-in cloud, on
// the fake clock: a guest-app order placed while the tab is shown reaches
// "СЕГОДНЯ" within one full pass with its red badge, the tab's badge and the
// order sound; an order due tomorrow counts in "ЗАВТРА"; the organization
// button changes the grid and the badges; the staff name signs out; and the
// pictures of the tab on a tablet, on a phone and empty.

#include "ui/terminal_tab_test.h"

#include "cloud/order_endpoints.h"
#include "order_sources/order_sources.h"
#include "components/menu_bottom_liquid.h"
#include "components/elided_label.h"
#include "components/loading_widget.h"
#include "components/order_item/order_widget.h"
#include "components/order_item/order_widget_hooks.h"
#include "components/simple_glass.h"
#include "components/sound_player.h"
#include "records/organization.h"
#include "records/shift.h"
#include "records/check.h"
#include "records/staff_member.h"
#include "screens/home/home_tab_bar.h"
#include "screens/home/platform_tab_scaffold.h"
#include "screens/online_orders/online_orders_page.h"
#include "screens/online_orders/orders_grid.h"
#include "screens/online_orders/courier_assignment_sheet.h"
#include "services/orders/order_rules.h"
#include "state/app_state_areas.h"
#include "support/fake_clock_drive.h"
#include "support/found.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <array>
#include <map>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using OJson = standin::CloudOrders::Json;

class OnlineOrdersTabTest : public TerminalTabTest {
 protected:
  void SetUp() override {
    TerminalTabTest::SetUp();
    hooksBefore = OrderWidgetHooks::instance();
    SoundPlayer::setPlayObserver([this](const QUrl& url) { played << url.fileName(); });
    cloudOrders().orders.clear();
    // The cloud's day and the peers' clock follow the fake clock.
    cloudOrders().now = [this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); };
  }
  void TearDown() override {
    SoundPlayer::setPlayObserver(nullptr);
    // The screens' own hooks again: a case that stopped early leaves none capturing its locals.
    OrderWidgetHooks::instance() = hooksBefore;
    TerminalTabTest::TearDown();
  }

  standin::CloudOrders& cloudOrders() { return standin::cloudOrders(mobile); }

  // An order of a guest in the app, placed in the cloud: due `dueInDays`
  // from the fake clock's day at 18:30 local time (none: undated), in `state`
  // (as an accepted order is, when not a new one).
  std::string placeGuestAppOrder(std::optional<int> dueInDays, const char* state = nullptr,
                                 const char* spot = demo::organizationId) {
    standin::OrderDetails details;
    details.spot = spot;
    details.undated = !dueInDays;
    if (dueInDays) {
      const QDate due = orders::localDayOf(appClock().now()).addDays(*dueInDays);
      details.makeUntil = QDateTime(due, QTime(18, 30));
    }
    OJson order = sources.guestApp(true, details);
    if (state) order["orderState"] = state;
    const OJson placed = standin::placeOrder(mobile, order);
    return placed["_id"].get<std::string>();
  }

  // The cashier sees every order (the demo's cooking places name no roles).
  void seeAllOrders() {
    auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
    Json modules = staff->accessModules ? *staff->accessModules : Json::object();
    modules["allOrders"] = true;
    staff->accessModules = std::make_shared<Json>(modules);
    state->setAuthenticatedStaffMember(staff);
  }

  OnlineOrdersPage* openOrders(QSize size = {1280, 800}, const QString& tab = QStringLiteral("Заказы")) {
    signInCashier(size);
    if (HasFatalFailure()) return nullptr;
    seeAllOrders();
    OnlineOrdersPage* page = openLateTab<OnlineOrdersPage>(tab);
    if (!page) return nullptr;
    // The grid comes once the references are in: late in real time on a loaded machine.
    const QPointer<OnlineOrdersPage> held(page);
    if (!waitWhileTickingUpTo([&] { return held && held->grid() != nullptr; })) {
      ADD_FAILURE() << "the orders page shows no grid";
      return nullptr;
    }
    return held;
  }
  // The card of `id` now (null while the page has no grid or no such card).
  static OrderWidget* cardOf(OnlineOrdersPage* page, const std::string& id) {
    OrdersGrid* grid = page ? page->grid() : nullptr;
    return grid ? grid->card(QString::fromStdString(id)) : nullptr;
  }

  // Runs the clock until `shown` holds; answers how many GET /order it took. Bounded by real time: on
  // a loaded machine a full pass's store reads and writes take real time while the clock moves on, so
  // the pass that brings an order may end many of the clock's seconds later than on an idle one.
  int untilNextPoll(const std::function<bool()>& shown, std::chrono::milliseconds real = std::chrono::seconds(60)) {
    const int before = requests("/order");
    const QDeadlineTimer deadline(real);
    while (!shown() && !deadline.hasExpired()) {
      zelmora::testing::awaitCallsBeforeFakeStep();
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


  // An open shift of the terminal's organization (the actions need one).
  void openShift() {
    auto shift = std::make_shared<sales::Shift>();
    shift->cloudPrefix = QString::fromLatin1(demo::cloudPrefix);
    shift->organizationId = QString::fromLatin1(demo::organizationId);
    shift->shiftTechnicalName = QStringLiteral("shift-orders-1");
    shift->businessUnitId = QString::fromLatin1(demo::businessUnitId1);
    shift->startedDateTime = appClock().now();
    state->addToCurrentShifts(shift);
    state->notify();
    zelmora::testing::pumpEvents();
  }
  // The cards in the grid now; -1 while the page has no grid.
  static int cardCount(OnlineOrdersPage* page) {
    OrdersGrid* grid = page ? page->grid() : nullptr;
    return grid ? grid->cardCount() : -1;
  }
  // For use before the next wait only.
  OrderWidget* shownCard(OnlineOrdersPage* page, const std::string& id) {
    untilNextPoll([&] { return cardOf(page, id) != nullptr; });
    return cardOf(page, id);
  }
  // The card of `id` once it has stood still long enough to take a press (a card that just came,
  // moved or changed takes none); null when it did not within the wait.
  OrderWidget* settledCard(OnlineOrdersPage* page, const std::string& id) {
    const QString key = QString::fromStdString(id);
    waitWhileTickingUpTo([&] {
      OrderWidget* card = cardOf(page, id);
      return card && !page->grid()->settling(key);
    });
    OrderWidget* card = cardOf(page, id);
    return card && !page->grid()->settling(key) ? card : nullptr;
  }
  QPushButton* cardButton(OnlineOrdersPage* page, const std::string& id, const char* name) {
    OrderWidget* card = cardOf(page, id);
    return card ? card->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
  }
  void tap(QPushButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    b->click();
    zelmora::testing::pumpEvents();
  }
  std::vector<OJson> postsWith(const char* tag) {
    std::vector<OJson> out;
    for (const OJson& p : cloudOrders().posts)
      if (p.value(tag, false) == true) out.push_back(p);
    return out;
  }
  // A paid guest-app order due today.
  std::string placePaidOrder(int takeaway, double totalCost = 0, qint64 giftCents = 0) {
    standin::OrderDetails details;
    details.takeaway = takeaway;
    details.makeUntil = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).addSecs(3600);
    OJson order = sources.guestApp(true, details);
    if (totalCost > 0) order["totalCost"] = totalCost;
    if (giftCents > 0) order["appliedGiftCents"] = giftCents;
    return standin::placeOrder(mobile, order)["_id"].get<std::string>();
  }

  // A finger on the window at `at` (window coordinates): it lands on whatever is drawn there then.
  void fingerDown(QPoint at) {
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    zelmora::testing::pumpEvents();
  }
  void fingerUp(QPoint at) {
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
    zelmora::testing::pumpEvents();
  }
  QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
  bool recentHas(const std::string& id) const {
    for (const auto& o : state->recentOrders())
      if (o && o->id == QString::fromStdString(id)) return true;
    return false;
  }
  // One poll of the orders, as a full pass makes it, answered and read.
  void pollNow(const std::string& bringing) {
    state->loadRecentOrders(nullptr);
    ASSERT_TRUE(waitFor([&] { return recentHas(bringing); }));
    zelmora::testing::pumpEvents();
  }
  // Bounded by real time: the acceptance writes its check to the store between its calls, and the
  // clock runs on meanwhile.
  void untilAccepted() {
    ASSERT_TRUE(waitWhileTickingUpTo(
        [&] { return !state->orderAcceptanceAlreadyInProgress() && !postsWith("updateAcceptedDateTime").empty(); }))
        << "acceptance in progress: " << state->orderAcceptanceAlreadyInProgress()
        << ", accepting posts: " << postsWith("updateAcceptedDateTime").size()
        << ", dialog: " << (topDialog() ? dialogMessage().toStdString() : std::string("none"));
    advance(400);
  }
  // The press accepted `id`, in one request.
  void expectAcceptedOnce(const std::string& id) {
    untilAccepted();
    if (HasFatalFailure()) return;
    const auto posts = postsWith("updateAcceptedDateTime");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["order"]["_id"], id);
  }

  QStringList played;
  OrderWidgetHooks hooksBefore;
  standin::OrderSources sources{[this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); }};
};

TEST_F(OnlineOrdersTabTest, GuestAppOrderReachesTodayWithinOneFullPass) {
  const QString cooking = QString::fromStdString(placeGuestAppOrder(0, "Готовится"));
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  // Found again on every use: the page makes its grid anew when it waits for its references again.
  const zelmora::testing::Found grid([&] { return page->grid(); });
  ASSERT_TRUE(grid);
  untilNextPoll([&] { return grid->cardCount() == 1; });
  ASSERT_EQ(keys(grid), QStringList{cooking});
  EXPECT_EQ(grid->columns(), 3);
  EXPECT_EQ(badgeText(page, 0), "1");
  EXPECT_FALSE(badgeRed(page, 0)) << "nothing waits for acceptance";
  EXPECT_EQ(page->periodBadge(1), nullptr) << "a count of 0 shows no badge";
  EXPECT_FALSE(ordersTabItem().badgeVisible);
  const int soundsBefore = int(played.size());
  // Held across the polls below to tell the same card from a new one.
  const QPointer<OrderWidget> kept = grid->card(cooking);
  ASSERT_FALSE(kept.isNull());
  const sales::Order* keptOrder = kept->order().get();

  // A guest places an order in the app while the tab is shown.
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(60000);
  const QString placed = QString::fromStdString(placeGuestAppOrder(std::nullopt));
  const int polls = untilNextPoll([&] { return grid->cardCount() == 2; });
  EXPECT_EQ(polls, 1) << "one full pass";
  EXPECT_EQ(keys(grid), (QStringList{placed, cooking})) << "newest first";
  EXPECT_EQ(page->selectedPeriod(), 0);
  EXPECT_EQ(badgeText(page, 0), "2");
  EXPECT_TRUE(badgeRed(page, 0)) << "an order waits";
  EXPECT_TRUE(ordersTabItem().badgeVisible) << "the tab's own badge";
  ASSERT_GT(int(played.size()), soundsBefore);
  EXPECT_TRUE(played.back().startsWith(u"order_notification"_qs)) << played.join(u',').toStdString();
  ASSERT_EQ(grid->card(cooking), kept.data()) << "the same card, keyed by _id";
  // Its order did not change, so the card keeps the same record. The card may
  // still be redrawn when a fact it shows flips meanwhile (the cloud's reach,
  // an acceptance in progress), which a loaded machine can bring about.
  EXPECT_EQ(kept->order().get(), keptOrder) << "its order did not change: the same record";

  // The card's pencil in the grid opens the order's page for this period.
  std::vector<QString> opened;
  OrderWidgetHooks::instance().orderMenuPage = [&](QWidget*, AppStateModel&, std::shared_ptr<sales::Order> o, QString source,
                                                   std::optional<int> period) {
    opened.push_back(o->id.value_or(QString()) + u'/' + source + u'/' + QString::number(period.value_or(-1)));
  };
  ASSERT_NE(kept->editPencil(), nullptr);
  // The poll moved the card a place: a press takes it once it has stood still a moment.
  advance(OrdersGrid::settleMs + 100);
  // On a loaded machine a later poll may change a fact the card shows: it settles anew.
  ASSERT_NE(settledCard(page, cooking.toStdString()), nullptr);
  ASSERT_NE(grid->card(cooking)->editPencil(), nullptr);
  click(grid->card(cooking)->editPencil());
  zelmora::testing::pumpEvents(std::chrono::milliseconds(300));
  OrderWidgetHooks::instance().orderMenuPage = hooksBefore.orderMenuPage;
  EXPECT_EQ(opened, std::vector<QString>{cooking + u"/recent/0"});

  // A notice that changes nothing the page shows leaves the page alone.
  const int pageBuilds = page->pageBuildCount();
  state->notify();
  zelmora::testing::pumpEvents();
  EXPECT_EQ(page->pageBuildCount(), pageBuilds);
  shoot(u"online_orders_new_guest_order"_qs);
}

TEST_F(OnlineOrdersTabTest, OrderDueTomorrowCountsInTomorrow) {
  const QString today = QString::fromStdString(placeGuestAppOrder(0, "Готовится"));
  const QString tomorrow = QString::fromStdString(placeGuestAppOrder(1));
  const QString later = QString::fromStdString(placeGuestAppOrder(4, "Готовится"));
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  const zelmora::testing::Found grid([&] { return page->grid(); });
  ASSERT_TRUE(grid);
  untilNextPoll([&] { return state->recentOrders().size() == 3; });
  zelmora::testing::pumpEvents();
  EXPECT_EQ(keys(grid), QStringList{today});
  EXPECT_EQ(badgeText(page, 1), "1");
  EXPECT_TRUE(badgeRed(page, 1));
  EXPECT_EQ(badgeText(page, 2), "1");
  EXPECT_FALSE(badgeRed(page, 2));

  click(page->periodPill(1));
  EXPECT_EQ(page->selectedPeriod(), 1);
  EXPECT_EQ(keys(page->grid()), QStringList{tomorrow});
  EXPECT_EQ(page->grid()->cards().front()->period(), 1);
  EXPECT_TRUE(page->periodPill(1)->findChild<SimpleGlass*>()->isSelected());
  click(page->periodPill(2));
  EXPECT_EQ(keys(page->grid()), QStringList{later});
}

TEST_F(OnlineOrdersTabTest, OrganizationSwitchChangesGridAndBadges) {
  put("terminalCanGrabOrdersFromAllOrganizations", true);
  const QString first = QString::fromStdString(placeGuestAppOrder(0));
  const QString secondToday = QString::fromStdString(placeGuestAppOrder(0, "Готовится", "demo-org-2"));
  placeGuestAppOrder(1, "Готовится", "demo-org-2");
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
    if (s.cards == QStringList{first}) {
      sawFirst = true;
      EXPECT_EQ(s.today, "1");
      EXPECT_TRUE(s.todayRed);
      EXPECT_EQ(s.tomorrow, "");
    } else if (s.cards == QStringList{secondToday}) {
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
  // One order of every source, due today; every other one a delivery.
  int n = 0;
  for (const std::string& name : standin::OrderSources::sourceNames()) {
    standin::OrderDetails details;
    details.takeaway = n++ % 2 ? 2 : 1;
    details.makeUntil = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).addSecs(1800 + 300 * n);
    standin::placeOrder(mobile, sources.byName(name, details));
  }
  placeGuestAppOrder(1);
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  untilNextPoll([&] { return cardCount(page) >= 4; });
  advance(400);
  EXPECT_EQ(page->grid()->columns(), 3);
  shoot(u"online_orders_tablet_landscape"_qs);
  // The first row stays clear of the period bar, the grid of the screen's sides.
  OrderWidget* first = page->grid()->cards().front();
  EXPECT_EQ(first->geometry().top(), OrdersGrid::firstRowSpace);
  EXPECT_EQ(first->geometry().left(), OrdersGrid::sideMargin);
  EXPECT_GE(first->mapTo(page, QPoint(0, 0)).y(), page->periodBar()->mapTo(page, QPoint(0, page->periodBar()->height())).y());

  // A finger dragged up over a card scrolls the grid (the card does not keep
  // the drag), even when a poll makes the card anew under the finger halfway.
  // The finger moves over the window, as a real one does, not over the card.
  QScrollArea* scroll = page->grid()->scrollArea();
  QWidget* cardBody = first->findChild<QWidget*>(u"orderProductTap"_qs);
  ASSERT_NE(cardBody, nullptr);
  QWindow* screen = window->windowHandle();
  ASSERT_NE(screen, nullptr);
  const QPoint at = cardBody->mapTo(window.get(), cardBody->rect().center());
  const bool reachable = state->cloudConnectionAlive();
  QTest::mousePress(screen, Qt::LeftButton, {}, at);
  for (int i = 1; i <= 10; ++i) {
    if (i == 5) {
      const int builds = page->grid()->cards().front()->buildCount();
      state->setCloudConnectionAlive(!reachable);  // every card shows it
      state->notify();
      EXPECT_TRUE(waitFor([&] { return page->grid()->cards().front()->buildCount() > builds; }, std::chrono::seconds(30)));
    }
    QTest::mouseMove(screen, at - QPoint(0, 30 * i), 16);
    zelmora::testing::pumpEvents(std::chrono::milliseconds(16));
  }
  QTest::mouseRelease(screen, Qt::LeftButton, {}, at - QPoint(0, 300), 16);
  state->setCloudConnectionAlive(reachable);
  state->notify();
  zelmora::testing::pumpEvents(std::chrono::milliseconds(600));
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "scrolled by the drag";

  click(page->periodPill(2));
  shoot(u"online_orders_later"_qs);
  cloudOrders().orders.clear();
  untilNextPoll([&] { return state->recentOrders().empty(); });
  click(page->periodPill(0));
  ASSERT_TRUE(page->grid()->emptyText()->isVisible());
  EXPECT_EQ(page->grid()->emptyText()->text(), "Онлайн-заказов пока нет! 🤓");
  shoot(u"online_orders_empty"_qs);
}

// A long list is built as it comes toward the view: at first only the rows
// in view and the next screenful; swiped half-way, every card in view drawn,
// none of them built only once it was in view.
TEST_F(OnlineOrdersTabTest, ALongListScrolledHalfWayShowsEveryCard) {
  constexpr int count = 36;
  for (int i = 0; i < count; ++i) placeGuestAppOrder(0, "Готовится");
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  untilNextPoll([&] { return cardCount(page) == count; });
  advance(400);
  const zelmora::testing::Found grid([&] { return page->grid(); });
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->cardCount(), count);
  EXPECT_LT(grid->builtCardCount(), count);
  QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
  while (bar->value() < bar->maximum() / 2) {
    bar->setValue(bar->value() + 40);
    zelmora::testing::pumpEvents();
  }
  advance(400);
  ASSERT_TRUE(grid);
  bar = grid->scrollArea()->verticalScrollBar();
  const int viewBottom = bar->value() + grid->scrollArea()->viewport()->height();
  const std::vector<OrderWidget*> built = grid->cards();
  ASSERT_FALSE(built.empty());
  EXPECT_GE(built.back()->geometry().bottom(), viewBottom) << "built past the view's bottom";
  for (OrderWidget* card : built) EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(grid->rowsBuiltInView(), 0) << "no card popped in";
  shoot(u"online_orders_scrolled_half_way"_qs);
}

TEST_F(OnlineOrdersTabTest, PhonePortraitHasOneColumn) {
  const QDate day = orders::localDayOf(appClock().now());
  for (OJson& o : standin::demoOnlineOrders(day)) {
    if (o["orderTechnicalName"] == "demo-order-hall-today") o.erase("_id");
    cloudOrders().orders.push_back(o);
  }
  OnlineOrdersPage* page = openOrders({390, 844});
  ASSERT_NE(page, nullptr);
  untilNextPoll([&] { return cardCount(page) >= 4; });
  advance(400);
  EXPECT_EQ(page->grid()->columns(), 1);
  ASSERT_NE(page->grid()->card(QStringLiteral("demo-order-hall-today")), nullptr)
      << "an order without _id is keyed by its technical name";
  shoot(u"online_orders_phone_portrait"_qs);
}


TEST_F(OnlineOrdersTabTest, AcceptCreatesTheCheckAndShowsTheTill) {
  const std::string id = placePaidOrder(2);
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  openShift();
  OrderWidget* card = shownCard(page, id);
  ASSERT_NE(card, nullptr);
  const long long before = cloudOrders().orders.back().value("version", 1);
  const auto checksBefore = state->getLocalChecks().size();
  // The decline button comes first.
  QWidget* rowOf = card->findChild<QWidget*>(u"orderAcceptDeclineRow"_qs);
  ASSERT_NE(rowOf, nullptr);
  EXPECT_LT(cardButton(page, id, "orderDecline")->x(), cardButton(page, id, "orderAccept")->x());
  tap(cardButton(page, id, "orderAccept"));
  untilAccepted();
  if (HasFatalFailure()) return;
  const auto posts = postsWith("updateAcceptedDateTime");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].value("createCheck", false), true);
  EXPECT_EQ(posts[0]["order"]["version"].get<long long>(), before + 1);
  EXPECT_EQ(posts[0]["order"]["orderState"], "Готовится");
  ASSERT_EQ(state->getLocalChecks().size(), checksBefore + 1);
  EXPECT_EQ(state->getLocalChecks().back()->productsOrdered.size(), 2u);
  const auto& items = state->getNavigationItemsFiltered();
  ASSERT_LT(state->currentTabIndex(), int(items.size()));
  EXPECT_EQ(items[size_t(state->currentTabIndex())].name, QStringLiteral("Касса"));
}

// An accept whose answer comes after its card is gone (the cashier turned to
// "ЗАВТРА" meanwhile) still ends as accepted: the card's client outlives it.
TEST_F(OnlineOrdersTabTest, AnAcceptOutlivesItsCard) {
  const std::string id = placePaidOrder(2);
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  openShift();
  QPointer<OrderWidget> card = shownCard(page, id);
  ASSERT_TRUE(card);
  standin::HttpAnswer late = standin::HttpAnswer::json(R"({"statusCode":200,"updatedVersion":7})");
  late.delayMs = 700;
  mobile.http().queue("POST", QStringLiteral("/order"), late);
  const auto postsBefore = mobile.http().requestsTo(QStringLiteral("/order")).size();
  tap(cardButton(page, id, "orderAccept"));
  ASSERT_TRUE(waitFor([&] { return mobile.http().requestsTo(QStringLiteral("/order")).size() > postsBefore; }));
  click(page->periodPill(1));
  ASSERT_TRUE(waitFor([&] { return !card; }));
  ASSERT_TRUE(waitFor([&] { return !state->orderAcceptanceAlreadyInProgress(); }, std::chrono::seconds(20)));
  zelmora::testing::pumpEvents();
  std::shared_ptr<sales::Order> local;
  for (const auto& o : state->recentOrders())
    if (o && o->id == QString::fromStdString(id)) local = o;
  ASSERT_TRUE(local);
  EXPECT_EQ(local->orderState, sales::Order::stateCooking);
  EXPECT_EQ(local->version.toInt(), 7);
  EXPECT_TRUE(state->cloudConnectionAlive());
}

// Newest first, but not under a finger: a poll that lands while "ПРИНЯТЬ" is
// pressed moves no card, and the lift accepts the order that was pressed.
TEST_F(OnlineOrdersTabTest, APollDuringAPressMovesNoCard) {
  const std::string first = placePaidOrder(2);
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  openShift();
  ASSERT_NE(shownCard(page, first), nullptr);
  advance(400);
  // A card the poll has only just brought takes no press yet.
  ASSERT_NE(settledCard(page, first), nullptr);
  QPointer<QPushButton> pressed = cardButton(page, first, "orderAccept");
  ASSERT_TRUE(pressed);
  const QPoint at = centreOf(pressed);
  const QRect placed = cardOf(page, first)->geometry();
  const std::string second = placePaidOrder(2);
  fingerDown(at);
  // The full passes run on while the finger stays down.
  untilNextPoll([&] { return recentHas(second); });
  ASSERT_TRUE(recentHas(second));
  const zelmora::testing::Found grid([&] { return page->grid(); });
  ASSERT_TRUE(grid);
  EXPECT_EQ(keys(grid), QStringList{QString::fromStdString(first)}) << "the new order waits";
  ASSERT_NE(grid->card(QString::fromStdString(first)), nullptr);
  EXPECT_EQ(grid->card(QString::fromStdString(first))->geometry(), placed);
  EXPECT_TRUE(pressed) << "the pressed button is still there";
  EXPECT_EQ(cardButton(page, first, "orderAccept"), pressed.data());
  fingerUp(at);
  expectAcceptedOnce(first);
}

// Notices of areas the tab does not show run nothing of it; one of every area
// builds no card or pill again; the grid stays where it was scrolled to.
TEST_F(OnlineOrdersTabTest, NoticesThatChangeNothingShownLeaveTheCardsPillsAndScrollAsTheyAre) {
  constexpr int count = 18;
  for (int i = 0; i < count; ++i) placeGuestAppOrder(0, "Готовится");
  placeGuestAppOrder(1, "Готовится");
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  untilNextPoll([&] { return cardCount(page) == count; });
  advance(400);
  QScrollBar* bar = page->grid()->scrollArea()->verticalScrollBar();
  while (bar->value() < bar->maximum() / 2) {
    bar->setValue(bar->value() + 40);
    zelmora::testing::pumpEvents();
  }
  // Past the touch pause and the build ahead.
  advance(OrdersGrid::touchPauseMs + 400);
  // No pass under way: one ending during a case would notify every area, and on a loaded machine a
  // pass's calls and store work end in real time while the clock stands. The clock stands from here.
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    return cloud::PlainHttpClient::requestsInFlight() == 0 && !state->syncTickRunning() && !state->fullSyncRunning() &&
           !state->uploadRunning() && state->runningJobCount() == 0;
  })) << "the app's passes did not rest";
  const zelmora::testing::Found grid([&] { return page->grid(); });
  ASSERT_TRUE(grid);
  const int scrolled = grid->scrollArea()->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  std::map<QString, std::pair<QPointer<OrderWidget>, int>> cards;
  for (OrderWidget* card : grid->cards()) cards[card->key()] = {card, card->buildCount()};
  ASSERT_GE(cards.size(), 6u);
  std::array<QPointer<QWidget>, 3> pills{page->periodPill(0), page->periodPill(1), page->periodPill(2)};

  struct Case {
    const char* name;
    NoticeAreas areas;
    bool gridRuns;  // the grid reads its list again (building nothing)
  };
  const Case cases[] = {
      {"kitchen", area::kitchen, false},
      {"checks and the queue", area::checks | area::queue, false},
      {"floor plan and reservations", area::floorPlan | area::reservations, false},
      {"devices and stock", area::devices | area::stock, false},
      {"the orders", area::orders, true},
      {"every area", NoticeAreas::all(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read on a turn that no notice of the app's own came in: on a loaded machine a late store write
    // or answer may still notify the orders. A notice of every area wakes those listeners itself.
    int gridBuilds = 0;
    int pageBuilds = 0;
    for (int turn = 0; turn < 50; ++turn) {
      gridBuilds = grid->gridBuildCount();
      pageBuilds = page->pageBuildCount();
      int others = 0;
      {
        state->notify(c.areas);
        const Subscription heard = listen(*state, [&others] { ++others; });
        zelmora::testing::pumpEvents();
      }
      if (others == 0 || c.gridRuns) break;
    }
    ASSERT_EQ(page->grid(), grid);
    // A notice of every area also wakes the state's own listeners, which may notify the orders again.
    if (c.gridRuns) {
      EXPECT_GE(grid->gridBuildCount() - gridBuilds, 1);
      EXPECT_EQ(grid->cardBuildsLastRebuild(), 0);
    } else {
      EXPECT_EQ(grid->gridBuildCount(), gridBuilds);
    }
    EXPECT_EQ(page->pageBuildCount(), pageBuilds);
    QStringList changed;
    for (const auto& [key, card] : cards)
      if (!card.first || grid->card(key) != card.first.data() || card.first->buildCount() != card.second)
        changed << key;
    EXPECT_EQ(changed.join(u' ').toStdString(), "");
    for (int period = 0; period < 3; ++period) EXPECT_EQ(page->periodPill(period), pills[size_t(period)].data());
    EXPECT_EQ(grid->scrollArea()->verticalScrollBar()->value(), scrolled);
  }
}

// A new order of one period makes only that pill again: a finger held on
// another pill meanwhile still chooses it when it lifts.
TEST_F(OnlineOrdersTabTest, AnOrderOfOnePeriodRemakesOnlyItsPillAndAHeldPillStillActs) {
  placeGuestAppOrder(0, "Готовится");
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  untilNextPoll([&] { return cardCount(page) == 1; });
  advance(400);
  QPointer<QWidget> today = page->periodPill(0);
  QPointer<QWidget> tomorrow = page->periodPill(1);
  QPointer<QWidget> later = page->periodPill(2);
  ASSERT_TRUE(today && tomorrow && later);
  EXPECT_EQ(badgeText(page, 1), "");

  QTest::mousePress(later, Qt::LeftButton);
  placeGuestAppOrder(1);
  untilNextPoll([&] { return badgeText(page, 1) == "1"; });
  ASSERT_EQ(badgeText(page, 1), "1");
  EXPECT_TRUE(badgeRed(page, 1));
  EXPECT_NE(page->periodPill(1), tomorrow.data()) << "the changed pill is made again";
  EXPECT_EQ(page->periodPill(0), today.data());
  ASSERT_TRUE(later) << "the held pill went";
  EXPECT_EQ(page->periodPill(2), later.data());
  const QPointer<QWidget> tomorrowNow = page->periodPill(1);
  QTest::mouseRelease(later, Qt::LeftButton);
  zelmora::testing::pumpEvents();
  EXPECT_EQ(page->selectedPeriod(), 2);
  // The choice remakes the two pills whose selection changed, not the third.
  EXPECT_EQ(page->periodPill(1), tomorrowNow.data());
  shoot(u"online_orders_later_chosen"_qs);
}

// A poll that lands a moment after a touch shows its new order only once the
// pause after the touch is over; one that lands half a second before a press
// leaves the pressed place on the card that was read there.
TEST_F(OnlineOrdersTabTest, APollHalfASecondBeforeAPressMovesNoCard) {
  const std::string first = placePaidOrder(2);
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  openShift();
  ASSERT_NE(shownCard(page, first), nullptr);
  advance(400);
  const QString firstKey = QString::fromStdString(first);
  auto touchTotalOf = [&](const QString& key) {
    OrderWidget* card = page->grid()->card(key);
    ASSERT_NE(card, nullptr);
    const QPoint at = centreOf(card->part(u"orderTotal"_qs));
    fingerDown(at);
    fingerUp(at);
  };

  // A touch, then a poll a second later: held; shown after the pause.
  const std::string second = placePaidOrder(2);
  touchTotalOf(firstKey);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1000);
  pollNow(second);
  EXPECT_EQ(keys(page->grid()), QStringList{firstKey});
  advance(1100);
  EXPECT_EQ(keys(page->grid()), (QStringList{QString::fromStdString(second), firstKey})) << "newest first after the pause";

  // Read, touched, then a poll half a second before the press on the first order's "ПРИНЯТЬ".
  QPushButton* accept = cardButton(page, first, "orderAccept");
  ASSERT_NE(accept, nullptr);
  const QPoint at = centreOf(accept);
  const QRect placed = page->grid()->card(firstKey)->geometry();
  const std::string third = placePaidOrder(2);
  touchTotalOf(firstKey);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1000);
  pollNow(third);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(500);
  zelmora::testing::pumpEvents();
  ASSERT_NE(page->grid()->card(firstKey), nullptr);
  EXPECT_EQ(page->grid()->card(firstKey)->geometry(), placed);
  fingerDown(at);
  fingerUp(at);
  expectAcceptedOnce(first);
}

// A reader who never touched: the screen read, then a poll brings a new order
// 0.3 s or 0.8 s before the press on the first card's "ПРИНЯТЬ". Every card
// moved a place, so the press does nothing (the place shows the new order now)
// and the pill announces the new order; once the cards have stood still over a
// second, a press there accepts the order the card shows.
class OnlineOrdersPollBeforeAPress : public OnlineOrdersTabTest, public ::testing::WithParamInterface<int> {};

TEST_P(OnlineOrdersPollBeforeAPress, APressOnACardThatJustMovedDoesNothing) {
  const int gapMs = GetParam();
  const std::string first = placePaidOrder(2);
  const std::string older = placePaidOrder(2);
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  openShift();
  ASSERT_NE(shownCard(page, first), nullptr);
  ASSERT_NE(shownCard(page, older), nullptr);
  // Read for longer than the touch pause, without a touch.
  advance(OrdersGrid::touchPauseMs + 1500);
  const zelmora::testing::Found grid([&] { return page->grid(); });
  ASSERT_TRUE(grid);
  ASSERT_FALSE(grid->holdsCards());
  ASSERT_FALSE(grid->cards().empty());
  const QString readKey = grid->cards().front()->key();
  QPushButton* accept = cardButton(page, readKey.toStdString(), "orderAccept");
  ASSERT_NE(accept, nullptr);
  const QPoint at = centreOf(accept);
  const QRect readPlace = grid->card(readKey)->geometry();

  const std::string arrived = placePaidOrder(2);
  pollNow(arrived);
  ASSERT_TRUE(waitFor([&] { return page->grid() && cardCount(page) == 3; }));
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->cards().front()->key(), QString::fromStdString(arrived)) << "newest first";
  ASSERT_NE(grid->card(readKey)->geometry(), readPlace) << "the read card moved";
  EXPECT_TRUE(grid->newOrdersPill()->isVisible()) << "the move is announced";
  clock.advanceMs(gapMs);
  zelmora::testing::pumpEvents();

  fingerDown(at);
  fingerUp(at);
  advance(400);
  EXPECT_TRUE(postsWith("updateAcceptedDateTime").empty()) << "no order accepted from a card that moved " << gapMs << " ms before";
  EXPECT_FALSE(state->orderAcceptanceAlreadyInProgress());
  ASSERT_NE(page->grid(), nullptr);
  EXPECT_EQ(page->grid()->cards().front()->key(), QString::fromStdString(arrived)) << "the place shows the order it holds now";

  // Still for over a second: the press acts on the card it lands on.
  advance(OrdersGrid::settleMs + 100);
  ASSERT_NE(settledCard(page, arrived), nullptr);
  QPushButton* shown = cardButton(page, arrived, "orderAccept");
  ASSERT_NE(shown, nullptr);
  const QPoint now = centreOf(shown);
  fingerDown(now);
  fingerUp(now);
  expectAcceptedOnce(arrived);
}

INSTANTIATE_TEST_SUITE_P(Gaps, OnlineOrdersPollBeforeAPress, ::testing::Values(300, 800));

// An order accepted elsewhere without a check gets its check by "ВЫБИТЬ ЧЕК";
// an order of the other organization is taken over by "ЗАБРАТЬ".
TEST_F(OnlineOrdersTabTest, RingUpCheckAndTakeOverByTouch) {
  put("terminalCanGrabOrdersFromAllOrganizations", true);
  standin::OrderDetails details;
  details.takeaway = 1;
  details.makeUntil = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).addSecs(1800);
  OJson cooking = sources.guestApp(true, details);
  cooking["orderState"] = "Готовится";
  cooking["terminalLocalCheckCreated"] = false;
  const std::string id = standin::placeOrder(mobile, cooking)["_id"].get<std::string>();
  details.spot = standin::demo::secondOrganizationId;
  const std::string other = standin::placeOrder(mobile, sources.guestApp(true, details))["_id"].get<std::string>();
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  auto second = std::make_shared<sales::Organization>(*state->organizations().front());
  second->id = QString::fromLatin1(standin::demo::secondOrganizationId);
  second->spotName = QStringLiteral("Демо-бар");
  state->setOrganizations({state->organizations().front(), second});
  openShift();
  ASSERT_NE(shownCard(page, id), nullptr);
  advance(400);
  const auto checksBefore = state->getLocalChecks().size();
  QPushButton* ringUp = cardButton(page, id, "orderCreateCheck");
  ASSERT_NE(ringUp, nullptr);
  tap(ringUp);
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    return !state->orderAcceptanceAlreadyInProgress() && state->getLocalChecks().size() == checksBefore + 1;
  }));
  advance(400);
  std::vector<OJson> created;
  for (const OJson& p : cloudOrders().posts)
    if (p.value("createCheck", false) == true) created.push_back(p);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["order"]["terminalLocalCheckCreated"], true);
  EXPECT_FALSE(created[0].contains("updateAcceptedDateTime")) << "no tag: the order is accepted already";
  EXPECT_EQ(state->getLocalChecks().back()->productsOrdered.size(), 2u);
  ASSERT_NE(cardOf(page, id), nullptr);
  EXPECT_TRUE(cardOf(page, id)->order()->terminalLocalCheckCreated);
  EXPECT_EQ(cardButton(page, id, "orderCreateCheck"), nullptr);

  ASSERT_NE(shownCard(page, other), nullptr);
  advance(400);
  QPushButton* take = cardButton(page, other, "orderChangeOrganization");
  ASSERT_NE(take, nullptr);
  shoot(u"online_orders_take_over"_qs);
  const size_t postsBefore = cloudOrders().posts.size();
  tap(take);
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    OrderWidget* card = cardOf(page, other);
    return card && card->order()->spot == QString::fromLatin1(standin::demo::organizationId);
  }));
  ASSERT_EQ(cloudOrders().posts.size(), postsBefore + 1);
  const OJson& moved = cloudOrders().posts.back();
  EXPECT_EQ(moved["order"]["spot"], standin::demo::organizationId);
  for (const char* tag : {"updateAcceptedDateTime", "updateFinishedDateTime", "createCheck"}) EXPECT_FALSE(moved.contains(tag)) << tag;
}

TEST_F(OnlineOrdersTabTest, DeclineRefundsOnceAndOtherTerminalLocks) {
  const std::string id = placePaidOrder(1, 1234.565, 10000);
  const std::string locked = placePaidOrder(1);
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  openShift();
  ASSERT_NE(shownCard(page, id), nullptr);
  ASSERT_NE(shownCard(page, locked), nullptr);
  shoot(u"online_orders_footer_waiting"_qs);

  // The cloud takes the refund but drops the state change: the refund stands and is not asked again.
  cloudOrders().failNextPosts = 3;  // every attempt of the client
  tap(cardButton(page, id, "orderDecline"));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Вы уверены, что хотите отклонить заказ? Это действие необратимо."));
  pressInDialog(QStringLiteral("Да"));
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    OrderWidget* c = cardOf(page, id);
    return cloudOrders().failNextPosts == 0 && c && !c->state().isBusy;
  }));
  ASSERT_EQ(cloudOrders().refunds.size(), 1u);
  EXPECT_EQ(cloudOrders().refunds[0]["amount"].get<double>(), 1134.57);
  ASSERT_NE(cardOf(page, id), nullptr);
  EXPECT_EQ(cardOf(page, id)->order()->orderState, QStringLiteral("Оплачен"));
  shoot(u"online_orders_footer_no_connection"_qs);
  state->setCloudConnectionAlive(true);
  state->notify();
  zelmora::testing::pumpEvents();
  tap(cardButton(page, id, "orderDecline"));
  pressInDialog(QStringLiteral("Да"));
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    const OrderWidget* c = cardOf(page, id);
    return c && c->order()->orderState == QStringLiteral("Отклонён");
  }));
  EXPECT_EQ(cloudOrders().refundRequests.size(), 1u) << "one refund per order";
  EXPECT_EQ(postsWith("updateFinishedDateTime").size(), 4u);  // three attempts, then one
  advance(400);
  ASSERT_NE(cardOf(page, id), nullptr);
  EXPECT_TRUE(cardOf(page, id)->shownTexts().join(u'\n').contains(u"Отклонён"_qs));

  // Another terminal holds the other order's acceptance.
  standin::secondTerminalHoldsAcceptance(mobile, cloudOrders().orders[1]["orderTechnicalName"].get<std::string>());
  tap(cardButton(page, locked, "orderAccept"));
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return topDialog() != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Этот заказ обрабатывается на другом терминале. Ожидайте."));
  ASSERT_NE(cardOf(page, locked), nullptr);
  EXPECT_EQ(cardOf(page, locked)->order()->orderState, QStringLiteral("Оплачен"));
  pressInDialog(QStringLiteral("ОК"));
}


TEST_F(OnlineOrdersTabTest, CourierIsAssignedLeavesAndDelivers) {
  standin::OrderDetails details;
  details.takeaway = 2;
  details.makeUntil = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).addSecs(3600);
  OJson placed = sources.guestApp(true, details);
  placed["orderState"] = "Готовится";
  // Lines without cooking places: the kitchen counts as finished.
  for (OJson& line : placed["productsOrdered"]) line.erase("cookingPlaces");
  const std::string id = standin::placeOrder(mobile, placed)["_id"].get<std::string>();
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  openShift();
  // The signed-in cashier dispatches and is the venue's courier.
  auto me = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
  Json modules = me->accessModules ? *me->accessModules : Json::object();
  modules["courier"] = true;
  modules["courierAssign"] = true;
  modules["courierActions"] = true;
  me->accessModules = std::make_shared<Json>(modules);
  state->setAuthenticatedStaffMember(me);
  state->setStaffMembers({me});
  state->notify();
  OrderWidget* card = shownCard(page, id);
  ASSERT_NE(card, nullptr);
  advance(400);
  shoot(u"online_orders_footer_courier_assign"_qs);
  // The card draws its footer anew with the rights, the sheet opens over a turn or more: both waited for.
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return cardButton(page, id, "orderCourierAssign") != nullptr; }));
  tap(cardButton(page, id, "orderCourierAssign"));
  advance(400);
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return find<CourierAssignmentSheet>() != nullptr; }));
  auto* sheet = find<CourierAssignmentSheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->assignButton()->isEnabled());
  shoot(u"courier_assignment_sheet_empty"_qs);
  sheet->select(me->toItemMap());
  ASSERT_TRUE(sheet->assignButton()->isEnabled());
  shoot(u"courier_assignment_sheet_chosen"_qs);
  const long long version = cloudOrders().orders.back().value("version", 1);
  sheet->assignButton()->click();
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return find<CourierAssignmentSheet>() == nullptr; }));
  const auto assigned = postsWith("updateCourierAppliedDateTime");
  ASSERT_EQ(assigned.size(), 1u);
  EXPECT_EQ(assigned[0]["order"]["version"].get<long long>(), version) << "the assignment raises no version";
  EXPECT_EQ(assigned[0]["order"]["courierApplied"]["id"], me->id.toStdString());

  card = cardOf(page, id);
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->order()->courierAppliedDateTime.has_value());
  advance(400);
  shoot(u"online_orders_footer_courier_start"_qs);
  tap(cardButton(page, id, "orderCourierStart"));
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    OrderWidget* c = cardOf(page, id);
    return c && c->order()->finishedDateTime.has_value();
  }));
  ASSERT_NE(cardOf(page, id), nullptr);
  EXPECT_EQ(cardOf(page, id)->order()->orderState, QStringLiteral("Отдан курьеру"));
  advance(400);
  shoot(u"online_orders_footer_courier_end"_qs);
  tap(cardButton(page, id, "orderCourierEnd"));
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return cardOf(page, id) == nullptr || cardOf(page, id)->order()->courierDeliveredDateTime.has_value(); }));
  ASSERT_EQ(postsWith("updateFinishedDateTime").size(), 1u);
  ASSERT_EQ(postsWith("updateCourierDeliveredDateTime").size(), 1u);
  if (OrderWidget* done = cardOf(page, id)) {
    card = done;
    advance(400);
    const QString shown = card->shownTexts().join(u'\n');
    EXPECT_TRUE(shown.contains(u"Уехал"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"Курьер"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"Отдан гостю"_qs)) << shown.toStdString();
    shoot(u"online_orders_footer_delivered"_qs);
  }
}


// The courier's own phone takes the delivery, leaves with it and delivers it
// through the cloud: the terminal's card shows each step after a poll.
TEST_F(OnlineOrdersTabTest, CourierPhoneStepsReachTheCardAfterAPoll) {
  standin::OrderDetails details;
  details.takeaway = 2;
  details.makeUntil = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).addSecs(3600);
  OJson placed = sources.guestApp(true, details);
  placed["orderState"] = "Готовится";
  for (OJson& line : placed["productsOrdered"]) line.erase("cookingPlaces");
  const OJson stored = standin::placeOrder(mobile, placed);
  const std::string id = stored["_id"].get<std::string>();
  const std::string name = stored["orderTechnicalName"].get<std::string>();
  OnlineOrdersPage* page = openOrders();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(shownCard(page, id), nullptr);
  const auto cardShows = [&](const QString& text) {
    OrderWidget* card = cardOf(page, id);
    return card && card->shownTexts().join(u'\n').contains(text);
  };
  // The shown card's record; an empty one while there is no card, so its checks fail.
  const auto cardOrder = [&] {
    OrderWidget* c = cardOf(page, id);
    return c ? c->order() : std::make_shared<sales::Order>();
  };

  const auto taken = standin::courierPhoneStep(mobile, name, standin::CourierStep::Take);
  ASSERT_TRUE(taken && (*taken)["statusCode"] == 200);
  untilNextPoll([&] { return cardShows(QString::fromUtf8(standin::demo::courier.name)); });
  EXPECT_TRUE(cardShows(QString::fromUtf8(standin::demo::courier.name)));
  ASSERT_TRUE(cardOrder()->courierApplied);
  EXPECT_EQ((*cardOrder()->courierApplied)["id"], standin::demo::courier.id);
  EXPECT_TRUE(cardOrder()->courierAppliedDateTime.has_value());

  ASSERT_TRUE(standin::courierPhoneStep(mobile, name, standin::CourierStep::Leave));
  untilNextPoll([&] { return cardShows(u"Уехал"_qs); });
  EXPECT_TRUE(cardShows(u"Уехал"_qs));
  EXPECT_EQ(cardOrder()->orderState, QStringLiteral("Отдан курьеру"));

  ASSERT_TRUE(standin::courierPhoneStep(mobile, name, standin::CourierStep::Deliver));
  untilNextPoll([&] { return cardShows(u"Отдан гостю"_qs); });
  EXPECT_TRUE(cardShows(u"Отдан гостю"_qs));
  EXPECT_EQ(cardOrder()->orderState, QStringLiteral("Выполнен"));
  // Each step one POST with its tag, under the courier's phone session.
  EXPECT_EQ(postsWith("updateCourierAppliedDateTime").size(), 1u);
  EXPECT_EQ(postsWith("updateFinishedDateTime").size(), 1u);
  EXPECT_EQ(postsWith("updateCourierDeliveredDateTime").size(), 1u);
  advance(400);
  // The card built again with each step keeps the height its content needs.
  OrderWidget* delivered = cardOf(page, id);
  ASSERT_NE(delivered, nullptr);
  EXPECT_GT(delivered->height(), 0);
  EXPECT_GE(delivered->height(), delivered->heightForWidth(delivered->width()));
  shoot(u"online_orders_courier_phone_delivered"_qs);
}

// The footer's states in both languages: no open shift, waiting, busy, a
// guest's cancellation with its close button and the courier row.
class OnlineOrdersFooterPictures : public OnlineOrdersTabTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OnlineOrdersFooterPictures, FooterStates) {
  const std::string language = GetParam();
  put("interfaceLanguage", language.c_str());
  const std::string waiting = placePaidOrder(1);
  const std::string cancelled = placePaidOrder(1);
  standin::cancelOrderByGuest(mobile, cloudOrders().orders.back()["orderTechnicalName"].get<std::string>());
  const std::string delivery = placeGuestAppOrder(0, "Готовится");
  OnlineOrdersPage* page = openOrders({1280, 800}, language == "en" ? u"Orders"_qs : u"Заказы"_qs);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(shownCard(page, delivery), nullptr);
  ASSERT_NE(shownCard(page, cancelled), nullptr);
  ASSERT_NE(shownCard(page, waiting), nullptr);
  settle();
  advance(400);
  const zelmora::testing::Found card([&] { return cardOf(page, waiting); });
  const auto noShiftNote = [&]() -> QLabel* {
    return card ? card->findChild<QLabel*>(u"orderAcceptNoShift"_qs) : nullptr;
  };
  EXPECT_TRUE(waitWhileTickingUpTo([&] { return noShiftNote() != nullptr; }));
  shoot(QString::fromStdString("online_orders_footer_no_shift_" + language));
  openShift();
  settle();
  advance(400);
  EXPECT_NE(cardButton(page, cancelled, "orderClose"), nullptr);
  EXPECT_EQ(cardButton(page, cancelled, "orderAccept"), nullptr);
  shoot(QString::fromStdString("online_orders_footer_states_" + language));
  // The card is found again after every wait: a poll may make it anew meanwhile.
  ASSERT_TRUE(card);
  card->state().isBusy = true;
  card->rebuild();
  advance(400);
  ASSERT_TRUE(card);
  EXPECT_NE(card->findChild<QWidget*>(u"orderBusy"_qs), nullptr);
  EXPECT_EQ(cardButton(page, waiting, "orderAccept"), nullptr);
  shoot(QString::fromStdString("online_orders_footer_busy_" + language));
  ASSERT_TRUE(card);
  card->state().isBusy = false;
  card->rebuild();
}

INSTANTIATE_TEST_SUITE_P(Languages, OnlineOrdersFooterPictures, ::testing::Values("ru", "en"));

}  // namespace
}  // namespace zelmora::ui::testing
