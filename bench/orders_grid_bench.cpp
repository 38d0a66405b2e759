// The online-orders tab with 200 orders of 10 lines each (pictures already
// decoded): a poll's merge and recount of the fetched list (its reading runs
// off the UI thread), the list of one period, and the grid's rebuild after a
// notice with no order changed and with one order changed; the grid's first
// build, the turns that build the next screenful, and a swipe to the end with
// every card faded (another organization's orders) and with none. The counters
// say how many cards each rebuild built anew.
//
// The merge, the period's list, the rebuild and the first build also run at
// 4 and 16 times the orders (800, 3,200; ZELMORA_BENCH_ORDERS sets the 1x,
// 200). At the end the program prints each figure beside a reference frame
// measured in the same run (bench::Paint::Window of reference_frame.h: a bare
// widget of the grid's size with a screen of text rows, shown and repainted by
// one turn of the event loop, as the swipe's frames are), the ratio to it, and
// the growth from 1x to 4x and 16x with its goal (the first build flat: at most 1.5x at 16x; the rest at most linear:
// at most 20x at 16x). The ratios read on any machine; the times do not.
//
//   bench_orders_grid_bench

#include "bench_main.h"
#include "bench_store.h"
#include "reference_frame.h"
#include "components/kitchen_item/kitchen_item_images.h"
#include "components/order_item/order_widget.h"
#include "records/order.h"
#include "screens/online_orders/orders_grid.h"
#include "services/orders/order_rules.h"
#include "state/app_state_model.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using namespace zelmora;

namespace {

// The orders at 1x (ZELMORA_BENCH_ORDERS, 200).
int baseOrders() {
  const int n = qEnvironmentVariableIntValue("ZELMORA_BENCH_ORDERS");
  return n > 0 ? n : 200;
}
const int kOrders = baseOrders();
constexpr int kLines = 10;
constexpr int kGrowth[] = {1, 4, 16};

// The UI thread's own time: a loaded machine's waits are not the grid's.
double threadCpuMs() { return double(bench::threadCpuNs()) / 1e6; }

// Each figure's UI-thread CPU in ms, by name, for the summary at the end.
std::map<std::string, double>& figures() {
  static std::map<std::string, double> all;
  return all;
}
void noteFigure(const std::string& name, double ms) { figures()[name] = ms; }

Json benchOrderJson(int i, int version) {
  Json lines = Json::array();
  for (int k = 0; k < kLines; ++k) {
    Json options = Json::array();
    if (k % 3 == 0) options.push_back(Json{{"name", "Сыр"}, {"appliedQuantity", 1 + k % 2}});
    lines.push_back(Json{{"_id", "line-" + std::to_string(i) + "-" + std::to_string(k)},
                         {"name", "Блюдо " + std::to_string(k)},
                         {"price", 100 + k * 10},
                         {"quantity", 1 + k % 3},
                         {"realId", "real-" + std::to_string(k)},
                         {"imageLink", "https://img.example/p" + std::to_string(k) + ".png"},
                         {"cookingPlaces", Json::array({"cp1"})},
                         {"modifiers", Json::array({Json{{"_id", "g"}, {"realId", "g-real"}, {"name", "Добавки"}, {"options", options}}})}});
  }
  const DateTime now = appClock().now();
  Json o{{"_id", "id-" + std::to_string(i)},
         {"orderTechnicalName", "order-" + std::to_string(i)},
         {"cloudPrefix", "demo"},
         {"orderNumber", 1000 + i},
         {"orderState", i % 4 == 0 ? "Создан" : "Готовится"},
         {"clientName", "Гость " + std::to_string(i)},
         {"clientPhone", "+7999000" + std::to_string(1000 + i)},
         {"takeaway", i % 3},
         {"payInApp", i % 2 == 0},
         {"totalCost", 1500.5},
         {"spot", "org1"},
         {"version", version},
         {"clientAddress", "ул. Ленина, " + std::to_string(i)},
         {"deliveryCost", 200},
         {"createdDateTime", now.addSeconds(-60 * i).toUtc().toIso8601().toStdString()},
         {"productsOrdered", lines}};
  // A quarter due tomorrow, the rest today.
  if (i % 4 == 1) o["makeUntilDateTime"] = now.addSeconds(86400).toUtc().toIso8601().toStdString();
  return o;
}

// Read as the poll reads them: each with its marks for the merge.
sales::OrderPtr readOrder(const Json& json) {
  sales::OrderPtr order = sales::Order::fromJson(json);
  orders::notePollMarks(*order);
  return order;
}

sales::OrderList readOrders(int changedIndex = -1, int changedVersion = 1, int count = kOrders) {
  sales::OrderList out;
  for (int i = 0; i < count; ++i) out.push_back(readOrder(benchOrderJson(i, i == changedIndex ? changedVersion : 1)));
  return out;
}

struct OrdersGridVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::unique_ptr<QWidget> window;
  ui::OrdersGrid* grid = nullptr;

