// The stop-list tab against the cloud stand-in: which organization it edits,
// its three groups in both layouts, the search and stop-list mode, the
// switches that wait for the cloud and put a refused value back, and the
// expiry lines of the product rows.

#include "stock/stock_cloud_fixture.h"

#include "cloud/catalog_endpoints.h"
#include "components/availability/goods_item.h"
#include "components/dialog_manager.h"
#include "components/menu_bottom_liquid.h"
#include "components/navigator.h"
#include "components/product_expiry_pills.h"
#include "components/simple_glass.h"
#include "components/windowed_rows.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/organization.h"
#include "records/product.h"
#include "records/product_category.h"
#include "screens/goods_availability/goods_availability_page.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/notice_areas.h"
#include "support/paint_counter.h"
#include "support/screenshot.h"
#include "utils/sales_report_time.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>

#include <map>

namespace zelmora::testing {
namespace {

using namespace ui;

// Serves as organization id, JSON key and map key alike, so a record and the assertion on it can't
// drift apart.
constexpr const char* org1 = "demo-org-1";

// Each test fills the state in SetUp(), opens one page through open() and then reads the page's
// data or its built row widgets. The state is changed directly, and settle() or the fake clock
// lets the page catch up before the next assertion.
class GoodsAvailabilityTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    // The clock is fixed before any record is read or page made, so every expiry in the tests is
    // an offset from noon UTC on 1 May 2024 and gives the same wall time on each run.
    clock.setNowUs(DateTime::utc(2024, 5, 1, 12, 0, 0).microsecondsSinceEpoch());
    auto o1 = std::make_shared<sales::Organization>();
    o1->id = QString::fromLatin1(org1);
    o1->spotName = QStringLiteral("Демо-кафе");
    o1->timezone = QStringLiteral("Europe/Moscow");
    auto o2 = std::make_shared<sales::Organization>();
    o2->id = QStringLiteral("demo-org-2");
    o2->spotName = QStringLiteral("Демо-бар");
    // The order counts: the tests select by index, 0 for org1 and 1 for demo-org-2.
    state->setOrganizations({o1, o2});
    const standin::CatalogCloud menu = standin::CatalogCloud::demo();
    standin::CatalogCloud copy = menu;
    sales::ProductList products;
    // Every record is parsed with its own _id as the second argument; product("prod-10") and the
    // like rely on finding it by that id.
    for (const Json& p : copy.items(QStringLiteral("products"))) {
      products.push_back(sales::Product::fromJson(p, qs(p["_id"].get<std::string>())));
    }
    sales::ModifierList modifiers;
    for (const Json& m : copy.items(QStringLiteral("modifiers"))) {
      modifiers.push_back(sales::Modifier::fromJson(m, qs(m["_id"].get<std::string>())));
    }
    // CategoryList is declared further down in the class. That works because member function
    // bodies are compiled as if they stood after the whole class.
    CategoryList categories;
    for (const Json& c : copy.list(QStringLiteral("categories"))) {
      categories.push_back(sales::ProductCategory::fromJson(c, qs(c["_id"].get<std::string>())));
    }
    // All three lists are in the state before a test opens a page, so the first build already has
    // its rows.
    state->setCategories(categories);
    state->setProducts(products);
    state->setModifiers(modifiers);
  }
  // The order matters. DialogManager lets go of the navigator before the window holding it is
  // destroyed, and the window with its page goes before the base class tears down the state the
  // page refers to. The palette belongs to the whole application, so the dark one would otherwise
  // reach later tests.
  void TearDown() override {
    DialogManager::setNavigator(nullptr);
    window.reset();
    QGuiApplication::setPalette(QPalette());
    StockCloudTest::TearDown();
  }
  using CategoryList = std::vector<std::shared_ptr<sales::ProductCategory>>;

