// The floor plan on screen: a hall of 200 tables, each with an open check,
// in a 1280 × 800 window. The first build makes the 200 tiles and paints
// them; a change of one check re-marks the tables (new objects, as a reload
// from the local copy gives them) and repaints only the tile that changed;
// each texture is drawn once per size; a drag moves one lifted tile across
// the plan, one frame per pointer move.
//
//   QT_QPA_PLATFORM=offscreen bench_floor_plan_view_bench

#include "bench_main.h"
#include "bench_store.h"
#include "reference_frame.h"
#include "components/long_press_drag.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/serving.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/orders/table_mode_view.h"
#include "screens/orders/table_textures.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

constexpr int planTables = 200;
const char* const planColors[] = {"oak", "dark_oak", "marble"};
const char* const planTypes[] = {"square", "circle", "longHorizontal", "longVertical"};

std::shared_ptr<sales::Check> planCheck(int i, int guests) {
  auto check = std::make_shared<sales::Check>();
  check->checkTechnicalName = QStringLiteral("check-%1").arg(i);
  check->openedBy = QStringLiteral("Официант %1").arg(i % 7);
  auto serving = std::make_shared<sales::Serving>();
  serving->servingNumber = sales::Number(1);
  for (int p = 1; p <= guests; ++p) serving->tablePersonsNumbers->push_back(sales::Number(p));
  check->servings.push_back(serving);
  return check;
}

AppStateModel::TableList planTableList() {
  AppStateModel::TableList tables;
  for (int i = 0; i < planTables; ++i) {
    auto t = sales::GuestTable::fromJson(Json{{"_id", "t" + std::to_string(i)}, {"cloudPrefix", "demo"},
                                              {"name", std::to_string(i + 1)}, {"posX", 10 + (i % 20) * 62.0},
                                              {"posY", 10 + (i / 20) * 70.0}, {"type", planTypes[i % 4]},
                                              {"color", planColors[i % 3]}, {"hallId", "h1"}});
    t->hasOpenCheck = true;
    t->openCheck = planCheck(i, 1 + i % 4);
    t->openCheckOpenedBy = t->openCheck->openedBy;
    t->openCheckTechnicalName = t->openCheck->checkTechnicalName;
    tables.push_back(t);
  }
  return tables;
}

struct PlanFixture {
  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::unique_ptr<QWidget> window;
  ui::TableModeView* view = nullptr;

  PlanFixture() {
    setClock(&clock);
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    state->setHalls({sales::GuestHall::fromJson(
        Json{{"_id", "h1"}, {"cloudPrefix", "demo"}, {"name", "Зал"}, {"organizationId", nullptr}})});
    state->setTables(planTableList());
    state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    new QVBoxLayout(window.get());
    window->layout()->setContentsMargins(0, 0, 0, 0);
    window->show();
  }
  ~PlanFixture() {
    window.reset();
    zelmora::testing::closeStateAndStore(state, store);
    setClock(nullptr);
  }
  void build() {
    view = new ui::TableModeView(*state);
    window->layout()->addWidget(view);
    view->refresh();
    QCoreApplication::processEvents();  // lays out and paints the tiles
  }
  void drop() {
    delete view;
    view = nullptr;
  }
};

// Makes the 200 tiles and paints them, the textures drawn anew (a cold start).
void BM_FirstBuildOfThePlan(benchmark::State& s) {
  PlanFixture f;
  int decodes = 0;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    ui::TableTextures::instance().clear();
    f.build();
    decodes = ui::TableTextures::instance().decodeCount();
    frames.stop();
    s.PauseTiming();
    f.drop();
    s.ResumeTiming();
  }
  frames.report(s, "floor plan first build");
  s.counters["tiles"] = planTables;
  s.counters["decodes"] = decodes;
}
BENCHMARK(BM_FirstBuildOfThePlan)->Unit(benchmark::kMillisecond);

// One check gains a guest: the tables come back as new objects, the plan
// refreshes and the event loop repaints what changed.
void BM_RemarkAndRepaintAfterOneCheckChange(benchmark::State& s) {
  PlanFixture f;
  f.build();
  ui::TableTextures::instance().clear();
  int round = 0;
  int repainted = 0;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    AppStateModel::TableList again;
    again.reserve(f.state->getTables().size());
    for (const auto& t : f.state->getTables()) again.push_back(t->makeCopy());
    again[57]->openCheck = planCheck(57, 1 + (++round % 5));
    int before = 0;
    for (auto* tile : f.view->tiles()) before += tile->repaintRequests();
    f.state->setTables(std::move(again));
    f.view->refresh();
    QCoreApplication::processEvents();
    int after = 0;
    for (auto* tile : f.view->tiles()) after += tile->repaintRequests();
    repainted = after - before;
    frames.stop();
  }
  frames.report(s, "floor plan repaint after one check change");
  s.counters["tilesRepainted"] = repainted;
  s.counters["tilesCreated"] = f.view->tilesCreated();
  s.counters["decodes"] = ui::TableTextures::instance().decodeCount();
}
BENCHMARK(BM_RemarkAndRepaintAfterOneCheckChange)->Unit(benchmark::kMicrosecond);

// For comparison: the same change answered by building the whole plan anew
// (the textures stay cached).
void BM_RebuildWholePlanAfterOneCheckChange(benchmark::State& s) {
  PlanFixture f;
  f.build();
  int round = 0;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    AppStateModel::TableList again;
    again.reserve(f.state->getTables().size());
    for (const auto& t : f.state->getTables()) again.push_back(t->makeCopy());
    again[57]->openCheck = planCheck(57, 1 + (++round % 5));
    f.state->setTables(std::move(again));
    f.drop();
    f.build();
    frames.stop();
  }
  frames.report(s, "floor plan whole rebuild");
  s.counters["tilesCreated"] = planTables;
}
BENCHMARK(BM_RebuildWholePlanAfterOneCheckChange)->Unit(benchmark::kMicrosecond);

// One texture drawn at the size of a 90 × 90 tile on a screen of pixel ratio 2.
void BM_TextureDecode(benchmark::State& s) {
  const QString asset = QStringLiteral("assets/images/%1.jpg").arg(QString::fromLatin1(planColors[s.range(0)]));
  for (auto _ : s) benchmark::DoNotOptimize(ui::drawTableTexture(asset, QSize(180, 180)));
}
BENCHMARK(BM_TextureDecode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A lifted tile follows the pointer across the plan: one move and its repaint per frame.
void BM_DragFrameAcrossThePlan(benchmark::State& s) {
  PlanFixture f;
  f.build();
  ui::GuestTableWidget* tile = f.view->tile(QStringLiteral("t0"));
  const QPointF press = tile->tableRect().center();
  QMouseEvent down(QEvent::MouseButtonPress, press, tile->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(tile, &down);
  f.clock.advanceMs(ui::LongPressDrag::defaultPressMs);
  QCoreApplication::processEvents();
  s.counters["dragging"] = tile->drag()->isDragging() ? 1 : 0;
  int step = 0;
  bench::FrameRatio frames(QSize(1280, 800), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    const QPointF at(press.x() + (step % 1000), press.y() + (step % 600));
    ++step;
    QMouseEvent move(QEvent::MouseMove, at, tile->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(tile, &move);
    QCoreApplication::processEvents();
    frames.stop();
  }
  frames.report(s, "floor plan drag frame");
  const QPointF at = press + QPointF(5, 5);
  QMouseEvent up(QEvent::MouseButtonRelease, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
  QCoreApplication::sendEvent(tile, &up);
  QCoreApplication::processEvents();
}
BENCHMARK(BM_DragFrameAcrossThePlan)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