  int orders;

  explicit OrdersGridVenue(int count) : orders(count) {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    bench::setOneUnitVenue(*state, [](sales::BusinessUnit&) {});
    QImage picture(256, 256, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkYellow);
    for (int k = 0; k < kLines; ++k)
      ui::KitchenItemImages::instance().putDecoded(QStringLiteral("https://img.example/p%1.png").arg(k), picture);
    const sales::OrderList fetched = readOrders(-1, 1, count);
    state->compareAndUpdateLocalOrders(fetched);
    state->countOrders(fetched);
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    grid = new ui::OrdersGrid(*state, 0, nullptr, window.get());
    column->addWidget(grid);
    window->show();
    QCoreApplication::processEvents();
  }
  ~OrdersGridVenue() {
    window.reset();
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
  }
};

// One venue per size of the list (1x, 4x, 16x the orders); the one in use is the one shown.
OrdersGridVenue& ordersGridVenue(int growth = 1) {
  static std::map<int, OrdersGridVenue*> venues;
  OrdersGridVenue*& venue = venues[growth];
  if (!venue) venue = new OrdersGridVenue(kOrders * growth);
  for (auto& [g, other] : venues)
    if (other && other != venue) other->window->hide();
  venue->window->show();
  return *venue;
}

std::string grown(const char* name, int growth) { return std::string(name) + "/" + std::to_string(growth) + "x"; }

// The mean UI-thread CPU of one iteration, noted under `name`.
class IterationCpu {
 public:
  explicit IterationCpu(std::string name) : _name(std::move(name)) {}
  IterationCpu(const IterationCpu&) = delete;
  IterationCpu& operator=(const IterationCpu&) = delete;
  void start() { _at = threadCpuMs(); }
  void stop() {
    _total += threadCpuMs() - _at;
    ++_count;
  }
  ~IterationCpu() {
    if (_count) noteFigure(_name, _total / _count);
  }

 private:
  std::string _name;
  double _at = 0;
  double _total = 0;
  int _count = 0;
};

void BM_PollMergeAndRecount(benchmark::State& s) {
  const int growth = int(s.range(0));
  OrdersGridVenue& v = ordersGridVenue(growth);
  const sales::OrderList fetched = readOrders(-1, 1, v.orders);
  IterationCpu cpu(grown("merge and recount", growth));
  for (auto _ : s) {
    cpu.start();
    v.state->compareAndUpdateLocalOrders(fetched);
    v.state->countOrders(fetched);
    cpu.stop();
  }
  s.counters["orders"] = v.orders;
  s.counters["today"] = v.state->ordersTodayCount;
  s.counters["tomorrow"] = v.state->ordersTomorrowCount;
}
BENCHMARK(BM_PollMergeAndRecount)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(4)->Arg(16);

void BM_PollReadMergeAndRecount(benchmark::State& s) {
  OrdersGridVenue& v = ordersGridVenue();
  Json list = Json::array();
  for (int i = 0; i < kOrders; ++i) list.push_back(benchOrderJson(i, 1));
  for (auto _ : s) {
    sales::OrderList fetched;
    for (const Json& o : list) fetched.push_back(readOrder(o));
    v.state->compareAndUpdateLocalOrders(fetched);
    v.state->countOrders(fetched);
  }
}
BENCHMARK(BM_PollReadMergeAndRecount)->Unit(benchmark::kMillisecond);

