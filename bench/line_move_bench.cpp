// Moving 20 lines (10 of them in part) from one table check of 150 lines to
// another open check of 150 lines: the whole move with its durable queue
// write, the longest stretch the UI thread is held without serving its
// events, and the bytes the move queues.
//
//   bench_line_move_bench

#include "bench_check_venue.h"
#include "bench_main.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "records/serving.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "state/check_editing/check_lines_move.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Times moving lines between two checks, once end to end through moveProducts and once for
// buildLineMovePlan alone. One venue, built on first use, keeps the two checks, and both
// benchmarks start from copies of them. A helper marks lines on the source copy and turns them
// into the item list that a move takes. The full benchmark wipes the pending operations, stores
// both copies and makes the source current before each pass, while the plan benchmark prepares
// once, ahead of its loop.
constexpr int moveLinesPerCheck = 150;
constexpr int moveServings = 5;
constexpr int moveGuests = 6;

struct MoveVenue : bench::CheckBenchVenue {
  std::shared_ptr<sales::Check> source;
  std::shared_ptr<sales::Check> target;

  MoveVenue() {
    // The prefixes keep uniqueIdInCheck distinct between the checks ("a0" and "b0"), while the
    // product ids p0 to p149 are the same in both.
    source = bigCheck("Стол 1", "a");
    target = bigCheck("Стол 2", "b");
  }

  std::shared_ptr<sales::Check> bigCheck(const char* table, const char* prefix) {
    AppStateModel::NewCheckOptions options;
    options.doNotSave = true;
    auto check = *zelmora::testing::runTask(state->createNewCheck(options));
    check->tableName = QString::fromUtf8(table);
    // Drops whatever servings the new check came with, so that it has exactly 1 to 5, the numbers
    // the lines below refer to.
    check->servings.clear();
    for (int s = 1; s <= moveServings; ++s) {
      auto serving = std::make_shared<sales::Serving>();
      serving->servingNumber = sales::Number(qint64(s));
      for (int g = 1; g <= moveGuests; ++g) serving->tablePersonsNumbers->push_back(sales::Number(qint64(g)));
      check->servings.push_back(serving);
    }
    for (int i = 0; i < moveLinesPerCheck; ++i) {
      auto line = std::make_shared<sales::Product>();
      line->id = QStringLiteral("p%1").arg(i);
      line->realId = line->id;
      line->name = QStringLiteral("Блюдо %1").arg(i);
      line->uniqueIdInCheck = QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(i);
      line->setQuantity(sales::Number(qint64(1 + i % 3)));
      line->price = sales::Number(100.0 + i);
      // Lines join the check's first fiscal group; the test keeps [0] off an empty list and falls
      // back to 1.
      line->fiscalGroupNumber = check->fiscalGroups.empty() ? sales::Number(qint64(1))
                                                            : check->fiscalGroups[0]->fiscalGroupNumber;
      line->businessUnitId = QStringLiteral("bu1");
      line->servingNumber = sales::Number(qint64(1 + i % moveServings));
      line->tablePersonNumber = sales::Number(qint64(1 + (i / moveServings) % moveGuests));
      check->productsOrdered.push_back(line);
    }
    return check;
  }
};

MoveVenue& moveVenue() {
  static MoveVenue venue;
  return venue;
}

// 20 lines of quantity 2 or 3: every second one moved whole, the others by 1.
std::vector<check_editing::SelectedLineItem> chooseTwentyLines(sales::Check& check) {
  std::vector<check_editing::SelectedLineItem> items;
  int chosen = 0;
  for (const auto& l : check.productsOrdered) {
    if (chosen == 20) break;
    if (l->quantityValue() < 2) continue;
    l->selected = true;
    // Even choices fall on lines of quantity 2 and go whole; odd ones fall on lines of quantity 3
    // and leave 2 behind. Together 10 * 2 + 10 * 1 = 30 units move.
    l->selectedQuantity = chosen % 2 ? sales::Number(qint64(1)) : *l->quantity;
    ++chosen;
  }
  // Taken after the marking loop; an earlier copy would be of a check with nothing selected.
  auto copy = check.makeCopy();
  return check_editing::getSelectedItems(copy.get(), check);
}

