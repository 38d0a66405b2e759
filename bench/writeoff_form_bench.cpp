// The write-off form with 100 rows, 20 of them of one ingredient, against a
// report of 10,000 entries: a keystroke in one row's amount (every row's
// availability again, each less the other rows of its item) and the removal
// of a row, on the page itself and on the availability rule alone. One frame
// is 16.7 ms.
//
//   bench_writeoff_form_bench

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "screens/writeoffs/writeoff_item_widget.h"
#include "screens/writeoffs/writeoff_page.h"
#include "services/stock/writeoff_form_rules.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Split evenly by report(): 5,000 ingredient entries and 5,000 preparation entries. Keep it even,
// since an odd count would lose one entry to the integer division.
constexpr int reportEntries = 10000;
constexpr int rowCount = 100;
constexpr int sharedRows = 20;  // rows of the one ingredient "ing-0"

Json report() {
  Json ingredients = Json::array();
  Json preparations = Json::array();
  for (int i = 0; i < reportEntries / 2; ++i) {
    // The quantities are fractional here and whole in the preparations, so the report carries both
    // kinds of JSON number: ing-0 has 5000.5 and prep-0 has 800.
    ingredients.push_back(Json{{"ingredientId", "ing-" + std::to_string(i)}, {"latestQuantity", 5000.5 + i}});
    preparations.push_back(Json{{"ingredientId", "prep-" + std::to_string(i)}, {"latestQuantity", 800 + i}});
  }
  return Json{{"ingredients", ingredients}, {"preparations", preparations}};
}

// The row's item: 20 rows of ing-0, the rest each of its own.
Json rowItem(int i) {
  // Rows 0 to 19 all give ing-0, row 20 gives ing-20 and row 99 gives ing-99, so the hundred rows
  // name 81 different items and ing-1 to ing-19 are picked by none.
  const int item = i < sharedRows ? 0 : i;
  return Json{{"itemId", "ing-" + std::to_string(item)}, {"itemName", "Ингредиент " + std::to_string(item)},
              {"type", "ingredient"}};
}

// What the page needs around it: a store in a temporary directory, the app state and the report.
// Members are destroyed in reverse order, so the state goes before the store and the directory is
// removed last; keep dir first.
struct FormVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  Json reportJson = report();

  FormVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    auto g = std::make_shared<sales::MeasurementItem>();
    g->id = QStringLiteral("mi-g");
    g->name = QStringLiteral("гр");
    g->rootMeasurementItemId = QStringLiteral("mi-kg");
    // One gram is 0.001 of the root unit mi-kg, the same factor the weight function of the
    // availability benchmark returns.
    g->weightInRoot = sales::Number(0.001);
    state->setMeasurementItems({kg, g});
    catalog::IngredientList ingredients;
    // Ids run from ing-0 to ing-99, which covers every id rowItem() can give. The report's other
    // ingredients have no record in the state.
    for (int i = 0; i < rowCount; ++i) {
      auto ingredient = std::make_shared<catalog::Ingredient>();
      ingredient->id = QStringLiteral("ing-%1").arg(i);
      ingredient->name = QStringLiteral("Ингредиент %1").arg(i);
      ingredient->measurementItemId = QStringLiteral("mi-kg");
      ingredients.push_back(ingredient);
    }
    state->setIngredients(ingredients);
  }
};

// Built on the first call and then shared by the benchmarks, so what one of them changes in the
// state is seen by the next.
FormVenue& venue() {
  static FormVenue v;
  return v;
}

// A shown page of 100 filled rows with its report.
std::unique_ptr<ui::WriteoffPage> filledPage() {
  auto page = std::make_unique<ui::WriteoffPage>(*venue().state, [] {});
  page->resize(800, 1200);
  page->show();
  // Starts at 1 because a new page is expected to bring its first row itself. The loop below
  // indexes rows 0 to 99 without a check, so the page must hold at least rowCount rows by then.
  for (int i = 1; i < rowCount; ++i) page->addRow();
  const auto rows = page->rowWidgets();
  for (int i = 0; i < rowCount; ++i) {
    rows[std::size_t(i)]->pick(rowItem(i));
    rows[std::size_t(i)]->amountTyped(QStringLiteral("1"));
  }
  page->applyReport(venue().reportJson);
  return page;
}

