// The leftovers card over the central warehouse of the cloud stand-in (2,000
// ingredients, 300 preparations): opening it (the report's request, decode,
// counts and the first screen of the table), a keystroke in the search, a tap
// on a level filter and opening a row's moves; and the stop-list tab over
// 5,000 products with expiry batches: its first build and a search keystroke.
// Only the rows on screen are built (and hold timers). One frame is 16.7 ms;
// each figure is also printed in reference frames of the same run (1000x800,
// rendered), and the stop list's growth from 5,000 to 20,000 and 80,000; its
// first build both with the groups its state keeps and with nothing kept.
//
//   bench_leftovers_bench

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "cloud/catalog_endpoints.h"
#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "components/stock/warehouse_leftovers_widget.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/product.h"
#include "records/warehouse.h"
#include "screens/goods_availability/goods_availability_page.h"
#include "services/cloud/cloud_settings.h"
#include "state/app_state_model.h"
#include "support/cloud_stand_in_settings.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

struct LeftoversVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  standin::CloudStandIn mobile;
  standin::CloudStandIn publicApi;
  standin::CloudStandIn internet;
  std::shared_ptr<stock::Warehouse> warehouse;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<QWidget> shownWindow;  // the stop-list tab's: shown, as the terminal's is

  LeftoversVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    internet.start();
    mobile.start();
    publicApi.start();
    cloud::setCloudSettings(zelmora::testing::standInCloudSettings(mobile, publicApi, internet));
    standin::installRegisteredEndpoints(mobile, publicApi);
    const QByteArray host = mobile.host().toUtf8();
    bench::putCloudInformation(*store, {{"cloudPrefix", standin::demo::cloudPrefix},
                                        {"terminalToken", standin::demo::terminalToken},
                                        {"terminalId", standin::demo::terminalId},
                                        {"terminalOrganization", "org1"},
                                        {"cloudApiUrl", host.constData()}});
    state->_loadCachedApiEndpoints();
    state->loadCloudPrefixFromStorage();
    auto unit = [](const char* id, const char* name, const char* root, double weight) {
      auto u = std::make_shared<sales::MeasurementItem>();
      u->id = QString::fromLatin1(id);
      u->name = QString::fromUtf8(name);
      u->rootMeasurementItemId = QString::fromLatin1(root);
      u->weightInRoot = sales::Number(weight);
      return u;
    };
    state->setMeasurementItems({unit("mi-g", "гр", "mi-g", 1), unit("mi-kg", "кг", "mi-g", 1000),
                                unit("mi-ml", "мл", "mi-ml", 1), unit("mi-l", "л", "mi-ml", 1000),
                                unit("mi-pcs", "шт", "mi-pcs", 1)});
    warehouse = std::make_shared<stock::Warehouse>();
    warehouse->id = QStringLiteral("demo-wh-store");
    warehouse->name = QStringLiteral("Центральный склад");
    warehouse->organizationId = QStringLiteral("demo-org-1");
    window = std::make_unique<QWidget>();
    window->resize(1000, 800);
    shownWindow = std::make_unique<QWidget>();
    shownWindow->resize(1000, 800);
    shownWindow->show();
  }
};

// Its widgets go before the QApplication does (released at the end of main).
LeftoversVenue& venue() { return bench::SharedVenue<LeftoversVenue>::get(); }

void spinUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Paints the widget's first screen, as a frame would.
void paintFirstScreen(QWidget* w) {
  static QImage frame(1000, 800, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&frame);
  w->render(&p, QPoint(), QRegion(0, 0, 1000, 800));
}

struct OpenCard {
  std::optional<QString> open;
  std::unique_ptr<ui::WarehouseLeftoversWidget> card;
  OpenCard() {
    LeftoversVenue& v = venue();
    ui::WarehouseLeftoversWidget::Inputs inputs{v.warehouse, QString(), std::nullopt, nullptr};
    inputs.toggle = [this](const QString& id) {
      open = open == id ? std::nullopt : std::optional<QString>(id);
      auto in = card->inputs();
      in.openWarehouseId = open;
      card->setInputs(in);
    };
    card = std::make_unique<ui::WarehouseLeftoversWidget>(*v.state, inputs, v.window.get());
    card->setFixedWidth(980);
  }
  void toggle() {
    card->expandWarehouse();
    spinUntil([&] { return !card->loading(); });
  }
};