void BM_MoveTwentyLinesBetweenChecksOf150(benchmark::State& s) {
  auto& venue = moveVenue();
  double longestStallMs = 0;
  double bytes = 0;
  std::size_t operations = 0;
  for (auto _ : s) {
    s.PauseTiming();
    // Without the wipe, operations of earlier passes would be counted again in this pass's
    // figures.
    zelmora::testing::runVoidTask(venue.state->wipeAllPendingOperations());
    auto source = venue.source->makeCopy();
    auto target = venue.target->makeCopy();
    // The move names its target only by checkTechnicalName, so the state is given the target copy
    // beforehand.
    zelmora::testing::runVoidTask(venue.state->updateInLocalChecks(target, true));
    zelmora::testing::runVoidTask(venue.state->updateInLocalChecks(source, true));
    zelmora::testing::runVoidTask(venue.state->setCurrentCheck(source));
    auto items = chooseTwentyLines(*source);
    // A 0 ms timer ticks whenever the event loop runs: the longest gap is the longest stall.
    QElapsedTimer sinceTick;
    qint64 longestNs = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
      sinceTick.restart();
    });
    s.ResumeTiming();
    // Started right before the ticker, so the first gap counts from the start of the move and
    // leaves out the setup.
    sinceTick.start();
    ticker.start();
    zelmora::testing::runTask(check_editing::moveProducts(*venue.state, std::move(items),
                                                          {false, {}, target->checkTechnicalName}));
    // The stretch between the last tick and the end of the move has no timeout to record it. If
    // the ticker never fired, this is the whole move.
    longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
    ticker.stop();
    s.PauseTiming();
    // The stall is the worst over all passes, in milliseconds (12,500,000 ns gives 12.5);
    // operations and bytes are overwritten and describe the last pass.
    longestStallMs = std::max(longestStallMs, double(longestNs) / 1e6);
    const auto queued = venue.state->getPendingOperations();
    operations = queued.size();
    bytes = 0;
    for (const auto& op : queued) bytes += double(op.toJson().dump().size());
    s.ResumeTiming();
  }
  s.counters["longestStallMs"] = longestStallMs;
  s.counters["bytesQueued"] = bytes;
  s.counters["operations"] = double(operations);
}
BENCHMARK(BM_MoveTwentyLinesBetweenChecksOf150)->Unit(benchmark::kMillisecond);

// The parts of the move: the operations built on copies, then their one durable write.
void BM_BuildMovePlanOnly(benchmark::State& s) {
  auto& venue = moveVenue();
  auto source = venue.source->makeCopy();
  auto target = venue.target->makeCopy();
  zelmora::testing::runVoidTask(venue.state->updateInLocalChecks(target, true));
  zelmora::testing::runVoidTask(venue.state->setCurrentCheck(source));
  const auto items = chooseTwentyLines(*source);
  check_editing::TransferSelection selection;
  // Dereferencing the unique id relies on bigCheck having set one on every line.
  for (const auto& item : items) selection.emplace_back(*item.product->uniqueIdInCheck, item.product->selectedQuantity.toDouble());
  const auto prepared = venue.state->prepareCheckTransfer(source, target, selection, false);
  const Json transfers = venue.state->generateCheckTransferData(*source, *prepared.target, prepared.moved);
  std::vector<PendingOperation> operations;
  for (auto _ : s) {
    // Each plan gets its own copy of the prepared target, so changes made while building one
    // cannot carry into the next. The copying is included in the time.
    auto plan = check_editing::buildLineMovePlan(*venue.state, items, *source, *prepared.source, prepared.moved,
                                                 prepared.target->makeCopy(), transfers, true);
    // Keeps the last plan's operations alive for the counter after the loop.
    operations = std::move(plan.operations);
  }
  s.counters["operations"] = double(operations.size());
}
BENCHMARK(BM_BuildMovePlanOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Must exist before the benchmarks run, as QTimer and processing of events depend on it.
  QCoreApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv);
}
