// The order archive and the couriers' page of the whole terminal against the
// stand-in cloud, reached from the settings cards: the archive's refresh
// indicator at opening and then today's orders of the terminal's
// organization, the organization filter without a reload, the empty text
// only for an empty loaded list, a change of period that outruns a slow load,
// the archive cards' differences from the live card; the couriers' deliveries
// and earnings, the internal order refused once and resent unchanged, the
// "Заказ создан!" notice leaving to the home, and the pictures.

#include "ui/terminal_tab_test.h"

#include "cloud/order_endpoints.h"
#include "components/app_bar.h"
#include "components/loading_button.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/order_item/order_card_marks.h"
#include "components/order_item/order_widget.h"
#include "components/order_item/order_widget_hooks.h"
#include "components/part_fade_effect.h"
#include "components/simple_glass.h"
#include "components/trailing_buttons.h"
#include "components/pull_to_refresh.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/online_orders/archive_orders_grid.h"
#include "screens/online_orders/archive_orders_page.h"
#include "screens/online_orders/delivery_order_create_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "services/orders/order_rules.h"

#include <QLabel>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using OJson = standin::CloudOrders::Json;

class OrderArchiveTest : public TerminalTabTest {
 protected:
  void SetUp() override {
    TerminalTabTest::SetUp();
    hooksBefore = OrderWidgetHooks::instance();
    // The archive's orders are today's on the fake clock.
    cloudOrders().resetDemoOrders(orders::localDayOf(appClock().now()));
  }
  void TearDown() override {
    // The screens' own hooks again, not the case's.
    OrderWidgetHooks::instance() = hooksBefore;
    TerminalTabTest::TearDown();
  }
  OrderWidgetHooks hooksBefore;

  standin::CloudOrders& cloudOrders() { return standin::cloudOrders(mobile); }
  int archiveRequests() { return int(mobile.http().requestsTo(QStringLiteral("/archiveOrder")).size()); }

  void seeAllOrders() {
    auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
    Json modules = staff->accessModules ? *staff->accessModules : Json::object();
    modules["allOrders"] = true;
    staff->accessModules = std::make_shared<Json>(modules);
    state->setAuthenticatedStaffMember(staff);
  }

  // The cashier at the settings grid, then the card named `card`.
  void openCard(const QString& card, QSize size = {1280, 800}) {
    ASSERT_NO_FATAL_FAILURE(signInCashier(size));
    seeAllOrders();
    ASSERT_TRUE(waitWhileTickingUpTo([&] { return !state->organizations().empty(); }));
    auto* buttons = app->home()->currentTabPage()->findChild<TrailingButtons*>();
    ASSERT_TRUE(buttons);
    click(buttons->settingsButton());
    ASSERT_TRUE(waitFor([&] { return page<SettingsPage>() != nullptr; }));
    advance(100);
    SettingsItem* item = page<SettingsPage>()->grid()->itemNamed(card);
    ASSERT_TRUE(item) << card.toStdString();
    click(item);
    advance(300, 20);
  }

  ArchiveOrdersGrid* openArchive(QSize size = {1280, 800}) {
    openCard(u"АРХИВ ЗАКАЗОВ"_qs, size);
    if (HasFatalFailure()) return nullptr;
    auto* p = page<ArchiveOrdersPage>();
    return p ? p->grid() : nullptr;
  }
  bool untilLoaded(ArchiveOrdersGrid* grid) {
    const bool done = waitWhileTicking([&] { return grid->loaded() && !grid->isLoading() && !grid->refresher()->isRefreshing(); });
    advance(300, 20);
    return done;
  }
  static QStringList cardNames(ArchiveOrdersGrid* grid) {
    QStringList out;
    for (ArchiveOrderWidget* c : grid->cards()) out << c->order()->orderTechnicalName.value_or(QString());
    return out;
  }
  static ArchiveOrderWidget* card(ArchiveOrdersGrid* grid, const QString& name) {
    for (ArchiveOrderWidget* c : grid->cards())
      if (c->order()->orderTechnicalName == name) return c;
    return nullptr;
  }
  void toggleOrganization(ArchiveOrdersPage* p) {
    click(p->menuBottom()->toggleNamed(QStringLiteral("organizationToggle")));
    advance(300, 20);
  }
};

