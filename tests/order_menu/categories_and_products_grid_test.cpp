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

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::AppStateFixture;

class GridTest : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    storeTerminalIdentity(QStringLiteral("T1"), QStringLiteral("org1"), QStringLiteral("demo"));
    auto cat = [](const char* id, const char* name, const char* parent, bool hidden) {
      Json j{{"_id", id}, {"cloudPrefix", "demo"}, {"name", name}, {"hidden", hidden}};
      if (parent) j["parentCategoryId"] = parent;
      return sales::ProductCategory::fromJson(j, QString::fromLatin1(id));
    };
    state->setCategories({cat("soups", "Супы", nullptr, false), cat("empty", "Пусто", nullptr, false),
                          cat("secret", "Тайное меню", nullptr, true),
                          cat("secret-soups", "Тайные супы", "secret", false)});
    auto product = [](const char* id, const char* name, Json categories, Json available, Json roles) {
      Json j{{"_id", id}, {"realId", id}, {"name", name}, {"categories", categories}, {"price", 100}, {"roles", roles}};
      if (!available.is_null()) j["availableMap"] = available;
      return sales::Product::fromJson(j, QString::fromLatin1(id));
    };
    const Json waiter = Json::array({"role-waiter"});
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
    window.reset();
    AppStateFixture::TearDown();
  }

  CategoriesAndProductsGrid* show(CategoriesAndProductsGridInputs inputs, QSize size = {1280, 800}) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    inputs.onProductPicked = [this](std::shared_ptr<sales::Product> p, std::optional<QString>, bool) {
      picked.push_back(p->name);
    };
    inputs.onCategoryPicked = [this](std::shared_ptr<sales::ProductCategory> c) { picked.push_back(c->name); };
    auto* grid = new CategoriesAndProductsGrid(*state, std::move(inputs));
    column->addWidget(grid);
    window->show();
    zelmora::testing::pumpEvents();
    return grid;
  }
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
    if (c.preorder) in.organizationId = QStringLiteral("org1");
    auto* grid = show(in);
    EXPECT_EQ(names(*grid), c.names);
    EXPECT_EQ(grid->content().barcodeTile, c.barcodeTile);
    EXPECT_EQ(grid->tileCount(), c.names.size() + (c.barcodeTile ? 1 : 0));
  }
}

TEST_F(GridTest, OnlyAvailableProductsReactAtHomeAndEveryOneInThePreorder) {
  CategoriesAndProductsGridInputs in;
  in.position.category = state->getCategoryById(QStringLiteral("soups"));
  auto* grid = show(in);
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
  grid = show(in);
  for (const auto& [name, available] : home) {
    picked.clear();
    grid->tapTile(grid->indexOfTile(QString::fromUtf8(name)));
    EXPECT_EQ(picked, QStringList{QString::fromUtf8(name)}) << name;
  }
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
  landscape->scrollArea()->viewport()->repaint();
  EXPECT_GT(landscape->lastPaintedTiles(), 0);
  EXPECT_LE(landscape->lastPaintedTiles(), 5 * 6) << "about a screen of cells, not all 601";
  // Tiles are square with 4 pixels between them.
  const QRect a = landscape->tileRect(0), b = landscape->tileRect(1), below = landscape->tileRect(5);
  EXPECT_NEAR(a.width(), a.height(), 1);
  EXPECT_NEAR(b.left() - a.right() - 1, 4, 1);
  EXPECT_NEAR(below.top() - a.bottom() - 1, 4, 1);
  auto* portrait = show(in, {800, 1280});
  EXPECT_EQ(portrait->columns(), 3);
}

TEST(MenuImageLoaderTest, PicturesAreDecodedAtTheTileSizeWithACoverFit) {
  struct Case {
    QSize source;
  };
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
    EXPECT_EQ(tile.pixelColor(339, 339).alpha(), 255);
  }
  EXPECT_TRUE(MenuImageLoader::decodeForTile(QByteArray("not a picture")).isNull());
}

}  // namespace
}  // namespace zelmora::ui::testing
