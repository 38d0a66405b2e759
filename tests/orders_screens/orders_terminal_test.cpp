// The orders page of the whole terminal against the stand-in cloud's demo
// venue: the till tab's floor plan, a tap that opens the order screen, moving
// and deleting tables by dragging them, both add sheets, what a waiter may
// not do, and the preorder page.

#include "cloud/order_endpoints.h"
#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "components/loading_button.h"
#include "components/rebuild_events.h"
#include "components/navigator.h"
#include "components/segmented_control.h"
#include "keyboard/keyboard_overlay.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "components/round_number_box_widget.h"
#include "records/reservation.h"
#include "screens/home/home_tab_bar.h"
#include "screens/login/login_terminal_page.h"
#include "screens/orders/add_hall_widget.h"
#include "screens/orders/add_table_widget.h"
#include "screens/orders/guest_hall_widget.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/orders/order_panel_handle.h"
#include "screens/orders/spot_orders_page.h"
#include "screens/orders/table_mode_view.h"
#include "screens/orders/table_textures.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "services/reservations/reservations_repository.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QTimeZone>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

class OrdersTerminalTest : public DemoVenueAppTest {
 protected:
  // Today's reservations reach the plan through the terminal's store, which
  // synchronises from the venue's relay box: one of the test's own that holds
  // the demo reservations, as the stand-in program does.
  void SetUp() override {
    DemoVenueAppTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(startDemoRelayBox(relay));
  }
  void TearDown() override {
    DemoVenueAppTest::TearDown();
    standin::demo::setDevicePort("TRELLION", 0);
  }
  standin::RelayBoxStandIn relay;

  // The till tab's plan once the full pass has brought the halls, the tables and today's reservations.
  TableModeView* openPlan() {
    till = openTill();
    if (!till || !till->tableMode()) return nullptr;
    TableModeView* view = till->tableMode();
    waitWhileTicking([&] {
      GuestTableWidget* first = view->tile(QStringLiteral("demo-table-1"));
      return till->showsTableMode() && first && first->facts().mark;  // the due reservation is always today's
    });
    return view->tile(QStringLiteral("demo-table-1")) ? view : nullptr;
  }

  std::vector<Json> bodiesOf(const char* method, const char* path) {
    std::vector<Json> out;
    for (const auto& r : mobile.http().requestsTo(QString::fromLatin1(path)))
      if (r.method == method) out.push_back(Json::parse(r.body.toStdString(), nullptr, false));
    return out;
  }

  // Presses the tile's table, holds it past the long press and releases it at `areaPoint`.
  void dragTile(TableModeView* view, GuestTableWidget* tile, std::function<QPoint()> areaPoint, bool shoot = false) {
    const QPoint press = tile->tableRect().center().toPoint();
    QTest::mousePress(tile, Qt::LeftButton, {}, press);
    advance(600);
    ASSERT_TRUE(view->tablesDragging());
    ASSERT_NE(view->removeArea(), nullptr);
    const QPoint to = tile->mapFromGlobal(view->tableArea()->mapToGlobal(areaPoint()));
    QTest::mouseMove(tile, to);
    zelmora::testing::pumpEvents();
    if (shoot) zelmora::testing::saveScreenshot(window.get(), QStringLiteral("orders_plan_dragging"));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, to);
    zelmora::testing::pumpEvents();
  }

  // Open checks at tables 1 (the manager's), 2 (the waiter's) and 4 (nobody's).
  void openChecksAtTables() {
    auto check = [&](const char* table, const char* name, std::optional<const char*> by, std::optional<const char*> byId) {
      Json j = {{"checkHumanName", name},
                {"checkTechnicalName", std::string("demo-check-") + name},
                {"cloudPrefix", demo::cloudPrefix},
                {"organizationId", demo::organizationId},
                {"terminalId", demo::terminalId},
                {"tableName", table},
                {"hallName", "Основной зал"},
                {"servings", {{{"servingNumber", 1}, {"tablePersonsNumbers", {1, 2, 3}}}}},
                {"productsOrdered", Json::array()}};
      if (by) j["openedBy"] = *by;
      if (byId) j["openedById"] = *byId;
      state->addToTerminalLocalChecks(sales::Check::fromJson(j, std::nullopt));
    };
    check("1", "11", demo::manager.name, demo::manager.id);
    check("2", "12", demo::waiter.name, demo::waiter.id);
    check("4", "14", std::nullopt, std::nullopt);
    state->startTablesReload();
  }

  SpotOrdersPage* till = nullptr;
};

