// The devices page's automatic network search over this program's /24
// (127.0.77.x) against the LAN-device park (a Sber, an InPas and a PBF
// terminal, two printers, listeners on 5555 and 7778), with a number of hosts
// chosen by the argument kept silent through the connector in every sweep
// (each holds its slot until the 1 s time-out, as an unanswered SYN would).
//   bench_device_scan --benchmark_filter=DeviceScan
// Counters: the wall time of each phase (Sber, InPas, PBF, ATOL, SHTRIKH,
// printers) in seconds, the most attempts open at once (silent ones
// included), the most real sockets open at once, and the devices found.

#include "bench_main.h"

#include "devices/devices_test_support.h"
#include "host/channel_host.h"
#include "lan_devices/lan_device_park.h"
#include "screens/devices/devices_page_state.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/adapters_only_platform.h"
#include "utils/loopback_only.h"

#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace zelmora::bench {
namespace {

constexpr const char* kSubnet = "127.0.77";

QHostAddress at(int n) { return QHostAddress(QStringLiteral("%1.%2").arg(QLatin1String(kSubnet)).arg(n)); }

struct Venue {
  Venue() {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    QCoro::Task<void> open = store::StorageCleanup::openBoxes(*store);
    while (!open.isReady()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    model = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(model.get());
    {
      QTcpServer probe;  // printers' pages on port 80 where this user may bind it
      if (!probe.listen(at(250), 80)) qputenv("ZELMORA_PRINTER_PAGE_PORT", "18080");
    }
    ok = park.addSber(at(11)) && park.addInPas(at(12)) && park.addPbf(at(13), 12346) && park.addPbf(at(13), 12348) &&
         park.addPrinter(at(14), 9100, standin::LanDevicePark::Page::modelAndMac, QStringLiteral("XP-80C"),
                         QStringLiteral("00 1A 2B 3C 4D 5E")) &&
         park.addPrinter(at(15), 6001, standin::LanDevicePark::Page::none) && park.addListener(at(16), 5555) &&
         park.addListener(at(17), 7778);
  }
  ~Venue() {
    AppStateModel::setInstance(nullptr);
    model.reset();
    store::Store::setInstance(nullptr);
    store.reset();
  }
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> model;
  testing::MessengerOnlyEngine engine;
  testing::AdaptersOnlyPlatform platform;
  host::ChannelHost channels{&engine.hostSide, nullptr, nullptr, platform};
  standin::LanDevicePark park;
  bool ok = false;
};

void BM_DeviceScan(benchmark::State& state) {
  Venue& venue = SharedVenue<Venue>::get();
  if (!venue.ok) {
    state.SkipWithError("the park could not start on 127.0.77.x");
    return;
  }
  const int silent = int(state.range(0));
  const char* names[] = {"sber_s", "inpas_s", "pbf_s", "atol_s", "shtrikh_s", "printers_s"};
  double phaseSeconds[6] = {};
  int mostOpen = 0, mostSockets = 0;
  size_t found = 0;
  for (auto _ : state) {
    auto real = std::make_shared<testing::ScriptedConnector>(discovery::defaultConnector());
    auto connector = std::make_shared<testing::ScriptedConnector>(real);
    // Silent hosts spread over the range, never the park's.
    for (int i = 0, n = 20; i < silent && n <= 255; ++n) {
      connector->script(QStringLiteral("%1.%2").arg(QLatin1String(kSubnet)).arg(n), std::nullopt);
      ++i;
    }
    auto page = ui::DevicesPageState::create(*venue.model);
    page->connector = connector;
    QElapsedTimer clock;
    clock.start();
    bool* flags[] = {&page->sberSearching, &page->inpasSearching, &page->pbfSearching,
                     &page->atolSearching, &page->strikhSearching, &page->printersSearching};
    bool was[6] = {};
    qint64 ended[6] = {};
    page->onRebuild = [&] {
      for (int i = 0; i < 6; ++i) {
        if (was[i] && !*flags[i]) ended[i] = clock.elapsed();
        was[i] = *flags[i];
      }
    };
    QCoro::Task<void> search = page->scanNetwork();
    while (!search.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    qint64 start = 0;
    for (int i = 0; i < 6; ++i) {
      phaseSeconds[i] = double(ended[i] - start) / 1000.0;
      start = ended[i];
    }
    mostOpen = std::max(mostOpen, connector->mostOpen);
    mostSockets = std::max(mostSockets, real->mostOpen);
    found = page->foundDevices.size();
    if (!page->lastEarlyEnd.isEmpty()) state.SkipWithError(qPrintable(page->lastEarlyEnd));
  }
  for (int i = 0; i < 6; ++i) state.counters[names[i]] = phaseSeconds[i];
  state.counters["open_at_once"] = mostOpen;
  state.counters["sockets_at_once"] = mostSockets;
  state.counters["found"] = double(found);
}
BENCHMARK(BM_DeviceScan)->Arg(0)->Arg(40)->Arg(230)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace zelmora::bench

int main(int argc, char** argv) {
  // Only this program's own /24 of loopback is ever swept.
  qputenv(zelmora::localIpSettingName, "127.0.77.1");
  qputenv(zelmora::loopbackOnlySettingName, "1");
  if (!qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG")) qputenv("ZELMORA_QUIET_LOG", "1");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int status = zelmora::bench::runBenchmarks(argc, argv);
  zelmora::bench::SharedVenue<zelmora::bench::Venue>::release();
  return status;
}
