// The product grid over a small catalog: what it shows for a menu position
// and a search, availability and its half opacity, the barcode tile of the
// home setting only, the row width, cells made for the screen only, and the
// tile pictures decoded at the memory size.

#include "support/app_state_fixture.h"

#include "records/product.h"
#include "records/product_category.h"
#include "records/staff_member.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/order_menu/menu_image_loader.h"
#include "state/app_state_areas.h"
#include "support/notice_areas.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::AppStateFixture;

// Fills the app state with a few categories and products, each standing for one rule of visibility
// or availability, and shows a real grid over it. Cases either read the grid's content and tile
// geometry or tap it and look at the names collected by the pick callbacks. Showing a grid
// replaces the window and with it the previous grid, so a pointer from an earlier call must not be
// used afterwards.
class GridTest : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // The organization set here is the key the products' availability maps use; with another one,
    // even "Борщ" would have no entry of its own.
    storeTerminalIdentity(QStringLiteral("T1"), QStringLiteral("org1"), QStringLiteral("demo"));
    auto cat = [](const char* id, const char* name, const char* parent, bool hidden) {
      Json j{{"_id", id}, {"cloudPrefix", "demo"}, {"name", name}, {"hidden", hidden}};
      // A category without a parent gets no parent field at all, which puts it on the top level.
      if (parent) j["parentCategoryId"] = parent;
      return sales::ProductCategory::fromJson(j, QString::fromLatin1(id));
    };
    state->setCategories({cat("soups", "Супы", nullptr, false), cat("empty", "Пусто", nullptr, false),
                          cat("secret", "Тайное меню", nullptr, true),
                          cat("secret-soups", "Тайные супы", "secret", false)});
    auto product = [](const char* id, const char* name, Json categories, Json available, Json roles) {
      Json j{{"_id", id}, {"realId", id}, {"name", name}, {"categories", categories}, {"price", 100}, {"roles", roles}};
      // A null argument leaves the map out entirely, so "no map" and "mapped to false" can be
      // tested as separate reasons for being unavailable.
      if (!available.is_null()) j["availableMap"] = available;
      return sales::Product::fromJson(j, QString::fromLatin1(id));
    };
    const Json waiter = Json::array({"role-waiter"});
    // One product for each rule: available, switched off, without a map, without a role, and
    // inside a hidden category. The names share the root of "суп" where a search has to tell them
    // apart.
    state->setProducts({
        product("borsch", "Борщ", Json::array({"soups"}), Json{{"org1", true}}, waiter),
        product("off", "Солянка", Json::array({"soups"}), Json{{"org1", false}}, waiter),
        product("nomap", "Уха", Json::array({"soups"}), Json(), waiter),
        product("norole", "Суп дня", Json::array({"soups"}), Json{{"org1", true}}, Json::array()),
        product("hidden", "Тайный суп", Json::array({"secret"}), Json{{"org1", true}}, waiter),
    });
    auto member = std::make_shared<sales::StaffMember>();
    member->id = QStringLiteral("w");
    member->roleId = QStringLiteral("role-waiter");
    state->setAuthenticatedStaffMember(member);
  }
  void TearDown() override {
    // The grid holds a reference to the state, so it is destroyed before the base fixture takes
    // the state down.
    window.reset();
    AppStateFixture::TearDown();
  }

  CategoriesAndProductsGrid* show(CategoriesAndProductsGridInputs inputs, QSize size = {1280, 800}) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    // Both callbacks are set here and replace any the caller passed. Products and categories write
    // into the same list, so a case sees the picks in the order they happened.
    inputs.onProductPicked = [this](std::shared_ptr<sales::Product> p, std::optional<QString>, bool) {
      picked.push_back(p->name);
    };
    inputs.onCategoryPicked = [this](std::shared_ptr<sales::ProductCategory> c) { picked.push_back(c->name); };
    auto* grid = new CategoriesAndProductsGrid(*state, std::move(inputs));
    // The layout hands the grid to the window, which then owns and deletes it. Showing the window
    // and running the events afterwards gives the tiles their real geometry.
    column->addWidget(grid);
    window->show();
    zelmora::testing::pumpEvents();
    return grid;
  }
  // Lists categories before products in the order the grid holds them, so comparing the lists also
  // checks the sorting.
  static QStringList names(const CategoriesAndProductsGrid& grid) {
    QStringList out;
    for (const auto& c : grid.content().categories) out << c->name;
    for (const auto& p : grid.content().products) out << p->name;
    return out;
  }

  std::unique_ptr<QWidget> window;
  QStringList picked;
};