  // Builds a new window around a navigator, pushes the page as a route and settles, so the caller
  // gets a page with its rows built. A second call replaces the window, and pointers to the
  // earlier page or its rows are then invalid.
  GoodsAvailabilityPage* open(QSize size = {1100, 800}, const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    // The scope is a child of the window and is deleted with it. Without a language no scope is
    // made, and the texts come out in Russian, as most assertions expect.
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    // DialogManager gets the same navigator that is kept in nav, so a dialog the page raises
    // becomes the top route there and dialogMessage() can read it.
    auto [host, n] = showNavigatorWindow(*window, size, [](Navigator* nav) { DialogManager::setNavigator(nav); });
    nav = n;
    auto* page = new GoodsAvailabilityPage(*state, nullptr);
    nav->push(page, {.name = QStringLiteral("availability")});
    settle();
    return page;
  }
  void settle(int turns = 5) { settleFakeClock(clock, turns); }
  // An empty result means no message dialog is on top: no navigator, another kind of route, no
  // content or no label. The waits below poll for a non-empty text.
  QString dialogMessage() const {
    Route* r = nav ? nav->top() : nullptr;
    if (!r || r->kind() != RouteKind::Dialog || !r->content()) return {};
    auto* l = r->content()->findChild<QLabel*>(QStringLiteral("dialogMessage"));
    return l ? l->text() : QString();
  }
  std::shared_ptr<sales::Product> product(const char* realId) { return state->getProductByRealId(QString::fromLatin1(realId)); }
  // A product without a map, or without an entry for the organization, counts as not available.
  // The contains() check comes first, so [] is reached only for a key that exists.
  bool availableIn(const sales::Product& p, const char* organizationId) {
    return p.availableMap && p.availableMap->contains(organizationId) && (*p.availableMap)[organizationId] == true;
  }
  // Reads the page's data and not its widgets, so products scrolled out of view are listed too.
  // Group 0 is online availability, 1 the other recipes; modifiers, group 2, come from
  // shownModifiers().
  QStringList productNames(GoodsAvailabilityPage* page, int group) {
    QStringList out;
    for (const auto& p : page->groupProducts(group)) out << p->name;
    return out;
  }
  // Looks only among the rows built right now, so a product out of view gives nullptr; callers
  // assert the result before using it. Text rows fail the cast and are passed over. Look a row up
  // again after a repaint, since the widget may have been replaced.
  GoodsItem* row(GoodsAvailabilityPage* page, int group, const QString& name) {
    for (const auto& [index, w] : page->groupList(group)->builtRows()) {
      if (auto* item = qobject_cast<GoodsItem*>(w); item && item->product()->name == name) return item;
    }
    return nullptr;
  }
  // Settles first so that pending changes are in the picture.
  void shoot(const QString& name) {
    settle(3);
    saveScreenshot(window.get(), name);
  }

  // Owns everything open() builds; nav below only points into it and stays null in a test that
  // makes its window by hand.
  std::unique_ptr<QWidget> window;
  Navigator* nav = nullptr;
};

