// The inventory count over a checklist of 2,000 items and a warehouse report
// of 5,000 entries: decoding an /inventory answer of 20 such checklists, one
// runner step (the report indexed once, then the active item's expected
// leftover and whether it is counted today), a keystroke in the amount field
// (the text read, the verdict), the runner page repainting after a
// keystroke, and encoding one update body (the whole checklist goes out with
// every count) with its size; the bytes of a whole run are reported as a
// counter. One frame is 16.7 ms.
//
//   bench_inventory

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "keyboard/text_controller.h"
#include "records/measurement_item.h"
#include "screens/inventory_runner/inventory_runner_page.h"
#include "services/stock/inventories_repository.h"
#include "services/stock/inventory_runner_rules.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Times the steps of an inventory count, from decoding the answer to encoding an update, on
// generated data that one shared venue builds once. The pieces are joined by id: a checklist
// item's ingredient is looked up in the report index and its unit in the state, so the id patterns
// of the generators and the units set in the venue must stay in step. Each benchmark prepares its
// index, page or update before the loop and times only the repeated step.
Json benchChecklist(int items, int n) {
  Json list = Json::array();
  for (int i = 0; i < items; ++i) {
    Json days = Json::object();
    // An item takes part on all seven days or on none: items 0, 9, 18 and so on are off all week,
    // which is 223 of 2,000.
    for (const char* day : {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"}) days[day] = i % 9 != 0;
    // Odd items are counted in mi-kg and even ones in mi-g. Every fifth item has a null latest
    // value, the others 1.5 * i, so item 7 holds 10.5.
    list.push_back(Json{{"cloudPrefix", "bench"},
                        {"ingredientId", "ing-" + std::to_string(i)},
                        {"measurementItemId", i % 2 ? "mi-kg" : "mi-g"},
                        {"weekdayParticipationMap", days},
                        {"warningLimit", nullptr},
                        {"warningMaxLimit", nullptr},
                        {"latestValue", i % 5 == 0 ? Json() : Json(1.5 * i)},
                        {"latestValueUpdateDateTime", "2024-03-05T08:00:00.000Z"}});
  }
  // Only the _id depends on n; checklists of the same length are otherwise equal.
  return Json{{"_id", "inv-" + std::to_string(n)}, {"name", "Полная инвентаризация"}, {"cloudPrefix", "bench"},
              {"organizationId", "org-1"}, {"warehouseId", "wh-1"}, {"cookingPlaceId", "cp-1"},
              {"type", "ingredient"}, {"startedDateTime", "2024-03-05T07:00:00.000Z"}, {"finishedDateTime", nullptr},
              {"activeItemIndex", 0}, {"status", "В процессе"}, {"items", std::move(list)}};
}

Json benchReport(int entries) {
  Json ingredients = Json::array();
  Json preparations = Json::array();
  for (int i = 0; i < entries; ++i) {
    // Entry i holds 10 * i in mi-g, so ing-7 has 70. With 5,000 entries the ids cover all 2,000
    // checklist items, and each of those has a report row to find.
    Json e{{"ingredientId", "ing-" + std::to_string(i)}, {"latestQuantity", 10.0 * i}, {"measurementItemId", "mi-g"}};
    (i % 4 == 0 ? preparations : ingredients).push_back(std::move(e));
  }
  return Json{{"ingredients", std::move(ingredients)}, {"preparations", std::move(preparations)}};
}

// Members are destroyed in reverse order, so the state goes before the store and the store before
// the directory it was opened in.
struct InventoryVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  QByteArray answer;
  std::shared_ptr<stock::InventoryChecklist> checklist;
  Json report = benchReport(5000);

  InventoryVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    // One mi-kg weighs as much as 1,000 mi-g; the units given to the runner step carry the same
    // factor.
    kg->weightInRoot = sales::Number(1000);
    auto g = std::make_shared<sales::MeasurementItem>();
    g->id = QStringLiteral("mi-g");
    g->name = QStringLiteral("гр");
    g->weightInRoot = sales::Number(1);
    state->setMeasurementItems({kg, g});
    Json rows = Json::array();
    for (int n = 0; n < 20; ++n) rows.push_back(benchChecklist(2000, n));
    // The rows are copied into the answer, so rows[0] is still whole for the checklist decoded
    // below.
    answer = QByteArray::fromStdString(Json{{"statusCode", 200}, {"inventories", rows}}.dump());
    checklist = stock::InventoryChecklist::fromJson(rows[0], QStringLiteral("inv-0"));
  }
};

InventoryVenue& venue() {
  // Built on the first call, which each benchmark makes ahead of its loop, and shared by all later
  // ones.
  static InventoryVenue v;
  return v;
}

void BM_DecodeAnInventoryAnswerOf20Checklists(benchmark::State& state) {
  auto& v = venue();
  for (auto _ : state) {
    // The decoded list dies at the end of each turn, so freeing the 20 checklists is timed as
    // well.
    auto list = stock::inventoriesFromAnswer(v.answer);
    benchmark::DoNotOptimize(list);
  }
  state.counters["answerBytes"] = double(v.answer.size());
}
BENCHMARK(BM_DecodeAnInventoryAnswerOf20Checklists)->Unit(benchmark::kMillisecond);

