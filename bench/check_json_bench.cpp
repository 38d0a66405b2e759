// Reading and writing a large check: 200 lines with 10 modifier groups each,
// the shape of a busy banquet check on a modest terminal.

#include "models/check.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;
using namespace zelmora::sales;

namespace {

std::shared_ptr<Check> bigCheck() {
  auto check = std::make_shared<Check>();
  check->id = "65f0a1b2c3";
  check->checkHumanName = "1407091";
  check->checkTechnicalName = "demo_3f0c9e2a-1111-4222-8333-444455556666_1709636829120";
  check->cloudPrefix = "demo";
  check->organizationId = "org1";
  check->createdDateTime = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
  check->sentToKitchenDateTime = DateTime::utc(2024, 3, 5, 11, 7, 9, 120, 456);
  auto serving = std::make_shared<Serving>();
  serving->servingNumber = 1;
  serving->tablePersonsNumbers->assign({1, 2, 3, 4});
  check->servings.push_back(serving);
  check->fiscalGroups.push_back(FiscalGroup::generateNewFiscalGroup(QStringLiteral("bu1"), QStringLiteral("7700000000"),
                                                                   Number(6), Number(1), Number(1), Number(42),
                                                                   QStringLiteral("shift_1")));
  for (int line = 0; line < 200; ++line) {
    auto p = std::make_shared<Product>();
    p->id = QStringLiteral("doc-%1").arg(line);
    p->name = QStringLiteral("Блюдо номер %1").arg(line);
    p->realId = QStringLiteral("prod-%1").arg(line % 40);
    p->uniqueIdInCheck = QStringLiteral("3f0c9e2a-1111-4222-8333-%1").arg(line, 12, 10, QLatin1Char('0'));
    p->categories = {QStringLiteral("cat1"), QStringLiteral("cat2")};
    p->price = Number(350);
    p->priceWithDiscounts = Number(315.5);
    p->pricesPerOrganization->set("org1", Number(350));
    (*p->availableMap)["org1"] = true;
    p->setQuantity(Number(2));
    p->servingNumber = 1;
    p->tablePersonNumber = line % 4 + 1;
    p->fiscalGroupNumber = 1;
    p->businessUnitId = "bu1";
    for (int g = 0; g < 10; ++g) {
      auto group = std::make_shared<Modifier>();
      group->id = QStringLiteral("mg-%1").arg(g);
      group->realId = QStringLiteral("mgReal-%1").arg(g);
      group->name = QStringLiteral("Группа %1").arg(g);
      group->maxGroupAllowed = 2;
      for (int o = 0; o < 3; ++o) {
        auto option = std::make_shared<ModifierOption>();
        option->name = QStringLiteral("Опция %1").arg(o);
        option->addPrice = Number(25.5);
        option->appliedQuantity = o == 0 ? 1 : 0;
        (*option->availableMap)["org1"] = true;
        option->addPricesPerOrganization->set("org1", Number(30));
        group->options.push_back(option);
      }
      p->modifiers.push_back(group);
    }
    check->productsOrdered.push_back(p);
  }
  return check;
}

const std::string& bigCheckText() {
  static const std::string text = jsonText(bigCheck()->toJson());
  return text;
}

void BM_CheckRead(benchmark::State& state) {
  const std::string& text = bigCheckText();
  for (auto _ : state) {
    const Json j = parseJson(text);
    auto check = Check::fromJson(j, QStringLiteral("65f0a1b2c3"));
    benchmark::DoNotOptimize(check);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}
BENCHMARK(BM_CheckRead)->Unit(benchmark::kMillisecond);

// The records alone, from an already parsed value.
void BM_CheckFromParsedJson(benchmark::State& state) {
  const Json j = parseJson(bigCheckText());
  for (auto _ : state) {
    auto check = Check::fromJson(j, QStringLiteral("65f0a1b2c3"));
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_CheckFromParsedJson)->Unit(benchmark::kMillisecond);

void BM_CheckWrite(benchmark::State& state) {
  const auto check = Check::fromJson(parseJson(bigCheckText()), QStringLiteral("65f0a1b2c3"));
  for (auto _ : state) {
    std::string text = jsonText(check->toJson());
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * qint64(bigCheckText().size()));
}
BENCHMARK(BM_CheckWrite)->Unit(benchmark::kMillisecond);

void BM_CheckCopy(benchmark::State& state) {
  const auto check = Check::fromJson(parseJson(bigCheckText()), QStringLiteral("65f0a1b2c3"));
  for (auto _ : state) {
    auto copy = check->makeCopy();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CheckCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
