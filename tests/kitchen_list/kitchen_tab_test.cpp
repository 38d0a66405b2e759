// The kitchen tab of the whole terminal against the stand-in cloud's demo
// venue: the newest 24 of 300 local checks, pulls past either end that load
// or do not, the trim back to 36 without moving the cards in view, and the
// screenshots of the grid, its pills and its empty text.

#include "ui/terminal_tab_test.h"

#include "cloud/check_endpoints.h"
#include "cloud/demo_venue.h"
#include "components/elided_label.h"
#include "components/kitchen_grid/kitchen_edge_pill.h"
#include "components/kitchen_grid/kitchen_grid.h"
#include "components/kitchen_grid/kitchen_scroll_view.h"
#include "components/kitchen_item/kitchen_item_widget.h"
#include "components/loading_widget.h"
#include "components/round_number_box_widget.h"
#include "records/check.h"
#include "screens/home/home_tab_bar.h"
#include "screens/home/platform_tab_scaffold.h"
#include "screens/kitchen/kitchen_page.h"
#include "screens/login/login_terminal_page.h"
#include "support/paint_counter.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

class KitchenTabTest : public TerminalTabTest {
 protected:
  // The tab comes with the organization's timing control, after the references load.
  KitchenPage* openKitchen() { return openLateTab<KitchenPage>(QStringLiteral("Раздача")); }

  // A check of the demo organization with one open kitchen line printed at `printed`.
  CheckPtr kitchenCheck(int number, DateTime printed) {
    CheckPtr c = numberedDemoCheck("kitchen", number);
    c->createdDateTime = printed;
    c->sentToKitchenDateTime = printed.toUtc();
    auto line = std::make_shared<sales::Product>();
    line->id = QStringLiteral("p%1").arg(number);
    line->uniqueIdInCheck = line->id;
    line->name = number % 3 ? QStringLiteral("Борщ") : QStringLiteral("Салат Цезарь");
    line->setQuantity(sales::Number(qint64(1 + number % 2)));
    c->productsOrdered.push_back(line);
    auto t = std::make_shared<sales::ProductDateTimesObject>();
    t->uniqueId = line->id;
    t->name = line->name;
    t->quantity = sales::Number(qint64(1 + number % 2));
    t->productPrintedDateTime = printed.toUtc();
    c->productsDateTimes.push_back(t);
    return c;
  }
  // `count` checks, 30 s apart, newest (number count − 1) a minute ago.
  void addLocalChecks(int count) {
    const DateTime now = appClock().now();
    storeLocalChecks(count, [&](int i) { return kitchenCheck(i, now.addSeconds(-60 - 30 * (count - 1 - i))); });
  }
  // Older checks in the cloud only (4 days ago).
  void addCloudHistory(int count) {
    auto& data = standin::cloudChecks(mobile);
    const DateTime old = appClock().now().addSeconds(-4 * 86400);
    for (int i = 0; i < count; ++i) {
      CheckPtr c = kitchenCheck(5000 + i, old.addSeconds(-60 * i));
      c->kitchenSortDateTime = c->sentToKitchenDateTime;
      Json j = c->toJson();
      j["_id"] = c->id->toStdString();
      j["kitchenSortDateTime"] = c->kitchenSortDateTime->toUtc().toIso8601().toStdString();
      data.kitchenChecks.push_back(j);
    }
  }

  KitchenGrid* shownGrid(KitchenPage* kitchen, int cards) {
    if (!kitchen) return nullptr;
    return shownOnceLoaded<KitchenGrid>([kitchen] { return kitchen->grid(); },
                                        [cards](KitchenGrid& grid) { return grid.cardCount() == cards; });
  }
};