TEST_F(OrderArchiveTest, OpensWithTheIndicatorThenTodaysOrdersAndFiltersWithoutReloading) {
  ArchiveOrdersGrid* grid = openArchive();
  ASSERT_NE(grid, nullptr);
  auto* p = page<ArchiveOrdersPage>();
  EXPECT_EQ(p->appBar()->title(), u"Архив заказов"_qs);
  // The indicator shows at once; the list stays empty (and silent) until the load ends.
  EXPECT_TRUE(grid->refresher()->isRefreshing() || grid->loaded());
  if (!grid->loaded()) {
    EXPECT_FALSE(grid->emptyText()->isVisible());
  }
  ASSERT_TRUE(untilLoaded(grid));
  EXPECT_EQ(archiveRequests(), 1);
  // No organization chosen: every loaded order.
  ASSERT_FALSE(state->getSelectedOrganization(true));
  EXPECT_EQ(cardNames(grid), (QStringList{"demo-archive-delivery-1", "demo-archive-delivery-2", "demo-archive-hall-declined",
                                          "demo-archive-bar-takeaway", "demo-archive-bar-delivery"}));
  EXPECT_FALSE(grid->emptyText()->isVisible());
  shoot(u"order_archive_tablet"_qs);

  // Each organization in turn, then all again: filtered, never reloaded.
  toggleOrganization(p);
  ASSERT_TRUE(state->getSelectedOrganization(true));
  ASSERT_EQ(state->getSelectedOrganization(true)->id, QString::fromLatin1(demo::organizationId));
  EXPECT_EQ(cardNames(grid), (QStringList{"demo-archive-delivery-1", "demo-archive-delivery-2", "demo-archive-hall-declined"}));
  toggleOrganization(p);
  ASSERT_TRUE(state->getSelectedOrganization(true));
  EXPECT_EQ(cardNames(grid), (QStringList{"demo-archive-bar-takeaway", "demo-archive-bar-delivery"}));
  toggleOrganization(p);
  ASSERT_FALSE(state->getSelectedOrganization(true));
  EXPECT_EQ(archiveRequests(), 1) << "a change of organization only filters";
  EXPECT_EQ(grid->cards().size(), 5u);

  // A terminal sign-in: another organization's card is dimmed, its pencil opens nothing, its badges hide.
  std::vector<std::pair<QString, QString>> opened;
  OrderWidgetHooks::instance().orderMenuPage = [&](QWidget*, AppStateModel&, std::shared_ptr<sales::Order> o, QString mode,
                                                   std::optional<int> period) {
    opened.emplace_back(o->orderTechnicalName.value_or(QString()), mode + (period ? u"/period"_qs : u"/none"_qs));
  };
  ArchiveOrderWidget* own = card(grid, u"demo-archive-delivery-2"_qs);
  ArchiveOrderWidget* other = card(grid, u"demo-archive-bar-takeaway"_qs);
  ASSERT_TRUE(own && other);
  EXPECT_EQ(own->graphicsEffect(), nullptr);
  auto* dim = qobject_cast<ui::PartFadeEffect*>(other->graphicsEffect());
  ASSERT_NE(dim, nullptr);
  EXPECT_DOUBLE_EQ(dim->opacity(), 0.4);
  EXPECT_TRUE(own->shownTexts().contains(u"СЛОЖНЫЙ"_qs));
  EXPECT_FALSE(other->shownTexts().contains(u"СЛОЖНЫЙ"_qs));
  ASSERT_NE(other->editPencil(), nullptr);
  click(other->editPencil());
  EXPECT_TRUE(opened.empty());
  ASSERT_NE(own->editPencil(), nullptr);
  click(own->editPencil());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(u"demo-archive-delivery-2"_qs, u"archive/none"_qs));
  // None of the live card's footer, readiness badge or waiting line.
  EXPECT_EQ(own->part(u"orderFooterSlot"_qs)->findChildren<QWidget*>().size(), 0);
  EXPECT_FALSE(own->shownTexts().contains(u"ВСЁ ГОТОВО!"_qs));
  EXPECT_EQ(own->part(u"orderWaiting"_qs), nullptr);

  // An organization without orders in the loaded list: an empty grid, no text.
  cloudOrders().archive.erase(std::remove_if(cloudOrders().archive.begin(), cloudOrders().archive.end(),
                                             [](const OJson& o) { return o.value("spot", std::string()) != demo::organizationId; }),
                              cloudOrders().archive.end());
  toggleOrganization(p);  // the café
  ASSERT_TRUE(state->getSelectedOrganization(true));
  toggleOrganization(p);  // the bar
  ASSERT_TRUE(state->getSelectedOrganization(true));
  ASSERT_EQ(state->getSelectedOrganization(true)->id, QString::fromLatin1(demo::secondOrganizationId));
  grid->refresher()->show();
  ASSERT_TRUE(untilLoaded(grid));
  EXPECT_EQ(grid->orders().size(), 3u);
  EXPECT_TRUE(grid->cards().empty());
  EXPECT_FALSE(grid->emptyText()->isVisible()) << "the filter emptied it, the archive is not empty";

  // A failed load is an empty archive: the text.
  for (int attempt = 0; attempt < 3; ++attempt)  // every attempt of the client
    mobile.http().queue("GET", QStringLiteral("/archiveOrder"), standin::HttpAnswer::json(R"({"statusCode":500})", 500));
  grid->refresher()->show();
  ASSERT_TRUE(untilLoaded(grid));
  EXPECT_TRUE(grid->orders().empty());
  EXPECT_TRUE(grid->emptyText()->isVisible());
  EXPECT_EQ(grid->emptyText()->text(), u"Ещё нет заказов в архиве! 🤓"_qs);
  shoot(u"order_archive_empty"_qs);
}

