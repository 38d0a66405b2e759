// Shipment lines of the form and of the shipments list: one keystroke in the
// delivery field of a form of 500 lines (the spread with the recalculation of
// every line), one line edit there (the editor's recomputed copy stored, then
// the spread again), and a list of 300 shipments of 100 lines each: the
// answer decoded and read, and the first screen of cards built (the rest are
// built as they scroll into view). One frame is 16.7 ms.
//
//   bench_shipment_lines

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "records/measurement_item.h"
#include "records/shipment.h"
#include "screens/shipments/shipment_list_item.h"
#include "services/shipments/shipment_costs.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;
using shipments::ShipmentCosts;

namespace {

Json benchLine(int i) {
  Json line{{"ingredientId", "ing-" + std::to_string(i)},
            {"ingredientName", "Ингредиент " + std::to_string(i)},
            {"measurementItemId", "mi-kg"},
            {"quantity", 1.5 + i % 7},
            {"baseCost", 10.25 + i % 13},
            {"taxType", i % 3 == 0 ? 0.2 : 0.1},
            {"previousCost", 11},
            {"hidden", i % 50 == 49}};
  // A quarter of the lines carry the recognition fields. On the others the keys are absent, not
  // null, so both shapes get exercised.
  if (i % 4 == 0) {
    line["originalName"] = "Распознано " + std::to_string(i);
    line["recognitionSourceIndex"] = i;
  }
  // Works on the line in place and comes after the input fields are set, so the lines handed out
  // are already recalculated.
  ShipmentCosts::recalculateItem(line);
  return line;
}

// Starts from an explicit array, so a count of 0 gives an empty array and not null.
Json benchLines(int count) {
  Json lines = Json::array();
  for (int i = 0; i < count; ++i) lines.push_back(benchLine(i));
  return lines;
}

void BM_DeliveryKeystrokeOver500Lines(benchmark::State& state) {
  Json lines = benchLines(500);
  double amount = 1234.56;
  for (auto _ : state) {
    // The same lines are spread over again each time, as in a form that stays open while the user
    // types.
    ShipmentCosts::distributeDelivery(lines, amount);
    // Moves the amount by a cent, so no two neighbouring passes get the same input: 1234.56, then
    // 1234.57.
    amount += 0.01;
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_DeliveryKeystrokeOver500Lines)->Unit(benchmark::kMicrosecond);

void BM_OneLineEditIn500Lines(benchmark::State& state) {
  Json lines = benchLines(500);
  // An untimed first spread, so the timed edits start from lines that already carry their delivery
  // share.
  ShipmentCosts::distributeDelivery(lines, 700);
  int i = 0;
  for (auto _ : state) {
    // The edit is made on a copy that then replaces the stored line, the way the editor hands back
    // its result.
    Json copy = lines[250];
    // Cycles through 3, 4, 5, 6 and 7, so each edit really changes the quantity.
    copy["quantity"] = 3.0 + (i++ % 5);
    ShipmentCosts::recalculateItem(copy);
    lines[250] = std::move(copy);
    // Comes after the edited line is stored, because the spread has to see its new figures.
    ShipmentCosts::distributeDelivery(lines, 700);
    benchmark::DoNotOptimize(ShipmentCosts::totalWithDelivery(lines));
  }
}
BENCHMARK(BM_OneLineEditIn500Lines)->Unit(benchmark::kMicrosecond);

// Returns text and not a Json tree, so that decoding it includes the parsing. The 100 lines are
// built once and put into all 300 rows, 30,000 lines in total.
std::string listAnswer() {
  Json rows = Json::array();
  const Json lines = benchLines(100);
  for (int i = 0; i < 300; ++i) {
    rows.push_back(Json{{"_id", "sh-" + std::to_string(i)},
                        {"cloudPrefix", "bench"},
                        {"documentNumber", "ТН-" + std::to_string(i)},
                        {"organizationId", "org-1"},
                        {"warehouseId", "wh-1"},
                        {"counteragentId", "ca-1"},
                        {"shipmentDate", "2024-03-05T09:15:00.000Z"},
                        {"ingredients", lines},
                        {"shipmentTotal", 12345.67},
                        {"shipmentNds", 2057.61},
                        {"shipmentDeliveryCost", 300},
                        {"paid", i % 2 == 0},
                        {"overdue", i % 3 == 0}});
  }
  return jsonText(Json{{"statusCode", 200}, {"shipments", rows}});
}

void BM_Decode300ShipmentsOf100Lines(benchmark::State& state) {
  const std::string body = listAnswer();
  for (auto _ : state) {
    // The parsed tree and the list are both local to the iteration, so freeing them is timed
    // together with the decoding.
    const Json answer = parseJson(body);
    stock::ShipmentList list;
    for (const Json& row : answer["shipments"]) list.push_back(stock::Shipment::fromRow(row));
    benchmark::DoNotOptimize(list);
  }
  // Millions of bytes, not mebibytes.
  state.counters["MB"] = double(body.size()) / 1e6;
}
BENCHMARK(BM_Decode300ShipmentsOf100Lines)->Unit(benchmark::kMillisecond);

void BM_FirstScreenOfShipmentCards(benchmark::State& state) {
  // Declared before the store and the model, so the folder outlives both when the locals are
  // destroyed in reverse order.
  QTemporaryDir dir;
  auto store = bench::openStoreForState(dir.path());
  auto model = bench::makeStateInstance();
  auto kg = std::make_shared<sales::MeasurementItem>();
  kg->id = QStringLiteral("mi-kg");
  kg->name = QStringLiteral("кг");
  // The lines refer to mi-kg, so the unit is in the model before a card is built.
  model->setMeasurementItems({kg});
  const Json answer = parseJson(listAnswer());
  stock::ShipmentList list;
  for (const Json& row : answer["shipments"]) list.push_back(stock::Shipment::fromRow(row));
  bench::FrameRatio frames(QSize(1280, 800));
  for (auto _ : state) {
    frames.start();
    // Owns the cards of this iteration and deletes them when it goes out of scope. That happens
    // after frames.stop(), so the frame figure covers construction alone. The column is not shown,
    // so no painting is involved.
    QWidget column;
    for (int i = 0; i < 8; ++i) new ui::ShipmentListItem(*model, list[std::size_t(i)], &column);
    frames.stop();
  }
  frames.report(state, "first screen of shipment cards");
}
BENCHMARK(BM_FirstScreenOfShipmentCards)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
