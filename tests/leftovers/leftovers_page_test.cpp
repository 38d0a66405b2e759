// The leftovers page against the cloud stand-in: the demo terminal's three
// warehouses, a card's report with its counts, filter, search and moves,
// one card open at a time, and the display unit of grams.

#include "stock/stock_cloud_fixture.h"

#include "components/menu_bottom_liquid.h"
#include "components/navigator.h"
#include "components/segmented_control.h"
#include "components/stock/warehouse_leftovers_widget.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/measurement_item.h"
#include "screens/settings/settings_cards.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/settings_page_builders.h"
#include "screens/stock/leftovers_page.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace zelmora::testing {
namespace {

using namespace ui;

// weightInRoot says how many root units make up one of this unit: 1000 for "кг" with root "mi-g".
// A root names itself and weighs 1. Names are Cyrillic and need fromUtf8; the ids are plain ASCII.
std::shared_ptr<sales::MeasurementItem> unit(const char* id, const char* name, const char* root, double weight) {
  auto u = std::make_shared<sales::MeasurementItem>();
  u->id = QString::fromLatin1(id);
  u->name = QString::fromUtf8(name);
  u->rootMeasurementItemId = QString::fromLatin1(root);
  u->weightInRoot = sales::Number(weight);
  return u;
}

// Adds a loaded warehouse list, a set of units and a window to the cloud fixture. Tests reach the
// page through open(), and time passes only when they drive the fake clock.
class LeftoversPageTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    // Warehouses and units are put into the state before any page exists, so open() can show the
    // cards without a load of its own.
    runVoidTask(state->loadWarehouses(info()));
    state->setMeasurementItems({unit("mi-g", "гр", "mi-g", 1), unit("mi-kg", "кг", "mi-g", 1000),
                                unit("mi-ml", "мл", "mi-ml", 1), unit("mi-l", "л", "mi-ml", 1000),
                                unit("mi-pcs", "шт", "mi-pcs", 1)});
  }
  void TearDown() override {
    // The page was built on a reference to the state, so the window goes before the base class
    // tears down.
    window.reset();
    // The palette belongs to the whole application; a dark one left behind would change the
    // colours in later tests.
    QGuiApplication::setPalette(QPalette());
    StockCloudTest::TearDown();
  }

  LeftoversPage* open(QSize size = {1000, 800}, const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    // The scope is attached to the window before the navigator and the page are built, so they are
    // created under the chosen language. Without a language the texts are the Russian ones the
    // other tests expect.
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size);
    auto* page = new LeftoversPage(*state);
    nav->push(page, {.name = QStringLiteral("leftovers")});
    settle();
    return page;
  }
  void settle(int turns = 5) { settleFakeClock(clock, turns); }
  void tap(QWidget* w, QPoint at = {}) {
    // A null point means the centre. QPoint(0, 0) is null as well, so this helper can't click a
    // widget's top left corner.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    settle(2);
  }
  bool loaded(WarehouseLeftoversWidget* card) {
    // Requires an object as report, so a card whose answer holds a null report never counts as
    // loaded; tests for that case wait for loading() alone.
    return advanceFakeClockUntil(clock, [card] { return !card->loading() && card->report().is_object(); });
  }
  // The names of the item rows the table shows.
  QStringList names(WarehouseLeftoversWidget* card) {
    QStringList out;
    const auto& rows = card->table()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The table mixes items, their moves and the "no moves" notice in one list of rows, so the
      // kind has to be checked. Cell 0 holds the item's name with its unit.
      if (rows[i].kind == LeftoversTable::RowKind::Item) out << card->table()->cells(i)[0];
    }
    return out;
  }
  QStringList moveCells(WarehouseLeftoversWidget* card) {
    QStringList out;
    const auto& rows = card->table()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Joining the cells with '|' lets a test check the title with startsWith and the quantity
      // with endsWith in one string.
      if (rows[i].kind == LeftoversTable::RowKind::Move) out << card->table()->cells(i).join(u'|');
    }
    return out;
  }
  // position counts items, not table rows: open moves push later items down, so the row is looked
  // up at each tap. The fatal assertion leaves only this helper; the calling test goes on.
  void tapChevron(WarehouseLeftoversWidget* card, int position) {
    const auto row = card->table()->itemRowOf(position);
    ASSERT_TRUE(row);
    tap(card->table(), card->table()->chevronRect(*row).center());
  }
  void shoot(const QString& name) {
    settle(3);
    saveScreenshot(window.get(), name);
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(LeftoversPageTest, TheTerminalListsItsOrganizationsWarehousesAndTheSettingsCardOpensThePage) {
  // Four warehouses are in the state but three cards are expected, so the page itself has to leave
  // out the one of the other organization.
  ASSERT_EQ(state->warehouses().size(), 4u) << "the other organization's warehouse is loaded too";
  auto* page = open();
  QStringList cards;
  for (auto* card : page->cards()) cards << card->nameLabel()->text();
  EXPECT_EQ(cards, (QStringList{"Склад кухни", "Склад бара", "Центральный склад"}));
  EXPECT_EQ(page->columns(), 2);
  for (auto* card : page->cards()) {
    EXPECT_FALSE(card->isOpen());
    EXPECT_FALSE(card->table()->isVisible());
  }
  EXPECT_EQ(requests("/warehouseLatestReport"), 0) << "nothing loads before a card opens";
  // The cards sit in rows of two, top-aligned.
  EXPECT_EQ(page->cards()[0]->y(), page->cards()[1]->y());
  // With two columns the third card starts the second row, below the first card.
  EXPECT_GT(page->cards()[2]->y(), page->cards()[0]->geometry().bottom());
  installBuiltInSettingsPages();
  EXPECT_TRUE(SettingsPageBuilders::has(QString::fromLatin1(kLeftoversPage)));
  // The built page has no parent, so the unique_ptr owns it.
  std::unique_ptr<QWidget> built(SettingsPageBuilders::build(QString::fromLatin1(kLeftoversPage), {*state}));
  EXPECT_TRUE(qobject_cast<LeftoversPage*>(built.get()));
  shoot(QStringLiteral("leftovers_closed_tablet"));
}

TEST_F(LeftoversPageTest, AnOpenCardShowsCountsFiltersSearchesAndMoves) {
  auto* page = open();
  auto* kitchen = page->card(QStringLiteral("demo-wh-kitchen"));
  tap(kitchen->header());
  EXPECT_EQ(page->openWarehouseId(), QStringLiteral("demo-wh-kitchen"));
  ASSERT_TRUE(loaded(kitchen));
  settle();
  EXPECT_TRUE(kitchen->kindSwitch()->isVisible());
  EXPECT_EQ(names(kitchen).size(), 7);
  // Картофель, Говядина, Сахар, Молоко, Сливки, Яйцо, Мука: 2 out, 0 to order, 5 normal, 0 over.
  QStringList pills;
  for (auto* pill : kitchen->levelPills()) pills << pill->labelText() + u' ' + pill->pillText();
  // Shares of seven items: 2 / 7 is 28.6 %, shown as 29, and 5 / 7 is 71.4 %, shown as 71.
  EXPECT_EQ(pills, (QStringList{"Закончилось 2 | 29%", "Заказать 0 | 0%", "В норме 5 | 71%", "Перетарено 0 | 0%"}));
  shoot(QStringLiteral("leftovers_open_tablet"));

  tap(kitchen->levelPills()[0]->button());
  EXPECT_EQ(kitchen->filter(), stock::LeftoverLevel::OutOfStock);
  EXPECT_EQ(names(kitchen), (QStringList{"Говядина (гр)", "Мука (гр)"}));
  EXPECT_EQ(kitchen->getFilteredItemsAmount(), 2);
  EXPECT_TRUE(kitchen->levelPills()[0]->active());
  shoot(QStringLiteral("leftovers_filter_tablet"));
  // The search narrows the filtered rows; the counts ignore both.
  page->menuBottom()->onSearchTextChanged(QStringLiteral("МУК"));
  settle();
  // The upper-case search text finds "Мука", so case is ignored, for Cyrillic too.
  EXPECT_EQ(names(kitchen), (QStringList{"Мука (гр)"}));
  EXPECT_EQ(kitchen->levelPills()[0]->pillText(), "2 | 29%");
  // Tapping the active pill removes the filter. The search text is independent of it and still
  // hides the other six items.
  tap(kitchen->levelPills()[0]->button());
  EXPECT_FALSE(kitchen->filter());
  EXPECT_EQ(names(kitchen), (QStringList{"Мука (гр)"}));
  page->menuBottom()->onSearchTextChanged(QString());
  settle();
  EXPECT_EQ(names(kitchen).size(), 7);

  // A row's moves, in the order received.
  tapChevron(kitchen, 0);
  EXPECT_TRUE(kitchen->isRowExpanded(0));
  // moves(0) stays empty until the answer arrives, so both the end of loading and a result are
  // waited for.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !kitchen->rowLoading(0) && kitchen->moves(0); }));
  settle();
  const QStringList moves = moveCells(kitchen);
  ASSERT_EQ(moves.size(), 11);
  EXPECT_TRUE(moves[0].startsWith(u"[Поставка] \n")) << moves[0].toStdString();
  EXPECT_TRUE(moves[0].endsWith(u"|+5000.00"));
  EXPECT_TRUE(moves[4].startsWith(u"[Продажа] Борщ\n")) << moves[4].toStdString();
  EXPECT_TRUE(moves[4].endsWith(u"|-150.00"));
  EXPECT_TRUE(moves[9].endsWith(u"|=12500.00")) << "a correction shows the counted quantity";
  EXPECT_TRUE(moves[10].startsWith(u"[] \n")) << "an unknown type has no label";
  // An item's moves follow directly below its own row, so the first one sits at the item's row + 1
  // and the eleventh at + 11.
  const auto firstMove = std::size_t(*kitchen->table()->itemRowOf(0) + 1);
  EXPECT_EQ(kitchen->table()->rowColor(firstMove), QColor::fromRgba(0xFF24AC5C));
  // The eleventh move has a type without a colour of its own and falls back to the normal text
  // colour, black under the default palette.
  EXPECT_EQ(kitchen->table()->rowColor(firstMove + 10), QColor(Qt::black));
  shoot(QStringLiteral("leftovers_moves_tablet"));
  // A row without moves says so.
  tapChevron(kitchen, 2);
  // An answer with no moves still sets moves(2), so this wait ends for an empty list as well.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return kitchen->moves(2); }));
  settle();
  const auto& rows = kitchen->table()->rows();
  const auto sugar = *kitchen->table()->itemRowOf(2);
  // Checked fatally because the next line would otherwise read past the end of the rows.
  ASSERT_LT(sugar + 1, rows.size());
  EXPECT_EQ(rows[sugar + 1].kind, LeftoversTable::RowKind::NoMoves);

  // A second card closes the first; its state stays.
  auto* bar = page->card(QStringLiteral("demo-wh-bar"));
  tap(bar->header());
  EXPECT_FALSE(kitchen->isOpen());
  EXPECT_TRUE(bar->isOpen());
  ASSERT_TRUE(loaded(bar));
  // Closing a card only hides it; its open rows are kept for the next time.
  EXPECT_TRUE(kitchen->isRowExpanded(0));
  tap(bar->header());
  EXPECT_FALSE(page->openWarehouseId());
}

TEST_F(LeftoversPageTest, OpeningAgainReloadsAndKeepsKindFilterAndOpenRowsByItem) {
  auto* page = open();
  auto* kitchen = page->card(QStringLiteral("demo-wh-kitchen"));
  tap(kitchen->header());
  ASSERT_TRUE(loaded(kitchen));
  tapChevron(kitchen, 0);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return kitchen->moves(0); }));
  kitchen->setKind(QStringLiteral("preparation"));
  settle();
  // Position 0 now holds a preparation. Open rows are remembered by item, so the potatoes' open
  // state must not show on it.
  EXPECT_FALSE(kitchen->isRowExpanded(0)) << "the preparation at that row is another item";
  EXPECT_TRUE(moveCells(kitchen).isEmpty());
  // Kind and filter are left at values other than the defaults, so that the checks after the
  // reload can tell "kept" from "reset".
  kitchen->tapFilter(stock::LeftoverLevel::Normal);
  tap(kitchen->header());  // closes
  EXPECT_EQ(requests("/warehouseLatestReport"), 1);

  // The next report lists the potatoes second: their moves follow them.
  Json report = standin::demo::readDataFile("stock.json")["reports"]["demo-wh-kitchen"];
  // Swapping the first two ingredients moves the potatoes from position 0 to 1, which separates
  // state kept by item from state kept by position.
  std::swap(report["ingredients"][0], report["ingredients"][1]);
  mobile.http().queue("POST", QStringLiteral("/warehouseLatestReport"),
                      standin::HttpAnswer::json(QByteArray::fromStdString(Json{{"statusCode", 200}, {"report", report}}.dump())));
  // Called directly instead of through a tap, because tap() advances the clock and the loading
  // state could be over before it is checked.
  kitchen->expandWarehouse();
  EXPECT_TRUE(kitchen->loading());
  kitchen->setKind(QStringLiteral("ingredient"));  // ignored while loading
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !kitchen->loading(); }));
  settle();
  EXPECT_EQ(requests("/warehouseLatestReport"), 2);
  EXPECT_EQ(kitchen->kind(), QStringLiteral("preparation"));
  EXPECT_EQ(kitchen->filter(), stock::LeftoverLevel::Normal);
  kitchen->setKind(QStringLiteral("ingredient"));
  // A second tap on the active level clears it. Under the filter for normal stock the beef, which
  // is out, would be hidden and the positions below would shift.
  kitchen->tapFilter(stock::LeftoverLevel::Normal);
  settle();
  EXPECT_FALSE(kitchen->isRowExpanded(0));
  EXPECT_TRUE(kitchen->isRowExpanded(1));
  EXPECT_EQ(names(kitchen)[1], QStringLiteral("Картофель (гр)"));
  EXPECT_EQ(moveCells(kitchen).size(), 11);
  // Beef is row 0 and has no open moves, so row 1 must be the potatoes' own row.
  EXPECT_EQ(kitchen->table()->rows()[1].kind, LeftoversTable::RowKind::Item) << "no moves under the beef";
}