TEST_F(OrdersTerminalTest, TheTillTabShowsThePlanTapsMovesDeletesAndAddsTables) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  TableModeView* view = openPlan();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(state->getCurrentHall(), nullptr);
  EXPECT_EQ(state->getCurrentHall()->id, QStringLiteral("demo-hall-1"));
  // The first hall's tables and the table outside every hall.
  for (const char* id : {"demo-table-1", "demo-table-2", "demo-table-3", "demo-table-4", "demo-table-bar"})
    EXPECT_NE(view->tile(QString::fromLatin1(id)), nullptr) << id;
  ASSERT_EQ(view->hallTabs().size(), 2);
  EXPECT_NE(view->hallTabs()[0]->deleteButton(), nullptr);
  EXPECT_EQ(view->hallTabs()[1]->deleteButton(), nullptr);
  ASSERT_NE(view->addHallButton(), nullptr);
  ASSERT_NE(view->addTableButton(), nullptr);
  EXPECT_TRUE(view->addTableButton()->isEnabled());
  // The textures of every table were drawn at their tiles' pixel sizes before the tiles needed them.
  EXPECT_TRUE(till->texturesPrecached());
  const double dpr = till->devicePixelRatioF();
  for (const auto& t : state->getTables())
    EXPECT_TRUE(TableTextures::instance().contains(t->textureAsset, texturePixelSize(t->width, t->height, dpr)))
        << t->id.toStdString();

  openChecksAtTables();
  ASSERT_TRUE(waitWhileTicking([&] { return view->tile(QStringLiteral("demo-table-4"))->facts().hasOpenCheck; }));
  EXPECT_EQ(view->tile(QStringLiteral("demo-table-1"))->badgeLabel(), QStringLiteral("МОЙ"));
  EXPECT_EQ(view->tile(QStringLiteral("demo-table-2"))->badgeLabel(), QString::fromUtf8(demo::waiter.name));
  EXPECT_EQ(view->tile(QStringLiteral("demo-table-4"))->badgeLabel(), QStringLiteral("ЗАНЯТ"));
  EXPECT_EQ(view->tile(QStringLiteral("demo-table-4"))->facts().guests, 3);
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("orders_plan_tablet_landscape"));

  // A drag stores the new place and sends it; the tile is placed there.
  GuestTableWidget* three = view->tile(QStringLiteral("demo-table-3"));
  dragTile(view, three, [] { return QPoint(500, 300); }, true);
  EXPECT_FALSE(view->tablesDragging());
  ASSERT_TRUE(waitWhileTicking([&] { return !bodiesOf("POST", "/table").empty(); }));
  const Json move = bodiesOf("POST", "/table").back();
  EXPECT_EQ(move, (Json{{"tableId", "demo-table-3"}, {"type", "tablet"}, {"posX", 430.0}, {"posY", 265.0}}));
  EXPECT_EQ(state->getTableById(QStringLiteral("demo-table-3"))->posX, 430);
  EXPECT_EQ(view->tile(QStringLiteral("demo-table-3"))->geometry().topLeft() +
                view->tile(QStringLiteral("demo-table-3"))->tableOffset(),
            QPoint(430, 265));

  // A drop on the bin deletes the table at once and in the cloud.
  dragTile(view, view->tile(QStringLiteral("demo-table-2")), [view] {
    QWidget* bin = view->removeArea();
    return view->tableArea()->mapFromGlobal(bin->mapToGlobal(bin->rect().center()));
  });
  EXPECT_EQ(state->getTableById(QStringLiteral("demo-table-2")), nullptr);
  ASSERT_TRUE(waitWhileTicking([&] { return !bodiesOf("DELETE", "/table").empty(); }));
  EXPECT_EQ(bodiesOf("DELETE", "/table").back(), (Json{{"id", "demo-table-2"}}));
  zelmora::testing::pumpEvents();
  EXPECT_EQ(view->tile(QStringLiteral("demo-table-2")), nullptr);
  EXPECT_EQ(view->removeArea(), nullptr);

  // The hall sheet creates a hall at the stand-in; the new, empty hall becomes current.
  click(view->addHallButton());
  auto* hallSheet = find<AddHallWidget>();
  ASSERT_NE(hallSheet, nullptr);
  EXPECT_FALSE(hallSheet->confirmButton()->isEnabled());
  type(hallSheet->nameField(), QStringLiteral("Терраса"), true);
  hallSheet->nameField()->hideKeyboard();
  advance(400);
  ASSERT_TRUE(hallSheet->confirmButton()->isEnabled());
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("orders_add_hall_sheet"));
  // A refusal of the cloud keeps the sheet open and ready again, and says why.
  // (the cloud client asks three times)
  for (int attempt = 0; attempt < 3; ++attempt)
    mobile.http().queue("POST", QStringLiteral("/hall"), standin::HttpAnswer::json(R"({"statusCode":400})", 400));
  click(hallSheet->confirmButton());
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("При создании зала произошла ошибка. Проверьте интернет-соединение и попробуйте снова."));
  EXPECT_EQ(find<AddHallWidget>(), hallSheet);
  EXPECT_FALSE(hallSheet->busy());
  pressInDialog(QStringLiteral("ОК"));
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() == nullptr; }));
  ASSERT_TRUE(hallSheet->confirmButton()->isEnabled());
  click(hallSheet->confirmButton());
  ASSERT_TRUE(waitWhileTicking([&] { return find<AddHallWidget>() == nullptr; }));
  ASSERT_EQ(bodiesOf("POST", "/hall").size(), 4u);
  EXPECT_EQ(bodiesOf("POST", "/hall").back(), (Json{{"name", "Терраса"}, {"organizationId", demo::organizationId}}));
  ASSERT_NE(state->getCurrentHall(), nullptr);
  EXPECT_EQ(state->getCurrentHall()->name, QStringLiteral("Терраса"));
  zelmora::testing::pumpEvents();
  ASSERT_EQ(view->hallTabs().size(), 3);
  // Only the bar counter, which stands outside every hall, shows in it.
  EXPECT_EQ(view->tiles().size(), 1);
  EXPECT_NE(view->tile(QStringLiteral("demo-table-bar")), nullptr);

  // The table sheet creates a round marble table in it.
  ASSERT_NE(view->addTableButton(), nullptr);
  click(view->addTableButton());
  auto* tableSheet = find<AddTableWidget>();
  ASSERT_NE(tableSheet, nullptr);
  type(tableSheet->nameField(), QStringLiteral("7"), true);
  tableSheet->nameField()->hideKeyboard();
  advance(400);
  click(tableSheet->shapeControl()->segment(1));
  click(tableSheet->textureControl()->segment(2));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("orders_add_table_sheet"));
  ASSERT_TRUE(tableSheet->confirmButton()->isEnabled());
  click(tableSheet->confirmButton());
  ASSERT_TRUE(waitWhileTicking([&] { return find<AddTableWidget>() == nullptr; }));
  ASSERT_EQ(bodiesOf("PUT", "/table").size(), 1u);
  EXPECT_EQ(bodiesOf("PUT", "/table").back(),
            (Json{{"name", "7"}, {"type", "circle"}, {"color", "marble"}, {"hallId", state->getCurrentHall()->id.toStdString()},
                  {"organizationId", demo::organizationId}}));
  ASSERT_TRUE(waitWhileTicking([&] { return view->tiles().size() == 2; }, 50));  // the new table and the bar counter

  // The current hall's delete button asks first, then deletes the hall in the cloud.
  const QString terrace = state->getCurrentHall()->id;
  ASSERT_NE(view->hallTabs()[2]->deleteButton(), nullptr);
  click(view->hallTabs()[2]->deleteButton());
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, std::chrono::seconds(5)));
  pressInDialog(QStringLiteral("Да"));
  ASSERT_TRUE(waitWhileTicking([&] { return !bodiesOf("DELETE", "/hall").empty(); }));
  EXPECT_EQ(bodiesOf("DELETE", "/hall").back(), (Json{{"id", terrace.toStdString()}}));
  ASSERT_TRUE(waitWhileTicking([&] { return view->hallTabs().size() == 2; }, 50));
  EXPECT_EQ(state->getCurrentHall(), nullptr);

  // Back in the first hall, a tap on table 1 makes it current with its check: the order screen shows.
  click(view->hallTabs()[0]);
  zelmora::testing::pumpEvents();
  GuestTableWidget* one = view->tile(QStringLiteral("demo-table-1"));
  ASSERT_NE(one, nullptr);
  QTest::mouseClick(one, Qt::LeftButton, {}, one->tableRect().center().toPoint() + QPoint(0, 10));
  ASSERT_TRUE(waitWhileTicking([&] { return !till->showsTableMode(); }, 50));
  ASSERT_NE(state->getCurrentTable(), nullptr);
  EXPECT_EQ(state->getCurrentTable()->id, QStringLiteral("demo-table-1"));
  ASSERT_NE(state->getCurrentCheck(), nullptr);
  EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, QStringLiteral("demo-check-11"));
  EXPECT_TRUE(till->menuPane()->isVisible());
  EXPECT_TRUE(till->checkPane()->isVisible());
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("orders_order_screen_tablet"));

  // The handle's long press resizes the menu panel; the width is stored for the landscape tablet.
  QWidget* handle = till->panelHandle();
  ASSERT_TRUE(handle->isVisible());
  EXPECT_NEAR(till->panelWidth(), 0.69 * 1280 - 20, 1e-9);
  auto dragHandleTo = [&](int windowX) {
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    advance(600);
    const QPoint to = handle->mapFromGlobal(window->mapToGlobal(QPoint(windowX, 300)));
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    zelmora::testing::pumpEvents();
  };
  dragHandleTo(500);
  EXPECT_EQ(till->panelWidth(), 500);
  EXPECT_EQ(state->leftPanelWidth(), 500.0);
  ASSERT_TRUE(waitWhileTicking([&] { return stored("leftPanelWidth") == Json(500.0) || stored("leftPanelWidth") == Json(500); }, 20));
  EXPECT_EQ(till->menuPane()->width(), 500);
  // Within 200 pixels of the right edge nothing moves and nothing is stored.
  dragHandleTo(1280 - 150);
  EXPECT_EQ(till->panelWidth(), 500);
  EXPECT_EQ(state->leftPanelWidth(), 500.0);
}

