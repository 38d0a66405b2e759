// The customer display on its 1 s notice with a mirrored check of 50 lines
// (50 tiles, 50 rows): the notice's rebuild and a paint of the page, with the
// check unchanged and with one line changed. Each notice gets a freshly
// decoded check, as the active-check sync delivers it. The counters show
// that unchanged tiles are neither made again nor their pictures decoded again.
//
//   bench_display_bench

#include "bench_check_venue.h"
#include "bench_main.h"
#include "reference_frame.h"
#include "records/check.h"
#include "records/printer_device.h"
#include "relay_box/display_check_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/display/display_image_loader.h"
#include "screens/display/display_page.h"
#include "support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace zelmora;
using Json = nlohmann::ordered_json;

namespace {

// BM_NoticeOneLineChanged edits the line at index 10, so this has to stay above 10.
constexpr int kLines = 50;
// The display's stored setting and the check set on the relay box must name the same terminal, so
// both take it from here.
constexpr const char* kCashier = "T0";

// Reads the VmRSS line of the process status: after the six characters of the label are cut and
// the blanks trimmed, "123456 kB" gives 123456. Where the file can't be opened or has no such line
// the result is 0, and the memory counters then read 0 too.
long residentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Builds the whole path of a mirrored check once: a relay box on loopback, the display settings,
// the box as a known device, and a shown page that has painted its first frame. The order matters:
// the relay must be running before its port is written into the device, and the pictures must be
// in the loader before the page first asks for them.
struct DisplayBenchVenue {
  bench::CheckBenchVenue venue{true};
  standin::RelayBoxStandIn relay;
  std::unique_ptr<QWidget> window;
  ui::display::DisplayPage* page = nullptr;
  Json check;
  long rssBeforePageKb = 0;
  long rssAfterPageKb = 0;
  double firstShowMs = 0;

  DisplayBenchVenue() {
    standin::installRegisteredRelayBoxEndpoints(relay);
    relay.start();
    store::Box& info = *venue.store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
    zelmora::testing::runVoidTask(info.safePut(QStringLiteral("displayModeTerminalId"), store::Value(kCashier)));
    zelmora::testing::runVoidTask(info.safePut(QStringLiteral("terminalDisplayMode"), store::Value(true)));
    const Json box{{"_id", "box"}, {"type", "TRELLION"}, {"cloudPrefix", "demo"}, {"organizationId", "org1"},
                   {"ipAddress", "127.0.0.1"}, {"port", relay.port()}};
    venue.state->setDevices({sales::PrinterDevice::fromJson(box, QStringLiteral("box"))});
    // Names under .invalid never resolve, so the links serve only as keys for the pictures put
    // into the loader below.
    check = standin::demoDisplayCheck(QStringLiteral("https://media.invalid"), kLines);
    for (std::size_t i = 0; i < check["productsOrdered"].size(); ++i) {
      // The ids line-0 to line-49 are written into check itself, so each delivery carries the same
      // ones although the sync makes a new object every time.
      check["productsOrdered"][i]["uniqueIdInCheck"] = "line-" + std::to_string(i);
      // Decoded pictures as the image cache would hand them over (no network here).
      const QString url = QString::fromStdString(check["productsOrdered"][i]["imageLink"].get<std::string>());
      QImage picture(ui::display::DisplayImageLoader::kDecodeSide, ui::display::DisplayImageLoader::kDecodeSide,
                     QImage::Format_ARGB32_Premultiplied);
      picture.fill(QColor::fromHsv(int(i * 7 % 360), 120, 220));
      ui::display::DisplayImageLoader::instance().putDecoded(url, picture);
    }
    // Taken after the pictures are made, so the difference from rssAfterPageKb covers the window,
    // the page, the first delivery and the first frame, but not the pictures.
    rssBeforePageKb = residentKb();
    window = std::make_unique<QWidget>();
    window->resize(1920, 1080);
    page = new ui::display::DisplayPage(*venue.state, window.get());
    // The window has no layout, so the page is given its size by hand; settle() takes the frame
    // size from it.
    page->resize(window->size());
    window->show();
    deliver();
    // Starts after deliver(), which keeps the request to the relay box out of firstShowMs.
    QElapsedTimer first;
    first.start();
    settle();  // 50 tiles and 50 rows made
    firstShowMs = double(first.nsecsElapsed()) / 1e6;
    rssAfterPageKb = residentKb();
  }

