// The finances tab on big data: a keystroke in the search over 5 000 loaded
// transactions (filter, sort and the rebuild of the shown cards) and the first
// build of the shift list over 300 shifts with one card expanded. Only the
// cards on screen are made; the counters say how many.
//
//   bench_finances_bench

#include "bench_main.h"
#include "bench_store.h"
#include "reference_frame.h"
#include "components/shifts_list/shift_list_item.h"
#include "components/shifts_list/shifts_list_with_refresher.h"
#include "components/transactions_list/transactions_list_with_refresher.h"
#include "records/shift.h"
#include "records/transaction.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace zelmora;

namespace {

// Times two lists of the finances tab on one store and state, filled once with generated records
// and then shared. Each benchmark takes the venue before its timed loop, so the filling stays out
// of the figures. The list benchmarks put a widget into the venue's one window, turn the event
// loop by hand so that posted work falls inside the timed part, and delete the widget so that the
// next run finds the layout empty. The search is also timed alone, without widgets.
constexpr int kTransactions = 5000;
constexpr int kShifts = 300;

struct FinancesVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::unique_ptr<QWidget> window;

  FinancesVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    bench::setOneUnitVenue(*state, [](sales::BusinessUnit&) {});
    zelmora::testing::runVoidTask(state->setStaffToken(QStringLiteral("bench-staff-token")));
    AppStateModel::TransactionList transactions;
    for (int i = 0; i < kTransactions; ++i) {
      // Every field follows from i, so runs compare. 4 000 of the 5 000 comments begin with the
      // searched word; those with i % 5 == 0 do not. Times rise by 37 s a row up to 2024-03-03
      // 03:22:43 UTC at i = 4999, so newest first is the reverse of this order.
      const Json t{{"_id", "t" + std::to_string(i)},
                   {"cloudPrefix", "demo"},
                   {"transactionTechnicalName", "tr-" + std::to_string(i)},
                   {"shiftTechnicalName", "shift-" + std::to_string(i % 40)},
                   {"businessUnitId", "bu1"},
                   {"organizationId", "org1"},
                   {"amount", 100 + i % 900},
                   {"type", i % 3 ? "in" : "out"},
                   {"createdDateTime", DateTime::utc(2024, 3, 1).addSeconds(i * 37).toIso8601().toStdString()},
                   {"comments", i % 5 ? "Размен на кассу " + std::to_string(i) : "Инкассация"}};
      transactions.push_back(sales::Transaction::fromJson(t, QString::fromStdString(t["_id"].get<std::string>())));
    }
    state->setTransactions(std::move(transactions));
    AppStateModel::ShiftList shifts;
    for (int i = 0; i < kShifts; ++i) {
      // Each shift has a closing time, which the tap in the shift list benchmark relies on. Start
      // and end are the same for all 300, so only name, number and total tell them apart.
      const Json s{{"cloudPrefix", "demo"},
                   {"organizationId", "org1"},
                   {"shiftTechnicalName", "shift-" + std::to_string(i)},
                   {"shiftNumber", 1000 + i},
                   {"startedDateTime", "2024-03-05 07:00:00.000"},
                   {"closedDateTime", "2024-03-05 19:00:00.000"},
                   {"totalCheckSum", 1000 + i},
                   {"startedCash", 100},
                   {"closedCash", 700},
                   {"closedCard", 350},
                   {"income", Json{{"cash", 600}, {"card", 350}, {"qr", 20}}}};
      shifts.push_back(sales::Shift::fromJson(s, std::nullopt, true));
    }
    state->setShifts(std::move(shifts));
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    // The layout installs itself on its parent window, which then owns it; the benchmarks reach it
    // through window->layout().
    new QVBoxLayout(window.get());
    window->show();
    QCoreApplication::processEvents();
  }
};

FinancesVenue& venue() {
  // Built on the first call and never deleted, so its window is not destroyed after the
  // QApplication in main is gone.
  static FinancesVenue* v = new FinancesVenue;
  return *v;
}

void BM_SearchKeystrokeOver5000Transactions(benchmark::State& s) {
  FinancesVenue& v = venue();
  auto* list = new ui::TransactionsListWithRefresher(*v.state, {}, v.window.get());
  v.window->layout()->addWidget(list);
  QCoreApplication::processEvents();
  // The text grows and shrinks by one letter, as typing and erasing do.
  const QString texts[] = {QStringLiteral("Разме"), QStringLiteral("Размен")};
  int i = 0;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    ui::TransactionsListWithRefresher::Options options;
    // Alternating the texts makes each turn a real change of the search; both occur in the same 4
    // 000 comments.
    options.searchText = texts[i++ % 2];
    options.organizationId = QStringLiteral("org1");
    list->setOptions(std::move(options));  // the rebuild runs on the next turn
    QCoreApplication::processEvents();
    frames.stop();
  }
  frames.report(s, "finances search keystroke");
  s.counters["matching"] = double(list->shown().size());
  s.counters["cardsMade"] = list->madeCards();
  // The library may enter this function several times, and a list left behind would share the
  // window with the next one.
  delete list;
}
BENCHMARK(BM_SearchKeystrokeOver5000Transactions)->Unit(benchmark::kMillisecond);

// The state's part of a keystroke: the search over the 5 000, sorted newest first.
void BM_SearchTransactionsAlone(benchmark::State& s) {
  FinancesVenue& v = venue();
  std::size_t found = 0;
  for (auto _ : s) found = v.state->searchTransactions(QStringLiteral("Размен")).size();
  s.counters["matching"] = double(found);
}
BENCHMARK(BM_SearchTransactionsAlone)->Unit(benchmark::kMillisecond);

void BM_ShiftListFirstBuildOf300(benchmark::State& s) {
  FinancesVenue& v = venue();
  int cards = 0;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    auto* list = new ui::ShiftsListWithRefresher(*v.state, v.window.get());
    v.window->layout()->addWidget(list);
    // front() runs before any event is processed, so the first card must exist by now.
    list->cards().front()->onTap();  // a closed shift: expands without a fetch
    QCoreApplication::processEvents();
    cards = int(list->cards().size());
    frames.stop();
    // Deleting the list and draining its leftover events is no part of a first build, so both stay
    // off the clock.
    s.PauseTiming();
    delete list;
    QCoreApplication::processEvents();
    s.ResumeTiming();
  }
  frames.report(s, "shift list first build");
  s.counters["shifts"] = kShifts;
  s.counters["cardsMade"] = cards;
}
BENCHMARK(BM_ShiftListFirstBuildOf300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
