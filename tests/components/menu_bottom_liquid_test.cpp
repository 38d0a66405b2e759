// The bottom bar of list pages on a page of a real window: its toggles, its
// pickers, its search field and its lift above the on-screen keyboard.

#include "components/long_list_selector.h"
#include "components/menu_bottom_liquid.h"
#include "components/simple_glass.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/staff_member.h"
#include "support/notice_areas.h"
#include "support/screenshot.h"
#include "tests/components/bars_fixture.h"

#include <QLabel>

#include <algorithm>
#include <QPointer>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::saveScreenshot;

// Builds the bar inside a page of a real window, taps its toggles or calls its keyboard handlers,
// and checks the labels, the shared state and the margins that follow. The build helper replaces
// the page's callbacks with recorders, so each test can see how often the page was told of a
// change and with what value. The state belongs to the fixture and outlives a bar: a test that
// needs a second bar resets the window and settles first, and the new bar starts from whatever the
// state then holds. Pickers open as sheets on the top route and are found there.
class MenuBottomLiquidTest : public BarsFixture {
 protected:
  void SetUp() override {
    BarsFixture::SetUp();
    // The three names give the initials КН, Б and С, so each organization can be told from the
    // label alone. Their ids are org0, org1 and org2.
    setOrganizations({QStringLiteral("Кафе на Набережной"), QStringLiteral("Бар"), QStringLiteral("Сад")});
  }

