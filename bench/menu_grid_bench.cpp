// The quick-order menu over 10,000 products in 500 categories, with a signed-in
// waiter's role filter: the grid rebuilt on a state notice and painted, one
// search keystroke, opening the product selector on a product with 10 groups
// of 20 options, and scrolling a grid of cached pictures one screen at a time.
// Each figure is one UI-thread turn; none may stall the thread over 50 ms.

#include "bench_main.h"
#include "reference_frame.h"
#include "catalog_bench_menu.h"
#include "records/modifier.h"
#include "records/product.h"
#include "records/product_category.h"
#include "records/staff_member.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/order_menu/menu_image_loader.h"
#include "screens/order_menu/quick_order_menu.h"
#include "screens/product_selector/product_details_selection_widget.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "services/store/value.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace zelmora;
using Json = nlohmann::ordered_json;

// Times four interactions with one order menu inside a shown 1280 by 800 window. The bench is
// built on first use: the store and its boxes, then the state, the catalog, the waiter and the
// decoded pictures, and last the menu over that state. The benchmarks share this menu, so the
// rebuild, search and scroll ones reset its search and category before measuring, and the last two
// reset them again afterwards. Events are drained between steps, and the grid is repainted
// synchronously so that painting falls inside the timed frame.
constexpr int kProducts = 10000;
constexpr int kCategories = 500;
constexpr int kTopCategories = 25;  // each with 19 subcategories
const char* const kOrganization = "org1";

