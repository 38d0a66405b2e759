// A transfer form of 300 rows against a source report of 5,000 entries: a
// keystroke in one row (its map, the validation of every row and the
// repaint), adding row 301 and on, and building the body that is sent. One
// frame is 16.7 ms.
//
//   bench_stock_forms

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/warehouse.h"
#include "screens/stock/stock_add_pages.h"
#include "screens/stock/stock_item_widgets.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Catalog, warehouses and source report for the forms. The ids line up across them: row i picks
// ing-i, which is both in the ingredient list and in the report.
struct FormVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  Json report;

  FormVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    auto g = std::make_shared<sales::MeasurementItem>();
    g->id = QStringLiteral("mi-g");
    g->name = QStringLiteral("гр");
    // The gram is its own root with weight 1. The kilogram below names it as root with weight
    // 1000, so 2 kg stand for 2,000 g.
    g->rootMeasurementItemId = QStringLiteral("mi-g");
    g->weightInRoot = sales::Number(1);
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    kg->rootMeasurementItemId = QStringLiteral("mi-g");
    kg->weightInRoot = sales::Number(1000);
    state->setMeasurementItems({g, kg});
    catalog::IngredientList ingredients;
    for (int i = 0; i < 2500; ++i) {
      auto ingredient = std::make_shared<catalog::Ingredient>();
      ingredient->id = QStringLiteral("ing-%1").arg(i);
      ingredient->name = QStringLiteral("Ингредиент %1").arg(i);
      ingredient->measurementItemId = QStringLiteral("mi-g");
      ingredients.push_back(ingredient);
    }
    state->setIngredients(ingredients);
    stock::WarehouseList warehouses;
    // Both warehouses belong to one organization. filledForm picks them by these ids as source and
    // target.
    for (const char* id : {"wh-1", "wh-2"}) {
      auto w = std::make_shared<stock::Warehouse>();
      w->id = QString::fromLatin1(id);
      w->name = QString::fromLatin1(id);
      w->organizationId = QStringLiteral("org-1");
      warehouses.push_back(w);
    }
    state->setWarehouses(warehouses);
    report = Json{{"ingredients", Json::array()}, {"preparations", Json::array()}};
    for (int i = 0; i < 2500; ++i) {
      // The stock is far above what the forms ask for. The largest quantity filledForm enters is
      // 10 + 299 = 309, against 100,000 here.
      report["ingredients"].push_back(Json{{"ingredientId", "ing-" + std::to_string(i)}, {"latestQuantity", 100000}});
      report["preparations"].push_back(Json{{"ingredientId", "prep-" + std::to_string(i)}, {"latestQuantity", 5000}});
    }
  }
};

// Created on first use and shared by the benchmarks. It stays alive to the end of the process, so
// the forms can go on using its state by reference.
FormVenue& venue() {
  static FormVenue v;
  return v;
}

// A shown form of `rows` rows, each with an ingredient and a quantity.
std::unique_ptr<ui::TransferAddPage> filledForm(int rows) {
  FormVenue& v = venue();
  auto form = std::make_unique<ui::TransferAddPage>(*v.state, [] {});
  form->resize(900, 1000);
  form->show();
  form->chooseSource(QStringLiteral("wh-1"));
  form->chooseTarget(QStringLiteral("wh-2"));
  // The report is given after the source is chosen and before the first row, so the rows are
  // filled in against known stock.
  form->applyReport(v.report);
  for (int i = 0; i < rows; ++i) {
    form->addRow();
    // The row just added is the last one. It gets its ingredient first and its quantity after
    // that.
    ui::StockItemWidget* row = form->rowWidgets().back();
    row->pick(Json{{"measurementItemId", "mi-g"}, {"itemId", "ing-" + std::to_string(i)},
                   {"itemName", "Ингредиент " + std::to_string(i)}, {"costsPerOrganization", nullptr},
                   {"type", "ingredient"}});
    row->quantityChanged(QString::number(10 + i));
  }
  // Works off the layout and paint events that filling the form has queued, which would otherwise
  // land in the first timed frame.
  QCoreApplication::processEvents();
  return form;
}

void BM_KeystrokeInOneRowOf300(benchmark::State& state) {
  auto form = filledForm(300);
  // A row from the middle. The pointer is taken once the form is complete, and the loop adds or
  // removes no rows.
  ui::StockItemWidget* row = form->rowWidgets()[150];
  int n = 0;
  bench::FrameRatio frames(QSize(900, 1000), bench::Paint::Window);
  for (auto _ : state) {
    frames.start();
    // Runs through 2 to 9, then 1, and starts over, so the quantity differs from the one before at
    // each keystroke.
    row->quantityChanged(QString::number(1 + (++n % 9)));
    // Paints at once, unlike update(), which would only queue the work and let it fall outside the
    // frame.
    form->repaint();
    frames.stop();
  }
  frames.report(state, "stock form keystroke");
  benchmark::DoNotOptimize(form->isFormValid());
}
BENCHMARK(BM_KeystrokeInOneRowOf300)->Unit(benchmark::kMillisecond);

void BM_AddRow301(benchmark::State& state) {
  auto form = filledForm(300);
  bench::FrameRatio frames(QSize(900, 1000), bench::Paint::Window);
  // The form is not rebuilt between iterations, so the rows add up: the first pass adds row 301
  // and the thirtieth row 330. That is why the iteration count is fixed.
  for (auto _ : state) {
    frames.start();
    form->addRow();
    // Lets the new row be laid out and painted before the frame ends.
    QCoreApplication::processEvents();
    frames.stop();
  }
  frames.report(state, "stock form row 301");
}
BENCHMARK(BM_AddRow301)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BodyOf300Rows(benchmark::State& state) {
  auto form = filledForm(300);
  for (auto _ : state) {
    // A fresh body each time, so the figure covers collecting the 300 rows as well as turning them
    // into bytes.
    Json body = Json::object();
    body["transfer"] = form->documentJson();
    benchmark::DoNotOptimize(jsonBytes(body));
  }
}
BENCHMARK(BM_BodyOf300Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
