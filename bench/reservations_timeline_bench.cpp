// The reservations timeline on a busy day: 300 reservations over 40 tables
// (and 4 and 16 times both, for the growth), one in ten an order, every table's
// evening overlapping. Building rows and lanes after a load; the first paint
// of a 1920 × 1080 viewport; a frame while scrolling horizontally and
// vertically; the 30 s repaint; a tap and a tooltip hit test; and the tab's
// first-page load from the terminal's store (the relay-box stand-in
// answering at once) until the timeline is shown. Each figure is also printed
// in reference frames of the same run, with its growth at 4x and 16x.
//
//   QT_QPA_PLATFORM=offscreen bench_reservations_timeline_bench

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "relay_box/reservation_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/reservations/reservations_list.h"
#include "screens/reservations/reservations_timeline.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"
#include "utils/clock.h"
#include "utils/sales_report_time.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

const QString kZone = QStringLiteral("Europe/Moscow");

// With 40 tables, i = 85 is table t5, slot 2 and five minutes of offset: 11:25 to 12:55. The next
// on that table, i = 125, starts at 12:10, so the two overlap by 45 minutes. The sizes in use give
// 7.5 records per table, so slots run from 0 to 7 and the last start is 14:50.
Json busyRecord(int i, int tables, const DateTime& dayStart) {
  const int table = i % tables;
  // The table counts in use are multiples of 10, so i % 10 == 9 also means a table index ending in
  // 9. Orders, 30 of 300, thus gather there. As they carry no tableId, no record's tableId names
  // t9, t19 and the like.
  const bool order = i % 10 == 9;
  // From 10:00 on, every 40 minutes per table, 90 minutes long: neighbours overlap.
  const int slot = i / tables;
  const DateTime start = dayStart.addSeconds(qint64(10 * 3600 + slot * 2400 + (i % 3) * 300));
  return Json{{"_id", QStringLiteral("%1").arg(i, 24, 16, QChar(u'0')).toStdString()},
              {"type", order ? "order" : "reservation"},
              {"reservationNumber", std::to_string(1000 + i)},
              {"cloudPrefix", "demo"},
              {"organizationId", "org1"},
              {"timezone", "Europe/Moscow"},
              {"startDateTime", start.toIso8601().toStdString()},
              {"endDateTime", order ? Json(nullptr) : Json(start.addSeconds(5400).toIso8601().toStdString())},
              {"guestName", "Гость " + std::to_string(i)},
              {"guestPhone", "+7999" + std::to_string(1000000 + i)},
              {"guestCount", 2 + i % 5},
              {"tableId", order ? Json(nullptr) : Json("t" + std::to_string(table))},
              {"tableName", std::to_string(table + 1)},
              {"hallId", table % 2 ? "h1" : "h2"},
              {"hallName", table % 2 ? "Зал 1" : "Зал 2"},
              {"status", i % 7 == 0 ? "draft" : "confirmed"},
              {"checkTechnicalName", nullptr},
              {"appliedOperations", Json::array()}};
}

// Holds one load in two forms that share their index. The benchmarks of the bare timeline take
// `reservations` through inputs(), while BM_FirstPageLoadToTimelineShown writes `records` to the
// store and starts the relay itself.
struct TimelineVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  standin::RelayBoxStandIn relay;
  std::vector<std::shared_ptr<sales::Reservation>> reservations;
  std::vector<Json> records;
  reservations::VenueDay day;

  TimelineVenue(int count, int tables) {
    store = bench::openStoreForState(dir.path());
    bench::putCloudInformation(*store, {{"terminalToken", "token"},
                                        {"terminalOrganization", "org1"},
                                        {"cloudPrefix", "demo"},
                                        {"terminalId", "T-1"}});
    state = bench::makeStateInstance();
    state->loadCloudPrefixFromStorage();
    auto org = std::make_shared<sales::Organization>();
    org->id = QStringLiteral("org1");
    org->cloudPrefix = QStringLiteral("demo");
    org->timezone = kZone;
    state->setOrganizations({org});
    std::vector<std::shared_ptr<sales::GuestHall>> halls;
    for (const char* id : {"h1", "h2"}) {
      auto h = std::make_shared<sales::GuestHall>();
      h->id = QString::fromLatin1(id);
      h->cloudPrefix = QStringLiteral("demo");
      h->name = QStringLiteral("Зал ") + h->id.right(1);
      h->organizationId = QStringLiteral("org1");
      halls.push_back(h);
    }
    state->setHalls(halls);
    std::vector<std::shared_ptr<sales::GuestTable>> list;
    for (int t = 0; t < tables; ++t) {
      auto table = std::make_shared<sales::GuestTable>();
      table->id = QStringLiteral("t%1").arg(t);
      table->cloudPrefix = QStringLiteral("demo");
      table->name = QString::number(t + 1);
      // Odd tables are in h1 and even ones in h2, which has to match the hallId that busyRecord
      // writes.
      table->hallId = t % 2 ? QStringLiteral("h1") : QStringLiteral("h2");
      table->organizationId = QStringLiteral("org1");
      list.push_back(table);
    }
    state->setTables(list);
    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QStringLiteral("staff1");
    staff->name = QStringLiteral("Анна");
    state->setAuthenticatedStaffMember(staff);

    // Read once, so that the start of the day and the day shown cannot fall on different dates
    // when a run passes midnight.
    const DateTime now = appClock().nowUtc();
    const DateTime dayStart = venueDayStart(now, kZone);
    day = reservations::VenueDay{reservations::venueDate(now, kZone), kZone};
    for (int i = 0; i < count; ++i) {
      records.push_back(busyRecord(i, tables, dayStart));
      reservations.push_back(sales::Reservation::fromJson(records.back(), qs(records.back()["_id"].get<std::string>())));
    }
  }
  // Benchmarks declare their widgets after the venue, so those are gone by now. Events still
  // queued then run for 50 ms while state and store exist, and the global state pointer is cleared
  // before its object is destroyed.
  ~TimelineVenue() {
    zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
    AppStateModel::setInstance(nullptr);
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
  }

  // Builds a fresh value at each call. The vector copy shares the Reservation objects, so it costs
  // pointers and not whole records. The handlers do nothing, as no benchmark here clicks.
  ui::ReservationsTimelineInputs inputs() const {
    ui::ReservationsTimelineInputs in;
    in.day = day;
    in.organizationId = QStringLiteral("org1");
    in.reservations = reservations;
    in.onOpen = [](std::shared_ptr<sales::Reservation>) {};
    in.onSlotPick = [](std::shared_ptr<sales::GuestTable>, DateTime, bool) {};
    return in;
  }
};