TEST_F(OrderArchiveTest, ANewerPeriodOutrunsASlowLoad) {
  // The opening's load answers late with an order that must never show.
  OJson stale = cloudOrders().archive.front();
  stale["orderTechnicalName"] = "stale-order";
  stale["_id"] = "stale-order-id";
  // Held until yesterday's list shows, however slow the machine.
  const auto hold = standin::AnswerHold::make();
  mobile.http().queue("GET", QStringLiteral("/archiveOrder"),
                      hold->held(standin::HttpAnswer::json(QByteArray::fromStdString(
                          OJson{{"statusCode", 200}, {"orders", OJson::array({stale})}}.dump()))));
  QPointer<ArchiveOrdersGrid> grid = openArchive();
  ASSERT_TRUE(grid);
  auto* p = page<ArchiveOrdersPage>();
  ASSERT_TRUE(waitFor([&] { return archiveRequests() == 1; }));
  ASSERT_TRUE(grid->isLoading());
  // Yesterday, while today's load still runs: a load of its own, the indicator stays.
  p->menuTop()->_selectTimeRange(1);
  ASSERT_TRUE(waitFor([&] { return archiveRequests() == 2; }));
  ASSERT_TRUE(waitFor([&] { return grid && !grid->isLoading(); }, std::chrono::seconds(10)));
  advance(300, 20);
  ASSERT_TRUE(grid);
  EXPECT_FALSE(grid->refresher()->isRefreshing());
  EXPECT_EQ(cardNames(grid), (QStringList{"demo-order-takeaway-yesterday"}));
  ASSERT_EQ(hold->waiting(), 1) << "today's answer went before yesterday's list showed";
  // The slow answer comes after and changes nothing.
  hold->release();
  ASSERT_TRUE(waitFor([] { return zelmora::testing::callsOnTheirWay() <= 0; }, std::chrono::seconds(10)));
  zelmora::testing::pumpEvents();
  ASSERT_TRUE(grid);
  EXPECT_EQ(cardNames(grid), (QStringList{"demo-order-takeaway-yesterday"}));
}

