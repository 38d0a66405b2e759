// UI-thread cost of the bank books on a big cloudInformationBox: 10^3, 10^4
// and 10^5 keys, of which up to 10^4 are upload records and a tenth finished
// cancellation tasks (both stay for good). Measured: one resume pass of the
// cancellation queue (its task scan), one `record` with its owner scan, and
// the upload's backfill walk as it runs once after a start.
//
//   bench_bank_stores

#include "bench_main.h"
#include "records/printer_device.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

struct BankStore {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  sales::PrinterDevice device;
  int keys = 0;

  // Seeds the cloud-information box with `total` as the target size and makes this store the
  // process-wide instance, so only one BankStore should live at a time.
  explicit BankStore(int total) : keys(total) {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    // The boxes are opened before `store->box` is dereferenced on the next line.
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store), std::chrono::seconds(120));
    store::Box& box = *store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
    device.type = QStringLiteral("BANK_TERMINAL");
    device.cloudPrefix = QStringLiteral("abc");
    device.organizationId = QStringLiteral("org1");
    device.id = QStringLiteral("sber-1");
    device.ipAddress = QStringLiteral("127.0.0.1");
    device.port = 1;
    // Uploads stop growing at 10,000 while tasks stay a tenth: a total of 1,000 gives 1,000
    // uploads and 100 tasks, a total of 100,000 gives 10,000 of each.
    const int uploads = std::min(total, 10000);
    const int tasks = total / 10;
    std::vector<std::pair<store::Key, store::Value>> rows;
    rows.push_back({store::Key("cloudPrefix"), store::Value("abc")});
    rows.push_back({store::Key("terminalOrganization"), store::Value("org1")});
    rows.push_back({store::Key("terminalId"), store::Value("term-1")});
    const Json deviceJson = device.toJson();
    for (int i = 0; i < uploads; ++i) {
      // The index is zero-padded to six digits, so session 42 is s-000042. The task loop builds
      // its ids the same way, so each task's session also has an upload record.
      const QString session = QStringLiteral("s-%1").arg(i, 6, 10, QLatin1Char('0'));
      Json r{{"revision", 1}, {"fingerprint", "f"}, {"updatedDateTime", "2024-03-05T11:00:00Z"}, {"cloudPrefix", "abc"},
             {"organizationId", "org1"}, {"terminalId", "term-1"}, {"sessionId", u8(session)}};
      rows.push_back({store::Key(bank::BankOperationSyncService::recordKey("abc", "org1", "term-1", session)),
                      store::Value::fromJson(r)});
    }
    // Every task is already complete and carries the full device JSON, so the scan has that much
    // to read per row.
    for (int i = 0; i < tasks; ++i) {
      const QString session = QStringLiteral("s-%1").arg(i, 6, 10, QLatin1Char('0'));
      Json t{{"sessionId", u8(session)}, {"kind", "direct"}, {"state", "complete"}, {"device", deviceJson},
             {"requestedAt", "2024-03-05T11:00:00Z"}, {"updatedDateTime", "2024-03-05T11:00:00Z"}};
      rows.push_back({store::Key(QStringLiteral("sberCancellation_") + session), store::Value::fromJson(t)});
    }
    // Filler rows only make up what is short of `total`. For 100,000 there are 3 + 10,000 + 10,000
    // = 20,003 rows, so 79,997 fillers follow; for 1,000 the 1,103 rows already exceed the total
    // and none is added.
    for (int i = int(rows.size()); i < total; ++i) {
      rows.push_back({store::Key(QStringLiteral("other_%1").arg(i, 6, 10, QLatin1Char('0'))), store::Value(i)});
    }
    auto write = box.putAll(rows);
    // The write is handed over as a parameter, which moves it into the coroutine's frame, where it
    // lives as long as the task that awaits it.
    zelmora::testing::runVoidTask([](store::Write w) -> QCoro::Task<void> { co_await std::move(w); }(std::move(write)),
                         std::chrono::seconds(120));
  }
  // The store is closed here, before the members are destroyed, while its folder still exists;
  // `dir` removes the folder afterwards.
  ~BankStore() {
    store.reset();
    store::Store::setInstance(nullptr);
  }
};

// The longest stretch the UI thread went without turning its event loop while `run` ran.
struct StallMeter {
  QTimer ticker;
  QElapsedTimer since;
  qint64 worstMs = 0;
  StallMeter() {
    // A zero interval fires on each turn of the event loop, so the time between two timeouts is
    // the time the loop was held up.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [this]() {
      worstMs = std::max(worstMs, since.restart());
    });
    since.start();
    ticker.start();
  }
  qint64 stop() {
    ticker.stop();
    // The stretch since the last timeout counts too, or work that never returned to the loop would
    // read as zero. With timeouts at 3 ms and 40 ms and a stop at 45 ms the result is 37.
    return std::max(worstMs, since.elapsed());
  }
};

void BM_ResumePass(benchmark::State& state) {
  // Filled outside the timed loop, but anew each time the library calls this function, which it
  // may do several times to settle the iteration count.
  BankStore s(int(state.range(0)));
  const bank::SberCancellationService::Devices devices{std::make_shared<sales::PrinterDevice>(s.device)};
  qint64 worst = 0;
  for (auto _ : state) {
    StallMeter meter;
    zelmora::testing::runVoidTask(bank::SberCancellationService::shared().resume(devices), std::chrono::seconds(120));
    // Keeps the worst stall over all iterations, where the benchmark's own time is a mean.
    worst = std::max(worst, meter.stop());
  }
  state.counters["longestStallMs"] = double(worst);
  state.SetLabel(std::to_string(s.keys) + " keys");
}

void BM_RecordWithOwnerScan(benchmark::State& state) {
  BankStore s(int(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    // The session id is none of the seeded ones. The minute runs from 00 to 59 and starts over, so
    // two records in a row never carry the same time.
    Json r{{"sessionId", "new-session"}, {"status", "queued"}, {"updatedDateTime", u8(QStringLiteral("2024-03-05T12:%1:00Z").arg(n++ % 60, 2, 10, QLatin1Char('0')))}};
    zelmora::testing::runVoidTask(bank::BankOperationSyncService::shared().record(s.device, r), std::chrono::seconds(120));
  }
}

void BM_BackfillOnce(benchmark::State& state) {
  BankStore s(int(state.range(0)));
  for (auto _ : state) {
    // The service is shared by the whole process, so it is reset ahead of each walk. The reset
    // falls within the benchmark's time but before the stall meter starts.
    bank::BankOperationSyncService::shared().resetForTests();
    StallMeter meter;
    zelmora::testing::runVoidTask(bank::BankOperationSyncService::shared()._backfill({}), std::chrono::seconds(600));
    state.counters["longestStallMs"] = double(meter.stop());
  }
}

BENCHMARK(BM_ResumePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordWithOwnerScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// One iteration is fixed, so the library does not repeat the walk to settle a count.
BENCHMARK(BM_BackfillOnce)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Without a display too, as the other benchmarks: nothing here is shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Timers and the event loop need the application object, so it precedes the benchmarks. It also
  // takes the Qt options out of `argv` before the benchmark library parses the rest.
  QApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv);
}