void BM_IndexTheReportOf5000Entries(benchmark::State& state) {
  auto& v = venue();
  for (auto _ : state) {
    stock::WarehouseReportIndex index(v.report);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_IndexTheReportOf5000Entries)->Unit(benchmark::kMillisecond);

void BM_OneRunnerStep(benchmark::State& state) {
  auto& v = venue();
  // Indexed once outside the loop, as a run does; indexing has its own benchmark above.
  const stock::WarehouseReportIndex index(v.report);
  const stock::InventoryUnits units{QStringLiteral("mi-g"), QStringLiteral("mi-kg"), 1000.0};
  std::size_t i = 0;
  for (auto _ : state) {
    // Walks the checklist and starts again after the last item, so the figure is a mean over
    // units, null values and days off.
    const stock::InventoryItem& item = v.checklist->items[i++ % v.checklist->items.size()];
    // A fixed day, a Tuesday, keeps the result independent of when the benchmark runs. Finding the
    // weekday's name is part of the step.
    const bool today = item.takesPartOn(stock::inventoryWeekdayName(DateTime::local(2024, 3, 5, 12)));
    const auto unit = v.state->getMeasurementItemById(item.measurementItemId);
    const double expected = stock::inventoryExpectedLeftover(index, true, item.ingredientId, false, {}, units);
    benchmark::DoNotOptimize(today);
    benchmark::DoNotOptimize(unit);
    benchmark::DoNotOptimize(expected);
  }
}
BENCHMARK(BM_OneRunnerStep)->Unit(benchmark::kMicrosecond);

void BM_AKeystrokeInTheAmountField(benchmark::State& state) {
  // The states of the field while 12,5 is typed, including the moment when the text ends in the
  // comma.
  const QString texts[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("12,"), QStringLiteral("12,5")};
  std::size_t i = 0;
  for (auto _ : state) {
    const auto amount = stock::inventoryAmountFromText(texts[i++ % 4]);
    // A text that gives no amount is judged as 0 against the expected 10.
    const auto verdict = stock::inventoryVerdict(amount.value_or(0), 10.0);
    benchmark::DoNotOptimize(verdict);
  }
}
BENCHMARK(BM_AKeystrokeInTheAmountField)->Unit(benchmark::kMicrosecond);

void BM_TheRunnerPageRepaintsAfterAKeystroke(benchmark::State& state) {
  auto& v = venue();
  ui::InventoryRunnerPage page(*v.state, v.checklist, [] {});
  page.resize(800, 1000);
  std::size_t i = 0;
  const QString texts[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("12,"), QStringLiteral("12,5")};
  bench::FrameRatio frames(QSize(800, 1000), bench::Paint::Window);
  for (auto _ : state) {
    frames.start();
    // Neighbouring texts differ, also when the fourth wraps to the first, so each later turn
    // changes the field.
    page.amountController()->setText(texts[i++ % 4]);  // the page repaints on the change
    frames.stop();
    state.PauseTiming();
    // No event loop runs here, so objects handed to deleteLater would pile up from turn to turn.
    // They are freed off the clock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  frames.report(state, "inventory runner page repaint");
}
BENCHMARK(BM_TheRunnerPageRepaintsAfterAKeystroke)->Unit(benchmark::kMicrosecond);

void BM_EncodeOneUpdateBody(benchmark::State& state) {
  auto& v = venue();
  stock::InventoryUpdate update;
  // Must name an ingredient of the checklist; ing-1 is its second item. The amount stands both in
  // the update and in its item result.
  update.ingredientIdForLatestValue = QStringLiteral("ing-1");
  update.ingredientAmount = 2.5;
  update.shouldSkip = false;
  stock::InventoryItemResult result;
  result.value = 2.5;
  update.inventoryItemResult = result;
  // Kept outside the loop because the counters read the size of the last body.
  QByteArray body;
  for (auto _ : state) {
    body = jsonBytes(stock::inventoryUpdateBody(*v.checklist, QStringLiteral("Мария"),
                                                QString::fromLatin1(stock::kUpdateItemLatestValue), update));
    benchmark::DoNotOptimize(body);
  }
  // With 2,000 items a run sends 2,002 bodies, so a body of 500,000 bytes would make 1,001,000,000
  // bytes. This is an estimate that takes every body to be as long as the one measured.
  const double items = double(v.checklist->items.size());
  state.counters["bodyBytes"] = double(body.size());
  // A start, one update per item and the finish, each with the whole checklist.
  state.counters["runBytes"] = double(body.size()) * (items + 2);
}
BENCHMARK(BM_EncodeOneUpdateBody)->Unit(benchmark::kMillisecond);

}  // namespace

// The runner page is a widget, so the helper must have a QApplication up before the benchmarks
// start.
int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
