// Loading the local checks at start-up and after a sign-in: one 7.7 MB check
// (a banquet of 1,000 lines with modifier groups) among 100 ordinary ones,
// read back from allLocalChecksBox into memory; and writing that check's
// JSON text, which every store write and queued operation does.
//
//   bench_checks_load

#include "bench_main.h"
#include "bench_store.h"
#include "checks_bench_check.h"
#include "state/app_state_model.h"
#include "records/check.h"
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

using bench::banquetCheckJson;
using bench::makeLoadCheck;

// Keeps a real store in a temporary directory with 101 entries in the checks box. dir is declared
// first and so destroyed last, which keeps the directory in place until the store on it has been
// released.
struct StoreWithChecks {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  StoreWithChecks() {
    store = bench::openStoreForState(dir.path());
    bench::putCloudInformation(*store, {{"terminalOrganization", "org1"}});
    store::Box& checks = *store->box(QString::fromLatin1(store::boxes::allLocalChecksBox));
    zelmora::testing::runVoidTask(
        checks.safePut(QStringLiteral("org1_banquet"), store::Value::fromJson(banquetCheckJson())));
    // i = 7 gives the name c007 and the key org1_c007, with the same org1 prefix as the banquet
    // and as the terminalOrganization put above.
    for (int i = 0; i < 100; ++i) {
      const QString name = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
      Json j = makeLoadCheck(name, 8)->toJson();
      zelmora::testing::runVoidTask(checks.safePut(QString(QStringLiteral("org1_") + name), store::Value::fromJson(j)));
    }
    // The model is made only once the box is filled, so the first load already finds every check.
    state = std::make_unique<AppStateModel>();
  }
  // The model goes before the store it was made over, and the instance is cleared last so that it
  // can't point at a destroyed store.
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
  // The box holds the banquet and c000 to c099, so 101 here means that the load took in every
  // entry.
  s.counters["checks"] = double(fixture.state->getLocalChecks().size());
}
BENCHMARK(BM_LoadLocalChecks)->Unit(benchmark::kMillisecond);

// Times two conversions together, from the stored value to JSON and from JSON to a Check. Making
// the stored value stays outside the loop.
void BM_BigCheckFromStoredValue(benchmark::State& s) {
  const store::Value value = store::Value::fromJson(banquetCheckJson());
  for (auto _ : s) {
    const Json j = value.toJson();
    benchmark::DoNotOptimize(Check::fromJson(j, QStringLiteral("id_banquet")));
  }
}
BENCHMARK(BM_BigCheckFromStoredValue)->Unit(benchmark::kMillisecond);

void BM_BigCheckJsonText(benchmark::State& s) {
  const Json& json = banquetCheckJson();
  std::size_t bytes = 0;
  for (auto _ : s) {
    const std::string text = jsonText(json);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  s.counters["bytes"] = double(bytes);
  // The total is the size of one text times the iterations: 10 rounds of 7.7 MB count as 77 MB,
  // from which the library works out the bytes per second.
  s.SetBytesProcessed(qint64(s.iterations()) * qint64(bytes));
}
BENCHMARK(BM_BigCheckJsonText)->Unit(benchmark::kMillisecond);

// The text is made once before the loop. Each parsed result is a temporary, so freeing it is timed
// along with the parse.
void BM_BigCheckParse(benchmark::State& s) {
  const std::string text = jsonText(banquetCheckJson());
  for (auto _ : s) benchmark::DoNotOptimize(parseJson(text));
}
BENCHMARK(BM_BigCheckParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
