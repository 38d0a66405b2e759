// Table mode over a state object of its own: the empty states, who may add
// tables, and that a change of one open check repaints one tile only.

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/serving.h"
#include "records/staff_member.h"
#include "screens/orders/guest_hall_widget.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/orders/table_mode_view.h"
#include "screens/orders/table_textures.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include "components/dialog_manager.h"
#include "components/long_press_drag.h"
#include "services/cloud/plain_http_client.h"

#include <QLabel>
#include <QTest>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zelmora::ui {
namespace {

// Fixture for a plan in a real window, without the page that normally surrounds it. A test fills
// the state first, then calls show(), then drives the tiles with mouse events and the fake clock.
// No page listens to the state here, so after a later change a test calls view->refresh() itself.
class TableModeViewTest : public zelmora::testing::AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1024, 700);
    auto* column = new QVBoxLayout(window.get());
    // Without margins the host fills the window, so the size a test gives the window is the size
    // the plan has to lay itself out in.
    column->setContentsMargins(0, 0, 0, 0);
    host = new OverlayHost;
    column->addWidget(host);
    nav = new Navigator(host, window.get());
  }
  void TearDown() override {
    // The widgets go first, while the state they refer to still exists; the base class takes the
    // state down last.
    window.reset();
    // Position updates started by drops (to no cloud here) end before the state goes.
    for (int quiet = 0, i = 0; quiet < 20 && i < 2000; ++i) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(500);
      zelmora::testing::pumpEvents(std::chrono::milliseconds(2));
      // Counts rounds in a row with no request in flight, and one request sets it back to 0.
      // Twenty quiet rounds are 10 seconds of fake time, so a call that starts again within that
      // stretch is still waited for. The limit of 2000 rounds keeps a call that never ends from
      // hanging the test.
      quiet = cloud::PlainHttpClient::requestsInFlight() == 0 ? quiet + 1 : 0;
    }
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    AppStateFixture::TearDown();
  }

  // The right is stored in two places that the tests set apart: the access modules, which decide
  // about the add and delete buttons, and the staff record's own flag, which decides who may take
  // another waiter's check. Without ownFlag the record's flag stays unset. The id is always
  // staff-1, which checks are matched against.
  void signIn(bool kassaAdmin, bool ownFlag = false) {
    auto staff = std::make_shared<sales::StaffMember>();
    if (ownFlag) staff->kassaAdmin = true;
    staff->id = QStringLiteral("staff-1");
    staff->name = QStringLiteral("Анна");
    staff->accessModules = std::make_shared<Json>(Json{{"kassaAdmin", kassaAdmin}});
    state->setAuthenticatedStaffMember(staff);
  }

  static std::shared_ptr<sales::GuestHall> hall(const char* id, const char* name) {
    return sales::GuestHall::fromJson(Json{{"_id", id}, {"cloudPrefix", "demo"}, {"name", name}, {"organizationId", nullptr}});
  }
  // The name is the id without its first character, so "t7" is named "7". No phone place is given,
  // which lets a test see whether a drop wrote one.
  static std::shared_ptr<sales::GuestTable> table(const QString& id, const char* hallId, double x, double y,
                                                  const char* color = "oak") {
    return sales::GuestTable::fromJson(Json{{"_id", id.toStdString()}, {"cloudPrefix", "demo"},
                                            {"name", id.mid(1).toStdString()}, {"posX", x}, {"posY", y},
                                            {"type", "square"}, {"color", color}, {"hallId", hallId}});
  }
  // One serving with persons 1 to `guests`. The technical name comes from the waiter alone, so two
  // checks for the same waiter differ only in their guests. The opener's id is left for the caller
  // to set.
  static std::shared_ptr<sales::Check> checkFor(const char* waiter, int guests) {
    auto check = std::make_shared<sales::Check>();
    check->checkTechnicalName = QStringLiteral("c-") + QString::fromUtf8(waiter);
    check->openedBy = QString::fromUtf8(waiter);
    auto serving = std::make_shared<sales::Serving>();
    serving->servingNumber = sales::Number(1);
    for (int p = 1; p <= guests; ++p) serving->tablePersonsNumbers->push_back(sales::Number(p));
    check->servings.push_back(serving);
    return check;
  }

  // Builds a new view on each call and makes it the root, so tiles and buttons taken from an
  // earlier call must be looked up again.
  TableModeView* show() {
    view = new TableModeView(*state);
    nav->setRoot(view);
    window->show();
    zelmora::testing::pumpEvents();
    // Runs after the window is shown and its events are handled, so the view already has its real
    // size when it chooses between the phone and the tablet layout.
    view->refresh();
    zelmora::testing::pumpEvents();
    return view;
  }

  std::unique_ptr<QWidget> window;
  OverlayHost* host = nullptr;
  Navigator* nav = nullptr;
  TableModeView* view = nullptr;
};

