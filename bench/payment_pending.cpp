// `isCheckPaymentPending` as the checks journal asks it: one screen of 50
// items over a cloudInformationBox of 10^3, 10^4 and 10^5 keys holding 0 or
// 20 relay payment records. Goal: under 2 ms per screen.
//   BM_Screen            the state object's answer (through the recovery's record-key index)
//   BM_ScreenAfterWrite  the same right after another key came into the box
//   BM_FirstScreen       a recovery object's first screen, which reads the record keys once
//   BM_ScreenByScan      for comparison: a scan of the box's keys with a copy per record, per item
//
//   bench_payment_pending

#include "bench_main.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "services/bank/trellion_payment_recovery.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Times how long one screen of pending checks takes to answer, with every variant asking for the
// same 50 names. PendingVenue opens a store in a temporary folder, fills the box with records and
// filler keys, then builds the state object over it. The record names and the asked names both
// come from pendingBenchCheckName, so the first names meet the records and the rest find none.
// Each benchmark makes its own venue before its loop, so filling the box stays out of the measured
// time.
constexpr int screenItems = 50;

// Pads to four digits, so 7 gives chk-0007. With 20 records, names 0 to 19 have one and names 20
// to 49 have none.
QString pendingBenchCheckName(int i) { return QStringLiteral("chk-%1").arg(i, 4, 10, QLatin1Char('0')); }

// Members are destroyed in reverse order, so the folder outlives the store working in it. The raw
// info pointer belongs to the store and must not be used once the store is gone.
struct PendingVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  store::Box* info = nullptr;

  PendingVenue(int keys, int records) {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    cloud::setDefaultCloudKeyValues(nullptr);
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store), std::chrono::seconds(120));
    info = store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
    std::vector<std::pair<store::Key, store::Value>> rows;
    rows.push_back({store::Key("terminalId"), store::Value("T-1")});
    rows.push_back({store::Key("terminalOrganization"), store::Value("org-1")});
    rows.push_back({store::Key("cloudPrefix"), store::Value("demo")});
    for (int i = 0; i < records; ++i) {
      sales::Check check;
      check.checkTechnicalName = pendingBenchCheckName(i);
      check.checkHumanName = QStringLiteral("A-%1").arg(i);
      auto group = std::make_shared<sales::FiscalGroup>();
      group->fiscalGroupNumber = sales::Number(qint64(1));
      check.fiscalGroups.push_back(group);
      const QString session = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
      // With 20 records the statuses give 5 failed (0, 4, 8, 12, 16) and 15 processing. Each
      // record carries its whole check as JSON, which the scan below copies too.
      Json r{{"sessionId", u8(session)}, {"checkTechnicalName", u8(check.checkTechnicalName)}, {"fiscalGroupNumber", 1},
             {"amount", 100.5}, {"trellion", Json{{"type", "TRELLION"}, {"port", 5001}}},
             {"bankTerminal", Json{{"type", "BANK_TERMINAL"}}}, {"check", check.toJson()}, {"operation", nullptr},
             {"status", i % 4 == 0 ? "failed" : "processing"}, {"started", true}, {"committed", false},
             {"createdDateTime", "2024-03-05T11:00:00Z"}};
      // The T-1 in the key has to equal the terminalId row above, since records are looked up per
      // terminal.
      rows.push_back({store::Key(QStringLiteral("trellionCheckPayment_T-1_") + session), store::Value::fromJson(r)});
    }
    // Filler starts at the number of rows already made, so the total comes out at exactly keys: 3
    // settings and 20 records leave 977 fillers of 1000.
    for (int i = int(rows.size()); i < keys; ++i) {
      rows.push_back({store::Key(QStringLiteral("other_%1").arg(i, 6, 10, QLatin1Char('0'))),
                      store::Value::fromJson(Json{{"n", i}, {"note", "x"}})});
    }
    auto write = info->putAll(rows);
    // The write is moved into the coroutine's parameter, so the coroutine frame owns it while it
    // is awaited.
    zelmora::testing::runVoidTask([](store::Write w) -> QCoro::Task<void> { co_await std::move(w); }(std::move(write)),
                                  std::chrono::seconds(120));
    // Built only after the rows are written, so the state object never sees a half-filled box.
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
  }
  // The state object goes before the store it was built over.
  ~PendingVenue() {
    state.reset();
    AppStateModel::setInstance(nullptr);
    store.reset();
    store::Store::setInstance(nullptr);
  }
  int screen() const {
    int pending = 0;
    for (int i = 0; i < screenItems; ++i) pending += state->isCheckPaymentPending(pendingBenchCheckName(i)) ? 1 : 0;
    return pending;
  }
};