TEST_F(KitchenTabTest, NewestChecksPullsAndTrims) {
  addCloudHistory(30);
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  addLocalChecks(300);
  KitchenPage* kitchen = openKitchen();
  ASSERT_NE(kitchen, nullptr);
  KitchenGrid* grid = shownGrid(kitchen, 24);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->cardCount(), 24);
  EXPECT_EQ(state->recentChecks().front()->checkTechnicalName, QStringLiteral("kitchen-0299")) << "newest first";
  EXPECT_EQ(grid->columns(), 3);
  EXPECT_EQ(grid->blockKeysInOrder(),
            (std::vector<QString>{QStringLiteral("kitchen-0299|kitchen-0288"), QStringLiteral("kitchen-0287|kitchen-0276")}));
  EXPECT_TRUE(mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).isEmpty())
      << "24 recent local checks need no history, asked "
      << mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).front().query.toString().toStdString();
  shoot(QStringLiteral("kitchen_grid_3_columns_light"));

  // At the top there is nothing newer: no pill, no load.
  pullBy(grid, 120, false);
  grid->scrollView()->jumpTo(0);
  pullBy(grid, -120, false);
  EXPECT_FALSE(grid->pill(QStringLiteral("newer"))->isVisible());
  QTest::mouseRelease(grid->scrollView(), Qt::LeftButton);
  settle();

  KitchenScrollView* view = grid->scrollView();
  view->jumpTo(view->maxExtent());
  zelmora::testing::pumpEvents();
  pullBy(grid, 40, false);
  // Further moves, delivered at once (no sync notice between them): the pills follow, the grid stays.
  const int buildsBefore = grid->gridBuildCount();
  const int ticksBefore = grid->edgeOverlayTick();
  moveHeldFingerUp(view, {50, 55, 60});
  EXPECT_EQ(grid->edgeDirection(), QStringLiteral("older"));
  EXPECT_NEAR(grid->edgeDistance(), 60, 0.5);
  EXPECT_FALSE(grid->edgeArmed());
  EXPECT_EQ(grid->edgeOverlayTick(), ticksBefore + 3);
  EXPECT_EQ(grid->gridBuildCount(), buildsBefore) << "following a pull repaints the pills only";
  advance(300, 16);
  shoot(QStringLiteral("kitchen_pill_pulling"));
  QTest::mouseRelease(view, Qt::LeftButton);
  settle();

  // 99 px released: nothing loads.
  view->jumpTo(view->maxExtent());
  pullBy(grid, 99);
  settle();
  EXPECT_EQ(state->recentChecks().size(), 24u);
  EXPECT_FALSE(grid->edgeLoading());

  // 100 px released: the older checks come, then the window is cut back to 36 in whole blocks.
  view->jumpTo(view->maxExtent());
  zelmora::testing::pumpEvents();
  KitchenItemWidget* watched = grid->card(QStringLiteral("kitchen-0277"));
  ASSERT_NE(watched, nullptr);
  const QPoint watchedAt = watched->mapTo(view, QPoint(0, 0));
  pullBy(grid, 100);
  advance(48, 16);
  EXPECT_TRUE(grid->edgeLoading() || grid->loadedCount() > 0);
  for (int i = 0; i < 20 && grid->loadedCount() == 0; ++i) advance(16, 16);
  EXPECT_EQ(grid->loadedCount(), 24);
  EXPECT_EQ(grid->pill(QStringLiteral("older"))->content(), KitchenEdgePill::Content::loaded);
  advance(250, 16);
  shoot(QStringLiteral("kitchen_pill_loaded"));
  settle();
  ASSERT_EQ(state->recentChecks().size(), 36u);
  EXPECT_EQ(state->recentChecks().front()->checkTechnicalName, QStringLiteral("kitchen-0287")) << "one block went";
  EXPECT_TRUE(state->recentChecksHasNewer());
  ASSERT_EQ(grid->card(QStringLiteral("kitchen-0277")), watched) << "the card kept its widget";
  EXPECT_EQ(watched->mapTo(view, QPoint(0, 0)), watchedAt) << "the cards in view did not move";
  EXPECT_EQ(grid->cardCount(), 36);
  EXPECT_FALSE(grid->edgeLoading());

  // Back at the top, a pull loads the newer block again and keeps the first card's block on top.
  view->jumpTo(0);
  zelmora::testing::pumpEvents();
  pullBy(grid, -110);
  settle();
  EXPECT_EQ(state->recentChecks().front()->checkTechnicalName, QStringLiteral("kitchen-0299"));
  ASSERT_NE(grid->blockBox(QStringLiteral("kitchen-0287|kitchen-0276")), nullptr);
  EXPECT_LE(state->recentChecks().size(), 36u);
}