// Adding tables is reserved to administrators, in an empty hall too.
TEST_F(TableModeViewTest, EmptyStatesAndTheAddButtonsFollowTheRights) {
  struct Case {
    const char* name;
    bool halls;
    bool tables;
    bool kassaAdmin;
    const char* text;  // null: tables are shown
    bool addHall;
    bool addTable;
  };
  // The text depends on halls and tables alone, so a waiter reads the same invitation as an
  // administrator but gets no button. An administrator without halls may add a hall but no table,
  // as there is no hall to put it in.
  const Case cases[] = {
      {"no halls, administrator", false, false, true, "Ещё нет залов. Добавьте первый! 🤓", true, false},
      {"no halls, waiter", false, false, false, "Ещё нет залов. Добавьте первый! 🤓", false, false},
      {"empty hall, administrator", true, false, true, "В этом зале ещё нет столов. Добавьте первый! 🤓", true, true},
      {"empty hall, waiter", true, false, false, "В этом зале ещё нет столов. Добавьте первый! 🤓", false, false},
      {"tables, administrator", true, true, true, nullptr, true, true},
      {"tables, waiter", true, true, false, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.kassaAdmin);
    state->setHalls(c.halls ? AppStateModel::HallList{hall("h1", "Зал"), hall("h2", "Веранда")} : AppStateModel::HallList{});
    state->setTables(c.tables ? AppStateModel::TableList{table(QStringLiteral("t1"), "h1", 40, 40)}
                              : AppStateModel::TableList{});
    // Looked up in the state rather than built anew, so the current hall is the very object in the
    // list.
    state->setCurrentHall(c.halls ? state->getHallById(QStringLiteral("h1")) : nullptr);
    show();
    if (c.text) {
      ASSERT_NE(view->emptyText(), nullptr);
      EXPECT_EQ(view->emptyText()->text(), QString::fromUtf8(c.text));
    } else {
      EXPECT_EQ(view->emptyText(), nullptr);
      EXPECT_EQ(view->tiles().size(), 1);
    }
    EXPECT_EQ(view->addHallButton() != nullptr, c.addHall);
    EXPECT_EQ(view->addTableButton() != nullptr, c.addTable);
    EXPECT_EQ(view->hallTabs().size(), c.halls ? 2 : 0);
    // Of the two halls h1 is current: an administrator sees a delete button on h1 and none on h2,
    // a waiter sees none at all.
    for (GuestHallWidget* tab : view->hallTabs())
      EXPECT_EQ(tab->deleteButton() != nullptr, c.kassaAdmin && tab->isCurrent()) << tab->hall()->name.toStdString();
    if (c.kassaAdmin && !c.tables)
      zelmora::testing::saveScreenshot(window.get(), QString::fromLatin1(c.halls ? "orders_plan_empty_hall" : "orders_plan_no_halls"));
  }
}

TEST_F(TableModeViewTest, TheAddTableButtonIsGreyForAHallThatIsNotCurrentAndKnown) {
  signIn(true);
  // The second hall's id is only blanks. It can still be looked up and made current, but it does
  // not count as a known hall for a new table.
  state->setHalls({hall("h1", "Зал"), hall("  ", "Без id")});
  state->setTables({table(QStringLiteral("t1"), "h1", 40, 40)});
  state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
  show();
  ASSERT_NE(view->addTableButton(), nullptr);
  EXPECT_TRUE(view->addTableButton()->isEnabled());
  state->setCurrentHall(state->getHallById(QStringLiteral("  ")));
  view->refresh();
  // The button is asked for again after the refresh. It must still exist, since the right to add
  // has not changed; only its enabled state follows the hall.
  ASSERT_NE(view->addTableButton(), nullptr);
  EXPECT_FALSE(view->addTableButton()->isEnabled());
}

