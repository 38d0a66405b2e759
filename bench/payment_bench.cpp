// Paying a 100-line check, from the pay press to the receipt request at the
// relay-box stand-in, and its parts: the fiscal preparation (pricing freeze,
// tenders, line/payment check), the JSON encoding of CHECK_PAY, the durable
// add with its flush (p50/p99 over the iterations) and the local store write;
// and a three-group cash payment end to end. Real clock, a store in a
// temporary folder, the relay box on loopback answering at once.
//
//   bench_payment_bench

#include "bench_store.h"
#include "bench_widgets_main.h"

#include "payment/payment_venue.h"
#include "records/pending_operation.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/cloud/cloud_key_values.h"
#include "services/payment/payment_page_state.h"
#include "services/store/storage_cleanup.h"
#include "state/payment/state_payment_host.h"
#include "support/run_task.h"
#include "utils/debug_log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace zelmora;
using namespace zelmora::payment;
using namespace zelmora::payment::testing;

namespace {

struct PaymentBenchWorld {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::unique_ptr<StatePaymentHost> host;
  standin::RelayBoxStandIn relay;
  int made = 0;

  PaymentBenchWorld() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    standin::installRegisteredRelayBoxEndpoints(relay);
    relay.start();
    standin::relayBoxRegisters(relay).add(register1, QStringLiteral("ATOL"));
    standin::relayBoxRegisters(relay).add(register2, QStringLiteral("ATOL"));
    standin::relayBoxRegisters(relay).printsReceipts = true;
    zelmora::testing::runVoidTask(setUpVenue(*state));
    setVenueDevices(*state, relay.port());
    host = std::make_unique<StatePaymentHost>(*state);
  }
  ~PaymentBenchWorld() {
    host.reset();
    state.reset();
    AppStateModel::setInstance(nullptr);
    store.reset();
    store::Store::setInstance(nullptr);
  }

  std::shared_ptr<sales::Check> check(int groups, int linesPerGroup) {
    std::vector<VenueGroup> venueGroups;
    for (int g = 1; g <= groups; ++g) {
      VenueGroup group{g, g % 2 ? unit1 : unit2, {}};
      for (int l = 0; l < linesPerGroup; ++l) group.lines.push_back({125.5 + l, double(1 + l % 3)});
      venueGroups.push_back(group);
    }
    auto c = venueCheck(QStringLiteral("bench-") + QString::number(++made), venueGroups);
    zelmora::testing::runVoidTask(state->updateInLocalChecks(c));
    return c;
  }
  std::unique_ptr<PaymentPageState> page(const std::shared_ptr<sales::Check>& c) {
    PaymentPageInputs inputs;
    inputs.check = c;
    auto p = std::make_unique<PaymentPageState>(*host, std::move(inputs));
    p->open();
    return p;
  }
  // The pay control's run on a fresh copy of the stored check.
  void pay(PaymentPageState& p) {
    p.paymentInProgress = true;
    auto copy = state->getLocalCheckByTechnicalName(p.check()->checkTechnicalName)->makeCopy();
    std::shared_ptr<sales::FiscalGroup> group;
    for (const auto& g : copy->fiscalGroups)
      if (g->fiscalGroupNumber == p.activeFiscalGroup->fiscalGroupNumber) group = g;
    zelmora::testing::runVoidTask(p.payCheck(copy, group), std::chrono::seconds(60));
    // The closing step after the frame.
    QCoreApplication::processEvents();
  }
};

PaymentBenchWorld& world() {
  static PaymentBenchWorld w;
  return w;
}