void settleMenuBench() {
  QCoreApplication::processEvents();
  // processEvents does not by itself deliver deleteLater requests when no event loop is running.
  // Delivering them here keeps widgets discarded in one pass from piling up into the next.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds group g under the id "mod" + g, the same text product 0 lists in modifiersAvailable. No
// option is required and all 20 may be taken, once each; option 7 adds 70 to the price.
std::shared_ptr<sales::Modifier> benchGroup(int g) {
  Json group{{"_id", "mod" + std::to_string(g)},
             {"realId", "mod" + std::to_string(g)},
             {"name", "Группа " + std::to_string(g)},
             {"order", g},
             {"minGroupAllowed", 0},
             {"maxGroupAllowed", 20},
             {"options", Json::array()}};
  for (int o = 0; o < 20; ++o)
    group["options"].push_back(Json{{"name", "Вариант " + std::to_string(o)},
                                    {"addPrice", 10 * o},
                                    {"maxAllowed", 1},
                                    {"availableMap", {{kOrganization, true}}},
                                    {"addPricesPerOrganization", Json::object()},
                                    {"costsPerOrganization", Json::object()}});
  return sales::Modifier::fromJson(group, QString::fromStdString("mod" + std::to_string(g)));
}

struct MenuBench {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::unique_ptr<QWidget> window;
  // Not owned here: the window is its parent and deletes it, so the pointer is valid only while
  // the window lives.
  ui::QuickOrderMenu* menu = nullptr;
  sales::ProductList products;

  MenuBench() {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    // The boxes are opened before box() is dereferenced below, and the store is registered before
    // the state is constructed.
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store));
    store::Box& info = *store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
    zelmora::testing::runVoidTask(info.safePut(QStringLiteral("terminalOrganization"), store::Value(QString::fromLatin1(kOrganization))));
    zelmora::testing::runVoidTask(info.safePut(QStringLiteral("cloudPrefix"), store::Value(QStringLiteral("demo"))));
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    // Comes after the prefix has been put, since it reads the value back from storage.
    state->loadCloudPrefixFromStorage();

    CategoryList categories;
    for (int c = 0; c < kCategories; ++c) {
      Json j{{"_id", "cat" + std::to_string(c)}, {"cloudPrefix", "demo"}, {"name", "Категория " + std::to_string(c)},
             {"orderInKassa", c}};
      // Categories 0 to 24 stay without a parent and the rest join one by remainder: cat57 goes
      // under cat7.
      if (c >= kTopCategories) j["parentCategoryId"] = "cat" + std::to_string(c % kTopCategories);
      categories.push_back(sales::ProductCategory::fromJson(j, QString::fromStdString("cat" + std::to_string(c))));
    }
    state->setCategories(categories);
    sales::ModifierList groups;
    for (int g = 0; g < 10; ++g) groups.push_back(benchGroup(g));
    state->setModifiers(groups);
    for (int i = 0; i < kProducts; ++i) {
      Json p = bench::productJson(i);
      p["categories"] = Json::array({"cat" + std::to_string(i % kCategories)});
      // Every tenth product is unavailable, which leaves 9,000. Category and availability both
      // follow i, so categories whose number ends in 0 hold only unavailable products, while the
      // twenty in cat7 (7, 507, 1007 and so on) are all available.
      p["availableMap"] = Json{{kOrganization, i % 10 != 0}};
      // Pictures repeat every 200 products, so product 407 shares p7.jpg with product 7. The text
      // has to equal the key given to putDecoded below, or the tile would not find its decoded
      // picture.
      p["imageLink"] = "https://images.invalid/p" + std::to_string(i % 200) + ".jpg";
      // Only product 0 is given the ten groups here; the selector benchmark picks it directly from
      // the list, not through a tile.
      if (i == 0) {
        p["modifiersAvailable"] = Json::array();
        for (int g = 0; g < 10; ++g) p["modifiersAvailable"].push_back("mod" + std::to_string(g));
      }
      products.push_back(sales::Product::fromJson(p, QString::fromStdString("p" + std::to_string(i))));
    }
    state->setProducts(products);
    auto waiter = std::make_shared<sales::StaffMember>();
    waiter->id = QStringLiteral("w1");
    waiter->name = QStringLiteral("Официант");
    waiter->roleId = QStringLiteral("role-waiter");
    state->setAuthenticatedStaffMember(waiter);

    // 200 distinct pictures, decoded once as the loader keeps them.
    for (int i = 0; i < 200; ++i) {
      QImage image(ui::MenuImageLoader::kDecodeSide, ui::MenuImageLoader::kDecodeSide, QImage::Format_ARGB32_Premultiplied);
      // 37 and 360 have no common factor, so the 200 pictures get 200 different hues; picture 10
      // has 370 % 360 = 10.
      image.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
      ui::MenuImageLoader::instance().putDecoded(QString::fromStdString("https://images.invalid/p" + std::to_string(i) + ".jpg"),
                                                 image);
    }

    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 420, 0);  // the check editor's share
    menu = new ui::QuickOrderMenu(*state, {}, window.get());
    column->addWidget(menu);
    // Shown before anything is measured, because repaint() does nothing on a hidden widget.
    window->show();
    settleMenuBench();
  }
  ~MenuBench() {
    // The window takes the menu with it, and the menu was built on *state, so it goes first, then
    // the state, then the store. The registered instance is cleared last so that it does not point
    // at a destroyed store.
    window.reset();
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
  }
  ui::CategoriesAndProductsGrid* grid() const { return menu->grid(); }
  // repaint() paints before returning; update() would only schedule the paint, which could then
  // land outside the timed frame.
  void paintGrid() { grid()->scrollArea()->viewport()->repaint(); }
};

MenuBench& menuBench() {
  static MenuBench* bench = new MenuBench;  // lives for the program
  return *bench;
}