TEST_F(TableModeViewTest, AChangeOfOneCheckRepaintsOneTileAndDecodesNothing) {
  signIn(false);
  // The texture store is shared by the whole process; emptied here, it cannot serve pictures an
  // earlier test loaded, which would spoil the decode count.
  TableTextures::instance().clear();
  state->setHalls({hall("h1", "Зал")});
  AppStateModel::TableList tables;
  for (int i = 0; i < 30; ++i) {
    // Ten tables to a row, three rows, textures in turn: i = 17 stands at x = 10 + 7 * 95 = 675, y
    // = 10 + 1 * 120 = 130, and 17 % 3 = 2 makes it marble.
    auto t = table(QStringLiteral("t%1").arg(i), "h1", 10 + (i % 10) * 95, 10 + (i / 10) * 120,
                   i % 3 == 0 ? "oak" : i % 3 == 1 ? "dark_oak" : "marble");
    t->hasOpenCheck = true;
    t->openCheck = checkFor("Олег", 2);
    // The table repeats some fields of its check, and the test has to fill both sides alike.
    t->openCheckOpenedBy = t->openCheck->openedBy;
    t->openCheckTechnicalName = t->openCheck->checkTechnicalName;
    tables.push_back(t);
  }
  state->setTables(tables);
  state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
  show();
  window->grab();  // every tile painted once
  ASSERT_EQ(view->tiles().size(), 30);
  EXPECT_EQ(view->tilesCreated(), 30);
  EXPECT_EQ(TableTextures::instance().decodeCount(), 3);  // one per texture at this size
  std::map<QString, int> repaints, fetches;
  for (auto it = view->tiles().begin(); it != view->tiles().end(); ++it) {
    repaints[it.key()] = it.value()->repaintRequests();
    fetches[it.key()] = it.value()->textureFetches();
  }

  // The tables are read again (new objects); one check gained a guest.
  AppStateModel::TableList reread;
  for (const auto& t : tables) reread.push_back(t->makeCopy());
  // A new check is put into the copy instead of changing the old one, so tables[7] keeps its two
  // guests and the view has a real difference to find. Waiter and technical name stay the same;
  // only the guest count goes from 2 to 3.
  reread[7]->openCheck = checkFor("Олег", 3);
  state->setTables(reread);
  view->refresh();
  window->grab();
  EXPECT_EQ(view->tilesCreated(), 30);
  for (auto it = view->tiles().begin(); it != view->tiles().end(); ++it) {
    const int expected = it.key() == QStringLiteral("t7") ? 1 : 0;
    EXPECT_EQ(it.value()->repaintRequests() - repaints[it.key()], expected) << it.key().toStdString();
    EXPECT_EQ(it.value()->textureFetches(), fetches[it.key()]) << it.key().toStdString();
    // A tile that needs no repaint must still take over the new record, or a later tap would act
    // on a stale one. The key leads back to the index: "t7" gives reread[7].
    EXPECT_EQ(it.value()->table(), reread[size_t(it.key().mid(1).toInt())]);
  }
  EXPECT_EQ(view->tile(QStringLiteral("t7"))->facts().guests, 3);
  EXPECT_EQ(TableTextures::instance().decodeCount(), 3);
  TableTextures::instance().clear();
}

// A tap makes the table current; its check becomes current only for the
// waiter who opened it or a cash-desk administrator (the staff record's flag).
TEST_F(TableModeViewTest, ATapTakesTheCheckOnlyForItsWaiterOrAnAdministrator) {
  struct Case {
    const char* name;
    const char* openedById;
    bool ownKassaAdmin;
    bool takesCheck;
  };
  const Case cases[] = {{"own check", "staff-1", false, true},
                        {"another waiter's check", "staff-2", false, false},
                        {"another waiter's check, administrator", "staff-2", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(false, c.ownKassaAdmin);
    // The state outlives each case, and the first one leaves its check current; without this reset
    // the next cases would start with it.
    zelmora::testing::runVoidTask(state->setCurrentCheck(nullptr));
    state->setCurrentTable(nullptr);
    state->setHalls({hall("h1", "Зал")});
    auto t = table(QStringLiteral("t1"), "h1", 40, 40);
    t->hasOpenCheck = true;
    t->openCheck = checkFor("Олег", 2);
    t->openCheck->openedById = QString::fromLatin1(c.openedById);
    t->openCheckOpenedById = t->openCheck->openedById;
    t->openCheckTechnicalName = t->openCheck->checkTechnicalName;
    state->setTables({t});
    state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
    show();
    GuestTableWidget* tile = view->tile(QStringLiteral("t1"));
    ASSERT_NE(tile, nullptr);
    // The check's opener is named Олег and the signed-in waiter Анна, so "mine" can only come from
    // the matching ids.
    EXPECT_EQ(tile->facts().badge, c.openedById == QLatin1String("staff-1") ? WaiterBadge::mine : WaiterBadge::other);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->tableRect().center().toPoint());
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    ASSERT_NE(state->getCurrentTable(), nullptr);
    EXPECT_EQ(state->getCurrentTable()->id, QStringLiteral("t1"));
    // Compares the objects themselves: the current check must be the table's own, not an equal
    // copy.
    EXPECT_EQ(state->currentCheckInMemory() == t->openCheck, c.takesCheck);
  }
}