// The home builds the tabs not opened yet out of sight: the kitchen's list is read when its tab opens,
// not while the terminal's own checks still come in.
TEST_F(KitchenTabTest, AKitchenPageBuiltOutOfSightLoadsItsListWhenItsTabOpens) {
  addCloudHistory(30);
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  auto hiddenGrid = [&]() -> KitchenGrid* {
    auto* page = window->findChild<KitchenPage*>();
    return page && page->grid() && !page->isVisible() ? page->grid() : nullptr;
  };
  ASSERT_TRUE(waitWhileTicking([&] { return hiddenGrid() != nullptr; }, 1200)) << "the kitchen page is built";
  advance(2000);
  EXPECT_FALSE(state->recentChecksLoaded());
  EXPECT_TRUE(mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).isEmpty());
  addLocalChecks(30);
  KitchenGrid* grid = shownGrid(openKitchen(), 24);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->cardCount(), 24);
  EXPECT_TRUE(mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).isEmpty())
      << "24 recent local checks need no history";
}

TEST_F(KitchenTabTest, PillWhileLoading) {
  addCloudHistory(40);
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  addLocalChecks(30);
  KitchenGrid* grid = shownGrid(openKitchen(), 24);
  ASSERT_NE(grid, nullptr);
  // The history answers slowly: the loading pill shows meanwhile. Slowly in
  // real time, by enough that a loaded machine still finds it pending.
  mobile.http().queue("GET", QStringLiteral("/checksForKitchenV2"),
                      standin::HttpAnswer{.status = 200,
                                          .body = QByteArray(R"({"statusCode": 200, "hasMore": false, "checks": []})"),
                                          .delayMs = 2500});
  KitchenScrollView* view = grid->scrollView();
  view->jumpTo(view->maxExtent());
  pullBy(grid, 130);
  advance(100, 16);  // the spring-back reports the release
  ASSERT_TRUE(waitFor([&] { return !mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).isEmpty(); }));
  advance(300, 16);
  EXPECT_EQ(grid->pill(QStringLiteral("older"))->content(), KitchenEdgePill::Content::loading);
  shoot(QStringLiteral("kitchen_pill_loading"));
  ASSERT_TRUE(waitFor([&] { return !grid->edgeLoading(); }));
  settle();
  EXPECT_EQ(state->recentChecks().size(), 30u) << "the six older local checks came";
}