TEST_F(GoodsAvailabilityTest, ATerminalWithoutTheFlagShowsItsOwnOrganizationInThreeColumns) {
  // Index 1 is demo-org-2, yet the page must show org1: without the flag the shared selection has
  // no say.
  state->setSelectedOrganizationIndex(1);
  auto* page = open();
  ASSERT_TRUE(page->organization());
  EXPECT_EQ(page->organization()->id, QString::fromLatin1(org1));
  EXPECT_FALSE(GoodsAvailabilityPage::showsOrganizationSwitch(*state));
  EXPECT_EQ(page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle")), nullptr);
  EXPECT_NE(page->menuBottom()->toggleNamed(QStringLiteral("stopListToggle")), nullptr);
  EXPECT_FALSE(page->phoneLayout());
  EXPECT_FALSE(page->showsNotFound());
  EXPECT_EQ(page->groupTitle(0)->text(), QStringLiteral("Онлайн-наличие"));
  EXPECT_EQ(page->groupTitle(1)->text(), QStringLiteral("Остальные техкарты"));
  EXPECT_EQ(page->groupTitle(2)->text(), QStringLiteral("Модификаторы"));
  EXPECT_EQ(productNames(page, 0), (QStringList{"Круассан"}));
  // With the croissant of the first group this makes 42 products, so none is lost between the
  // groups.
  EXPECT_EQ(productNames(page, 1).size(), 41) << "every other product of the organization";
  // Groups by order, the one without an order last.
  QStringList groups;
  for (const auto& g : page->shownModifiers()) groups << g->name;
  EXPECT_EQ(groups.front(), QStringLiteral("Размер"));
  EXPECT_EQ(groups.back(), QStringLiteral("Заправка"));
  // The restricted product shows its quantity and no switch.
  GoodsItem* croissant = row(page, 0, QStringLiteral("Круассан"));
  ASSERT_TRUE(croissant);
  EXPECT_EQ(croissant->availabilitySwitch(), nullptr);
  ASSERT_TRUE(croissant->quantityLabel());
  EXPECT_FALSE(croissant->quantityLabel()->text().isEmpty());
  shoot(QStringLiteral("stop_list_tablet"));

  // With the flag the terminal edits the organization of the switch, single ones only.
  runVoidTask(state->setTerminalCanEditAvailabilityForAllOrganizations(true));
  state->setSelectedOrganizationIndex(1);
  // The terminal's own organization is cleared, which leaves the selected index to decide. The
  // index 1 that was ignored above now gives demo-org-2.
  put("terminalOrganization", Json());
  // The page stays open: this notice alone has to make it take up the flag, the organization and
  // the additional toggle.
  state->notify();
  settle();
  EXPECT_TRUE(GoodsAvailabilityPage::showsOrganizationSwitch(*state));
  ASSERT_TRUE(page->organization());
  EXPECT_EQ(page->organization()->id, QStringLiteral("demo-org-2"));
  EXPECT_NE(page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle")), nullptr);
  EXPECT_FALSE(page->menuBottom()->options().allowAllOrganizations);
}

// The home makes every tab's page at once; a tab never opened must not move the
// organization the other tabs share (their "all organizations" included).
TEST_F(GoodsAvailabilityTest, AHiddenTabLeavesTheSharedOrganizationUntilItIsShown) {
  // A staff member signed in by phone, all organizations chosen on another tab.
  put("terminalToken", Json());
  put("terminalOrganization", Json());
  put("staffToken", "staff-token");
  state->setSelectedOrganizationIndex(std::nullopt);
  // Built by hand instead of through open(), because the page must start hidden. A stacked layout
  // shows the first widget added to it, here the empty one, so the page waits behind it like an
  // unopened tab.
  window = std::make_unique<QWidget>();
  auto* tabs = new QStackedLayout(window.get());
  tabs->addWidget(new QWidget);
  auto* page = new GoodsAvailabilityPage(*state, nullptr);
  tabs->addWidget(page);
  window->resize(1100, 800);
  window->show();
  // The notice is sent while the page is hidden. Afterwards the shared selection is still empty,
  // and the null menuBottom() shows that the page has not built its contents yet.
  state->notify();
  settle();
  EXPECT_EQ(state->selectedOrganizationIndex(), std::nullopt);
  EXPECT_EQ(page->menuBottom(), nullptr);

  tabs->setCurrentWidget(page);
  settle();
  // Showing the page turns \"all organizations\" into the first one, because the stop-list edits a
  // single organization at a time.
  EXPECT_EQ(state->selectedOrganizationIndex(), 0);
  ASSERT_NE(page->menuBottom(), nullptr);
  EXPECT_TRUE(page->menuBottom()->isVisible());
  EXPECT_NE(page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle")), nullptr);
  ASSERT_TRUE(page->organization());
  EXPECT_EQ(page->organization()->id, QString::fromLatin1(org1));
}

TEST_F(GoodsAvailabilityTest, ASwitchPostsTheProductAndStopListModeListsWhatIsOff) {
  auto* page = open();
  GoodsItem* borscht = row(page, 1, QStringLiteral("Блины с маслом"));
  ASSERT_TRUE(borscht);
  ASSERT_TRUE(borscht->availabilitySwitch()->isChecked());
  QTest::mouseClick(borscht->availabilitySwitch(), Qt::LeftButton);
  // Checked straight after the click, with no settle and no clock step, so the record must change
  // before the cloud has answered.
  EXPECT_FALSE(availableIn(*product("prod-10"), org1)) << "the value changes at once";
  // Both conditions are needed: the request is counted when it arrives, while the edit still runs
  // until its answer has been handled.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return requests("/product") == 1 && !borscht->editRunning(); }));
  const auto posted = mobile.http().requestsTo(QStringLiteral("/product"));
  const Json body = Json::parse(posted[0].body.toStdString());
  EXPECT_EQ(body["organizationId"], org1);
  EXPECT_EQ(body["product"]["availableMap"][org1], false);
  settle();
  // Checked again after the answer, since an accepted value must not be put back.
  EXPECT_FALSE(availableIn(*product("prod-10"), org1));

  GlassPill* stopList = page->menuBottom()->toggleNamed(QStringLiteral("stopListToggle"));
  ASSERT_TRUE(stopList);
  QTest::mouseClick(stopList, Qt::LeftButton);
  settle();
  EXPECT_TRUE(page->stopListOnly());
  // Exactly one row, the product just switched off. The croissant is not off, so the first group
  // has no products in this mode.
  EXPECT_EQ(productNames(page, 1), (QStringList{"Блины с маслом"}));
  EXPECT_TRUE(productNames(page, 0).isEmpty());
  shoot(QStringLiteral("stop_list_mode_tablet"));
  // Switched back on, it drops out of the stop-list at the next repaint.
  GoodsItem* off = row(page, 1, QStringLiteral("Блины с маслом"));
  ASSERT_TRUE(off);
  QTest::mouseClick(off->availabilitySwitch(), Qt::LeftButton);
  // The count runs on from the first click, so the second post makes it 2.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return requests("/product") == 2; }));
  settle();
  EXPECT_TRUE(productNames(page, 1).isEmpty());
  EXPECT_TRUE(availableIn(*product("prod-10"), org1));
}

// The page hears the catalog, the organizations, the session and the staff only; a notice of one
// of them that changes no row keeps every row built (products, modifier groups, texts) the same
// object, paints none and leaves the lists where they were scrolled, searched or not.
TEST_F(GoodsAvailabilityTest, ANoticeThatChangesNoRowKeepsTheRowsWhereTheyWere) {
  // One run of the loop: the search text and the mode. The three cases cover plain rows, searched
  // rows and, as nothing is off in the third, the text rows of an empty stop-list.
  struct Case {
    const char* search;
    bool stopListOnly;
  };
  const Case cases[] = {{"", false}, {"а", false}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + (c.stopListOnly ? " stop list" : ""));
    // Every case opens a window of its own, so neither the scroll position nor the rows of one
    // case reach the next.
    auto* page = open();
    page->setSearchText(QString::fromUtf8(c.search));
    page->setStopListOnly(c.stopListOnly);
    settle();
    // QPointer turns null when its widget is deleted. A rebuilt row therefore fails the comparison
    // below even if the new widget lands at the old address, which a raw pointer could miss.
    std::vector<std::map<int, QPointer<QWidget>>> built(3);
    std::vector<int> scrolled(3);
    zelmora::testing::PaintCounter paints;
    for (int g = 0; g < 3; ++g) {
      // Scrolling to the middle builds other rows, hence the settle before they are recorded. The
      // position is read back afterwards, so a shift caused by that building belongs to the
      // starting point. A list that fits its view simply stays at 0.
      WindowedRows* list = page->groupList(g);
      list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
      settle();
      scrolled[std::size_t(g)] = list->verticalScrollBar()->value();
      for (const auto& [index, w] : list->builtRows()) {
        built[std::size_t(g)][index] = w;
        paints.watch(w);
      }
      // With no rows recorded the comparisons below would pass without checking anything.
      ASSERT_FALSE(built[std::size_t(g)].empty()) << g;
    }
    // Paints still owed from the scrolling are done first and then reset to zero, so only those
    // caused by the notices are counted.
    settle();
    paints.reset();
    // Only this call and a settle stand between the reset and the count, so any paint counted
    // comes from a notice sent here.
    EXPECT_EQ(zelmora::testing::areasHeard(*state, page), (QStringList{"session", "references", "catalog", "staff"}));
    settle();
    EXPECT_EQ(paints.total(), 0);
    for (int g = 0; g < 3; ++g) {
      WindowedRows* list = page->groupList(g);
      EXPECT_EQ(list->verticalScrollBar()->value(), scrolled[std::size_t(g)]) << g;
      // The sizes are compared first, so a dropped row is noticed. A row at an index not recorded
      // before gets a null pointer from the map and fails as well.
      ASSERT_EQ(list->builtRows().size(), built[std::size_t(g)].size()) << g;
      for (const auto& [index, w] : list->builtRows()) EXPECT_EQ(w, built[std::size_t(g)][index].data()) << g << " row " << index;
    }
  }
}

TEST_F(GoodsAvailabilityTest, ARefusedSwitchGoesBackAndShowsTheMessage) {
  auto* page = open();
  GoodsItem* item = row(page, 1, QStringLiteral("Блины с маслом"));
  ASSERT_TRUE(item);
  // Queued before the click, so that the post it causes is the one answered with 403.
  mobile.http().queue("POST", QStringLiteral("/product"), standin::HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403));
  QTest::mouseClick(item->availabilitySwitch(), Qt::LeftButton);
  // The switch shows the new value while the request is under way; the way back comes only with
  // the refusal.
  EXPECT_FALSE(item->availabilitySwitch()->isChecked());
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !dialogMessage().isEmpty(); }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось изменить доступность товара"));
  EXPECT_TRUE(availableIn(*product("prod-10"), org1)) << "the refused value is put back";
  // Looked up anew, because putting the value back may have replaced the row.
  GoodsItem* shown = row(page, 1, QStringLiteral("Блины с маслом"));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->availabilitySwitch()->isChecked());
  shoot(QStringLiteral("stop_list_refused"));

  // An option's switch goes the same way.
  nav->pop();
  // With the first dialog popped, dialogMessage() is empty again. Left open, it would end the next
  // wait at once with the old text.
  settle();
  // Finds the built row of one modifier group by its name; null when that row is not built.
  auto* size = [&]() -> ModifierGoodsItem* {
    for (const auto& [i, w] : page->groupList(2)->builtRows())
      if (auto* m = qobject_cast<ModifierGoodsItem*>(w); m && m->group()->name == u"Размер") return m;
    return nullptr;
  }();
  ASSERT_TRUE(size);
  // The starting value is remembered instead of assumed, so the check at the end holds whether the
  // option was on or off.
  const bool before = size->optionSwitch(0)->isChecked();
  mobile.http().queue("POST", QStringLiteral("/modifier"), standin::HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403));
  QTest::mouseClick(size->optionSwitch(0), Qt::LeftButton);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !dialogMessage().isEmpty(); }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось изменить доступность модификатора"));
  const Json posted = Json::parse(mobile.http().requestsTo(QStringLiteral("/modifier"))[0].body.toStdString());
  // One option was clicked, but both are posted: the request carries the group as a unit.
  EXPECT_EQ(posted["modifier"]["options"].size(), 2u) << "the whole group";
  settle();
  // Read from the state and not from the switch, so the record itself must be restored. A missing
  // entry counts as off.
  const auto& option = *state->getModifierById(QStringLiteral("mod-size"))->options[0];
  EXPECT_EQ(option.availableMap->value(org1, false), before);
}