// Counts the paints of the widgets it watches.
class PaintCounter final : public QObject {
 public:
  void watch(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Idle on the plan: the sync passes notify, find nothing changed, and repaint
// neither the tiles nor the hall tabs; the tabs not shown rebuild once, when opened.
TEST_F(OrdersTerminalTest, IdlePassesRepaintNeitherThePlanNorTheTabsNotShown) {
  // An idle venue: no online order waits (the manager would see it, and its tab's badge would pulse).
  standin::cloudOrders(mobile).orders.clear();
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  TableModeView* view = openPlan();
  ASSERT_NE(view, nullptr);
  advance(3'000);  // the plan's first paints
  PaintCounter counter;
  for (auto it = view->tiles().begin(); it != view->tiles().end(); ++it) counter.watch(it.value());
  for (GuestHallWidget* tab : view->hallTabs()) counter.watch(tab);
  TabPage* checks = app->home()->tabPage(QStringLiteral("Чеки"));
  ASSERT_NE(checks, nullptr);
  const int checksRebuilds = checks->rebuildCount();
  const int planRebuilds = till->rebuildCount();

  advance(20'000);  // small, medium and a full pass
  zelmora::testing::pumpEvents();
  // On a busy machine a pass's answers may still be on their way: its notice comes with them.
  EXPECT_TRUE(waitWhileTickingAnswered([&] { return till->rebuildCount() > planRebuilds; })) << "the passes notify";
  EXPECT_EQ(counter.paints, 0);
  EXPECT_EQ(checks->rebuildCount(), checksRebuilds);
  EXPECT_TRUE(checks->rebuildPending());
  EXPECT_FALSE(app->home()->flickerFramesRunning()) << "no badge flickers";

  ASSERT_TRUE(tapTab(QStringLiteral("Чеки")));
  EXPECT_GT(checks->rebuildCount(), checksRebuilds);
  EXPECT_FALSE(checks->rebuildPending());
}

TEST_F(OrdersTerminalTest, AWaiterNeitherAddsNorDeletesHallsOrTables) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::waiter.pin));
  TableModeView* view = openPlan();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->addHallButton(), nullptr);
  EXPECT_EQ(view->addTableButton(), nullptr);
  for (GuestHallWidget* tab : view->hallTabs()) EXPECT_EQ(tab->deleteButton(), nullptr) << tab->hall()->name.toStdString();
  // A tap on the reservation mark leads to the reservation's form.
  GuestTableWidget* one = view->tile(QStringLiteral("demo-table-1"));
  ASSERT_TRUE(one->facts().mark.has_value());
  QTest::mouseClick(one, Qt::LeftButton, {}, one->markRect().center().toPoint());
  zelmora::testing::pumpEvents();
  auto* form = find<ReservationAddPage>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->editorState().reservationId, std::optional<QString>(QStringLiteral("demo-res-due")));
  EXPECT_EQ(state->getCurrentTable(), nullptr);
  app->navigator()->pop();
  zelmora::testing::pumpEvents();

  // A tap on the staff name signs out and asks for the PIN again, once.
  int rebuilds = 0;
  QObject::connect(app->rebuildEvents(), &RebuildEvents::event, [&](const QString& text) {
    if (text == QStringLiteral("REBUILD_APP_AUTHENTICATED_TRUE")) ++rebuilds;
  });
  EXPECT_EQ(till->staffNameButton()->text(), QString::fromUtf8(demo::waiter.name));
  click(till->staffNameButton());
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(state->getAuthenticatedStaffMember(), nullptr);
  EXPECT_TRUE(waitFor([&] { return shown() == Shown::Pin; }, std::chrono::seconds(5)));
}

