// The shipment form filled from a recognised document: the merge of 300 raw
// rows of the document with the cloud's 300 mapped rows (every third raw row
// no mapped row names, so it makes a row of its own; the mapped rows are
// found in reverse order), and 300 lines made of the result: each line built
// and recalculated, the delivery spread over them and the VAT summed.
//
//   bench_recognition_prefill

#include "bench_main.h"
#include "records/recognition_operation.h"
#include "services/shipments/recognition_prefill.h"
#include "services/shipments/shipment_costs.h"
#include "services/shipments/shipment_form.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

stock::RecognitionOperation benchOperation(int rows) {
  stock::RecognitionOperation op;
  op.cloudPrefix = QStringLiteral("demo");
  op.type = QStringLiteral("DOCUMENT");
  op.ingredients = Json::array();
  op.ingredientsObjects = Json::array();
  for (int i = 0; i < rows; ++i) {
    const std::string name = "Товар поставщика № " + std::to_string(i);
    op.ingredientsObjects.push_back(Json{{"name", i % 3 == 2 ? name + " (новый)" : name},
                                         {"matchingName", " товар "},
                                         {"quantity", std::to_string(1 + i % 9) + ",5"},
                                         {"cost", "1 2" + std::to_string(i % 10) + ",40|"},
                                         {"totalItemCost", std::to_string(100 + i) + ",00"},
                                         {"taxType", "0,2"},
                                         {"measurementItem", i % 2 ? "Упак." : "кг"}});
  }
  for (int i = rows - 1; i >= 0; --i) {
    op.ingredients.push_back(Json{{"ingredientId", "ing-" + std::to_string(i)},
                                  {"ingredientName", "Ингредиент " + std::to_string(i)},
                                  {"originalName", "Товар поставщика № " + std::to_string(i)},
                                  {"matchingName", "ингредиент"},
                                  {"recognitionSourceIndex", i},
                                  {"quantity", 1 + i % 9},
                                  {"taxType", 0.2},
                                  {"measurementItemId", "mi-kg"},
                                  {"previousCost", 100},
                                  {"totalItemCost", 150.0 + i},
                                  {"cost", nullptr}});
  }
  return op;
}

std::optional<QString> benchUnit(const QString& name) {
  if (name == u"кг") return QStringLiteral("mi-kg");
  if (name == u"шт") return QStringLiteral("mi-pcs");
  return std::nullopt;
}

bool benchOffers(const std::optional<QString>&, const QString& unit) { return unit == u"mi-kg"; }

void BM_Merge300RawWith300MappedRows(benchmark::State& state) {
  const stock::RecognitionOperation op = benchOperation(300);
  for (auto _ : state) benchmark::DoNotOptimize(shipments::getRecognitionIngredients(&op, benchUnit));
}
BENCHMARK(BM_Merge300RawWith300MappedRows)->Unit(benchmark::kMicrosecond);

void BM_Prefill300Lines(benchmark::State& state) {
  const stock::RecognitionOperation op = benchOperation(300);
  const Json merged = shipments::getRecognitionIngredients(&op, benchUnit);
  const Json rows(merged.begin(), merged.begin() + 300);
  for (auto _ : state) {
    shipments::ShipmentForm form;
    for (const Json& row : rows) form.shipmentItems.push_back(shipments::recognisedShipmentLine(row, benchOffers));
    form.setDeliveryText(QStringLiteral("750"));
    form.recalculateShipmentNds();
    benchmark::DoNotOptimize(form.shipmentNds);
  }
}
BENCHMARK(BM_Prefill300Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
