// The check editor over a big table check: 150 lines in 5 servings of 6
// guests over a catalog of 20,000 products. Measured: the first build of the
// editor with its servings list, the repaint after one line changed (one line
// view built again, counted), and the JSON form and queue write of one
// operation of that check.
//
//   bench_check_editor_bench

#include "bench_check_venue.h"
#include "bench_main.h"
#include "reference_frame.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "records/serving.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "screens/check_editor/current_check_widget.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Measures the check editor on one large check that all benchmarks here share. EditorVenue fills
// the store and state with a shift, a catalog and a check, then makes that check current, which is
// how the editor and the benchmarks get at it. The editor benchmarks open an editor in the venue's
// visible window, pump the event queue so that its layout and painting take place, and delete it
// afterwards. The operation benchmarks need no editor and work on the same current check. main
// releases the venue before the application object goes.
constexpr int editorCatalogProducts = 20000;
constexpr int editorServings = 5;
constexpr int editorGuests = 6;
constexpr int editorLines = 150;

// Deferred deletions are sent explicitly because processEvents does not handle them. They go
// first, so widgets already given up are gone before the layout and paint events run.
void pumpEditorEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

struct EditorVenue : bench::CheckBenchVenue {
  std::shared_ptr<sales::Check> check;
  std::unique_ptr<QWidget> window;

  EditorVenue() : CheckBenchVenue(true) {
    sales::Shift shift;
    shift.cloudPrefix = QStringLiteral("demo");
    shift.organizationId = QStringLiteral("org1");
    shift.shiftTechnicalName = QStringLiteral("shift_1");
    shift.businessUnitId = QStringLiteral("bu1");
    shift.shiftNumber = sales::Number(qint64(1));
    zelmora::testing::runVoidTask(store->box(QString::fromLatin1(store::boxes::currentShiftsBox))
                                      ->safePut(QStringLiteral("org1_shift_1"), store::Value::fromJson(shift.toJson())));

    sales::ProductList products;
    products.reserve(editorCatalogProducts);
    for (int i = 0; i < editorCatalogProducts; ++i) {
      auto p = std::make_shared<sales::Product>();
      p->id = QStringLiteral("p%1").arg(i);
      p->realId = p->id;
      p->name = QStringLiteral("Блюдо %1").arg(i);
      p->availableMap = std::make_shared<Json>(Json::object({{"org1", true}}));
      products.push_back(p);
    }
    // The check's lines are copied from this same list further down, so each line comes from a
    // product the state knows.
    state->setProducts(products);

    AppStateModel::NewCheckOptions options;
    options.doNotSave = true;
    check = *zelmora::testing::runTask(state->createNewCheck(options));
    check->tableName = QStringLiteral("Стол 1");
    // Drops whatever servings the new check came with, so that it ends up with exactly the five
    // added below.
    check->servings.clear();
    for (int s = 1; s <= editorServings; ++s) {
      auto serving = std::make_shared<sales::Serving>();
      serving->servingNumber = sales::Number(qint64(s));
      for (int g = 1; g <= editorGuests; ++g) serving->tablePersonsNumbers->push_back(sales::Number(qint64(g)));
      check->servings.push_back(serving);
    }
    for (int i = 0; i < editorLines; ++i) {
      auto line = products[std::size_t(i * (editorCatalogProducts / editorLines) + 7)]->makeCopy();
      line->uniqueIdInCheck = QStringLiteral("u%1").arg(i);
      line->setQuantity(sales::Number(qint64(1 + i % 3)));
      line->price = sales::Number(100.0 + i);
      // Uses the first fiscal group of the new check, or number 1 if it has none.
      line->fiscalGroupNumber = check->fiscalGroups.empty() ? sales::Number(qint64(1))
                                                            : check->fiscalGroups[0]->fiscalGroupNumber;
      line->businessUnitId = QStringLiteral("bu1");
      line->servingNumber = sales::Number(qint64(1 + i % editorServings));
      line->tablePersonNumber = sales::Number(qint64(1 + (i / editorServings) % editorGuests));
      check->productsOrdered.push_back(line);
    }
    zelmora::testing::runVoidTask(state->updateInLocalChecks(check, true));
    zelmora::testing::runVoidTask(state->setCurrentCheck(check));
    window = std::make_unique<QWidget>();
    window->resize(720, 1000);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is shown before any editor is added, since Qt sends no paint events to widgets in
    // a hidden window.
    window->show();
  }