TEST_F(OrdersTerminalTest, ThePhonePlanShowsEveryBadgeAndMark) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin, {400, 800}));
  TableModeView* view = openPlan();
  ASSERT_NE(view, nullptr);
  openChecksAtTables();
  ASSERT_TRUE(waitWhileTicking([&] { return view->tile(QStringLiteral("demo-table-4"))->facts().hasOpenCheck; }));
  struct Case {
    const char* table;
    std::optional<ReservationMarkKind> mark;
    WaiterBadge badge;
  };
  const Case cases[] = {{"demo-table-1", ReservationMarkKind::due, WaiterBadge::mine},
                        {"demo-table-2", ReservationMarkKind::confirmed, WaiterBadge::other},
                        {"demo-table-3", ReservationMarkKind::draft, WaiterBadge::none},
                        {"demo-table-4", std::nullopt, WaiterBadge::other}};
  // The demo venue's later reservations start after 22:00 of its real day (Moscow), and late
  // in its evening they fall on the next day: then only the due one marks a table.
  const bool lateEvening =
      QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Moscow")).time() >= QTime(21, 0);
  for (const Case& c : cases) {
    GuestTableWidget* tile = view->tile(QString::fromLatin1(c.table));
    ASSERT_NE(tile, nullptr) << c.table;
    EXPECT_TRUE(tile->facts().phone);
    EXPECT_EQ(tile->facts().badge, c.badge) << c.table;
    if (lateEvening && c.mark != ReservationMarkKind::due) continue;
    EXPECT_EQ(tile->facts().mark ? std::optional(tile->facts().mark->kind) : std::nullopt, c.mark) << c.table;
  }
  EXPECT_TRUE(view->tile(QStringLiteral("demo-table-1"))->markTooltip().startsWith(QStringLiteral("Пора посадить гостей")));
  // Phone places are the phone pair of the table (half the tablet's in the demo venue).
  EXPECT_EQ(view->tile(QStringLiteral("demo-table-2"))->geometry().topLeft() +
                view->tile(QStringLiteral("demo-table-2"))->tableOffset(),
            QPoint(100, 20));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("orders_plan_phone_portrait"));
}