void BM_KeystrokeInOneRowOfAHundred(benchmark::State& state) {
  auto page = filledPage();
  // Row 5 is one of the 20 rows of ing-0, so its amount counts against the availability of the 19
  // others. The pointer stays usable because the loop neither adds nor removes rows.
  ui::WriteoffItemWidget* row = page->rowWidgets()[5];
  int n = 0;
  bench::FrameRatio frames(QSize(800, 1200), bench::Paint::Window);
  for (auto _ : state) {
    frames.start();
    // Types 2, 3, 4, 5, 6, 7, 1 and round again. The text differs from the previous one on every
    // pass, the first included, as filledPage() typed 1.
    row->amountTyped(QString::number(1 + (++n % 7)));
    benchmark::DoNotOptimize(page->rows().size());
    frames.stop();
  }
  frames.report(state, "write-off form keystroke");
}
BENCHMARK(BM_KeystrokeInOneRowOfAHundred)->Unit(benchmark::kMillisecond);

void BM_RemoveARowOfAHundred(benchmark::State& state) {
  auto page = filledPage();
  bench::FrameRatio frames(QSize(800, 1200), bench::Paint::Window);
  for (auto _ : state) {
    frames.start();
    page->removeRow(3);
    frames.stop();
    // Putting a row back is preparation for the next pass and stays out of the timing; without it
    // the page would run out of rows.
    state.PauseTiming();
    page->addRow();
    page->rowWidgets().back()->pick(rowItem(0));
    // Destroys what was queued with deleteLater() while the timer is paused, so that neither the
    // deletion nor a growing pile of dead widgets weighs on later passes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  frames.report(state, "write-off form row removal");
}
BENCHMARK(BM_RemoveARowOfAHundred)->Unit(benchmark::kMillisecond);

void BM_AvailabilityOfAHundredRows(benchmark::State& state) {
  // Built once ahead of the loop, so the timing covers the availability rule alone; building the
  // index has its own benchmark below.
  const stock::WarehouseReportIndex index(venue().reportJson);
  std::vector<Json> maps;
  for (int i = 0; i < rowCount; ++i) {
    Json m = rowItem(i);
    // Even rows are in kilograms and odd rows in grams, so the rows of ing-0 mix units: row 0
    // takes 1 and row 1 takes 0.001 in the root unit.
    m["measurementItemId"] = i % 2 ? "mi-g" : "mi-kg";
    m["amount"] = 1;
    maps.push_back(m);
  }
  std::vector<const Json*> rows;
  // The pointers are taken in a second loop because push_back() on maps may move its elements.
  // maps must not change from here on.
  for (const Json& m : maps) rows.push_back(&m);
  // An empty optional compares unequal to the text, so a row without a unit weighs 1.0, like a
  // kilogram.
  const stock::WriteoffUnitWeight weight = [](const std::optional<QString>& id) { return id == u"mi-g" ? 0.001 : 1.0; };
  for (auto _ : state) {
    const std::vector<double> all = stock::writeoffAvailableAmounts(rows, index, weight);
    benchmark::DoNotOptimize(all.data());
  }
}
BENCHMARK(BM_AvailabilityOfAHundredRows)->Unit(benchmark::kMicrosecond);

void BM_IndexAReportOf10000Entries(benchmark::State& state) {
  for (auto _ : state) {
    const stock::WarehouseReportIndex index(venue().reportJson);
    benchmark::DoNotOptimize(index.empty());
  }
}
BENCHMARK(BM_IndexAReportOf10000Entries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
