// The quick-order menu of the whole terminal while its full passes run
// against the stand-in cloud's demo venue: passes that find every hash
// unchanged publish the stored lists again, and the menu keeps its product
// tiles through them, in Russian and in English.

#include "ui/demo_venue_relay_box_test.h"

#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/order_menu/quick_order_menu.h"

#include <QScrollArea>

namespace zelmora::ui::testing {
namespace {

struct MenuLanguage {
  const char* code;
  const char* tillTab;
  friend void PrintTo(const MenuLanguage& l, std::ostream* os) { *os << l.code; }
};

class MenuThroughFullPassesTest : public DemoVenueRelayBoxTest, public ::testing::WithParamInterface<MenuLanguage> {
 protected:
  // Taps the grid's tile at `index` where a finger would.
  void tapTileAt(QuickOrderMenu* menu, int index) {
    CategoriesAndProductsGrid* grid = menu->grid();
    const QRect cell = grid->tileRect(index);
    grid->scrollArea()->ensureVisible(cell.center().x(), cell.center().y(), 0, cell.height());
    settle();
    QTest::mouseClick(grid->scrollArea()->widget(), Qt::LeftButton, {}, cell.center());
    settle();
  }

  // The product tiles under every top-level category, its subcategories
  // opened by tap; a category (or subcategory) that shows neither product
  // nor subcategory tiles is a failure.
  int productTilesByTap(QuickOrderMenu* menu, const char* when) {
    int tiles = 0;
    click(menu->menuButton());
    settle();
    const int categories = int(menu->grid()->content().categories.size());
    EXPECT_GT(categories, 0) << when;
    for (int c = 0; c < categories; ++c) {
      const QString name = menu->grid()->content().categories[size_t(c)]->name;
      tapTileAt(menu, c);
      const order_menu::GridContent& open = menu->grid()->content();
      EXPECT_TRUE(open.barcodeTile) << when << ": " << name.toStdString();
      tiles += int(open.products.size());
      const int subcategories = int(open.categories.size());
      EXPECT_TRUE(subcategories > 0 || !open.products.empty()) << when << ": " << name.toStdString() << " is empty";
      for (int s = 0; s < subcategories; ++s) {
        const QString sub = menu->grid()->content().categories[size_t(s)]->name;
        tapTileAt(menu, s);
        EXPECT_FALSE(menu->grid()->content().products.empty()) << when << ": " << sub.toStdString() << " is empty";
        tiles += int(menu->grid()->content().products.size());
        click(menu->categoryButton());
        settle();
      }
      click(menu->menuButton());
      settle();
    }
    return tiles;
  }

  // Lets the terminal run until `count` more full passes have ended. A pass ends once its own
  // work is done (its writes to the store among it), which a loaded machine does late in real time
  // while a count of clock steps runs out: the bound is real time.
  bool runFullPasses(int count) {
    const int until = state->syncPassCounts().full + count;
    return waitWhileTickingUpTo([&] { return state->syncPassCounts().full >= until && !state->fullSyncRunning(); });
  }
};

TEST_P(MenuThroughFullPassesTest, EveryCategoryKeepsItsProductTilesThroughThePasses) {
  const MenuLanguage language = GetParam();
  put("interfaceLanguage", language.code);
  storeOpenShifts();
  ASSERT_NO_FATAL_FAILURE(signInAt(standin::demo::manager.pin, {1920, 1080}));
  ASSERT_TRUE(tapTab(QString::fromUtf8(language.tillTab)));
  ASSERT_TRUE(waitWhileTicking([&] { return qobject_cast<SpotOrdersPage*>(app->home()->currentTabPage()); }));
  auto* till = qobject_cast<SpotOrdersPage*>(app->home()->currentTabPage());
  // The first pass's lists all in (modifiers may come after the products), its pass ended.
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    return state->products().size() == 42 && !state->categories().empty() && !state->modifiers().empty() &&
           !state->fullSyncRunning();
  })) << "products " << state->products().size() << ", categories " << state->categories().size() << ", modifiers "
      << state->modifiers().size() << ", a pass running " << state->fullSyncRunning();
  ASSERT_TRUE(waitWhileTicking([&] { return !state->getCheckCreationIssue(); }));
  auto created = zelmora::testing::runTask(state->createNewCheck());
  ASSERT_TRUE(created && *created);
  QuickOrderMenu* menu = menuOf(till);
  ASSERT_TRUE(menu);

  const int atStart = productTilesByTap(menu, "after the sign-in");
  EXPECT_GE(atStart, 42);
  // A category left open through the passes.
  tapTileAt(menu, 0);
  const QString open = menu->position().category ? menu->position().category->name : QString();
  ASSERT_FALSE(open.isEmpty());
  const size_t openTiles = menu->grid()->content().products.size();
  const size_t modifiers = state->modifiers().size(), ingredients = state->ingredients().size();
  const size_t preparations = state->preparations().size();
  for (int pass = 1; pass <= 3; ++pass) {
    const std::string when = "after pass " + std::to_string(pass);
    ASSERT_TRUE(runFullPasses(1)) << when;
    settle();
    EXPECT_EQ(state->products().size(), 42u) << when;
    EXPECT_EQ(state->modifiers().size(), modifiers) << when;
    EXPECT_EQ(state->ingredients().size(), ingredients) << when;
    EXPECT_EQ(state->preparations().size(), preparations) << when;
    ASSERT_TRUE(menu->position().category) << when;
    EXPECT_EQ(menu->grid()->content().products.size(), openTiles) << when << ", " << open.toStdString();
    EXPECT_EQ(productTilesByTap(menu, when.c_str()), atStart) << when;
    tapTileAt(menu, 0);
  }
  shot((std::string("order_menu_after_passes_") + language.code).c_str());
}

const MenuLanguage languages[] = {{"ru", "Касса"}, {"en-GB", "Till"}};
INSTANTIATE_TEST_SUITE_P(Languages, MenuThroughFullPassesTest, ::testing::ValuesIn(languages),
                         [](const ::testing::TestParamInfo<MenuLanguage>& info) {
                           return std::string(info.param.code[0] == 'r' ? "Russian" : "English");
                         });

}  // namespace
}  // namespace zelmora::ui::testing