TEST_F(GoodsAvailabilityTest, SearchAndStopListModeChooseTheRows) {
  auto* page = open();
  // A group's name lists every option; an option's name only that option.
  page->setSearchText(QStringLiteral("сироп"));
  settle();
  ASSERT_EQ(page->shownModifiers().size(), 1u);
  EXPECT_EQ(page->shownModifiers()[0]->name, QStringLiteral("Сироп"));
  page->setSearchText(QStringLiteral("карам"));
  settle();
  ASSERT_EQ(page->shownModifiers().size(), 1u);
  const auto* syrups = qobject_cast<ModifierGoodsItem*>(page->groupList(2)->builtRow(0));
  ASSERT_TRUE(syrups);
  // The group stays in the list as soon as one of its options matches, but its row holds just that
  // option.
  EXPECT_EQ(syrups->options().size(), 1u);
  // Only a category's name: the not-found text while stop-list mode is off.
  const QString category = state->getProductCategoryNames(*product("prod-16")).value(0);
  // value(0) gives an empty string for a product without categories, and an empty search would not
  // test anything.
  ASSERT_FALSE(category.isEmpty());
  page->setSearchText(category);
  settle();
  EXPECT_TRUE(page->showsNotFound());
  EXPECT_EQ(page->notFoundLabel()->text(),
            QStringLiteral("Не найдено ни одного товара или модификатора, либо они ещё загружаются."));
  (*product("prod-16")->availableMap)[org1] = false;
  // The product was switched off in the record itself, with no request to the cloud. The search
  // text is still the category's name: it found nothing a moment ago and finds this product now,
  // so categories are searched in stop-list mode only.
  page->setStopListOnly(true);
  settle();
  EXPECT_FALSE(page->showsNotFound());
  EXPECT_EQ(productNames(page, 1), (QStringList{product("prod-16")->name}));
  // Nothing off: the text at the top of each group.
  (*product("prod-16")->availableMap)[org1] = true;
  // Stop-list mode is still on here, so clearing the search leaves three groups with nothing to
  // list. Each then has a label as its row 0.
  page->setSearchText(QString());
  settle();
  for (int g = 0; g < 3; ++g) {
    auto* text = qobject_cast<QLabel*>(page->groupList(g)->builtRow(0));
    ASSERT_TRUE(text) << g;
    EXPECT_EQ(text->text(), QStringLiteral("На стопе ничего нет! 🤓"));
  }
  // Before the organizations are loaded: the not-found text, also in stop-list mode.
  state->setOrganizations({});
  state->notify();
  settle();
  // The mode is on still, but without an organization the not-found text wins over the text for an
  // empty stop-list.
  EXPECT_TRUE(page->showsNotFound());
}