void setPercentiles(benchmark::State& state, std::vector<double> us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Pricing freeze, tenders into the group and the line/payment check of one 100-line group.
void BM_FiscalPreparation100Lines(benchmark::State& state) {
  PaymentBenchWorld& w = world();
  auto c = w.check(1, 100);
  auto p = w.page(c);
  for (auto _ : state) {
    auto copy = c->makeCopy();
    w.host->prepareCheckForFiscalPrinting(*copy);
    auto group = copy->fiscalGroups[0];
    const double total = p->getFiscalGroupTotalNum(*copy, *group);
    p->paymentMethods[0]->appliedAmount = sales::Number(total);
    PaymentPageState::applyPaymentMethodsToFiscalGroup(*group, p->paymentMethods, total);
    p->prepareFiscalGroupPayment(*copy, *group, true, 0);
    benchmark::DoNotOptimize(group->paidTotal);
  }
}
BENCHMARK(BM_FiscalPreparation100Lines)->Unit(benchmark::kMicrosecond);

// CHECK_PAY of the 100-line check as the text the queue stores.
void BM_CheckPayJsonEncoding100Lines(benchmark::State& state) {
  PaymentBenchWorld& w = world();
  auto c = w.check(1, 100);
  auto p = w.page(c);
  auto copy = c->makeCopy();
  auto group = copy->fiscalGroups[0];
  group->paymentMethods->set(QStringLiteral("cash"), sales::Number(p->getFiscalGroupTotalNum(*copy, *group)));
  p->prepareCheckPaymentCommit(*copy, *group, 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    Json data = Json::object();
    data["check"] = copy->toJson();
    data["checkTechnicalName"] = u8(copy->checkTechnicalName);
    const PendingOperation op = PendingOperation::generateNewPendingOperationV3(
        copy->checkHumanName, copy->checkOperationNumber, copy->checkTechnicalName, data, venueTerminal,
        QStringLiteral("CHECK_PAY"));
    const std::string text = jsonText(op.toJson());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CheckPayJsonEncoding100Lines)->Unit(benchmark::kMicrosecond);

// The commit builder on the 100-line check: totals, revision, closing, kitchen timing records, the check's JSON.
void BM_PrepareCheckPaymentCommit100Lines(benchmark::State& state) {
  PaymentBenchWorld& w = world();
  auto c = w.check(1, 100);
  auto p = w.page(c);
  for (auto _ : state) {
    auto work = c->makeCopy();
    std::optional<PendingOperation> op = p->prepareCheckPaymentCommit(*work, *work->fiscalGroups[0], 0);
    benchmark::DoNotOptimize(op);
  }
}
BENCHMARK(BM_PrepareCheckPaymentCommit100Lines)->Unit(benchmark::kMicrosecond);

// Times each iteration's awaited write by hand, from its start until the
// store has it, the input made untimed before it; reports the percentiles.
template <typename Prepare, typename Write>
void timeAwaitedWrites(benchmark::State& state, Prepare prepare, Write write) {
  std::vector<double> us;
  for (auto _ : state) {
    auto input = prepare();
    QElapsedTimer timer;
    timer.start();
    zelmora::testing::runVoidTask(write(input));
    const double elapsed = double(timer.nsecsElapsed()) / 1000.0;
    us.push_back(elapsed);
    state.SetIterationTime(elapsed / 1e6);
  }
  setPercentiles(state, us);
}

// The durable add of that CHECK_PAY: returns once the store has flushed it.
void BM_CheckPayDurableAdd100Lines(benchmark::State& state) {
  PaymentBenchWorld& w = world();
  auto c = w.check(1, 100);
  auto p = w.page(c);
  auto copy = c->makeCopy();
  timeAwaitedWrites(
      state,
      [&] {
        auto work = copy->makeCopy();
        return *p->prepareCheckPaymentCommit(*work, *work->fiscalGroups[0], 0);
      },
      [&](PendingOperation& op) { return w.state->addToPendingOperationsDurable(std::move(op)); });
}
BENCHMARK(BM_CheckPayDurableAdd100Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The local store write of the paid 100-line check.
void BM_LocalStoreWrite100Lines(benchmark::State& state) {
  PaymentBenchWorld& w = world();
  auto c = w.check(1, 100);
  timeAwaitedWrites(
      state, [&] { return c->makeCopy(); },
      [&](std::shared_ptr<sales::Check>& copy) { return w.state->updateInLocalChecks(copy); });
}
BENCHMARK(BM_LocalStoreWrite100Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The pay press of a one-group 100-line check until the receipt request leaves for the relay box.
void BM_PayPressToReceiptRequest100Lines(benchmark::State& state) {
  PaymentBenchWorld& w = world();
  std::vector<double> us;
  for (auto _ : state) {
    state.PauseTiming();
    auto c = w.check(1, 100);
    auto p = w.page(c);
    QElapsedTimer timer;
    double requestedAt = -1;
    PaymentPageState::paymentStepHook = [&](const QString& point) {
      if (point == QLatin1String("receiptRequested") && requestedAt < 0) requestedAt = double(timer.nsecsElapsed()) / 1000.0;
    };
    state.ResumeTiming();
    timer.start();
    w.pay(*p);
    state.PauseTiming();
    PaymentPageState::paymentStepHook = nullptr;
    us.push_back(requestedAt);
    state.SetIterationTime(requestedAt / 1e6);
    state.ResumeTiming();
  }
  setPercentiles(state, us);
}
BENCHMARK(BM_PayPressToReceiptRequest100Lines)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

// Three cash groups of 10 lines each, paid group after group with their receipts.
void BM_ThreeGroupCashPayment(benchmark::State& state) {
  PaymentBenchWorld& w = world();
  for (auto _ : state) {
    state.PauseTiming();
    auto c = w.check(3, 10);
    auto p = w.page(c);
    state.ResumeTiming();
    for (int g = 0; g < 3 && p->activeFiscalGroup; ++g) w.pay(*p);
  }
}
BENCHMARK(BM_ThreeGroupCashPayment)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