TEST_F(OrderArchiveTest, LeftDuringItsFirstLoadTheLateAnswerChangesNothing) {
  OJson orders = OJson::array();
  for (const OJson& o : cloudOrders().archive) orders.push_back(o);
  standin::HttpAnswer slow =
      standin::HttpAnswer::json(QByteArray::fromStdString(OJson{{"statusCode", 200}, {"orders", orders}}.dump()));
  slow.delayMs = 700;
  mobile.http().queue("GET", QStringLiteral("/archiveOrder"), slow);
  QPointer<ArchiveOrdersGrid> grid = openArchive();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(waitFor([&] { return archiveRequests() == 1; }));
  ASSERT_TRUE(grid->refresher()->isRefreshing());
  const std::shared_ptr<ListLoadOperation> load = state->listLoadSlot().operation();
  ASSERT_TRUE(load && !load->isCompleted());
  // Back to the settings while the first load waits: the grid, its refresher and the refresher's action go.
  app->navigator()->pop();
  ASSERT_TRUE(waitFor([&] { return !grid; }));
  ASSERT_TRUE(waitFor([&] { return load->isCompleted(); }, std::chrono::seconds(10)));
  zelmora::testing::pumpEvents();
  EXPECT_TRUE(page<SettingsPage>() != nullptr);
  EXPECT_EQ(page<ArchiveOrdersPage>(), nullptr);
  EXPECT_EQ(archiveRequests(), 1);
}

// While a slow first answer loads, the refresh indicator stands below the
// floating period bar, not over its middle pill.
TEST_F(OrderArchiveTest, TheIndicatorOfASlowFirstLoadStandsBelowThePeriodBar) {
  // Held while the test looks; released when the case ends.
  const auto hold = standin::AnswerHold::make();
  mobile.http().queue("GET", QStringLiteral("/archiveOrder"),
                      hold->held(standin::HttpAnswer::json(
                          QByteArray::fromStdString(OJson{{"statusCode", 200}, {"orders", OJson::array()}}.dump()))));
  QPointer<ArchiveOrdersGrid> grid = openArchive();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(waitFor([&] { return archiveRequests() == 1; }));
  ASSERT_TRUE(grid && grid->refresher()->isRefreshing());
  auto* p = page<ArchiveOrdersPage>();
  ASSERT_NE(p, nullptr);
  QWidget* indicator = grid->refresher()->indicator();
  ASSERT_TRUE(indicator->isVisible());
  const QRect bar(p->menuTop()->mapTo(p, QPoint(0, 0)), p->menuTop()->size());
  const QRect shown(indicator->mapTo(p, QPoint(0, 0)), indicator->size());
  EXPECT_GE(shown.top(), bar.bottom()) << "the indicator is drawn over the period bar";
  EXPECT_FALSE(shown.intersects(bar));
  shoot(u"order_archive_slow_first_load"_qs);
  EXPECT_EQ(hold->waiting(), 1) << "the first load's answer went while the test looked";
}

TEST_F(OrderArchiveTest, ArchiveOnAPhone) {
  ArchiveOrdersGrid* grid = openArchive({390, 844});
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(untilLoaded(grid));
  EXPECT_EQ(grid->columns(), 1);
  ASSERT_FALSE(grid->cards().empty());
  shoot(u"order_archive_phone"_qs);
}

class CouriersPageTest : public OrderArchiveTest {
 protected:
  DeliveryOrderCreatePage* openCouriers() {
    openCard(u"КУРЬЕРЫ"_qs);
    if (HasFatalFailure()) return nullptr;
    auto* p = page<DeliveryOrderCreatePage>();
    if (p) waitWhileTicking([&] { return !p->isBusy(); });
    advance(300, 20);
    return p;
  }
  void typeAddress(DeliveryOrderCreatePage* p, const QString& text) { report(p->addressField(), text); }
};