void BM_OpenTheCentralWarehouse(benchmark::State& s) {
  OpenCard c;
  bench::FrameRatio frames(QSize(1000, 800));
  for (auto _ : s) {
    frames.start();
    c.toggle();  // open: request, decode, counts, table
    paintFirstScreen(c.card.get());
    frames.stop();
    s.PauseTiming();
    c.toggle();  // close
    s.ResumeTiming();
  }
  s.counters["entries"] = double(c.card->getFilteredItemsAmount());
  frames.report(s, "leftovers open the central warehouse");
}
BENCHMARK(BM_OpenTheCentralWarehouse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchKeystroke(benchmark::State& s) {
  OpenCard c;
  c.toggle();
  int i = 0;
  bench::FrameRatio frames(QSize(1000, 800));
  for (auto _ : s) {
    frames.start();
    auto in = c.card->inputs();
    in.searchText = (i++ % 2) ? QStringLiteral("мук") : QStringLiteral("му");
    c.card->setInputs(in);
    paintFirstScreen(c.card.get());
    frames.stop();
  }
  frames.report(s, "leftovers search keystroke");
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_FilterTap(benchmark::State& s) {
  OpenCard c;
  c.toggle();
  bench::FrameRatio frames(QSize(1000, 800));
  for (auto _ : s) {
    frames.start();
    c.card->tapFilter(stock::LeftoverLevel::ToOrder);
    paintFirstScreen(c.card.get());
    frames.stop();
  }
  frames.report(s, "leftovers filter tap");
}
BENCHMARK(BM_FilterTap)->Unit(benchmark::kMillisecond);

void BM_OpenARowsMoves(benchmark::State& s) {
  OpenCard c;
  c.toggle();
  bench::FrameRatio frames(QSize(1000, 800));
  for (auto _ : s) {
    frames.start();
    c.card->expandRow(1);  // opens and loads
    spinUntil([&] { return !c.card->rowLoading(1); });
    paintFirstScreen(c.card.get());
    frames.stop();
    s.PauseTiming();
    c.card->expandRow(1);  // closes
    s.ResumeTiming();
  }
  frames.report(s, "leftovers open a row's moves");
}
BENCHMARK(BM_OpenARowsMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the stop-list tab ----

// The catalog of `count` products (once per count).
void fillStopList(int count) {
  static int filled = 0;
  if (filled == count) return;
  filled = count;
  LeftoversVenue& v = venue();
  auto org = std::make_shared<sales::Organization>();
  org->id = QStringLiteral("org1");
  org->timezone = QStringLiteral("Europe/Moscow");
  v.state->setOrganizations({org});
  sales::ProductList products;
  for (int i = 0; i < count; ++i) {
    Json p = standin::CatalogCloud::generatedProduct(i, QStringLiteral("bench"));
    p["restrictedQuantity"] = i % 10 == 0;
    Json batches = Json::array();
    for (int b = 0; b < 1 + i % 3; ++b) {
      batches.push_back(Json{{"ingredientId", "ing1"}, {"ingredientName", "Мука"}, {"quantity", 1.5 + b},
                             {"measurementName", "кг"}, {"expiresAt", "2031-01-01T10:00:00Z"}});
    }
    p["expiryBatchesPerOrganization"] = Json{{"org1", batches}};
    products.push_back(sales::Product::fromJson(p, qs(p["_id"].get<std::string>())));
  }
  v.state->setProducts(products);
}

void BM_StopListFirstBuild(benchmark::State& s) {
  fillStopList(int(s.range(0)));
  LeftoversVenue& v = venue();
  bench::FrameRatio frames(QSize(1000, 800));
  for (auto _ : s) {
    frames.start();
    auto page = std::make_unique<ui::GoodsAvailabilityPage>(*v.state, nullptr, v.shownWindow.get());
    page->resize(1000, 800);
    page->show();
    QCoreApplication::processEvents();
    paintFirstScreen(page.get());
    frames.stop();
    if (page->groupProducts(1).empty()) s.SkipWithError("the stop list listed nothing");
    s.PauseTiming();
    page.reset();
    QCoreApplication::processEvents();
    s.ResumeTiming();
  }
  frames.report(s, "stop list first build", int(s.range(0) / 5000));
}
BENCHMARK(BM_StopListFirstBuild)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The same with the list's kept groups let go before each build, as a new catalog does: the
// first build of the day (the one above keeps the groups of its first iteration).
void BM_StopListFirstBuildCold(benchmark::State& s) {
  fillStopList(int(s.range(0)));
  LeftoversVenue& v = venue();
  bench::FrameRatio frames(QSize(1000, 800));
  for (auto _ : s) {
    s.PauseTiming();
    v.state->setProducts(v.state->products());
    QCoreApplication::processEvents();
    s.ResumeTiming();
    frames.start();
    auto page = std::make_unique<ui::GoodsAvailabilityPage>(*v.state, nullptr, v.shownWindow.get());
    page->resize(1000, 800);
    page->show();
    QCoreApplication::processEvents();
    paintFirstScreen(page.get());
    frames.stop();
    if (page->groupProducts(1).empty()) s.SkipWithError("the stop list listed nothing");
    s.PauseTiming();
    page.reset();
    QCoreApplication::processEvents();
    s.ResumeTiming();
  }
  frames.report(s, "stop list first build, nothing kept", int(s.range(0) / 5000));
}
BENCHMARK(BM_StopListFirstBuildCold)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_StopListSearchKeystroke(benchmark::State& s) {
  fillStopList(int(s.range(0)));
  LeftoversVenue& v = venue();
  auto page = std::make_unique<ui::GoodsAvailabilityPage>(*v.state, nullptr, v.shownWindow.get());
  page->resize(1000, 800);
  page->show();
  QCoreApplication::processEvents();
  if (page->groupProducts(1).empty()) s.SkipWithError("the stop list listed nothing");
  int i = 0;
  bench::FrameRatio frames(QSize(1000, 800));
  for (auto _ : s) {
    frames.start();
    page->setSearchText((i++ % 2) ? QStringLiteral("борщ 1") : QStringLiteral("борщ"));
    paintFirstScreen(page.get());
    frames.stop();
  }
  frames.report(s, "stop list search keystroke", int(s.range(0) / 5000));
}
BENCHMARK(BM_StopListSearchKeystroke)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runQuietWidgetBenchmarks(argc, argv, [] { bench::SharedVenue<LeftoversVenue>::release(); });
}
