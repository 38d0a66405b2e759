// The checks journal over 10,000 local checks of 10 lines each: the first
// window (the full load that runs at every tab selection, date change and
// reload), a local search start (its matching runs on a worker: measured alone,
// and the UI thread's snapshot of the list), and the merge of a cloud page into
// a window of 60; and the relay box's manifest diff of 5,000 unchanged entries
// (one manifest request, no batch).

#include "bench_main.h"
#include "numbered_bench_check.h"

#include "records/check.h"
#include "records/product.h"
#include "relay_box/check_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/checks/checks_repository.h"
#include "state/checks/checks_journal.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QHash>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {
namespace {

using CheckPtr = std::shared_ptr<sales::Check>;
using journal::CheckList;

CheckPtr benchJournalCheck(int number, DateTime closed) {
  auto c = bench::numberedBenchCheck(number, QStringLiteral("check-%1").arg(number, 5, 10, QChar(u'0')),
                                     QStringLiteral("staff1"));
  c->createdDateTime = closed.addMinutes(-20);
  c->closedDateTime = closed;
  c->checkPaidTotal = sales::Number(qint64(100 + number % 900));
  c->checkOperationNumber = sales::Number(qint64(3));
  c->comments = number % 7 ? QString() : QStringLiteral("Без лука, к окну");
  for (int i = 0; i < 10; ++i) {
    auto line = std::make_shared<sales::Product>();
    line->id = QStringLiteral("p%1_%2").arg(number).arg(i);
    line->name = QStringLiteral("Блюдо %1").arg((number + i) % 40);
    line->setQuantity(sales::Number(qint64(1)));
    c->productsOrdered.push_back(line);
  }
  return c;
}

// A terminal's 10,000 checks of one long period, newest first a minute apart, and a cloud that
// answers at once with `cloudPage`.
struct JournalBenchVenue {
  CheckList locals;
  QHash<QString, CheckPtr> index;
  CheckList cloudPage;

  JournalBenchVenue() {
    const DateTime now = DateTime::local(2024, 3, 5, 23, 0);
    for (int i = 0; i < 10000; ++i) {
      CheckPtr c = benchJournalCheck(i, now.addMinutes(-i));
      locals.push_back(c);
      index.insert(c->checkTechnicalName, c);
    }
    for (int i = 0; i < 30; ++i) cloudPage.push_back(benchJournalCheck(20000 + i, now.addMinutes(-30 - i * 2)));
  }

  journal::JournalSource source() {
    journal::JournalSource s;
    s.terminalMode = [] { return true; };
    s.staffTokenPresent = [] { return false; };
    s.chosenOrganizationId = [] { return std::optional<QString>(); };
    s.filterStaffId = [] { return std::optional<QString>(); };
    s.periodStart = [] { return DateTime::local(2024, 2, 20); };
    s.periodEnd = [] { return DateTime::local(2024, 3, 5, 23, 59, 59, 999); };
    s.terminalOrganization = [] { return std::optional<QString>(QStringLiteral("org1")); };
    s.localChecks = [this]() -> const CheckList& { return locals; };
    s.localCheckByName = [this](const QString& name) { return index.value(name); };
    s.syncRelayBox = []() -> QCoro::Task<void> { co_return; };
    s.loadPage = [this](checks::ChecksV2Query) -> QCoro::Task<std::optional<checks::JournalPage>> {
      checks::JournalPage p;
      p.checks = cloudPage;
      co_return p;
    };
    return s;
  }
};

void BM_FirstWindow(benchmark::State& st) {
  JournalBenchVenue venue;
  journal::ChecksJournal window(venue.source());
  for (auto _ : st) {
    zelmora::testing::runVoidTask(window.loadChecks(true));
    benchmark::DoNotOptimize(window.checks().size());
  }
}
BENCHMARK(BM_FirstWindow)->Unit(benchmark::kMillisecond);

void BM_LocalSearch(benchmark::State& st) {
  JournalBenchVenue venue;
  journal::ChecksJournal window(venue.source());
  // Idle with the text set, without its timer: the search starts in the loop.
  window.searchChanged(QStringLiteral("лука"));
  for (auto _ : st) {
    zelmora::testing::runVoidTask(window._startSearch());
    benchmark::DoNotOptimize(window.checks().size());
  }
}
BENCHMARK(BM_LocalSearch)->Unit(benchmark::kMillisecond);

// The matching alone, as the journal's worker runs it off the UI thread.
void BM_LocalSearchMatching(benchmark::State& st) {
  JournalBenchVenue venue;
  journal::ChecksJournal window(venue.source());
  window.searchChanged(QStringLiteral("лука"));
  for (auto _ : st) benchmark::DoNotOptimize(window._terminalLocalSearchChecks().size());
}
BENCHMARK(BM_LocalSearchMatching)->Unit(benchmark::kMillisecond);

// What the UI thread does for a search before the worker takes over: the list's snapshot.
void BM_LocalSearchSnapshot(benchmark::State& st) {
  JournalBenchVenue venue;
  for (auto _ : st) {
    CheckList snapshot = venue.locals;
    benchmark::DoNotOptimize(snapshot.data());
  }
}
BENCHMARK(BM_LocalSearchSnapshot)->Unit(benchmark::kMicrosecond);

void BM_MergeCloudPage(benchmark::State& st) {
  JournalBenchVenue venue;
  const CheckList first(venue.locals.begin(), venue.locals.begin() + 60);
  for (auto _ : st) {
    st.PauseTiming();
    auto window = std::make_unique<journal::ChecksJournal>(venue.source());
    window->_mergeChecks(first);
    st.ResumeTiming();
    window->_mergeChecks(window->_preferTerminalLocalVersions(venue.cloudPage));
    benchmark::DoNotOptimize(window->checks().size());
    st.PauseTiming();
    window.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_MergeCloudPage)->Unit(benchmark::kMicrosecond);

void BM_ManifestDiff5000(benchmark::State& st) {
  standin::RelayBoxStandIn relay;
  relay.start();
  auto& store = standin::relayBoxChecks(relay);
  QHash<QString, CheckPtr> locals;
  const DateTime now = DateTime::local(2024, 3, 5, 23, 0);
  for (int i = 0; i < 5000; ++i) {
    CheckPtr c = benchJournalCheck(i, now.addMinutes(-i));
    locals.insert(c->checkTechnicalName, c);
    Json j = c->toJson();
    j["_id"] = c->id->toStdString();
    store.put(std::move(j));
  }
  checks::RelayBoxAddress box;
  box.ipAddress = QStringLiteral("127.0.0.1");
  box.port = relay.port();
  box.cloudPrefix = QStringLiteral("demo");
  box.organizationId = QStringLiteral("org1");
  checks::ChecksRepository repository;
  for (auto _ : st) {
    auto page = zelmora::testing::runTask(
        repository.loadChangedChecksFromBox([&](const QString& n) { return locals.value(n); }, box));
    if (!page || !*page || !(*page)->recentChecks.empty()) st.SkipWithError("the manifest should be unchanged");
  }
}
BENCHMARK(BM_ManifestDiff5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