TEST_F(CouriersPageTest, DeliveriesEarningsAndAnInternalOrderResentUnchanged) {
  DeliveryOrderCreatePage* p = openCouriers();
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->isBusy());
  // The café's deliveries only (the bar's is not counted): 2 at 300 within the first 3.
  EXPECT_EQ(p->courierRows(), (QStringList{u"Игорь Курьер | 2 | 600 ₽"_qs}));
  auto* organization = p->findChild<QLabel*>(u"couriersOrganization"_qs);
  ASSERT_TRUE(organization);
  EXPECT_EQ(organization->text(), u"Демо-кафе"_qs);
  EXPECT_FALSE(p->findChild<QLabel*>(u"couriersHeading"_qs)->isVisibleTo(p)) << "no staff token";
  EXPECT_FALSE(p->confirmButton()->isEnabled());
  // Spaces are an address too.
  typeAddress(p, u"   "_qs);
  EXPECT_TRUE(p->confirmButton()->isEnabled());
  typeAddress(p, QString());
  EXPECT_FALSE(p->confirmButton()->isEnabled());
  typeAddress(p, u"ул. Садовая, 1"_qs);
  report(p->commentField(), u"Забрать документы"_qs);
  shoot(u"couriers_dispatcher"_qs);

  // Refused once: the error, the cloud marked unreachable, the same order on the next press.
  cloudOrders().failNextPosts = 3;  // every attempt of the client
  const std::size_t before = cloudOrders().posts.size();
  click(p->confirmButton());
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr && !p->isBusy(); }));
  EXPECT_EQ(dialogMessage(), u"Не удалось подтвердить создание заказа. Проверьте связь и повторите попытку. Повторная "
                             u"попытка отправит исходный заказ."_qs);
  EXPECT_FALSE(state->cloudConnectionAlive());
  pressInDialog(u"ОК"_qs);
  advance(300, 20);
  ASSERT_EQ(cloudOrders().failNextPosts, 0);
  ASSERT_GT(cloudOrders().posts.size(), before);
  const OJson first = cloudOrders().posts.back();
  EXPECT_EQ(first["order"]["clientAddress"], "ул. Садовая, 1");
  EXPECT_EQ(first["order"]["internal"], true);
  EXPECT_EQ(first["order"]["cloudPrefix"], demo::cloudPrefix);
  EXPECT_EQ(first["orderRequestId"], first["order"]["orderTechnicalName"]);
  EXPECT_EQ(first["updateAcceptedDateTime"], true);

  typeAddress(p, u"ул. Другая, 2"_qs);
  click(p->confirmButton());
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr && !p->isBusy(); }));
  const OJson second = cloudOrders().posts.back();
  EXPECT_EQ(second["order"], first["order"]) << "the kept order, unchanged";
  EXPECT_EQ(second["orderRequestId"], first["orderRequestId"]);
  EXPECT_EQ(dialogMessage(), u"Заказ создан! В ближайшее время он отобразится в разделе \"Заказы\"."_qs);
  shoot(u"couriers_order_created"_qs);
  // The cloud lists it among the current orders.
  const std::string name = first["order"]["orderTechnicalName"].get<std::string>();
  ASSERT_NE(cloudOrders().find(name), nullptr);
  EXPECT_EQ(cloudOrders().find(name)->value("internal", false), true);

  // "ОК" leaves the page and the settings screen.
  pressInDialog(u"ОК"_qs);
  advance(500, 20);
  EXPECT_EQ(page<DeliveryOrderCreatePage>(), nullptr);
  EXPECT_EQ(page<SettingsPage>(), nullptr);
}

TEST_F(CouriersPageTest, ACourierSeesTheCardAlone) {
  ASSERT_NO_FATAL_FAILURE(signInCashier());
  auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
  staff->accessModules = std::make_shared<Json>(Json{{"courier", true}, {"orders", true}});
  state->setAuthenticatedStaffMember(staff);
  state->notify();
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return !state->organizations().empty(); }));
  const QPointer<DeliveryOrderCreatePage> p = new DeliveryOrderCreatePage(*state);
  app->navigator()->push(p, {.name = u"DeliveryOrderCreatePage"_qs});
  ASSERT_TRUE(waitWhileTicking([&] { return p && !p->isBusy(); }));
  // The row comes with the couriers of the staff list, which may still be on its way.
  EXPECT_TRUE(waitWhileTickingUpTo([&] { return p && p->courierRows().size() == 1; }));
  advance(300, 20);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->addressField()->isVisibleTo(p));
  EXPECT_FALSE(p->confirmButton()->isVisibleTo(p));
  EXPECT_TRUE(p->statsCard()->isVisibleTo(p));
  EXPECT_EQ(p->courierRows().size(), 1);
  shoot(u"couriers_courier"_qs);
}

}  // namespace
}  // namespace zelmora::ui::testing
