// Loading the local checks at start-up and after a sign-in: one 3.3 MB check
// (a banquet of 1,000 lines with modifier groups) among 100 ordinary ones,
// read back from allLocalChecksBox into memory; and writing that check's
// JSON text, which every store write and queued operation does.
//
//   bench_checks_load

#include "models/app_state_model.h"
#include "models/check.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;
using namespace zelmora::sales;

namespace {

std::shared_ptr<Check> check(const QString& name, int lines) {
  auto c = std::make_shared<Check>();
  c->id = QStringLiteral("id_") + name;
  c->checkHumanName = name;
  c->checkTechnicalName = name;
  c->cloudPrefix = "demo";
  c->organizationId = "org1";
  c->createdDateTime = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
  c->fiscalGroups.push_back(FiscalGroup::generateNewFiscalGroup(QStringLiteral("bu1"), QStringLiteral("7700000000"),
                                                               Number(6), Number(1), Number(1), Number(42),
                                                               QStringLiteral("shift_1")));
  for (int line = 0; line < lines; ++line) {
    auto p = std::make_shared<Product>();
    p->id = QStringLiteral("doc-%1").arg(line);
    p->name = QStringLiteral("Блюдо номер %1 «с соусом»").arg(line);
    p->description = QStringLiteral("Описание блюда: \"домашнее\", подаётся горячим\n") + QString(40, u'я');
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
    for (int g = 0; g < 4; ++g) {
      auto group = std::make_shared<Modifier>();
      group->id = QStringLiteral("mg-%1").arg(g);
      group->realId = QStringLiteral("mgReal-%1").arg(g);
      group->name = QStringLiteral("Группа %1").arg(g);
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
    c->productsOrdered.push_back(p);
  }
  return c;
}

const Json& bigCheckJson() {
  static const Json json = [] {
    Json j = check(QStringLiteral("banquet"), 1000)->toJson();
    j["_id"] = "id_banquet";
    return j;
  }();
  return json;
}

struct StoreWithChecks {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  StoreWithChecks() {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    cloud::setDefaultCloudKeyValues(nullptr);
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store));
    store::Box& info = *store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
    zelmora::testing::runVoidTask(info.safePut(QStringLiteral("terminalOrganization"), store::Value("org1")));
    store::Box& checks = *store->box(QString::fromLatin1(store::boxes::allLocalChecksBox));
    zelmora::testing::runVoidTask(checks.safePut(QStringLiteral("org1_banquet"), store::Value::fromJson(bigCheckJson())));
    for (int i = 0; i < 100; ++i) {
      const QString name = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
      Json j = check(name, 8)->toJson();
      zelmora::testing::runVoidTask(checks.safePut(QString(QStringLiteral("org1_") + name), store::Value::fromJson(j)));
    }
    state = std::make_unique<AppStateModel>();
  }
  ~StoreWithChecks() {
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
  }
};

void BM_LoadLocalChecks(benchmark::State& s) {
  StoreWithChecks fixture;
  for (auto _ : s) {
    zelmora::testing::runVoidTask(fixture.state->loadLocalChecksFromStorage());
    benchmark::DoNotOptimize(fixture.state->getLocalChecks().size());
  }
  s.counters["checks"] = double(fixture.state->getLocalChecks().size());
}
BENCHMARK(BM_LoadLocalChecks)->Unit(benchmark::kMillisecond);

void BM_BigCheckFromStoredValue(benchmark::State& s) {
  const store::Value value = store::Value::fromJson(bigCheckJson());
  for (auto _ : s) {
    const Json j = value.toJson();
    benchmark::DoNotOptimize(Check::fromJson(j, QStringLiteral("id_banquet")));
  }
}
BENCHMARK(BM_BigCheckFromStoredValue)->Unit(benchmark::kMillisecond);

void BM_BigCheckJsonText(benchmark::State& s) {
  const Json& json = bigCheckJson();
  std::size_t bytes = 0;
  for (auto _ : s) {
    const std::string text = jsonText(json);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  s.counters["bytes"] = double(bytes);
  s.SetBytesProcessed(qint64(s.iterations()) * qint64(bytes));
}
BENCHMARK(BM_BigCheckJsonText)->Unit(benchmark::kMillisecond);

void BM_BigCheckParse(benchmark::State& s) {
  const std::string text = jsonText(bigCheckJson());
  for (auto _ : s) benchmark::DoNotOptimize(parseJson(text));
}
BENCHMARK(BM_BigCheckParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
