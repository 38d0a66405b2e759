// The check line view over a big menu: a check of 150 lines (every other one
// with two applied options) over a catalog of 20,000 products. Measured: the
// first build of all line views with one shared engine and quote scope, a
// change notice of the state that changes no line's availability (every view
// re-reads its availability, none repaints), and the availability of one line
// through the catalog's index against a walk over the catalog.
//
//   bench_check_line_view_bench

#include "bench_main.h"
#include "bench_store.h"
#include "reference_frame.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "screens/check_editor/current_check_item_widget.h"
#include "services/cloud/cloud_key_values.h"
#include "services/pricing/pricing_engine.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <QApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Measures the line views of a check, and the availability lookup behind them, over a large
// catalog. A single LineViewVenue, built on first use, holds the store, the state and the current
// check for all benchmarks. buildLines makes one view per check line, either with a common pricing
// engine or without one, and the benchmarks time that build, a state notice to views already
// built, and two ways of finding whether the last line is available.
constexpr int catalogProducts = 20000;
constexpr int checkLines = 150;

struct LineViewVenue {
  // Members are destroyed in reverse order, so the state goes before the store and the store
  // before its directory.
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::shared_ptr<sales::Check> check;

  LineViewVenue() {
    store = bench::openStoreForState(dir.path());
    // The values must be in the store before loadCloudPrefixFromStorage reads the prefix below.
    bench::putCloudInformation(*store, {{"terminalToken", "token"}, {"terminalOrganization", "org1"}, {"cloudPrefix", "demo"}});
    state = bench::makeStateInstance();
    state->loadCloudPrefixFromStorage();
    sales::ProductList products;
    products.reserve(catalogProducts);
    for (int i = 0; i < catalogProducts; ++i) {
      auto p = std::make_shared<sales::Product>();
      p->id = QStringLiteral("p%1").arg(i);
      p->realId = p->id;
      p->name = QStringLiteral("Блюдо %1").arg(i);
      // Every seventh product, starting with p0, is unavailable in org1: 2,858 of the 20,000.
      p->availableMap = std::make_shared<Json>(Json::object({{"org1", i % 7 != 0}}));
      products.push_back(p);
    }
    state->setProducts(products);
    auto group = std::make_shared<sales::Modifier>();
    group->realId = QStringLiteral("sauces");
    group->name = QStringLiteral("Соусы");
    for (const char* name : {"Сырный", "Кетчуп"}) {
      auto o = std::make_shared<sales::ModifierOption>();
      o->name = QString::fromUtf8(name);
      o->addPrice = sales::Number(30.0);
      o->availableMap = std::make_shared<Json>(Json::object({{"org1", true}}));
      group->options.push_back(o);
    }
    state->setModifiers({group});
    check = std::make_shared<sales::Check>();
    check->checkTechnicalName = QStringLiteral("bench");
    check->checkHumanName = QStringLiteral("1");
    check->cloudPrefix = QStringLiteral("demo");
    check->organizationId = QStringLiteral("org1");
    for (int i = 0; i < checkLines; ++i) {
      // Lines spread over the whole menu, the last ones near its end.
      auto line = products[std::size_t(i * (catalogProducts / checkLines) + 13)]->makeCopy();
      line->uniqueIdInCheck = QStringLiteral("u%1").arg(i);
      line->setQuantity(sales::Number(qint64(1 + i % 3)));
      line->price = sales::Number(100.0 + i);
      line->priceWithDiscounts = sales::Number(90.0 + i);
      // Even lines get modifiers, which makes 75 of the 150.
      if (i % 2 == 0) {
        // Applied quantities are set on a copy of the group, as the group itself belongs to the
        // state's menu.
        auto own = group->makeCopy();
        for (auto& o : own->options) o->appliedQuantity = sales::Number(qint64(1));
        line->modifiers = {own};
      }
      check->productsOrdered.push_back(line);
    }
    zelmora::testing::runVoidTask(state->setCurrentCheck(check, true));
  }