TEST_F(OrdersTerminalTest, ThePreorderPageSavesThroughTheRepositoryAndReturnsTheReservation) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  // The terminal's table-mode flag arrives with the first full pass.
  ASSERT_TRUE(waitWhileTicking([&] { return state->tableModeOn(); }));
  auto reservation = demoReservation("demo-res-confirmed");
  ASSERT_TRUE(reservation);
  auto repository = std::make_shared<reservations::ReservationsRepository>();
  Route* route = SpotOrdersPage::openReservationPreorder(app->navigator(), *state, reservation, repository);
  ASSERT_NE(route, nullptr);
  zelmora::testing::pumpEvents();
  auto* preorder = find<SpotOrdersPage>("spotOrdersPreorderPage");
  ASSERT_NE(preorder, nullptr);
  EXPECT_TRUE(preorder->isPreorder());
  EXPECT_EQ(preorder->selectedServing(), 1);
  EXPECT_EQ(preorder->selectedGuest(), 1);
  EXPECT_TRUE(preorder->preorderTitle().startsWith(QStringLiteral("Светлана · ")));
  EXPECT_TRUE(preorder->preorderTitle().endsWith(QStringLiteral(" · Стол 2")));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("orders_preorder_page"));

  auto result = std::make_shared<std::optional<QVariant>>();
  auto waiting = [](Route* r, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<void> {
    const QVariant v = co_await r->result();
    out->emplace(v);
  };
  QCoro::Task<void> waiter = waiting(route, result);
  QCoro::Task<void> saving = preorder->saveReservationPreorder();
  ASSERT_TRUE(waitWhileTicking([&] { return result->has_value(); }));
  ASSERT_EQ(bodiesOf("PUT", "/reservationPreorder").size(), 1u);
  const Json body = bodiesOf("PUT", "/reservationPreorder").back();
  EXPECT_EQ(body.value("preorder", Json())["tableMode"], true) << body.dump();
  const auto saved = (*result)->value<std::shared_ptr<sales::Reservation>>();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->id, QStringLiteral("demo-res-confirmed"));
  repository->close();
}

}  // namespace
}  // namespace zelmora::ui::testing