  // The caller must delete the returned editor. Otherwise it stays in the window's layout, and the
  // next editor has to share the space with it.
  ui::CurrentCheckWidget* openEditor() {
    auto* editor = new ui::CurrentCheckWidget(*state, {}, window.get());
    window->layout()->addWidget(editor);
    pumpEditorEvents();
    return editor;
  }
};

EditorVenue& editorVenue() { return bench::SharedVenue<EditorVenue>::get(); }

void BM_FirstBuildOfTheEditor(benchmark::State& s) {
  auto& venue = editorVenue();
  int lines = 0;
  bench::FrameRatio frames(QSize(720, 1000), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    auto* editor = venue.openEditor();
    lines = editor->lineViewsBuilt();
    frames.stop();
    // Tearing the editor down is kept out of the benchmark's time, and each iteration starts with
    // an empty window.
    s.PauseTiming();
    delete editor;
    pumpEditorEvents();
    s.ResumeTiming();
  }
  frames.report(s, "check editor first build");
  s.counters["lineViews"] = lines;
}
BENCHMARK(BM_FirstBuildOfTheEditor)->Unit(benchmark::kMillisecond);

void BM_RepaintAfterOneLineChange(benchmark::State& s) {
  auto& venue = editorVenue();
  auto* editor = venue.openEditor();
  const auto line = venue.state->getCurrentCheck()->productsOrdered[75];
  qint64 quantity = 1;
  int rebuilt = 0;
  bool inPlace = true;
  bench::FrameRatio frames(QSize(720, 1000), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    // The quantity runs 3, 4, 5, 1, 2 and round again. The line starts at 1, so every iteration
    // makes a real change.
    line->setQuantity(sales::Number(++quantity % 5 + 1));
    editor->repaintNow();
    pumpEditorEvents();
    // Keeps the worst case: the highest count of any iteration, and in the next line true only if
    // every repaint was in place.
    rebuilt = std::max(rebuilt, editor->lineViewsBuilt());
    inPlace = inPlace && editor->lastRepaintInPlace();
    frames.stop();
  }
  frames.report(s, "check editor repaint after one line change");
  s.counters["lineViewsBuilt"] = rebuilt;
  s.counters["inPlace"] = inPlace ? 1 : 0;
  delete editor;
  pumpEditorEvents();
}
BENCHMARK(BM_RepaintAfterOneLineChange)->Unit(benchmark::kMillisecond);

// Puts the JSON of the entire check into the operation's data, so the cost grows with the number
// of lines.
PendingOperation operationOverTheCheck(EditorVenue& venue, const sales::Check& check) {
  Json data = Json::object();
  data["check"] = check.toJson();
  data["checkTechnicalName"] = check.checkTechnicalName.toStdString();
  data["tablePersonNumber"] = 2;
  data["servingNumber"] = 3;
  return PendingOperation::generateNewPendingOperationV3(check.checkHumanName, check.checkOperationNumber,
                                                          check.checkTechnicalName, data, venue.state->getTerminalId(),
                                                          QStringLiteral("ADD_TABLE_PERSON_TO_SERVING"));
}

// The JSON form of an operation over the whole check.
void BM_OperationJson(benchmark::State& s) {
  auto& venue = editorVenue();
  const auto check = venue.state->getCurrentCheck();
  for (auto _ : s) {
    auto op = operationOverTheCheck(venue, *check);
    benchmark::DoNotOptimize(op);
  }
}
BENCHMARK(BM_OperationJson)->Unit(benchmark::kMicrosecond);

// The same operation made and written to the queue (awaited until stored).
void BM_OperationJsonAndQueueWrite(benchmark::State& s) {
  auto& venue = editorVenue();
  const auto check = venue.state->getCurrentCheck();
  for (auto _ : s) {
    // The operation is built anew in each iteration, so this time includes the work of
    // BM_OperationJson; the difference between the two is roughly the cost of queueing.
    zelmora::testing::runVoidTask(venue.state->addToPendingOperations(operationOverTheCheck(venue, *check)));
  }
}
BENCHMARK(BM_OperationJsonAndQueueWrite)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int result = bench::runBenchmarks(argc, argv);
  // The venue owns a widget, and widgets must be destroyed while the application object still
  // exists.
  bench::SharedVenue<EditorVenue>::release();
  return result;
}