// A state notice with a category of 20 products open: the grid's lists read again, laid out and painted.
void BM_GridRebuildOnStateNotice(benchmark::State& s) {
  auto& b = menuBench();
  b.menu->resetSearchAndCategories();
  const int top = int(s.range(0));
  // The argument is a switch: 0 opens cat7, anything else stays at the top level the reset has
  // just restored.
  if (top == 0) b.menu->tapCategoryButton(b.state->getCategoryById(QStringLiteral("cat7")));
  settleMenuBench();
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    b.state->setSelectedServingNumber(std::nullopt);  // a notice that changes nothing the menu reads
    // Drains what the notice may have posted, so that the repaint below shows the rebuilt grid and
    // the rebuild is counted in this frame.
    settleMenuBench();
    b.paintGrid();
    frames.stop();
  }
  frames.report(s, top ? "menu grid rebuild on a notice, top level" : "menu grid rebuild on a notice, category");
  s.counters["tiles"] = double(b.grid()->tileCount());
  s.counters["painted"] = double(b.grid()->lastPaintedTiles());
  s.SetLabel(top ? "top level" : "category");
}

// One keystroke of the search (typed and taken back in turn): the search over
// every visible product and the grid painted.
void BM_SearchKeystroke(benchmark::State& s) {
  auto& b = menuBench();
  b.menu->resetSearchAndCategories();
  const QString texts[] = {QStringLiteral("б"), QStringLiteral("борщ"), QStringLiteral("борщ 1")};
  const QString text = texts[s.range(0)];
  // One character less: "борщ" alternates with "бор", and the single letter alternates with an
  // empty search.
  const QString shorter = text.left(text.size() - 1);
  bool longer = true;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    b.menu->setSearchText(longer ? text : shorter);
    b.paintGrid();
    longer = !longer;
    frames.stop();
  }
  frames.report(s, "menu search keystroke, " + text.toStdString());
  // The loop can end on the shorter text, so the full one is set again before its tiles are
  // counted.
  b.menu->setSearchText(text);
  s.counters["found"] = double(b.grid()->tileCount());
  s.counters["painted"] = double(b.grid()->lastPaintedTiles());
  s.SetLabel(text.toStdString());
  b.menu->resetSearchAndCategories();
}

// A tile picked: the selector made, its 10 groups of 20 options prepared, laid out and painted.
void BM_OpenSelectorOnTenGroups(benchmark::State& s) {
  auto& b = menuBench();
  const auto product = b.products[0];
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    b.menu->pickProduct(product);
    settleMenuBench();
    b.menu->repaint();
    frames.stop();
    s.PauseTiming();
    // Closing the selector and deleting what it leaves behind is kept off the library's clock, and
    // each pass starts with nothing selected.
    b.menu->clearSelection();
    settleMenuBench();
    s.ResumeTiming();
  }
  frames.report(s, "menu selector of ten groups");
}

// One screen of scrolling through a category's grid of cached pictures.
void BM_ScrollCachedPictures(benchmark::State& s) {
  auto& b = menuBench();
  b.menu->resetSearchAndCategories();
  b.menu->setSearchText(QStringLiteral("а"));  // about a third of the menu, every tile with a picture
  settleMenuBench();
  QScrollBar* bar = b.grid()->scrollArea()->verticalScrollBar();
  const int step = b.grid()->scrollArea()->viewport()->height();
  int at = 0;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    // Moves by whole viewports and returns to the top when the next step would pass the end. With
    // a step of 700 and a maximum of 1500 the positions are 700, 1400, 0; a grid shorter than one
    // step stays at 0.
    at = at + step > bar->maximum() ? 0 : at + step;
    bar->setValue(at);
    b.paintGrid();
    frames.stop();
  }
  frames.report(s, "menu scroll over cached pictures");
  s.counters["tiles"] = double(b.grid()->tileCount());
  s.counters["painted"] = double(b.grid()->lastPaintedTiles());
  b.menu->resetSearchAndCategories();
}

BENCHMARK(BM_GridRebuildOnStateNotice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, so 0, 1 and 2 index the three search texts.
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// A fixed count bounds the run: the library otherwise repeats until enough timed work has
// gathered, and the untimed closing would add to each repeat.
BENCHMARK(BM_OpenSelectorOnTenGroups)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ScrollCachedPictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before the QApplication is constructed, since Qt reads it there to choose the platform
  // plugin; the window can then be shown without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
