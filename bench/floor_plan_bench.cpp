// The floor plan's share of a check change: a venue of 300 tables, 200 of
// them in one hall, with 200 open checks. Every local check change reloads
// the tables from the local copy and marks them afresh; the marking pass is
// also measured alone.
//
//   bench_floor_plan_bench

#include "bench_main.h"
#include "bench_store.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "services/cloud/cloud_key_values.h"
#include "services/floor_plan/open_check_map.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

constexpr int hallTables = 200;
constexpr int allTables = 300;
constexpr int openChecks = 200;

struct FloorPlanVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::vector<std::shared_ptr<sales::Check>> checks;

  FloorPlanVenue() {
    store = bench::openStoreForState(dir.path());
    bench::putCloudInformation(*store, {{"terminalToken", "token"}, {"terminalOrganization", "org1"}});
    // Halls: the big one, a second one and the tables outside every hall.
    Json halls = Json::array();
    for (const char* id : {"h1", "h2"})
      halls.push_back(Json{{"_id", id}, {"cloudPrefix", "demo"}, {"name", std::string("Зал ") + id}, {"organizationId", "org1"}});
    Json tables = Json::array();
    const char* types[] = {"square", "circle", "longHorizontal", "longVertical"};
    for (int i = 0; i < allTables; ++i) {
      const Json hallId = i < hallTables ? Json("h1") : i < 250 ? Json("h2") : Json(nullptr);
      tables.push_back(Json{{"_id", "t" + std::to_string(i)}, {"cloudPrefix", "demo"}, {"name", std::to_string(i % hallTables + 1)},
                            {"posX", double(i % 20) * 100}, {"posY", double(i / 20) * 100}, {"mobilePosX", nullptr},
                            {"mobilePosY", nullptr}, {"type", types[i % 4]}, {"color", "oak"}, {"hallId", hallId},
                            {"organizationId", "org1"}});
    }
    store::Box& data = *store->box(QString::fromLatin1(store::boxes::dataBox));
    zelmora::testing::runVoidTask(data.safePut(QStringLiteral("hallsNew"), store::Value::fromJson(halls)));
    zelmora::testing::runVoidTask(data.safePut(QStringLiteral("tablesNew"), store::Value::fromJson(tables)));
    state = bench::makeStateInstance();
    std::vector<std::shared_ptr<sales::GuestHall>> hallList;
    for (const Json& row : halls) hallList.push_back(sales::GuestHall::fromJson(row));
    state->setHalls(hallList);
    // One open check at every table of the big hall.
    for (int i = 0; i < openChecks; ++i) {
      auto c = std::make_shared<sales::Check>();
      c->checkTechnicalName = QStringLiteral("check-%1").arg(i);
      c->cloudPrefix = QStringLiteral("demo");
      c->organizationId = QStringLiteral("org1");
      c->tableName = QString::number(i + 1);
      c->hallName = QStringLiteral("Зал h1");
      c->openedBy = QStringLiteral("Анна");
      state->addToTerminalLocalChecks(c);
      checks.push_back(c);
    }
    zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
    zelmora::testing::runVoidTask(state->loadTables(std::nullopt));
  }
  ~FloorPlanVenue() {
    zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
    AppStateModel::setInstance(nullptr);
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
  }
  int marked() const {
    int n = 0;
    for (const auto& t : state->getTables()) n += t->hasOpenCheck ? 1 : 0;
    return n;
  }
};

// What every local check change costs the floor plan: the local copy read and marked.
void BM_LoadTablesFromLocalCopy(benchmark::State& s) {
  FloorPlanVenue venue;
  for (auto _ : s) {
    zelmora::testing::runVoidTask(venue.state->loadTables(std::nullopt));
    benchmark::DoNotOptimize(venue.state->getTables().data());
  }
  s.counters["tables"] = double(venue.state->getTables().size());
  s.counters["marked"] = double(venue.marked());
}
BENCHMARK(BM_LoadTablesFromLocalCopy)->Unit(benchmark::kMicrosecond);

// One check leaves its table; the shown tables are marked again.
void BM_RemarkAfterOneCheckChange(benchmark::State& s) {
  FloorPlanVenue venue;
  const auto tables = venue.state->getTables();
  int turn = 0;
  for (auto _ : s) {
    venue.checks[size_t(turn % openChecks)]->tableName = (turn & 1) ? QStringLiteral("1") : QStringLiteral("moved");
    ++turn;
    const sales::OpenCheckByTableKey marks = venue.state->buildOpenCheckByTableKey();
    for (const auto& table : tables) table->markOpenCheck(marks);
    benchmark::DoNotOptimize(marks.size());
  }
  s.counters["tables"] = double(tables.size());
}
BENCHMARK(BM_RemarkAfterOneCheckChange)->Unit(benchmark::kMicrosecond);

// The tiles of the big hall as the plan asks for them.
void BM_CurrentHallTables(benchmark::State& s) {
  FloorPlanVenue venue;
  venue.state->setCurrentHall(venue.state->getHallById(QStringLiteral("h1")));
  for (auto _ : s) benchmark::DoNotOptimize(venue.state->getCurrentHallTables().size());
  s.counters["shown"] = double(venue.state->getCurrentHallTables().size());
}
BENCHMARK(BM_CurrentHallTables)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