TEST_F(GoodsAvailabilityTest, OnAPhoneTheSectionsStartCollapsedAndStayAsLeft) {
  // A width of 400 gives the phone layout, while the default 1100 gives the three columns.
  auto* page = open({400, 860});
  EXPECT_TRUE(page->phoneLayout());
  for (int g = 0; g < 3; ++g) {
    EXPECT_FALSE(page->sectionExpanded(g));
    EXPECT_FALSE(page->groupList(g)->isVisible());
  }
  shoot(QStringLiteral("stop_list_phone_collapsed"));
  QTest::mouseClick(page->sectionHeader(1), Qt::LeftButton);
  settle();
  EXPECT_TRUE(page->sectionExpanded(1));
  EXPECT_TRUE(page->groupList(1)->isVisible());
  // 860 * 0.52 is 447.2, cut to 447, so an open section takes about half of the window. The floor
  // of 260 takes over for windows lower than 500.
  EXPECT_EQ(page->groupList(1)->height(), std::max(int(860 * 0.52), 260));
  // The notice makes the page update itself; what the user opened must survive that.
  state->notify();
  settle();
  EXPECT_TRUE(page->sectionExpanded(1)) << "a repaint keeps the sections";
  GoodsItem* item = row(page, 1, QStringLiteral("Американо"));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->nameLabel()->font().pixelSize(), 12);
  shoot(QStringLiteral("stop_list_phone_section"));
}

