// Cost of the 1 s sync tick with 0, 100 and 1,000 queued operations, each
// carrying a 50-line check (the shape of a busy dinner check). The cloud is
// unreachable, so every small pass orders the queue, marks the
// oldest operation as being sent, fails and puts it back: the worst steady
// state of a terminal that has lost its connection.
//
//   bench_queue_tick

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "state/app_state_model.h"
#include "records/check.h"
#include "records/pending_operation.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;
using namespace zelmora::sales;

namespace {

Json fiftyLineCheck(int n) {
  auto check = std::make_shared<Check>();
  check->checkHumanName = QString::number(1000 + n);
  check->checkTechnicalName = QStringLiteral("demo_3f0c9e2a-1111-4222-8333-%1_1709636829120").arg(n, 12, 10, QChar(u'0'));
  check->cloudPrefix = "demo";
  check->organizationId = "org1";
  check->createdDateTime = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
  for (int line = 0; line < 50; ++line) {
    auto p = std::make_shared<Product>();
    p->id = QStringLiteral("doc-%1").arg(line);
    p->name = QStringLiteral("Блюдо номер %1").arg(line);
    p->realId = QStringLiteral("prod-%1").arg(line % 40);
    p->uniqueIdInCheck = QStringLiteral("3f0c9e2a-1111-4222-8333-%1").arg(line, 12, 10, QLatin1Char('0'));
    p->price = Number(350);
    p->priceWithDiscounts = Number(315.5);
    p->setQuantity(Number(2));
    p->servingNumber = 1;
    p->tablePersonNumber = line % 4 + 1;
    for (int g = 0; g < 2; ++g) {
      auto group = std::make_shared<Modifier>();
      group->id = QStringLiteral("mg-%1").arg(g);
      group->name = QStringLiteral("Группа %1").arg(g);
      for (int o = 0; o < 3; ++o) {
        auto option = std::make_shared<ModifierOption>();
        option->name = QStringLiteral("Опция %1").arg(o);
        option->addPrice = Number(25.5);
        group->options.push_back(option);
      }
      p->modifiers.push_back(group);
    }
    check->productsOrdered.push_back(p);
  }
  Json data = Json::object();
  data["check"] = check->toJson();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  return data;
}

struct Terminal {
  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;

  explicit Terminal(int queued) {
    setClock(&clock);
    cloud::CloudSettings s = cloud::CloudSettings::defaults();
    s.reachabilityUrls = {};  // no internet: every upload fails at once
    // Every host is a closed loopback port: discovery and probes fail at once too.
    s.endpointBrokerUrl = QStringLiteral("https://127.0.0.1:9/broker");
    s.defaultMobileApiHost = QStringLiteral("127.0.0.1:9");
    s.defaultPublicApiHost = QStringLiteral("127.0.0.1:9");
    s.publicSiteHost = QStringLiteral("127.0.0.1:9");
    cloud::setCloudSettings(s);
    store = bench::openStoreForState(dir.path());
    bench::putCloudInformation(*store, {{"terminalId", "T-1"}, {"terminalToken", "token"}, {"cloudPrefix", "demo"}});
    state = bench::makeStateInstance();
    std::vector<PendingOperation> ops;
    for (int i = 0; i < queued; ++i) {
      clock.advanceMs(1);
      ops.push_back(PendingOperation::generateNewPendingOperationV3(QString::number(1000 + i), Number(i + 1),
                                                                    QStringLiteral("check-%1").arg(i),
                                                                    fiftyLineCheck(i), QStringLiteral("T-1"),
                                                                    QStringLiteral("ADD_PRODUCT_TO_CHECK")));
    }
    state->addMultiplePendingOps(ops);
    auto flushing = [](store::Box* box) -> QCoro::Task<void> { co_await box->flush(); };
    zelmora::testing::runVoidTask(flushing(store->box(QString::fromLatin1(store::boxes::pendingOperationsBox))));
    tick(0);  // the first tick runs every pass once
  }
  ~Terminal() {
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
    setClock(nullptr);
  }
  void tick(qint64 advanceMs) {
    clock.advanceMs(advanceMs);
    zelmora::testing::runVoidTask(state->synchronizeNewData(nullptr, QStringLiteral("terminal")));
    zelmora::testing::pumpEvents();
  }
};

// A tick at which the small pass is due (every 2.5 s).
void BM_TickSmallPassDue(benchmark::State& bm) {
  Terminal t(int(bm.range(0)));
  for (auto _ : bm) t.tick(2600);
  bm.SetLabel(std::to_string(bm.range(0)) + " queued");
}
BENCHMARK(BM_TickSmallPassDue)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A tick at which nothing is due: the cost of every other second.
void BM_TickNothingDue(benchmark::State& bm) {
  Terminal t(int(bm.range(0)));
  t.tick(100);
  for (auto _ : bm) {
    t.clock.setNowUs(t.clock.nowUs());  // the clock stands still between ticks
    zelmora::testing::runVoidTask(t.state->synchronizeNewData(nullptr, QStringLiteral("terminal")));
  }
}
BENCHMARK(BM_TickNothingDue)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The queue's emptiness check that the passes and the reference loads ask.
void BM_PendingOperationsExist(benchmark::State& bm) {
  Terminal t(int(bm.range(0)));
  for (auto _ : bm) benchmark::DoNotOptimize(t.state->pendingOperationsExist());
}
BENCHMARK(BM_PendingOperationsExist)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The order of a delivery run: keys by creation time, nothing else decoded.
void BM_DeliveryOrder(benchmark::State& bm) {
  Terminal t(int(bm.range(0)));
  for (auto _ : bm) benchmark::DoNotOptimize(t.state->pendingOperationKeysOldestFirst());
}
BENCHMARK(BM_DeliveryOrder)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The queue screen's list: every operation without its check.
void BM_ScreenListing(benchmark::State& bm) {
  Terminal t(int(bm.range(0)));
  for (auto _ : bm) {
    auto ops = t.state->getPendingOperationsForListing();
    sortNewestFirst(ops);
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_ScreenListing)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Decoding and sorting the whole queue with every check in it.
void BM_ListAndSort(benchmark::State& bm) {
  Terminal t(int(bm.range(0)));
  for (auto _ : bm) {
    auto ops = t.state->getPendingOperations();
    sortOldestFirst(ops);
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_ListAndSort)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// What the start-up reads of every queued operation (the shift closings and the
// checks' restore): the marks, no check decoded. Beside the whole read above.
void BM_StartUpMarks(benchmark::State& bm) {
  Terminal t(int(bm.range(0)));
  for (auto _ : bm) benchmark::DoNotOptimize(t.state->queuedOperationMarks());
}
BENCHMARK(BM_StartUpMarks)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
