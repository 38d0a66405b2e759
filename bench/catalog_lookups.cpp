// Catalog lookups over a menu of 20,000 products: a barcode scan, a GTIN
// scan, one keystroke of the product search, a category page, and the
// rebuild of the caches when the product list is replaced.

#include "bench_main.h"
#include "catalog_bench_menu.h"
#include "state/app_state_model.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace zelmora;

struct Menu {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  sales::ProductList products;

  // Opens the store and its boxes before the state object is made, then hands over the whole list
  // in one call.
  explicit Menu(int count) {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store));
    state = std::make_unique<AppStateModel>();
    // The id passed beside the JSON is the same "p" plus index that `productJson` writes as
    // `realId`.
    for (int i = 0; i < count; ++i)
      products.push_back(sales::Product::fromJson(bench::productJson(i), QString::fromStdString("p" + std::to_string(i))));
    state->setProducts(products);
  }
};

// Built by the first benchmark that runs and shared by the rest. Each one calls this before its
// loop, so the building is not timed.
Menu& menu() {
  static Menu m(20000);
  return m;
}

void BM_BarcodeScan(benchmark::State& s) {
  auto& m = menu();
  int i = 0;
  for (auto _ : s) {
    // 7919 has no factor in common with 20000, so the first 20,000 scans hit different products,
    // in scattered order: 0, 7919, 15838, 3757. Building the code is part of the measured time.
    const QString code = bench::barcodeOf((i++ * 7919) % 20000);
    benchmark::DoNotOptimize(m.state->getProductByBarcode(std::nullopt, code, std::nullopt));
  }
}

void BM_GtinScan(benchmark::State& s) {
  auto& m = menu();
  int i = 0;
  for (auto _ : s) {
    // Lays out a marking code as 01, a 14-digit GTIN, then 21 and a serial. `mid(2, 14)` cuts out
    // the GTIN, which is the barcode with a leading zero: 04600000007919 for product 7919.
    const QString gtin = u"010" + bench::barcodeOf((i++ * 7919) % 20000) + u"21ABC";
    benchmark::DoNotOptimize(m.state->getProductByBarcode(std::nullopt, std::nullopt, gtin.mid(2, 14)));
  }
}

void BM_SearchKeystroke(benchmark::State& s) {
  auto& m = menu();
  // From broad to empty. Product 1999 gets word 15, not the first, so no generated name contains
  // the fourth text.
  const QString texts[] = {QStringLiteral("б"), QStringLiteral("бо"), QStringLiteral("борщ 1"), QStringLiteral("борщ 1999"),
                           QStringLiteral("нет такого")};
  const QString& text = texts[s.range(0)];
  size_t found = 0;
  for (auto _ : s) {
    auto r = m.state->searchProducts(text);
    found = r.size();
    benchmark::DoNotOptimize(r);
  }
  s.counters["found"] = double(found);
  s.SetLabel(text.toStdString());
}

void BM_CategoryPage(benchmark::State& s) {
  auto& m = menu();
  // Products 3, 15, 27 and so on carry this category, 1,667 of the 20,000.
  for (auto _ : s) benchmark::DoNotOptimize(m.state->getProductsByCategory(QStringLiteral("cat3")));
}

// Sets the list the state was filled with, so the menu's content stays the same for the other
// benchmarks.
void BM_ReplaceProductList(benchmark::State& s) {
  auto& m = menu();
  for (auto _ : s) m.state->setProducts(m.products);
}

BENCHMARK(BM_BarcodeScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GtinScan)->Unit(benchmark::kMicrosecond);
// The range includes both ends and must match the five texts, which it indexes.
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CategoryPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceProductList)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Set before the QApplication is built, which reads the platform at that point.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