TEST_F(GoodsAvailabilityTest, ExpiryLinesShowEveryColourAndOnlyRowsInViewAreBuilt) {
  auto salad = product("prod-12");
  const DateTime now = clock.nowUtc();
  // Hours from now as an ISO time, negative for the past. Two hours are 7,200,000,000
  // microseconds, too many for a 32-bit int, hence qint64.
  auto at = [&](double hours) { return u8(now.addMicroseconds(qint64(hours * 3600e6)).toIso8601()); };
  (*salad->expiryBatchesPerOrganization)[org1] = Json::array(
      {Json{{"ingredientId", "ing-tomato"}, {"ingredientName", "Томаты"}, {"quantity", 3}, {"measurementName", "кг"},
            {"expiresAt", at(30)}},
       Json{{"ingredientId", "ing-cucumber"}, {"ingredientName", "Огурцы"}, {"quantity", 1.5}, {"measurementName", "кг"},
            {"expiresAt", at(2)}},
       Json{{"ingredientId", "ing-cheese"}, {"ingredientName", "Сыр"}, {"quantity", 0.8}, {"measurementName", "кг"},
            {"expiresAt", at(-1)}},
       Json{{"ingredientId", "ing-oil"}, {"ingredientName", "Масло"}, {"quantity", 2}, {"measurementName", "л"}}});
  state->notify();
  auto* page = open();
  page->setSearchText(QStringLiteral("греческ"));
  settle();
  GoodsItem* item = row(page, 1, salad->name);
  ASSERT_TRUE(item);
  ProductExpiryPills* lines = item->expiryLines();
  ASSERT_EQ(lines->form(), ProductExpiryPills::Form::TextLines);
  const DateTime tomato = now.addMicroseconds(qint64(30 * 3600e6));
  // The line shows the organization's local time. Noon UTC plus 30 hours is 18:00 on 2 May, 21:00
  // in Moscow, so the expected text is \"3 кг · Годен до 21:00, 02.05.24\".
  const DateTime moscow = salesReportTime(tomato, QStringLiteral("Europe/Moscow"));
  EXPECT_EQ(lines->textLines()[0], QStringLiteral("3 кг · Годен до %1:%2, %3.%4.24")
                                       .arg(moscow.hour(), 2, 10, QLatin1Char('0'))
                                       .arg(moscow.minute(), 2, 10, QLatin1Char('0'))
                                       .arg(moscow.day(), 2, 10, QLatin1Char('0'))
                                       .arg(moscow.month(), 2, 10, QLatin1Char('0')));
  EXPECT_TRUE(lines->textLines()[1].startsWith(u"1,5 кг · Годен до "));
  EXPECT_EQ(lines->textLines()[2], QStringLiteral("0,8 кг · Срок годности истёк!"));
  EXPECT_EQ(lines->textLines()[3], QStringLiteral("2 л · Срок годности неизвестен"));
  const std::vector<QColor> colors = lines->textLineColors();
  // In the order of the batches: green with 30 hours left, amber with 2, red an hour past the
  // expiry and grey without a date.
  EXPECT_EQ(colors, (std::vector<QColor>{QColor::fromRgba(0xFF4CAF50), QColor::fromRgba(0xFFFF8F00),
                                         QColor::fromRgba(0xFFF44336), QColor::fromRgba(0xFF9E9E9E)}))
      << "amber reads darker on the light look";
  // The row grows with its expiry lines, so the height is asked for with the four batches set
  // above.
  EXPECT_EQ(item->height(), GoodsItem::rowHeight({false, false}, 4));
  shoot(QStringLiteral("stop_list_expiry_lines"));
  // The amber line turns red at its expiry plus 1 ms, on its own.
  const DateTime cucumber = now.addMicroseconds(qint64(2 * 3600e6));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The step is measured from the clock's present reading and not taken as two full hours, since
  // the clock may have moved since now was read. It ends exactly at the expiry, where the line is
  // still amber.
  clock.advanceMs(cucumber.differenceUs(clock.nowUtc()) / 1000);
  EXPECT_EQ(lines->textLineColors()[1], QColor::fromRgba(0xFFFF8F00));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // One more millisecond and no notice: the line has to change colour through a timer of its own.
  clock.advanceMs(1);
  EXPECT_EQ(lines->textLineColors()[1], QColor::fromRgba(0xFFF44336));

  // 5,000 products: only the rows in view are built, and only they hold timers.
  sales::ProductList many;
  // The expiries run from 10 to 5009 hours ahead, so every product has a date still to come and
  // could hold a timer if its row were built.
  for (int i = 0; i < 5000; ++i) {
    Json p = standin::CatalogCloud::generatedProduct(i, QStringLiteral("demo"));
    p["organizations"] = Json::array({org1});
    p["availableMap"] = Json{{org1, true}};
    p["expiryBatchesPerOrganization"] = Json{{org1, Json::array({Json{{"ingredientId", "ing1"}, {"quantity", 1},
                                                                      {"measurementName", "кг"}, {"expiresAt", at(10 + i)}}})}};
    many.push_back(sales::Product::fromJson(p, qs(p["_id"].get<std::string>())));
  }
  state->setProducts(many);
  page->setSearchText(QString());
  settle();
  // The data holds all 5,000 products; the bounds below apply to the widgets alone.
  EXPECT_EQ(page->groupProducts(1).size(), 5000u);
  const auto built = page->groupList(1)->builtRows().size();
  EXPECT_GT(built, 5u);
  EXPECT_LT(built, 40u);
  EXPECT_LT(clock.pendingTimers(), 60) << "no timer for a row out of view";

  // Scrolled half-way, the rows in view are there before the frame is drawn: no gap to pop in.
  WindowedRows* list = page->groupList(1);
  // No settle follows on purpose: the rows must be in place as soon as the scroll bar has moved.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
  const int top = list->verticalScrollBar()->value();
  const int bottom = top + list->viewport()->height();
  // The first pixel below the rows seen so far, or -1 before the first one. The walk needs the
  // rows in index order, as each must begin one spacing below the last.
  int covered = -1;
  for (const auto& [index, w] : list->builtRows()) {
    const QRect r = w->geometry();
    if (covered >= 0) {
      EXPECT_EQ(r.top(), covered + WindowedRows::spacing) << "row " << index;
    } else {
      // Row geometry is compared in scrolled content coordinates: the first row has to start at or
      // above the view's top, and the last one to reach its bottom.
      EXPECT_LE(r.top(), top);
    }
    // QRect::bottom() is the last pixel inside: a row at 100 with a height of 50 has bottom 149,
    // so the next free pixel is 150.
    covered = r.bottom() + 1;
  }
  EXPECT_GE(covered, bottom);
  shoot(QStringLiteral("stop_list_half_way"));
}

TEST_F(GoodsAvailabilityTest, PicturesInEnglishAndInTheDarkAppearance) {
  // The palette is set before the page is opened, so that the page is built with the dark window
  // colour. TearDown() puts the default back.
  QPalette dark = QGuiApplication::palette();
  dark.setColor(QPalette::Window, QColor::fromRgba(0xFF303030));
  QGuiApplication::setPalette(dark);
  auto* page = open({1100, 800}, "en");
  EXPECT_EQ(page->groupTitle(1)->text(), QStringLiteral("Other recipes"));
  shoot(QStringLiteral("stop_list_tablet_dark_en"));
}

}  // namespace
}  // namespace zelmora::testing
