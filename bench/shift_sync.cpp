// The small pass's two relay-box steps (open shifts, then their transactions)
// with 1, 5 and 20 open shifts and 2,000 stored transactions, the relay box
// answering the same state every pass: the steady state of a venue whose
// register runs all day. Reports the store writes and the bytes written per
// pass beside the time.
//
//   bench_shift_sync

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "common/http_stand_in.h"
#include "state/app_state_model.h"
#include "records/printer_device.h"
#include "records/shift.h"
#include "records/transaction.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// With 1, 5 or 20 shifts this gives 2,000, 400 or 100 transactions per shift, since
// transactionJson deals them out evenly.
constexpr int storedTransactions = 2000;
constexpr char benchOrgId[] = "org1";
const QString benchOrg = QString::fromLatin1(benchOrgId);

// Shifts and transactions are tied together by this name, so both builders take it from here. The
// index is padded with zeros to 12 digits: 3 becomes 000000000003.
QString benchShiftName(int i) {
  return QStringLiteral("7c1e4d2a-0b3c-4d5e-8f90-%1_1709636829120").arg(i, 12, 10, QChar(u'0'));
}

// Builds one open shift as the relay box would send it. The unit id follows the index, and
// transactionJson repeats that pairing, so a shift and its transactions name the same unit.
Json openShiftJson(int i) {
  sales::Shift s;
  s.cloudPrefix = QStringLiteral("demo");
  s.organizationId = benchOrg;
  s.shiftTechnicalName = benchShiftName(i);
  s.businessUnitId = QStringLiteral("bu-%1").arg(i);
  s.businessUnitName = QStringLiteral("ООО Юнит %1").arg(i);
  s.businessUnitInn = QStringLiteral("7700000000");
  s.startedBy = QStringLiteral("Анна Кассир");
  s.startedByFiscalName = s.startedBy;
  s.startedCash = sales::Number(5000);
  s.shiftNumber = sales::Number(100 + i);
  s.income = std::make_shared<sales::IncomeMap>();
  s.income->set(QStringLiteral("cash"), sales::Number(12500.5));
  s.income->set(QStringLiteral("card"), sales::Number(48120));
  // Equals the two income entries together: 12500.5 + 48120 = 60620.5.
  s.totalCheckSum = sales::Number(60620.5);
  s.startedDateTime = DateTime::utc(2024, 3, 5, 8, 0, 0);
  return s.toJson();
}

// Builds transaction i for one of `shifts` open shifts. The count must be above zero because it is
// used as a divisor. With 5 shifts, transaction 7 goes to shift 2 and unit bu-2.
Json transactionJson(int i, int shifts) {
  sales::Transaction t;
  t.cloudPrefix = QStringLiteral("demo");
  t.organizationId = benchOrg;
  t.transactionTechnicalName = QStringLiteral("2b9d7e10-5a4c-4b3d-9e8f-%1_1709636829120").arg(i, 12, 10, QChar(u'0'));
  t.shiftTechnicalName = benchShiftName(i % shifts);
  t.businessUnitId = QStringLiteral("bu-%1").arg(i % shifts);
  t.transactionCategoryId = QStringLiteral("demo-tc-1");
  t.amount = sales::Number(150.25 + i);
  // Indexes divisible by 3 are "out", the rest "in": 667 of the 2,000 are "out".
  t.type = i % 3 ? QStringLiteral("in") : QStringLiteral("out");
  t.createdDateTime = DateTime::local(2024, 3, 5, 9, 0, 0).addSeconds(i);
  t.comments = QStringLiteral("Размен для кассы");
  t.staffCreatedName = QStringLiteral("Анна Кассир");
  return t.toJson();
}

struct Venue {
  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  standin::HttpStandIn relayBox;

  explicit Venue(int shifts) {
    // Registers the address of a member, so the destructor has to take it back before this object
    // goes away.
    setClock(&clock);
    store = bench::openStoreForState(dir.path());
    // Has to be in the store before the state loads its cloud prefix from there. The prefix "demo"
    // and the organization are the ones the shifts and transactions carry.
    bench::putCloudInformation(*store, {{"terminalId", "T-1"}, {"terminalToken", "token"}, {"cloudPrefix", "demo"},
                                        {"terminalOrganization", benchOrgId}});
    state = bench::makeStateInstance();
    state->loadCloudPrefixFromStorage();

    // The relay box answers the same state every pass.
    Json opened = Json::array();
    for (int i = 0; i < shifts; ++i) opened.push_back(openShiftJson(i));
    relayBox.on("POST", QStringLiteral("/shiftCheckStateWithInformationForTerminal"),
                standin::jsonAnswer(Json{{"openedShifts", opened}, {"doNotSyncIds", Json::array()},
                                         {"doNotSyncAtAll", false}}));
    Json transactions = Json::array();
    for (int i = 0; i < storedTransactions; ++i) transactions.push_back(transactionJson(i, shifts));
    relayBox.on("POST", QStringLiteral("/transaction"), standin::jsonAnswer(Json{{"transactions", transactions}}));
    // Started before its port is read into the device below.
    relayBox.start();
    auto device = std::make_shared<sales::PrinterDevice>();
    device->type = QStringLiteral("TRELLION");
    device->organizationId = benchOrg;
    device->ipAddress = QStringLiteral("127.0.0.1");
    device->port = relayBox.port();
    state->setDevices({device});
    pass();  // the first pass stores what the box holds
    settle();
  }
  // Pending writes are flushed while the store is still there, then the state goes before the
  // store. The global store instance and clock are cleared last, so the next Venue starts from
  // nothing.
  ~Venue() {
    settle();
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
    setClock(nullptr);
  }
  // One reconciliation pass. The shift step is run to its end before the transactions are loaded.
  void pass() {
    zelmora::testing::runVoidTask(state->checkCurrentShiftsTrellionStateAndPerformChanges());
    zelmora::testing::runVoidTask(state->loadTransactionsFromTrellion());
  }
  // Started writes reach the disk.
  void settle() {
    // The box comes in as a parameter and nothing is captured, so the coroutine frame holds the
    // pointer itself and does not refer back to the lambda object.
    auto flushing = [](store::Box* box) -> QCoro::Task<void> { co_await box->flush(); };
    for (const char* name : {store::boxes::currentShiftsBox, store::boxes::currentTransactionsBox}) {
      zelmora::testing::runVoidTask(flushing(store->box(QString::fromLatin1(name))));
    }
  }
};

void BM_SmallPassShiftSteps(benchmark::State& bm) {
  // Built outside the loop, so neither the setup nor the first, filling pass is timed.
  Venue venue(int(bm.range(0)));
  // Taken after that first pass. Its writes are in both readings and cancel out in the subtraction
  // below.
  const auto before = venue.state->reconciliationWrites();
  for (auto _ : bm) {
    venue.pass();
    // Inside the timed loop on purpose: the cost of getting a pass's writes to disk belongs to the
    // pass.
    venue.settle();
  }
  const auto after = venue.state->reconciliationWrites();
  const double passes = double(bm.iterations());
  // The counters are running totals, so the difference is spread over the passes: 40 more writes
  // after 10 passes reads as 4.
  bm.counters["writes/pass"] = double(after.writes - before.writes) / passes;
  bm.counters["bytes/pass"] = double(after.bytes - before.bytes) / passes;
  bm.SetLabel(std::to_string(bm.range(0)) + " open shifts, " + std::to_string(storedTransactions) + " transactions");
}
BENCHMARK(BM_SmallPassShiftSteps)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