TEST_F(LeftoversPageTest, ARowsMovesLoadOnceWhileLoadingAndAFailureReadsAsNoMoves) {
  auto* page = open();
  auto* kitchen = page->card(QStringLiteral("demo-wh-kitchen"));
  tap(kitchen->header());
  ASSERT_TRUE(loaded(kitchen));
  // The delay keeps the load pending through the taps below, and the status makes it fail in the
  // end.
  standin::stock::setStockFault(QStringLiteral("/warehouseMovesByIngredientId"), {.delayMs = 400, .status = 500});
  kitchen->expandRow(0);
  EXPECT_TRUE(kitchen->rowLoading(0));
  kitchen->expandRow(0);  // closed while loading
  kitchen->expandRow(0);  // and opened again: no second load
  // Opening, closing and opening again during one load must share that load, or a late second
  // answer could overwrite the first.
  EXPECT_EQ(kitchen->moveLoads(), 1);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !kitchen->rowLoading(0); }, 20, std::chrono::seconds(60)));
  settle();
  const auto row = *kitchen->table()->itemRowOf(0);
  // A failed load shows the same notice as an empty list; the row doesn't tell them apart.
  EXPECT_EQ(kitchen->table()->rows()[row + 1].kind, LeftoversTable::RowKind::NoMoves);
  EXPECT_EQ(kitchen->table()->cells(row + 1)[0], QStringLiteral("По данной позиции сегодня не было движений."));
}