void BM_Screen(benchmark::State& st) {
  PendingVenue v(int(st.range(0)), int(st.range(1)));
  for (auto _ : st) benchmark::DoNotOptimize(v.screen());
  st.SetLabel(std::to_string(st.range(0)) + " keys, " + std::to_string(st.range(1)) + " records");
}

void BM_ScreenAfterWrite(benchmark::State& st) {
  PendingVenue v(int(st.range(0)), int(st.range(1)));
  // Gives each iteration a new key (churn_0, churn_1 and so on), so the box grows by one per
  // iteration and the label tells its starting size.
  int n = 0;
  for (auto _ : st) {
    st.PauseTiming();
    // A key comes or goes: the next screen finds the box changed.
    const store::Key key(QStringLiteral("churn_%1").arg(n++));
    auto write = v.info->put(key, store::Value(1));
    zelmora::testing::runVoidTask([](store::Write w) -> QCoro::Task<void> { co_await std::move(w); }(std::move(write)));
    st.ResumeTiming();
    benchmark::DoNotOptimize(v.screen());
  }
  st.SetLabel(std::to_string(st.range(0)) + " keys, " + std::to_string(st.range(1)) + " records");
}

void BM_FirstScreen(benchmark::State& st) {
  PendingVenue v(int(st.range(0)), int(st.range(1)));
  for (auto _ : st) {
    // Constructed inside the timed loop, so every iteration starts without an index and pays for
    // building it along with the 50 answers.
    bank::TrellionPaymentRecovery recovery([&v] { return v.state->getTerminalId(); }, {}, {}, {});
    int pending = 0;
    for (int i = 0; i < screenItems; ++i) pending += recovery.holdsCheck(pendingBenchCheckName(i)) ? 1 : 0;
    benchmark::DoNotOptimize(pending);
  }
  st.SetLabel(std::to_string(st.range(0)) + " keys, " + std::to_string(st.range(1)) + " records");
}

// The plain way: every item lists the box's keys and copies every record of the terminal.
void BM_ScreenByScan(benchmark::State& st) {
  PendingVenue v(int(st.range(0)), int(st.range(1)));
  const QString prefix = QStringLiteral("trellionCheckPayment_T-1_");
  for (auto _ : st) {
    int pending = 0;
    for (int i = 0; i < screenItems; ++i) {
      const QString name = pendingBenchCheckName(i);
      // Listed anew for each item, so one screen copies the full key list 50 times.
      const std::vector<store::Key> keys = v.info->keys();
      // The binary search needs the keys in ascending order; records of one terminal then lie next
      // to each other, and the loop ends at the first key without the prefix. isInt is asked
      // before text because a key may be a number.
      for (auto it = std::lower_bound(keys.begin(), keys.end(), store::Key(prefix));
           it != keys.end() && !it->isInt() && it->text().startsWith(prefix); ++it) {
        const Json r = parseJson(jsonText(v.info->peek(*it)->toJson()));
        // Only a record that is neither failed nor committed counts, so chk-0000 is passed over
        // and chk-0001 counts; 20 records give 15 pending.
        if (r.value("checkTechnicalName", "") == name.toStdString() && r.value("status", "") != "failed" &&
            !r.value("committed", false)) {
          ++pending;
          // An item counts once however many records it has. An item without a match reads all 20
          // records.
          break;
        }
      }
    }
    benchmark::DoNotOptimize(pending);
  }
  st.SetLabel(std::to_string(st.range(0)) + " keys, " + std::to_string(st.range(1)) + " records");
}

// Six runs per benchmark; range(0) is the number of keys and range(1) the number of records.
void pendingBenchArgs(benchmark::internal::Benchmark* b) {
  for (int keys : {1000, 10000, 100000})
    for (int records : {0, 20}) b->Args({keys, records});
}

BENCHMARK(BM_Screen)->Apply(pendingBenchArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenAfterWrite)->Apply(pendingBenchArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstScreen)->Apply(pendingBenchArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenByScan)->Apply(pendingBenchArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Without a display too, as the other benchmarks: nothing here is shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform plugin while this object is constructed, so the variable has to be set
  // before it.
  QApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv);
}