void BM_PeriodList(benchmark::State& s) {
  const int growth = int(s.range(0));
  OrdersGridVenue& v = ordersGridVenue(growth);
  std::size_t shown = 0;
  IterationCpu cpu(grown("period list", growth));
  for (auto _ : s) {
    cpu.start();
    shown = v.state->getRecentOrdersFiltered(0).size();
    cpu.stop();
  }
  s.counters["orders"] = double(shown);
}
BENCHMARK(BM_PeriodList)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(4)->Arg(16);

void BM_GridRebuildNothingChanged(benchmark::State& s) {
  const int growth = int(s.range(0));
  OrdersGridVenue& v = ordersGridVenue(growth);
  v.grid->rebuildNow();
  int built = 0;
  IterationCpu cpu(grown("rebuild, nothing changed", growth));
  for (auto _ : s) {
    cpu.start();
    v.grid->rebuildNow();
    cpu.stop();
    built += v.grid->cardBuildsLastRebuild();
  }
  s.counters["cards"] = v.grid->cardCount();
  s.counters["cardsBuiltPerRebuild"] = benchmark::Counter(built, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GridRebuildNothingChanged)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(4)->Arg(16);

void BM_GridRebuildOneOrderChanged(benchmark::State& s) {
  OrdersGridVenue& v = ordersGridVenue();
  // Order 0 alternates between two versions the poll would bring.
  const sales::OrderList a = readOrders(0, 2);
  const sales::OrderList b = readOrders(0, 3);
  int built = 0;
  bool flip = false;
  for (auto _ : s) {
    flip = !flip;
    // The other 199 records stay as they are.
    const sales::OrderList& next = flip ? a : b;
    v.state->updateInLocalOrders(next.front());
    v.grid->rebuildNow();
    built += v.grid->cardBuildsLastRebuild();
  }
  s.counters["cardsBuiltPerRebuild"] = benchmark::Counter(built, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GridRebuildOneOrderChanged)->Unit(benchmark::kMicrosecond);

// A new grid shown at its size: the rows in view are built before the first frame.
ui::OrdersGrid* shownGrid(OrdersGridVenue& v) {
  v.grid->hide();  // the venue's own grid would be painted with it
  auto* grid = new ui::OrdersGrid(*v.state, 0, nullptr, v.window.get());
  grid->setGeometry(0, 0, 1280, 744);
  grid->show();
  grid->rebuildNow();
  return grid;
}

void BM_GridFirstBuild(benchmark::State& s) {
  const int growth = int(s.range(0));
  OrdersGridVenue& v = ordersGridVenue(growth);
  int built = 0;
  IterationCpu cpu(grown("first build", growth));
  for (auto _ : s) {
    cpu.start();
    ui::OrdersGrid* grid = shownGrid(v);
    cpu.stop();
    s.PauseTiming();
    built = grid->builtCardCount();
    delete grid;
    s.ResumeTiming();
  }
  s.counters["cardsBuilt"] = built;
}
BENCHMARK(BM_GridFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(4)->Arg(16);

// The turns of the event loop after the first frame, building the next screenful a row a turn:
// the longest turn is what the UI thread is held for.
void BM_GridBuildAheadTurns(benchmark::State& s) {
  OrdersGridVenue& v = ordersGridVenue();
  double first = 0;
  double longest = 0;
  int turns = 0;
  int built = 0;
  for (auto _ : s) {
    s.PauseTiming();
    ui::OrdersGrid* grid = shownGrid(v);
    s.ResumeTiming();
    for (int before = -1, turn = 0; before != grid->builtCardCount(); ++turn, ++turns) {
      before = grid->builtCardCount();
      const double start = threadCpuMs();
      QCoreApplication::processEvents();
      const double ms = threadCpuMs() - start;
      // The first turn also paints the first frame.
      if (turn == 0) first = std::max(first, ms);
      else longest = std::max(longest, ms);
    }
    s.PauseTiming();
    built = grid->builtCardCount();
    delete grid;
    s.ResumeTiming();
  }
  s.counters["firstTurnCpuMs"] = first;
  s.counters["longestLaterTurnCpuMs"] = longest;
  s.counters["turns"] = benchmark::Counter(turns, benchmark::Counter::kAvgIterations);
  s.counters["cardsBuilt"] = built;
}
BENCHMARK(BM_GridBuildAheadTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

// A swipe from the top to the end, 40 px a frame (2,400 px/s), each frame one turn of
// the event loop with its painting: the longest frame, and how often a row in view
// had to be built at once (a card popping in).
void BM_GridSwipeToTheEnd(benchmark::State& s) {
  OrdersGridVenue& v = ordersGridVenue();
  // 1: every card faded (no terminal organization: all orders are another's); 0: none.
  const bool faded = s.range(0) != 0;
  zelmora::testing::runVoidTask(
      v.state->setTerminalOrganization(faded ? std::nullopt : std::optional<QString>(QStringLiteral("org1"))));
  double longest = 0;
  double total = 0;
  int overFrame = 0;
  int frames = 0;
  int poppedIn = 0;
  for (auto _ : s) {
    s.PauseTiming();
    ui::OrdersGrid* grid = shownGrid(v);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    s.ResumeTiming();
    QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
      const double start = threadCpuMs();
      bar->setValue(bar->value() + 40);
      QCoreApplication::processEvents();
      const double ms = threadCpuMs() - start;
      longest = std::max(longest, ms);
      total += ms;
      if (ms > 16) ++overFrame;
      ++frames;
    }
    s.PauseTiming();
    poppedIn += grid->rowsBuiltInView();
    delete grid;
    s.ResumeTiming();
  }
  noteFigure(faded ? "swipe frame, faded cards" : "swipe frame, plain cards", frames ? total / frames : 0);
  noteFigure(faded ? "longest swipe frame, faded cards" : "longest swipe frame, plain cards", longest);
  s.counters["longestFrameCpuMs"] = longest;
  s.counters["meanFrameCpuMs"] = frames ? total / frames : 0;
  s.counters["framesOver16Ms"] = overFrame;
  s.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  s.counters["rowsBuiltInView"] = benchmark::Counter(poppedIn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GridSwipeToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->ArgName("faded")->Arg(1)->Arg(0);

// The reference frame of this run: a bare widget of the grid's size shown and
// repainted by one turn of the event loop, as the swipe's frames are.
void BM_ReferenceFrame(benchmark::State& s) {
  QCoreApplication::processEvents();
  double ms = 0;
  for (auto _ : s) ms = bench::referenceFrameMs(QSize(1280, 744), bench::Paint::Window);
  noteFigure("reference frame", ms);
  s.counters["ref_frame_ms"] = ms;
}
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void printSummary() {
  const auto& all = figures();
  const auto reference = all.find("reference frame");
  if (reference == all.end() || reference->second <= 0) return;
  const double frame = reference->second;
  std::printf("\nUI-thread CPU beside the reference frame of this run (%.3f ms):\n", frame);
  for (const auto& [name, ms] : all)
    if (name != "reference frame") std::printf("  %-36s %9.3f ms  %8.2f frames\n", name.c_str(), ms, ms / frame);
  const auto fadedSwipe = all.find("swipe frame, faded cards");
  const auto plainSwipe = all.find("swipe frame, plain cards");
  if (fadedSwipe != all.end() && plainSwipe != all.end() && plainSwipe->second > 0)
    std::printf("a faded card's swipe frame against a plain one's: %.2fx (goal at most 1.5x)\n",
                fadedSwipe->second / plainSwipe->second);
  std::printf("\ngrowth with the orders (%d, %d, %d orders):\n", kOrders * kGrowth[0], kOrders * kGrowth[1],
              kOrders * kGrowth[2]);
  for (const char* name : {"first build", "rebuild, nothing changed", "merge and recount", "period list"}) {
    const auto one = all.find(grown(name, 1));
    const auto four = all.find(grown(name, 4));
    const auto sixteen = all.find(grown(name, 16));
    if (one == all.end() || four == all.end() || sixteen == all.end() || one->second <= 0) continue;
    const double goal = std::string(name) == "first build" ? 1.5 : 20;
    std::printf("  %-28s 4x: %6.2fx  16x: %6.2fx  (goal at 16x: at most %.1fx)\n", name, four->second / one->second,
                sixteen->second / one->second, goal);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int code = zelmora::bench::runBenchmarks(argc, argv);
  printSummary();
  return code;
}