  // `shared`: one engine and quote scope for the list, else each line takes its own.
  std::vector<std::unique_ptr<ui::CurrentCheckItemWidget>> buildLines(bool shared = true) {
    std::vector<std::unique_ptr<ui::CurrentCheckItemWidget>> views;
    views.reserve(check->productsOrdered.size());
    const auto engine = state->checkEditingPricingEngine();
    // Nothing reads this variable; it is held so that the quote scope lasts while the views are
    // built. It exists in both modes, so the two build benchmarks differ only in whether a view is
    // handed the engine.
    const auto scope = engine.rememberCheckQuotes();
    bool first = true;
    for (const auto& line : check->productsOrdered) {
      ui::CurrentCheckItemInputs inputs;
      inputs.line = line;
      inputs.firstLine = first;
      if (shared) inputs.engine = &engine;
      first = false;
      views.push_back(std::make_unique<ui::CurrentCheckItemWidget>(*state, std::move(inputs)));
    }
    return views;
  }
};

// The venue is built by the first benchmark that asks for it, which happens before its timed loop
// and after main has made the application object.
LineViewVenue& lineViewVenue() {
  static LineViewVenue venue;
  return venue;
}

void BM_BuildAllLineViews(benchmark::State& s) {
  auto& venue = lineViewVenue();
  bench::FrameRatio frames(QSize(720, 1000));
  for (auto _ : s) {
    frames.start();
    // The views are destroyed at the end of each pass, after frames.stop(). The frame figure
    // leaves that out, while the benchmark's own time includes it.
    auto views = venue.buildLines();
    benchmark::DoNotOptimize(views.data());
    frames.stop();
  }
  frames.report(s, "check line views build");
}
BENCHMARK(BM_BuildAllLineViews)->Unit(benchmark::kMicrosecond);

void BM_BuildAllLineViewsEachWithItsOwnEngine(benchmark::State& s) {
  auto& venue = lineViewVenue();
  bench::FrameRatio frames(QSize(720, 1000));
  for (auto _ : s) {
    frames.start();
    // Without a common engine each view has to get its own, and this run shows what that costs
    // against the one above.
    auto views = venue.buildLines(false);
    benchmark::DoNotOptimize(views.data());
    frames.stop();
  }
  frames.report(s, "check line views build, own engines");
}
BENCHMARK(BM_BuildAllLineViewsEachWithItsOwnEngine)->Unit(benchmark::kMicrosecond);

void BM_NoticeThatChangesNoAvailability(benchmark::State& s) {
  auto& venue = lineViewVenue();
  // Built once and kept alive through the loop, so that every notice reaches all 150 views.
  auto views = venue.buildLines();
  bench::FrameRatio frames(QSize(720, 1000));
  for (auto _ : s) {
    frames.start();
    venue.state->notify();
    frames.stop();
  }
  frames.report(s, "check line views notice");
  int repainted = 0;
  // Sums the paint counts of all views after the loop, so the counter covers the whole run and is
  // not an average per notice.
  for (const auto& v : views) repainted += v->paintCount();
  s.counters["repainted"] = repainted;
}
BENCHMARK(BM_NoticeThatChangesNoAvailability)->Unit(benchmark::kMicrosecond);

void BM_AvailabilityOfTheLastLine(benchmark::State& s) {
  auto& venue = lineViewVenue();
  // The last line comes from product 19,830, close to the end of the catalog, which is nearly the
  // worst case for a walk and makes the comparison with the index telling.
  const auto& line = *venue.check->productsOrdered.back();
  for (auto _ : s) benchmark::DoNotOptimize(venue.state->isAllowedToAddMore(line, true));
}
// Reported in nanoseconds, while the walk below is in microseconds; convert before comparing the
// two.
BENCHMARK(BM_AvailabilityOfTheLastLine)->Unit(benchmark::kNanosecond);

// What the same answer costs as a walk over the catalog (the way it was read before the index).
void BM_CatalogWalkForTheLastLine(benchmark::State& s) {
  auto& venue = lineViewVenue();
  const auto& line = *venue.check->productsOrdered.back();
  const QString org = QStringLiteral("org1");
  for (auto _ : s) {
    bool found = false;
    for (const auto& product : venue.state->products()) {
      // The walk stops at the first product that has the line's id and is available in org1. For
      // this line that means passing over 19,830 others in each iteration.
      if (product && product->realId == line.realId && product->isAvailableIn(org)) {
        found = true;
        break;
      }
    }
    // Keeps the optimizer from dropping the walk, whose result is not used otherwise.
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_CatalogWalkForTheLastLine)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which reads it to choose the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv);
}