TEST_F(LeftoversPageTest, KilogramsAsTheGramUnitConvertTheTableAndNoReportShowsZeros) {
  // The unit is stored before the page opens, so the table is built with it from the start.
  put("leftoversMeasurementItemId", "mi-kg");
  auto* page = open({420, 860});
  EXPECT_EQ(page->columns(), 1) << "a phone held upright";
  auto* kitchen = page->card(QStringLiteral("demo-wh-kitchen"));
  tap(kitchen->header());
  ASSERT_TRUE(loaded(kitchen));
  settle();
  const auto beef = *kitchen->table()->itemRowOf(1);
  // Grams are divided by the unit's weight of 1000, so 8000 reads "8.00" and 300 reads "0.30".
  EXPECT_EQ(kitchen->table()->cells(beef), (QStringList{"Говядина (кг)", "8.00", "2.50", "0.30"}));
  // The colour is worked out from the quantities as received; converting only the display keeps
  // levels and filter the same in every unit.
  EXPECT_EQ(kitchen->table()->rowColor(beef), QColor::fromRgba(0xFFFF3B30)) << "levels compare the raw grams";
  const auto eggs = *kitchen->table()->itemRowOf(5);
  EXPECT_EQ(kitchen->table()->cells(eggs)[0], QStringLiteral("Яйцо (шт)")) << "pieces are not converted";
  shoot(QStringLiteral("leftovers_open_phone"));

  // The central warehouse's long report.
  auto* store = page->card(QStringLiteral("demo-wh-store"));
  tap(store->header());
  ASSERT_TRUE(loaded(store));
  settle();
  // All 2000 items become rows, with no cut-off or paging of the table's contents.
  EXPECT_EQ(store->getFilteredItemsAmount(), 2000);
  EXPECT_EQ(store->table()->rows().size(), 2000u);

  mobile.http().queue("POST", QStringLiteral("/warehouseLatestReport"),
                      standin::HttpAnswer::json(R"({"statusCode":200,"report":null})"));
  auto* bar = page->card(QStringLiteral("demo-wh-bar"));
  tap(bar->header());
  // loaded() can't be used here: the report is null and never becomes an object, so the wait would
  // run out.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !bar->loading(); }));
  settle();
  for (auto* pill : bar->levelPills()) EXPECT_EQ(pill->pillText(), "0 | 0%");
  EXPECT_TRUE(bar->table()->rows().empty());
}