// A phone stores the drop in the phone pair, a tablet in the tablet pair; a
// drop above and left of the plan keeps its negative place.
TEST_F(TableModeViewTest, ADropStoresThePairOfTheLayoutUnclamped) {
  struct Case {
    QSize window;
    QPoint drop;  // where the visible table's top-left lands, in the area
    bool phone;
  };
  const Case cases[] = {{{1024, 700}, {300, 200}, false}, {{400, 760}, {120, 240}, true}, {{1024, 700}, {-20, -10}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone ? "phone" : "tablet");
    signIn(true);
    state->setHalls({hall("h1", "Зал")});
    auto t = table(QStringLiteral("t1"), "h1", 40, 50);
    state->setTables({t});
    state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
    window->resize(c.window);
    show();
    GuestTableWidget* tile = view->tile(QStringLiteral("t1"));
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->facts().phone, c.phone);
    // The press lies 5 pixels inside the table's corner and the drop point adds the same 5, so the
    // grip cancels out: for a drop at (300, 200) the mouse goes to (305, 205) in the area and the
    // table's corner lands on (300, 200).
    const QPoint press = tile->tableRect().topLeft().toPoint() + QPoint(5, 5);
    QTest::mousePress(tile, Qt::LeftButton, {}, press);
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(LongPressDrag::defaultPressMs);
    zelmora::testing::pumpEvents();
    ASSERT_TRUE(view->tablesDragging());
    // Mouse events take the tile's own coordinates, so the area's point goes through global ones.
    // It is worked out once the drag has begun, from where the tile is then.
    const QPoint to = tile->mapFromGlobal(view->tableArea()->mapToGlobal(c.drop + QPoint(5, 5)));
    QTest::mouseMove(tile, to);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, to);
    zelmora::testing::pumpEvents();
    EXPECT_FALSE(view->tablesDragging());
    // The drop is written into the record the test still holds, and the other layout's pair must
    // stay untouched: 40 and 50 on a phone, no phone place on a tablet.
    if (c.phone) {
      EXPECT_EQ(t->mobilePosX, c.drop.x());
      EXPECT_EQ(t->mobilePosY, c.drop.y());
      EXPECT_EQ(t->posX, 40);
      EXPECT_EQ(t->posY, 50);
    } else {
      EXPECT_EQ(t->posX, c.drop.x());
      EXPECT_EQ(t->posY, c.drop.y());
      EXPECT_FALSE(t->mobilePosX.has_value());
    }
  }
}

// A table dropped on the bin leaves the plan before the cloud answers and
// stays gone when the cloud cannot be reached; the failure is reported.
TEST_F(TableModeViewTest, ATableDroppedOnTheBinStaysRemovedWhenTheCloudFails) {
  signIn(true);
  state->setHalls({hall("h1", "Зал")});
  state->setTables({table(QStringLiteral("t1"), "h1", 40, 40), table(QStringLiteral("t2"), "h1", 200, 40)});
  state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
  show();
  // The failure is reported in a dialog, which needs a navigator to open on. The setting is static
  // and would outlive this window, so the test takes it back at the end.
  DialogManager::setNavigator(nav);
  GuestTableWidget* tile = view->tile(QStringLiteral("t1"));
  ASSERT_NE(tile, nullptr);
  QTest::mousePress(tile, Qt::LeftButton, {}, tile->tableRect().center().toPoint());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(LongPressDrag::defaultPressMs);
  zelmora::testing::pumpEvents();
  QWidget* bin = view->removeArea();
  ASSERT_NE(bin, nullptr);
  const QPoint to = tile->mapFromGlobal(bin->mapToGlobal(bin->rect().center()));
  QTest::mouseMove(tile, to);
  QTest::mouseRelease(tile, Qt::LeftButton, {}, to);
  // Checked before events are pumped: the removal happens within the release itself and waits for
  // no answer.
  EXPECT_EQ(state->getTableById(QStringLiteral("t1")), nullptr);  // at once
  view->refresh();  // as the page does on the state's notice
  zelmora::testing::pumpEvents();
  EXPECT_EQ(view->tile(QStringLiteral("t1")), nullptr);
  EXPECT_NE(view->tile(QStringLiteral("t2")), nullptr);
  const QString error = QStringLiteral(
      "При удалении стола произошла ошибка. Проверьте интернет-соединение и попробуйте снова.");
  bool reported = false;
  // Steps the fake clock until the error shows, at most 2000 times 500 ms, so the client's waiting
  // costs little real time.
  for (int i = 0; i < 2000 && !reported; ++i) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(500);
    zelmora::testing::pumpEvents(std::chrono::milliseconds(2));
    Route* top = nav->top();
    if (top && top->kind() == RouteKind::Dialog)
      for (auto* label : top->content()->findChildren<QLabel*>())
        if (label->text() == error) reported = true;
  }
  EXPECT_TRUE(reported);
  // Checked again after the report, since a failed call must not bring the table back.
  EXPECT_EQ(state->getTableById(QStringLiteral("t1")), nullptr);
  DialogManager::setNavigator(nullptr);
}

}  // namespace
}  // namespace zelmora::ui