TEST_F(KitchenTabTest, ColumnsByScreenLightAndDark) {
  struct Case {
    QSize size;
    int columns;
    bool dark;
    const char* name;
  };
  const Case cases[] = {
      {{400, 780}, 1, false, "kitchen_grid_1_column_light"},
      {{800, 1200}, 2, false, "kitchen_grid_2_columns_light"},
      {{400, 780}, 1, true, "kitchen_grid_1_column_dark"},
      {{800, 1200}, 2, true, "kitchen_grid_2_columns_dark"},
      {{1280, 800}, 3, true, "kitchen_grid_3_columns_dark"},
  };
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  addLocalChecks(13);
  KitchenGrid* grid = shownGrid(openKitchen(), 13);
  ASSERT_NE(grid, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPalette palette;
    if (c.dark) {
      palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
      palette.setColor(QPalette::WindowText, Qt::white);
    }
    QGuiApplication::setPalette(palette);
    window->resize(c.size);
    advance(300, 50);
    EXPECT_EQ(grid->columns(), c.columns);
    // 13 checks: a block of 12 and a block of 1.
    ASSERT_EQ(grid->blockKeysInOrder().size(), 2u);
    QWidget* second = grid->blockBox(grid->blockKeysInOrder()[1]);
    ASSERT_NE(second, nullptr);
    KitchenItemWidget* last = grid->card(QStringLiteral("kitchen-0000"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->parentWidget(), second);
    EXPECT_EQ(last->x(), 0) << "a short row keeps the column width";
    EXPECT_NEAR(last->width(), (grid->scrollView()->width() - 4 * (c.columns - 1)) / double(c.columns), 1.0);
    shoot(QString::fromLatin1(c.name));
  }
}

TEST_F(KitchenTabTest, EmptyTextAndStaffName) {
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  KitchenPage* kitchen = openKitchen();
  ASSERT_NE(kitchen, nullptr);
  ASSERT_TRUE(waitWhileTicking([&] { return kitchen->grid() && kitchen->grid()->emptyText()->isVisible(); }, 50));
  EXPECT_EQ(kitchen->grid()->emptyText()->text(), QStringLiteral("Ещё нет чеков, отправленных на приготовление! 🤓"));
  EXPECT_FALSE(kitchen->grid()->spinner()->isVisible());
  shoot(QStringLiteral("kitchen_empty"));
  // A tap on the staff member's name signs the staff member out: back to the PIN entry.
  ASSERT_FALSE(kitchen->staffName()->text().isEmpty());
  click(kitchen->staffName());
  EXPECT_FALSE(state->getAuthenticatedStaffMember());
  EXPECT_TRUE(waitFor([&] { return shown() == Shown::Pin; }, std::chrono::seconds(5)));
}

// Notices at the pass: one that changes no card lays out and paints none and moves nothing;
// one that changes a check lays out that card alone; the timers still move on with the clock;
// a finger held on a line across a notice still finishes it on release.
TEST_F(KitchenTabTest, ANoticeRepaintsOnlyTheCardsItChanged) {
  signInCashier({1280, 800});
  addLocalChecks(24);
  KitchenPage* kitchen = openKitchen();
  KitchenGrid* grid = shownGrid(kitchen, 24);
  ASSERT_NE(grid, nullptr);
  settle();
  KitchenScrollView* view = grid->scrollView();
  view->jumpTo(std::min(200.0, view->maxExtent()));
  zelmora::testing::pumpEvents();
  const double offset = view->offset();
  std::map<QString, QPointer<KitchenItemWidget>> cards;
  zelmora::testing::PaintCounter paints;
  for (const auto& c : state->recentChecks()) {
    KitchenItemWidget* card = grid->card(c->checkTechnicalName);
    ASSERT_NE(card, nullptr);
    cards[c->checkTechnicalName] = card;
    paints.watch(card);
  }
  auto painted = [&] {
    QStringList names;
    for (const auto& [name, card] : cards)
      if (card && paints.count(card) > 0) names.push_back(name);
    return names;
  };
  auto expectSameCards = [&](const char* step) {
    for (const auto& [name, card] : cards) EXPECT_EQ(grid->card(name), card.data()) << step << ": " << name.toStdString();
    EXPECT_EQ(view->offset(), offset) << step;
  };
  // The jump's repaint may still be on its way on a loaded machine: counted from a turn that paints
  // nothing.
  for (int turn = 0; turn < 50; ++turn) {
    paints.reset();
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    if (painted().isEmpty()) break;
  }
  paints.reset();
  state->notify();
  state->notify(area::checks | area::kitchen);
  advance(300, 50);
  expectSameCards("notices of nothing shown");
  EXPECT_EQ(painted(), QStringList{}) << "notices of nothing shown, clock " << appClock().now().toText().toStdString();

  // One check changes: its card alone is painted again.
  const QString changedName = state->recentChecks()[1]->checkTechnicalName;
  CheckPtr changed = state->recentChecks()[1]->makeCopy();
  changed->productsDateTimes.front()->cancelledQuantity = sales::Number(qint64(0));
  changed->productsDateTimes.front()->name = QStringLiteral("Борщ с пампушками");
  paints.reset();
  zelmora::testing::runVoidTask(state->updateInLocalChecks(changed, false));
  advance(300, 50);
  expectSameCards("one check changed");
  EXPECT_EQ(painted(), QStringList{changedName}) << "one check changed";

  // A minute later a notice moves every card's timer on.
  std::map<QString, int> layouts;
  for (const auto& [name, c] : cards) {
    if (c) layouts[name] = c->contentChanges();
  }
  advance(61000, 1000);
  state->notify(area::kitchen);
  advance(300, 50);
  for (const auto& [name, c] : cards) {
    if (c) {
      EXPECT_GT(c->contentChanges(), layouts[name]) << "the timer moved on: " << name.toStdString();
    }
  }

  // A finger on a line across a notice: the release finishes that line.
  KitchenItemWidget* card = grid->card(changedName);
  ASSERT_NE(card, nullptr);
  std::optional<KitchenItemWidget::Hit> line;
  for (const auto& hit : card->hits())
    if (hit.kind == KitchenItemWidget::HitKind::line) line = hit;
  ASSERT_TRUE(line);
  const QPoint at = line->rect.center();
  QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, at);
  state->notify();
  advance(100, 50);
  QTest::mouseRelease(grid->card(changedName), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(waitWhileTicking([&] {
    for (const auto& c : state->recentChecks())
      if (c->checkTechnicalName == changedName) return c->productsDateTimes.front()->productFinishedDateTime.has_value();
    return false;
  }, 100)) << "the held line is finished on release";
}

}  // namespace
}  // namespace zelmora::ui::testing