TEST_F(LeftoversPageTest, PicturesInEnglishAndInTheDarkAppearance) {
  // Set before open(), so that the page is built under the dark palette; TearDown puts the default
  // one back.
  QPalette dark = QGuiApplication::palette();
  dark.setColor(QPalette::Window, QColor::fromRgba(0xFF303030));
  QGuiApplication::setPalette(dark);
  auto* page = open({1000, 800}, "en");
  EXPECT_EQ(page->cards().size(), 3u);
  auto* kitchen = page->card(QStringLiteral("demo-wh-kitchen"));
  tap(kitchen->header());
  ASSERT_TRUE(loaded(kitchen));
  // Filters to normal stock. The potatoes are normal and come first, so position 0 is still
  // theirs.
  tap(kitchen->levelPills()[2]->button());
  tapChevron(kitchen, 0);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return kitchen->moves(0); }));
  EXPECT_EQ(kitchen->levelPills()[2]->labelText(), QStringLiteral("OK"));
  shoot(QStringLiteral("leftovers_dark_en"));
  const auto firstMove = std::size_t(*kitchen->table()->itemRowOf(0) + 1);
  // The same eleventh move that is black in the light look: the fallback follows the palette and
  // isn't a fixed colour.
  EXPECT_EQ(kitchen->table()->rowColor(firstMove + 10), QColor(Qt::white)) << "the normal text colour of the dark look";
}

}  // namespace
}  // namespace zelmora::testing