  MenuBottomLiquid* build(MenuBottomLiquidOptions options, QSize size = {400, 800}) {
    // These five callbacks are overwritten, so setting them in the options passed by a test has no
    // effect.
    options.onOrganizationChanged = [this] { ++organizationChanges; };
    options.onSearchChanged = [this](const QString& text) { searches.push_back(text); };
    options.onFinanceModuleChanged = [this] { ++financeChanges; };
    options.onStaffMemberChanged = [this] { ++staffChanges; };
    options.onHallChanged = [this](std::optional<QString> id) { halls.push_back(id); };
    // The bar is made before the page and its window exist. Whatever it takes from the window's
    // size can only settle after that, which some tests below have to allow for.
    bar = new MenuBottomLiquid(*state, std::move(options));
    showPage(size, nullptr, bar);
    return bar;
  }
  QStringList order() const {
    QStringList out;
    // Left to right, as laid out.
    QList<QWidget*> items;
    for (GlassPill* t : bar->toggles()) items.push_back(t);
    if (bar->searchPanel() && bar->searchPanel()->isVisible()) items.push_back(bar->searchPanel());
    // The order is taken from the positions on the screen, not from the order in which the bar
    // lists its toggles. The search panel is no toggle and joins the comparison only while it is
    // visible.
    std::sort(items.begin(), items.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (QWidget* w : items) out.push_back(w->objectName());
    return out;
  }
  QString label(const char* name) const {
    GlassPill* t = bar->toggleNamed(QString::fromLatin1(name));
    return t ? t->shownText() : QStringLiteral("<none>");
  }
  void addStaff(const QString& id, const QString& name) {
    auto m = std::make_shared<sales::StaffMember>();
    m->id = id;
    m->name = name;
    // Takes the current list, adds to it and sets it again as a whole, so the change goes through
    // the state's setter and earlier members are kept.
    auto list = state->staffMembers();
    list.push_back(m);
    state->setStaffMembers(list);
  }
  LongIngredientListSelectorModalBodyWidget* openSheet() {
    // Null when no sheet is on top, so callers assert the result before they use it.
    return nav->top() ? nav->top()->content()->findChild<LongIngredientListSelectorModalBodyWidget*>() : nullptr;
  }

  MenuBottomLiquid* bar = nullptr;
  int organizationChanges = 0;
  int financeChanges = 0;
  int staffChanges = 0;
  QStringList searches;
  QList<std::optional<QString>> halls;
};

TEST_F(MenuBottomLiquidTest, TheOrganizationToggleCyclesWithAndWithoutAllOrganizations) {
  build({.showOrganization = true});
  // Aligned to 0 without a notice when the bar was made.
  EXPECT_EQ(state->selectedOrganizationIndex(), 0);
  EXPECT_EQ(label("organizationToggle"), QStringLiteral("КН"));
  QList<std::optional<int>> seen;
  QStringList shown;
  for (int i = 0; i < 3; ++i) {
    tap(bar->toggleNamed(QStringLiteral("organizationToggle")));
    seen.push_back(state->selectedOrganizationIndex());
    shown.push_back(label("organizationToggle"));
  }
  // The first tap starts from index 0, so three taps pass 1 and 2 and come back to 0.
  EXPECT_EQ(seen, (QList<std::optional<int>>{1, 2, 0}));
  EXPECT_EQ(shown, (QStringList{"Б", "С", "КН"}));
  EXPECT_EQ(organizationChanges, 3);

  // The first window has to be gone before the second bar is built, or two bars would act on the
  // same state.
  window.reset();
  settle();
  // Set before the bar is made, because making it may align the index: the bar above moved it to
  // 0, while this one has to leave the empty index alone.
  state->setSelectedOrganizationIndex(std::nullopt);
  build({.showOrganization = true, .allowAllOrganizations = true});
  EXPECT_EQ(state->selectedOrganizationIndex(), std::nullopt);  // all organizations stay chosen
  EXPECT_EQ(label("organizationToggle"), QStringLiteral("ВСЕ"));
  seen.clear();
  shown.clear();
  // One tap more than there are organizations, because the choice of all of them is a stop of its
  // own.
  for (int i = 0; i < 4; ++i) {
    tap(bar->toggleNamed(QStringLiteral("organizationToggle")));
    seen.push_back(state->selectedOrganizationIndex());
    shown.push_back(label("organizationToggle"));
  }
  EXPECT_EQ(seen, (QList<std::optional<int>>{0, 1, 2, std::nullopt}));
  EXPECT_EQ(shown, (QStringList{"КН", "Б", "С", "ВСЕ"}));
}

TEST_F(MenuBottomLiquidTest, ABarOfATerminalFollowsItsOrganizationQuietly) {
  store::Box& info = *store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
  // Both values are stored before the bar exists, since it picks the terminal's organization while
  // it is being made.
  zelmora::testing::runVoidTask(info.safePut(QStringLiteral("terminalToken"), store::Value(QStringLiteral("t"))));
  zelmora::testing::runVoidTask(
      info.safePut(QStringLiteral("terminalOrganization"), store::Value(QStringLiteral("org2"))));
  int notices = 0;
  auto subscription = listen(*state, [&] { ++notices; });
  bar = new MenuBottomLiquid(*state, {.showOrganization = true});
  // Checked before the page is shown, so it is the constructor that moved the index to org2, and
  // it did so without a notice to listeners.
  EXPECT_EQ(state->selectedOrganizationIndex(), 2);
  EXPECT_EQ(notices, 0);
  showPage({400, 800}, nullptr, bar);
  // The toggle still moves the shared index; the label keeps the terminal's organization.
  tap(bar->toggleNamed(QStringLiteral("organizationToggle")));
  // From the last index, 2, the cycle wraps to 0.
  EXPECT_EQ(state->selectedOrganizationIndex(), 0);
  EXPECT_EQ(label("organizationToggle"), QStringLiteral("С"));
}

TEST_F(MenuBottomLiquidTest, ItemsStandInTheirOrderWithTheirLabels) {
  state->setSelectedFinanceModule(QStringLiteral("Кассовые смены"));
  // Written in lower case on purpose: initials skip words that begin with a lower-case letter, so
  // this name leads to an empty label further down.
  addStaff(QStringLiteral("s1"), QStringLiteral("иван петров"));
  build({.showOrganization = true, .showStaffMember = true, .showOpenChecksToggle = true, .showSearch = true,
         .showStopListToggle = true, .showViewToggle = true, .showFinanceModule = true},
        {1024, 768});
  // The toggles stand in a fixed order that does not follow the order of the options, with the
  // search between the list toggles and the filters.
  EXPECT_EQ(order(), (QStringList{"viewToggle", "stopListToggle", "bottomBarSearch", "organizationToggle",
                                  "financeToggle", "openChecksToggle", "staffToggle"}));
  EXPECT_EQ(label("viewToggle"), QStringLiteral("ЛИНИИ"));
  EXPECT_EQ(label("stopListToggle"), QStringLiteral("СТОП-ЛИСТ"));
  EXPECT_EQ(label("financeToggle"), QStringLiteral("CМЕНЫ"));
  EXPECT_EQ(label("openChecksToggle"), QStringLiteral("ВСЕ"));
  // The label while no staff member is selected.
  EXPECT_EQ(label("staffToggle"), QStringLiteral("Я"));
  saveScreenshot(window.get(), QStringLiteral("menu_bottom_all_toggles"));
  for (GlassPill* t : bar->toggles()) {
    // On this wide page the pills share one size, however long their labels are.
    EXPECT_EQ(t->width(), 94) << t->objectName().toStdString();
    EXPECT_EQ(t->height(), 50);
    EXPECT_FALSE(t->glass()->isSelected());
  }

  tap(bar->toggleNamed(QStringLiteral("financeToggle")));
  EXPECT_EQ(state->selectedFinanceModule(), QStringLiteral("Транзакции"));
  EXPECT_EQ(label("financeToggle"), QStringLiteral("ТРАНЗ-ИИ"));
  EXPECT_EQ(financeChanges, 1);

  // The kitchen's open-checks flag is stored and read back.
  tap(bar->toggleNamed(QStringLiteral("openChecksToggle")));
  // Set once its store write is done: late behind a loaded machine's write-back.
  EXPECT_TRUE(zelmora::testing::waitUntil([&] {
    return state->showOnlyOpenKitchenChecks == true && label("openChecksToggle") == QStringLiteral("ОТКР.");
  }));
  EXPECT_EQ(state->showOnlyOpenKitchenChecks, true);
  EXPECT_EQ(store->box(QString::fromLatin1(store::boxes::cloudInformationBox))->get(QStringLiteral("showOnlyOpenChecks")).toBool(),
            true);
  EXPECT_EQ(label("openChecksToggle"), QStringLiteral("ОТКР."));

  // A staff member written in lower case only gives an empty label.
  tap(bar->toggleNamed(QStringLiteral("staffToggle")));
  auto* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // The row for everyone and the one staff member added above.
  ASSERT_EQ(sheet->rows().size(), 2);
  sheet->chooseRow(1);
  settle();
  // The state holds a selection although the label below is empty, so an empty label must not be
  // read as no filter.
  ASSERT_TRUE(state->getSelectedStaffMember());
  EXPECT_EQ(state->getSelectedStaffMember()->id, QStringLiteral("s1"));
  EXPECT_EQ(label("staffToggle"), QString());
  EXPECT_EQ(staffChanges, 1);
  tap(bar->toggleNamed(QStringLiteral("staffToggle")));
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  sheet->chooseRow(0);  // "Все"
  settle();
  EXPECT_FALSE(state->getSelectedStaffMember());
  EXPECT_EQ(staffChanges, 2);

  // While loading no toggle reacts.
  MenuBottomLiquidOptions loading = bar->options();
  loading.isLoading = true;
  bar->setOptions(loading);
  settle();
  tap(bar->toggleNamed(QStringLiteral("financeToggle")));
  // Still 1 from the tap made before loading began, and no sheet was opened either.
  EXPECT_EQ(financeChanges, 1);
  EXPECT_EQ(nav->routes().size(), 1u);
}

// The bar hears the areas its pills show only; a notice of one of them that changes no pill keeps
// the pills (a finger may be on one).
TEST_F(MenuBottomLiquidTest, TheBarHearsOnlyTheAreasItsPillsShow) {
  addStaff(QStringLiteral("s1"), QStringLiteral("иван петров"));
  build({.showOrganization = true, .showHall = true, .showStaffMember = true, .showOpenChecksToggle = true,
         .showSearch = true, .showFinanceModule = true},
        {1024, 768});
  // Built before it stood in its window, the bar takes the window's form at its first notice.
  state->notify();
  settle();
  // Taken only after the first notice has been handled, since that one may still rebuild the
  // pills.
  const std::vector<GlassPill*> pills = bar->toggles();
  ASSERT_GE(pills.size(), 4u);
  // A QPointer turns null when its widget is deleted, so a pill that was thrown away can be
  // noticed without touching freed memory.
  std::vector<QPointer<GlassPill>> alive(pills.begin(), pills.end());
  EXPECT_EQ(zelmora::testing::areasHeard(*state, bar),
            (QStringList{"session", "references", "checks", "floorPlan", "kitchen", "staff"}));
  settle();
  // Equal addresses alone would not prove that the pills were kept, as a new pill could land at an
  // old address. The check of the guarded pointers below closes that gap.
  EXPECT_EQ(bar->toggles(), pills);
  for (const auto& pill : alive) EXPECT_TRUE(pill && pill->isVisible());
}

TEST_F(MenuBottomLiquidTest, TheHallPickerNamesTheOrganizationOfEachHall) {
  // Two halls share a name and differ only by organization, and the third belongs to an
  // organization that is not in the list.
  state->setHalls({floorPlanHall(QStringLiteral("h1"), QStringLiteral("Зал"), QStringLiteral("org0")),
                   floorPlanHall(QStringLiteral("h2"), QStringLiteral("Зал"), QStringLiteral("org1")),
                   floorPlanHall(QStringLiteral("h3"), QStringLiteral("Склад"), QStringLiteral("elsewhere"))});
  build({.showOrganization = true, .showHall = true, .selectedHallId = QStringLiteral("gone"),
         .allowAllOrganizations = true});
  // A hall filter that is no longer among the halls shows the initials of "Залы".
  EXPECT_EQ(label("hallToggle"), QStringLiteral("З"));
  GlassPill* hall = bar->toggleNamed(QStringLiteral("hallToggle"));
  EXPECT_GE(hall->width(), 84);  // compact on a narrow screen
  EXPECT_LE(hall->width(), 120);
  tap(hall);
  auto* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  QStringList names;
  for (QWidget* row : sheet->rows()) {
    if (auto* name = row->findChild<QLabel*>(QStringLiteral("pickerName"))) names.push_back(name->text());
  }
  // The organization's name tells the two halls of the same name apart. The hall of the unknown
  // organization gets no row.
  EXPECT_EQ(names, (QStringList{"Все", "Зал · Кафе на Набережной", "Зал · Бар"}));
  sheet->chooseRow(2);
  settle();
  // Row 0 is the one for all halls, so row 2 is the second hall. The page is given its id, not its
  // name.
  EXPECT_EQ(halls, (QList<std::optional<QString>>{QStringLiteral("h2")}));
  EXPECT_EQ(nav->routes().size(), 1u);
}

TEST_F(MenuBottomLiquidTest, OnAPhoneTheBarLiftsAboveTheKeyboard) {
  build({.showOrganization = true, .showSearch = true});
  ASSERT_NE(bar->searchField(), nullptr);
  EXPECT_EQ(bar->bottomLift(), 15);
  // The bar's box reaches down to the page's end at 800; the gap of 15 px lies inside it as a
  // bottom margin.
  EXPECT_EQ(bar->mapTo(host, QPoint(0, bar->height())).y(), 800);
  EXPECT_GE(bar->searchPanel()->width(), 100);

  // The real keyboard: the bar ends 15 px above its top edge.
  tap(bar->searchField());
  ASSERT_TRUE(bar->searchField()->hasPanel());
  settle();
  EXPECT_TRUE(bar->keyboardVisible());
  // The height is taken from the keyboard that opened, so the checks hold whatever its size is.
  const double panel = bar->keyboardHeight();
  // With a height of 0 the next check would expect 15, which is also the margin at rest, and would
  // pass without any lift.
  ASSERT_GT(panel, 0);
  EXPECT_NEAR(bar->phoneBottomMargin(), panel + 15, 0.5);
  EXPECT_EQ(bar->mapTo(host, QPoint(0, bar->height())).y(), 800);  // the outer box still ends at the page's end
  // Raising the bar enlarges its bottom margin and does not move the box, so the visible end is
  // the box's lower edge less that margin.
  const int barContentBottom = bar->mapTo(host, QPoint(0, bar->height() - bar->contentsMargins().bottom())).y();
  EXPECT_NEAR(barContentBottom, 800 - panel - 15, 1);

  // Typing reaches the page.
  bar->searchController()->setText(QStringLiteral("чай"));
  bar->onSearchTextChanged(QStringLiteral("чай"));
  settle();
  saveScreenshot(window.get(), QStringLiteral("menu_bottom_keyboard_open"));

  // A 280 px keyboard on an 800 px overlay: 295 px.
  bar->onSearchKeyboardHeight(280);
  settle();
  EXPECT_EQ(bar->phoneBottomMargin(), 295);
  EXPECT_EQ(bar->bottomLift(), 295);
  EXPECT_EQ(bar->contentsMargins().bottom(), 295);

  // The clear button empties the text, closes the keyboard and drops the lift.
  bar->onSearchCleared();
  settle();
  // Clearing also reports to the page, with an empty text, so that it can drop its filter.
  EXPECT_EQ(searches.back(), QString());
  EXPECT_TRUE(bar->searchController()->text().isEmpty());
  EXPECT_FALSE(bar->keyboardVisible());
  EXPECT_EQ(bar->phoneBottomMargin(), 15);
  EXPECT_EQ(bar->contentsMargins().bottom(), 15);
}

TEST_F(MenuBottomLiquidTest, OnATabletTheLiftIsAShareOfTheHeight) {
  struct Case {
    bool raise;
    int lift;
  };
  // On a page 1000 px high the shares come to 350 and 430. The margin follows the page's height,
  // not the keyboard's: no panel is opened here, only the handler is called.
  for (const Case c : {Case{false, 350}, Case{true, 430}}) {
    SCOPED_TRACE(c.raise);
    build({.showOrganization = true, .showSearch = true, .raiseAboveKeyboard = c.raise}, {1280, 1000});
    bar->onSearchKeyboardShown();
    settle();
    EXPECT_EQ(bar->contentsMargins().bottom(), c.lift);
    bar->onSearchKeyboardHidden();
    settle();
    // Hiding the keyboard brings back the 15 px of rest, whichever share was in use.
    EXPECT_EQ(bar->contentsMargins().bottom(), 15);
    window.reset();
    settle();
  }
  MenuBottomLiquidOptions embedded{.showOrganization = true, .showSearch = true, .embedded = true};
  build(embedded, {1280, 1000});
  bar->onSearchKeyboardShown();
  settle();
  // An embedded bar keeps no margins at all, neither the gap at rest nor a lift, even with the
  // keyboard reported as shown.
  EXPECT_EQ(bar->contentsMargins(), QMargins());
}

TEST_F(MenuBottomLiquidTest, NoOrganizationsNoBar) {
  // Has to come before the build, since SetUp has already given the state three organizations.
  state->setOrganizations({});
  build({.showOrganization = true, .showSearch = true});
  EXPECT_TRUE(bar->toggles().empty());
  // The bar still exists without toggles but takes no height, although the search was asked for
  // too.
  EXPECT_EQ(bar->height(), 0);
}

}  // namespace
}  // namespace zelmora::ui::testing