  // The relay box answers the check, the sync takes it (a new object) and the state notifies.
  void deliver() {
    // The relay box must hold the current check before the sync asks for it. An edit to check
    // therefore shows on the page only after another deliver().
    standin::setActiveCheckForTerminal(relay, QString::fromLatin1(kCashier), check);
    zelmora::testing::runVoidTask(venue.state->_syncActiveCheck());
  }
  // Does one notice from start to finish: notify, one pass of the event loop for the rebuild, then
  // a paint into an offscreen image. The image is allocated on each call, so that cost is part of
  // the measured time.
  void settle() {
    venue.state->notify();
    QCoreApplication::processEvents();  // the page's rebuild runs on the next turn
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&frame);
    page->render(&p);
  }
};

// Made on the first call, which comes from a benchmark and so after main has created QApplication.
// It is never deleted, so no widget is torn down at exit once the application is gone. Both
// benchmarks share it and call it before their loops, which keeps the setup out of the timing.
DisplayBenchVenue& venue() {
  static auto* v = new DisplayBenchVenue;
  return *v;
}

// The built and decoded counters are totals since the values taken before the loop, not figures
// per notice. With 20 notices and one tile remade in each, tilesBuilt would read 20.
void reportCounters(benchmark::State& state, DisplayBenchVenue& v, int tilesBefore, int rowsBefore, int decodedBefore,
                    long rssBefore) {
  state.counters["tilesBuilt"] = double(v.page->tilesBuilt() - tilesBefore);
  state.counters["rowsBuilt"] = double(v.page->rowsBuilt() - rowsBefore);
  state.counters["decoded"] = double(ui::display::DisplayImageLoader::instance().decodedCount() - decodedBefore);
  state.counters["rssKb"] = double(residentKb());
  state.counters["rssGrowthKb"] = double(residentKb() - rssBefore);
}

void BM_NoticeUnchanged(benchmark::State& state) {
  DisplayBenchVenue& v = venue();
  const int tiles = v.page->tilesBuilt();
  const int rows = v.page->rowsBuilt();
  const int decoded = ui::display::DisplayImageLoader::instance().decodedCount();
  const long rss = residentKb();
  bench::FrameRatio frames(QSize(1920, 1080));
  for (auto _ : state) {
    // The request, the reply and the decoding of the check run with the clock stopped; only
    // settle() is timed.
    state.PauseTiming();
    v.deliver();
    state.ResumeTiming();
    frames.start();
    v.settle();
    frames.stop();
  }
  frames.report(state, "customer display notice, unchanged");
  reportCounters(state, v, tiles, rows, decoded, rss);
  // This and pageRssKb were measured once, when the venue was built, so they don't depend on the
  // iterations.
  state.counters["firstShowMs"] = v.firstShowMs;
  state.counters["pageRssKb"] = double(v.rssAfterPageKb - v.rssBeforePageKb);
}
BENCHMARK(BM_NoticeUnchanged)->Unit(benchmark::kMillisecond);

void BM_NoticeOneLineChanged(benchmark::State& state) {
  DisplayBenchVenue& v = venue();
  const int tiles = v.page->tilesBuilt();
  const int rows = v.page->rowsBuilt();
  const int decoded = ui::display::DisplayImageLoader::instance().decodedCount();
  const long rss = residentKb();
  int n = 0;
  bench::FrameRatio frames(QSize(1920, 1080));
  for (auto _ : state) {
    state.PauseTiming();
    // n = 1 gives quantity 2, n = 2 gives 1, n = 3 gives 2 again, so within a run each notice
    // after the first differs from the one before. The edit stays in the shared venue after the
    // benchmark ends.
    v.check["productsOrdered"][10]["quantity"] = 1 + (++n % 2);
    v.deliver();
    state.ResumeTiming();
    frames.start();
    v.settle();
    frames.stop();
  }
  frames.report(state, "customer display notice, one line changed");
  reportCounters(state, v, tiles, rows, decoded, rss);
}
BENCHMARK(BM_NoticeOneLineChanged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen while QApplication is constructed, so the variable has to be set
  // before it. A value already in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
  QApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv);
}