// A timeline laid out 1920 wide; `paint` renders what a 1920 × 1080 viewport shows of it from `top`.
struct Shown {
  std::unique_ptr<ui::ReservationsTimeline> timeline;
  QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

  // The height comes from sizeHint() after the inputs are in, so the widget has its full height
  // and paint() only crops. The timeline is given the venue's state by reference and must not
  // outlive the venue.
  explicit Shown(TimelineVenue& venue) {
    timeline = std::make_unique<ui::ReservationsTimeline>(*venue.state, venue.inputs());
    timeline->resize(1920, timeline->sizeHint().height());
  }
  // render() moves the region's corner to the target point, so pixel row `top` of the widget lands
  // on y = 0 of the image. The image is reused, which keeps its allocation out of the paint.
  void paint(int top = 0) {
    QPainter p(&image);
    timeline->render(&p, QPoint(0, 0), QRegion(0, top, 1920, 1080));
  }
};

// Reservations and tables grow together, 7.5 to a table at each size, so rows multiply while the
// load per row stays. range(0) / 300 gives the growth passed to report(): 1, 4, 16.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({300, 40});
  b->Args({1200, 160});
  b->Args({4800, 640});
}

// Times a rebuild on a timeline that already has its inputs: setInputs() gets the same load again.
// The copy made by inputs() is inside the measured part.
void BM_BuildRowsAndLanes(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  Shown shown(venue);
  // Constructed before the loop because its constructor paints the first series of reference
  // frames; report() paints the second after the loop.
  bench::FrameRatio frames(QSize(1920, 1080));
  for (auto _ : s) {
    frames.start();
    shown.timeline->setInputs(venue.inputs());
    frames.stop();
  }
  frames.report(s, "timeline rows and lanes", int(s.range(0) / 300));
  std::size_t lanes = 0;
  for (const auto& row : shown.timeline->rows()) lanes += std::size_t(row.row.lanes);
  s.counters["rows"] = double(shown.timeline->rows().size());
  s.counters["lanes"] = double(lanes);
}
BENCHMARK(BM_BuildRowsAndLanes)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_FirstPaintOf1920x1080(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  bench::FrameRatio frames(QSize(1920, 1080));
  for (auto _ : s) {
    s.PauseTiming();
    // A new timeline for each iteration, so no paint finds anything its widget kept from an
    // earlier one. It is destroyed after ResumeTiming(), so that cost enters the benchmark's own
    // time but not the frame figure, which ends at stop().
    Shown shown(venue);
    s.ResumeTiming();
    frames.start();
    shown.paint();
    frames.stop();
  }
  frames.report(s, "timeline first paint", int(s.range(0) / 300));
}
BENCHMARK(BM_FirstPaintOf1920x1080)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_HorizontalScrollFrame(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  Shown shown(venue);
  shown.paint();
  int step = 0;
  bench::FrameRatio frames(QSize(1920, 1080));
  for (auto _ : s) {
    frames.start();
    // Offsets run 0, 37, ... 370, then 407 % 400 = 7. As 37 and 400 share no factor, 400 frames
    // pass before an offset returns, and each frame differs from the one before.
    shown.timeline->setScrollOffset(double((step++ * 37) % 400));
    shown.paint();
    frames.stop();
  }
  frames.report(s, "timeline horizontal scroll frame", int(s.range(0) / 300));
}
BENCHMARK(BM_HorizontalScrollFrame)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_VerticalScrollFrame(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  Shown shown(venue);
  // At least 1, as it is a divisor below; a timeline shorter than the viewport then stays at top
  // 0. Otherwise top ends at range - 1, so the viewport never passes the lower edge.
  const int range = std::max(1, shown.timeline->height() - 1080);
  int step = 0;
  bench::FrameRatio frames(QSize(1920, 1080));
  for (auto _ : s) {
    frames.start();
    const int top = (step++ * 53) % range;
    shown.timeline->setPinnedTop(top);
    shown.paint(top);
    frames.stop();
  }
  frames.report(s, "timeline vertical scroll frame", int(s.range(0) / 300));
}
BENCHMARK(BM_VerticalScrollFrame)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_ThirtySecondRepaint(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  Shown shown(venue);
  bench::FrameRatio frames(QSize(1920, 1080));
  for (auto _ : s) {
    frames.start();
    shown.timeline->refresh();
    shown.paint();
    frames.stop();
  }
  frames.report(s, "timeline 30 s repaint", int(s.range(0) / 300));
}
BENCHMARK(BM_ThirtySecondRepaint)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_TapHitTest(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  Shown shown(venue);
  const double height = shown.timeline->height();
  int step = 0;
  int hits = 0;
  for (auto _ : s) {
    // Spreads points over x from 90 to 1919 and y from 40 to height - 11. Step 0 is (90, 40), step
    // 1 is (221, 57). The height must exceed 50, or the divisor would be 0.
    const QPointF at(90 + (step * 131) % 1830, 40 + (step * 17) % int(height - 50));
    ++step;
    hits += shown.timeline->blockAt(at) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_TapHitTest)->Apply(sizes)->Unit(benchmark::kNanosecond);

void BM_TooltipHitTest(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  Shown shown(venue);
  const double height = shown.timeline->height();
  int step = 0;
  for (auto _ : s) {
    const QPointF at((step * 131) % 1920, 40 + (step * 17) % int(height - 50));
    ++step;
    benchmark::DoNotOptimize(shown.timeline->tooltipAt(at));
  }
}
BENCHMARK(BM_TooltipHitTest)->Apply(sizes)->Unit(benchmark::kNanosecond);

// The tab's list in the timeline view on a signed-in terminal: the store
// synchronises with the relay box (nothing new) and reads its box; the time
// runs until the timeline is shown.
void BM_FirstPageLoadToTimelineShown(benchmark::State& s) {
  TimelineVenue venue(int(s.range(0)), int(s.range(1)));
  std::vector<std::pair<store::Key, store::Value>> rows;
  for (const Json& record : venue.records)
    rows.push_back({QString(QStringLiteral("demo_org1_") + qs(record["_id"].get<std::string>())), store::Value::fromJson(record)});
  store::Box& box = *venue.store->box(QString::fromLatin1(store::boxes::reservations));
  zelmora::testing::runVoidTask([](store::Write w) -> QCoro::Task<void> { co_await w; }(box.putAll(rows)),
                                std::chrono::seconds(120));
  // After the start: the stand-in installs its reservation book when it starts.
  venue.relay.start();
  standin::relayBoxReservations(venue.relay).doNotSyncAtAll = true;
  auto device = std::make_shared<sales::PrinterDevice>();
  device->type = QStringLiteral("TRELLION");
  device->organizationId = QStringLiteral("org1");
  device->ipAddress = QStringLiteral("127.0.0.1");
  device->port = venue.relay.port();
  venue.state->setDevices({device});

  QWidget window;
  window.resize(1920, 1080);
  ui::ReservationsListInputs in;
  in.isTimeline = true;
  auto* list = new ui::ReservationsList(*venue.state, in, &window);
  list->resize(1920, 1080);
  window.show();
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  std::size_t shownBlocks = 0;
  // Paint::Window, as the measured part also runs through the event loop with a window that is
  // shown.
  bench::FrameRatio frames(QSize(1920, 1080), bench::Paint::Window);
  for (auto _ : s) {
    frames.start();
    // The task is kept to the end of the iteration while the loop below processes events. From the
    // second iteration on, timelines() may still hold those of the last load, so isLoading() is
    // what makes the loop wait.
    auto loading = list->loadReservations();
    while (list->isLoading() || list->timelines().empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    shownBlocks = 0;
    for (auto* t : list->timelines())
      for (const auto& row : t->rows()) shownBlocks += row.blocks.size();
    frames.stop();
  }
  frames.report(s, "timeline first page load to shown", int(s.range(0) / 300));
  // These counters tell a full load from an empty or failed one, whose time alone could pass for a
  // fast load.
  s.counters["blocks"] = double(shownBlocks);
  s.counters["loaded"] = double(list->loadedReservations().size());
  s.counters["timelines"] = double(list->timelines().size());
  s.counters["failed"] = double(list->loadFailed());
  delete list;
}
// Iterations are counted by wall time, as waiting in the event loop uses hardly any CPU time. The
// frame figures still come from the thread's CPU time.
BENCHMARK(BM_FirstPageLoadToTimelineShown)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
