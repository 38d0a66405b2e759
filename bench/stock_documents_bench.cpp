// The transfer and realization cards of a range of 500 documents of 50 lines
// each: the first screen of collapsed cards the list builds (the rest are
// built as they scroll into view), all 500 collapsed (a list scrolled to its
// end), expanding a transfer of 200 lines, and the repaint of an expanded
// realization after a state notification. One frame is 16.7 ms.
//
//   bench_stock_documents_bench

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "components/stock/transfer_list_item.h"
#include "records/measurement_item.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

Json benchLines(int count) {
  Json lines = Json::array();
  for (int i = 0; i < count; ++i) {
    lines.push_back(Json{{"itemId", "ing-" + std::to_string(i)},
                         {"itemName", "Ингредиент " + std::to_string(i)},
                         {"type", i % 5 == 0 ? "preparation" : "ingredient"},
                         {"measurementItemId", "mi-kg"},
                         {"quantity", 1.5 + i},
                         {"costsPerOrganization", {{"org-1", 0.4}, {"org-2", 0.46}}}});
  }
  return lines;
}

// The state and the documents that all benchmarks here share. The folder comes first among the
// members, so it is removed after the state and the store are gone.
struct StockDocumentsVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  stock::TransferList transfers;
  stock::RealizationList realizations;

  StockDocumentsVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    kg->weightInRoot = sales::Number(1000);
    // Set before any card exists, since the document lines name this unit by its id.
    state->setMeasurementItems({kg});
    // Built once and assigned to all 1,000 documents, 500 of each kind.
    const Json lines = benchLines(50);
    for (int i = 0; i < 500; ++i) {
      auto t = std::make_shared<stock::Transfer>();
      t->id = QStringLiteral("t%1").arg(i);
      t->cloudPrefix = QStringLiteral("bench");
      t->status = QStringLiteral("accepted");
      t->staffName = QStringLiteral("Анна Кассир");
      t->transferItems = lines;
      // The remainder keeps the minute within 0 to 59: transfer 125 is created at 09:05.
      t->createdDateTime = DateTime::utc(2024, 3, 5, 9, i % 60);
      transfers.push_back(t);
      auto r = std::make_shared<stock::Realization>();
      r->id = QStringLiteral("r%1").arg(i);
      r->cloudPrefix = QStringLiteral("bench");
      r->status = QStringLiteral("accepted");
      r->items = lines;
      realizations.push_back(r);
    }
  }
};

// Built on the first call and kept until the process ends. The benchmarks call it before their
// loops, so building the documents is not timed. Since they share it, none may leave a document
// changed.
StockDocumentsVenue& venue() {
  static StockDocumentsVenue v;
  return v;
}

void BM_FirstScreenOfCollapsedCards(benchmark::State& state) {
  auto& v = venue();
  bench::FrameRatio frames(QSize(1280, 800));
  for (auto _ : state) {
    frames.start();
    // The cards are children of this local widget and die with it at the end of the iteration,
    // after frames.stop(). Their destruction therefore stays out of the frame figure, though the
    // benchmark's own time includes it.
    QWidget column;
    for (int i = 0; i < 6; ++i) new ui::TransferListItem(*v.state, v.transfers[std::size_t(i)], &column);
    for (int i = 0; i < 6; ++i) new ui::RealizationListItem(*v.state, v.realizations[std::size_t(i)], &column);
    frames.stop();
  }
  frames.report(state, "stock documents first screen");
}
BENCHMARK(BM_FirstScreenOfCollapsedCards)->Unit(benchmark::kMillisecond);

void BM_AllCollapsedCards(benchmark::State& state) {
  auto& v = venue();
  bench::FrameRatio frames(QSize(1280, 800));
  for (auto _ : state) {
    frames.start();
    QWidget column;
    for (const auto& t : v.transfers) new ui::TransferListItem(*v.state, t, &column);
    for (const auto& r : v.realizations) new ui::RealizationListItem(*v.state, r, &column);
    frames.stop();
  }
  frames.report(state, "stock documents all cards");
}
// One iteration builds and destroys 1,000 cards, so the count is fixed at two and not left to the
// library to raise.
BENCHMARK(BM_AllCollapsedCards)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExpandATransferOf200Lines(benchmark::State& state) {
  auto& v = venue();
  // The 200 lines go onto a copy, which leaves the shared transfer with its 50 lines for the other
  // benchmarks.
  auto big = v.transfers.front()->makeCopy();
  big->transferItems = benchLines(200);
  ui::TransferListItem item(*v.state, big);
  item.resize(900, 400);
  bench::FrameRatio frames(QSize(900, 400));
  for (auto _ : state) {
    frames.start();
    item.toggle();  // expand
    // Asks for the card within the frame, so the expanded content is reached before the clock
    // stops.
    benchmark::DoNotOptimize(item.card());
    frames.stop();
    state.PauseTiming();
    // Collapses the card again with the timer paused, so the next iteration starts from the
    // collapsed state and its toggle expands once more.
    item.toggle();
    // No event loop runs between iterations, so widgets given to deleteLater would pile up. This
    // delivers those pending deletions for all objects, outside the timed part.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  frames.report(state, "expand a transfer of 200 lines");
}
BENCHMARK(BM_ExpandATransferOf200Lines)->Unit(benchmark::kMillisecond);

void BM_RepaintAnExpandedRealizationAfterANotice(benchmark::State& state) {
  auto& v = venue();
  ui::RealizationListItem item(*v.state, v.realizations.front());
  // Expanded once before the loop and left that way, so the loop measures repainting alone.
  item.toggle();
  item.resize(900, 400);
  bench::FrameRatio frames(QSize(900, 400));
  for (auto _ : state) {
    frames.start();
    // Called directly. The loop sends no notification, so the cost of delivering one is not in the
    // figure.
    item.repaintNow();
    frames.stop();
    state.PauseTiming();
    // Clears widgets a repaint may have left for deferred deletion, so that they do not add up
    // over the iterations.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  frames.report(state, "expanded realization repaint");
}
BENCHMARK(BM_RepaintAnExpandedRealizationAfterANotice)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
