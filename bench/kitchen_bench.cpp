// The kitchen list on a busy terminal: 300 open kitchen checks of 20 lines,
// with 0 and 500 queued operations. Measures the re-cut of the terminal's
// window that runs inside every check save, the grid's rebuild after a notice
// with 36 and 60 cards, and one frame while the cook pulls the list.

#include "bench_check_venue.h"
#include "bench_main.h"
#include "numbered_bench_check.h"

#include "components/kitchen_grid/kitchen_grid.h"
#include "components/kitchen_grid/kitchen_scroll_view.h"
#include "records/check.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "utils/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora {
namespace {

using CheckPtr = std::shared_ptr<sales::Check>;

CheckPtr benchKitchenCheck(int number, DateTime printed) {
  auto c = bench::numberedBenchCheck(number, QStringLiteral("kitchen-%1").arg(number, 4, 10, QChar(u'0')),
                                     QStringLiteral("admin"));
  c->createdDateTime = printed;
  for (int i = 0; i < 20; ++i) {
    auto line = std::make_shared<sales::Product>();
    line->id = QStringLiteral("p%1_%2").arg(number).arg(i);
    line->uniqueIdInCheck = line->id;
    line->name = QStringLiteral("Блюдо %1").arg(i);
    line->setQuantity(sales::Number(qint64(1)));
    c->productsOrdered.push_back(line);
    auto t = std::make_shared<sales::ProductDateTimesObject>();
    t->uniqueId = line->id;
    t->name = line->name;
    t->quantity = sales::Number(qint64(1));
    t->productPrintedDateTime = printed.addSeconds(i).toUtc();
    c->productsDateTimes.push_back(t);
  }
  return c;
}

// The terminal with its checks (newest a minute ago, 30 s apart) and `queued` operations.
struct KitchenBenchVenue {
  bench::CheckBenchVenue venue{true};
  AppStateModel& state() { return *venue.state; }

  explicit KitchenBenchVenue(int queued) {
    const DateTime now = appClock().now();
    for (int i = 0; i < 300; ++i) {
      zelmora::testing::runVoidTask(state().updateInLocalChecks(benchKitchenCheck(i, now.addSeconds(-60 - 30 * i)), true));
    }
    for (int i = 0; i < queued; ++i) {
      const QString name = QStringLiteral("kitchen-%1").arg(i % 300, 4, 10, QChar(u'0'));
      auto op = PendingOperation::generateNewPendingOperationV3(name, sales::Number(qint64(i)), name,
                                                                Json{{"check", Json::object()}}, QStringLiteral("T1"),
                                                                i % 2 ? QStringLiteral("MARK_PRODUCT_FINISHED")
                                                                      : QStringLiteral("UPDATE_CHECK"));
      zelmora::testing::runVoidTask(state().addToPendingOperationsDurable(op));
    }
    zelmora::testing::runVoidTask(state().loadTerminalKitchenChecks(QStringLiteral("initial")));
  }
  // Grows the window to `length` (36 or 60) as pulls and trims leave it.
  void windowOf(int length) {
    zelmora::testing::runVoidTask(state().loadTerminalKitchenChecks(QStringLiteral("older")));
    if (length == 36) {
      state().trimKitchenChecksWindow(QStringLiteral("older"));
    } else {
      zelmora::testing::runVoidTask(state().loadTerminalKitchenChecks(QStringLiteral("older")));
      state()._refreshTerminalKitchenChecks();  // 72 → 60
    }
  }
};

void BM_RefreshTerminalKitchenChecks(benchmark::State& st) {
  KitchenBenchVenue v(int(st.range(0)));
  for (auto _ : st) {
    v.state()._refreshTerminalKitchenChecks();
    benchmark::DoNotOptimize(v.state().recentChecks().size());
  }
}
BENCHMARK(BM_RefreshTerminalKitchenChecks)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

struct GridWindow {
  QWidget window;
  ui::KitchenGrid* grid;
  explicit GridWindow(AppStateModel& state) {
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new ui::KitchenGrid(state);
    layout->addWidget(grid);
    window.show();
    QCoreApplication::processEvents();
  }
};

// A notice after one check changed: the window is re-cut and the grid rebuilt.
void BM_GridRebuildAfterNotice(benchmark::State& st) {
  KitchenBenchVenue v(0);
  v.windowOf(int(st.range(0)));
  GridWindow w(v.state());
  if (w.grid->cardCount() != int(st.range(0))) st.SkipWithError("the window has another length");
  int i = 0;
  for (auto _ : st) {
    st.PauseTiming();
    const CheckPtr changed = v.state().recentChecks()[size_t(i++ % 12)]->makeCopy();
    v.state().addToTerminalLocalChecks(changed);  // re-cuts and notifies, as a save does
    st.ResumeTiming();
    QCoreApplication::processEvents();  // the grid's rebuild
  }
  // The saves started above finish before the next venue writes the same keys.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(300));
}
BENCHMARK(BM_GridRebuildAfterNotice)->Arg(36)->Arg(60)->Unit(benchmark::kMillisecond);

// One frame of a pull at the end of the list: the move, the pill and (arg 1) the window's repaint.
void BM_FrameWhilePulling(benchmark::State& st) {
  const bool paint = st.range(0) != 0;
  KitchenBenchVenue v(0);
  GridWindow w(v.state());
  ui::KitchenScrollView* view = w.grid->scrollView();
  view->jumpTo(view->maxExtent());
  const QPointF at(view->width() / 2.0, view->height() / 2.0);
  auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, view->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  };
  send(QEvent::MouseButtonPress, at, Qt::LeftButton);
  send(QEvent::MouseMove, at - QPointF(0, 6), Qt::LeftButton);
  int step = 0;
  for (auto _ : st) {
    step = (step + 1) % 90;
    send(QEvent::MouseMove, at - QPointF(0, 6 + step), Qt::LeftButton);
    if (paint) w.window.repaint();
  }
  send(QEvent::MouseButtonRelease, at - QPointF(0, 6 + step), Qt::NoButton);
}
BENCHMARK(BM_FrameWhilePulling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