TEST_F(GridTest, WhatTheGridShows) {
  struct Case {
    const char* what;
    const char* search;
    const char* category;
    bool preorder;
    QStringList names;
    bool barcodeTile;
  };
  // Unavailable products are still listed; only the role and the hidden category remove one. The
  // search for "тайн" also fits "Тайное меню" and "Тайный суп", but the first is hidden and the
  // second lies in it, so just the visible child category remains.
  const Case cases[] = {
      {"top level: visible categories by name, no hidden one", "", nullptr, false, {"Пусто", "Супы"}, true},
      {"a category: its products the role may see", "", "soups", false, {"Борщ", "Солянка", "Уха"}, true},
      {"an empty category shows nothing at all", "", "empty", false, {}, false},
      {"the preorder has no barcode tile", "", "soups", true, {"Борщ", "Солянка", "Уха"}, false},
      {"a hidden category is never a tile, its visible child is found", "тайн", nullptr, false, {"Тайные супы"}, true},
      {"case and Cyrillic capitals", "СУП", nullptr, false, {"Супы", "Тайные супы"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CategoriesAndProductsGridInputs in;
    in.searchText = QString::fromUtf8(c.search);
    if (c.category) in.position.category = state->getCategoryById(QString::fromLatin1(c.category));
    // Giving an organization is what turns the grid into the preorder one.
    if (c.preorder) in.organizationId = QStringLiteral("org1");
    auto* grid = show(in);
    EXPECT_EQ(names(*grid), c.names);
    EXPECT_EQ(grid->content().barcodeTile, c.barcodeTile);
    // The barcode tile counts as a tile but has no name in the content: three soups make four
    // tiles at home and three in the preorder.
    EXPECT_EQ(grid->tileCount(), c.names.size() + (c.barcodeTile ? 1 : 0));
  }
}

TEST_F(GridTest, OnlyAvailableProductsReactAtHomeAndEveryOneInThePreorder) {
  CategoriesAndProductsGridInputs in;
  in.position.category = state->getCategoryById(QStringLiteral("soups"));
  auto* grid = show(in);
  // "Солянка" is switched off for the organization and "Уха" has no map; at home both must ignore
  // a tap.
  const std::pair<const char*, bool> home[] = {{"Борщ", true}, {"Солянка", false}, {"Уха", false}};
  for (const auto& [name, available] : home) {
    const int index = grid->indexOfTile(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(grid->tileAvailable(index), available) << name;
    picked.clear();
    grid->tapTile(index);
    EXPECT_EQ(picked, available ? QStringList{QString::fromUtf8(name)} : QStringList{}) << name;
  }
  in.organizationId = QStringLiteral("org1");
  // The inputs are passed by value, so they can be used again with just the organization added.
  // The first grid is gone after this call.
  grid = show(in);
  for (const auto& [name, available] : home) {
    picked.clear();
    grid->tapTile(grid->indexOfTile(QString::fromUtf8(name)));
    EXPECT_EQ(picked, QStringList{QString::fromUtf8(name)}) << name;
  }
}

// A notice that changes no tile paints nothing of the grid and leaves its
// scroll place; a tile held across a notice is picked on release.
TEST_F(GridTest, ANoticeThatChangesNoTilePaintsNothing) {
  // Enough soups for more rows than the window holds.
  sales::ProductList products = state->products();
  // With the three soups already visible and the barcode tile this makes 34 tiles, seven rows at
  // five to a row.
  for (int i = 0; i < 30; ++i) {
    const QString id = QStringLiteral("soup-%1").arg(i);
    products.push_back(sales::Product::fromJson(Json{{"_id", id.toStdString()}, {"realId", id.toStdString()},
                                                     {"name", QStringLiteral("Суп %1").arg(i).toStdString()},
                                                     {"categories", Json::array({"soups"})}, {"price", 100},
                                                     {"roles", Json::array({"role-waiter"})}},
                                                id));
  }
  state->setProducts(products);
  CategoriesAndProductsGridInputs in;
  in.position.category = state->getCategoryById(QStringLiteral("soups"));
  auto* grid = show(in);
  auto* scroll = grid->findChild<QScrollArea*>(QStringLiteral("menuGridScroll"));
  ASSERT_TRUE(scroll && scroll->widget());
  QWidget* canvas = scroll->widget();
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the tiles fill more than the window";
  // Scrolled to the end, so that a rebuild falling back to the top would be noticed.
  bar->setValue(bar->maximum());
  zelmora::testing::pumpEvents();
  const int scrolled = bar->value();
  // Counting begins after the first showing and the scroll have been painted, so whatever is
  // counted comes from the notices.
  zelmora::testing::PaintCounter paints;
  paints.watch(canvas);
  paints.watch(grid);
  state->notify();
  state->notify(area::devices | area::queue);
  zelmora::testing::pumpEvents();
  EXPECT_EQ(paints.total(), 0);
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_EQ(scroll->widget(), canvas);

  // A finger down on "Борщ", a notice, the finger up: the product is picked.
  bar->setValue(0);
  // Back at the top so that the tile lies in view. Its rectangle is in the canvas's coordinates,
  // which is why the mouse events go to the canvas.
  zelmora::testing::pumpEvents();
  const int index = grid->indexOfTile(QStringLiteral("Борщ"));
  ASSERT_GE(index, 0);
  const QPoint at = grid->tileRect(index).center();
  picked.clear();
  QTest::mousePress(canvas, Qt::LeftButton, {}, at);
  // The notice comes between press and release. A grid that replaced its canvas or forgot the held
  // tile here would lose the pick.
  state->notify();
  zelmora::testing::pumpEvents();
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
  zelmora::testing::pumpEvents();
  EXPECT_EQ(picked, QStringList{QStringLiteral("Борщ")});

  // A tile that turns available paints again.
  paints.reset();
  // The product is changed in place through the shared pointer, which tells nobody; the grid
  // learns of it from the catalog notice that follows.
  for (const auto& p : state->products())
    if (p->id == u"off") p->availableMap = std::make_shared<Json>(Json{{"org1", true}});
  state->notify(area::catalog);
  zelmora::testing::pumpEvents();
  EXPECT_GT(paints.count(canvas), 0);
}

// The grid hears the menu, the terminal's organization and currency, and the organizations only;
// a notice of one of them that changes no tile paints nothing and keeps the canvas where it was.
TEST_F(GridTest, TheGridHearsOnlyTheAreasItsTilesRead) {
  CategoriesAndProductsGridInputs in;
  in.position.category = state->getCategoryById(QStringLiteral("soups"));
  auto* grid = show(in);
  auto* scroll = grid->findChild<QScrollArea*>(QStringLiteral("menuGridScroll"));
  ASSERT_TRUE(scroll && scroll->widget());
  QWidget* canvas = scroll->widget();
  zelmora::testing::pumpEvents();
  zelmora::testing::PaintCounter paints;
  paints.watch(canvas);
  // The lists are compared position by position, so an extra area, a missing one or another order
  // fails.
  EXPECT_EQ(zelmora::testing::areasHeard(*state, grid), (QStringList{"session", "references", "catalog"}));
  zelmora::testing::pumpEvents();
  EXPECT_EQ(paints.total(), 0);
  EXPECT_EQ(scroll->widget(), canvas);
}

TEST_F(GridTest, RowsAndCellsMadeForTheScreenOnly) {
  std::vector<std::shared_ptr<sales::Product>> many;
  for (int i = 0; i < 600; ++i)
    many.push_back(sales::Product::fromJson(Json{{"_id", "m" + std::to_string(i)},
                                                 {"realId", "m" + std::to_string(i)},
                                                 {"name", "Блюдо " + std::to_string(i)},
                                                 {"categories", Json::array({"soups"})},
                                                 {"roles", Json::array({"role-waiter"})}},
                                            QString::fromStdString("m" + std::to_string(i))));
  state->setProducts(many);
  CategoriesAndProductsGridInputs in;
  in.position.category = state->getCategoryById(QStringLiteral("soups"));
  auto* landscape = show(in, {1280, 800});
  EXPECT_EQ(landscape->columns(), 5);
  // Paints at once instead of waiting for the event loop, so the tile count read next belongs to
  // this full paint.
  landscape->scrollArea()->viewport()->repaint();
  EXPECT_GT(landscape->lastPaintedTiles(), 0);
  // Five square tiles across 1280 pixels are about 250 pixels high, so a window of 800 shows three
  // rows and part of others. Six rows leave room for that and are still far from the whole list.
  EXPECT_LE(landscape->lastPaintedTiles(), 5 * 6) << "about a screen of cells, not all 601";
  // Tiles are square with 4 pixels between them.
  const QRect a = landscape->tileRect(0), b = landscape->tileRect(1), below = landscape->tileRect(5);
  EXPECT_NEAR(a.width(), a.height(), 1);
  // QRect::right() is the last pixel inside the tile, hence the extra one: a tile ending at 99 and
  // the next starting at 104 leave 104 - 99 - 1 = 4 pixels.
  EXPECT_NEAR(b.left() - a.right() - 1, 4, 1);
  EXPECT_NEAR(below.top() - a.bottom() - 1, 4, 1);
  auto* portrait = show(in, {800, 1280});
  EXPECT_EQ(portrait->columns(), 3);
}

TEST(MenuImageLoaderTest, PicturesAreDecodedAtTheTileSizeWithACoverFit) {
  struct Case {
    QSize source;
  };
  // One source wider than the tile, one taller and one that fits exactly. To cover 340 by 340, the
  // first scales to 680 by 340 and the second to 340 by 1360, and the surplus falls away.
  const Case cases[] = {{{1000, 500}}, {{200, 800}}, {{340, 340}}};
  for (const auto& c : cases) {
    QImage source(c.source, QImage::Format_RGB32);
    source.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
    const QImage tile = MenuImageLoader::decodeForTile(bytes);
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.size(), QSize(340, 340));
    // Cover: no empty band at any edge.
    EXPECT_EQ(tile.pixelColor(0, 0).alpha(), 255);
    // Opposite corners are enough: fitting the whole picture inside would leave bands above and
    // below the wide source and beside the tall one, and each band touches both corners.
    EXPECT_EQ(tile.pixelColor(339, 339).alpha(), 255);
  }
  // Bytes that are no picture give a null image, which the caller can test for.
  EXPECT_TRUE(MenuImageLoader::decodeForTile(QByteArray("not a picture")).isNull());
}

}  // namespace
}  // namespace zelmora::ui::testing
