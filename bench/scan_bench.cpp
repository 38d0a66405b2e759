// Scans over a catalog of 20,000 products: one hardware scan from the
// scanner channel to the stored line (code rules, lookup, queue write, check
// write), as median and 95th percentile; a burst of 20 scans taken in
// arrival order; and one marking code checked on the relay box's register
// and with the marking service stand-in.
//
//   bench_scan_bench

#include "bench_main.h"
#include "bench_store.h"
#include "support/signed_in_admin.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "components/sound_player.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "marking_service/marking_service_stand_in.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/scanning/grid_scanner.h"
#include "screens/scanning/marking_code_check.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/scanning/scanner_channel.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace zelmora;

namespace {

// Benchmarks share one ScanVenue, which holds the store, a state with the catalog, a scanner
// widget and two local servers. A scan enters through hostScan(), crosses from the host messenger
// to the app messenger, and until() runs the event loop while the scanner turns it into a line.
// The scan benchmarks watch the check's line count and the scanner's pending count, so they depend
// on each scan giving a line of its own. The marking benchmark bypasses the scanner and drives a
// MarkingCodeCheck on the same state. main() releases the venue while the application object still
// exists.
constexpr int scanCatalogProducts = 20000;

// Builds a valid EAN-13: 46, the index padded to ten digits, then the check digit with weights 1
// and 3 in turn. For i = 100 the body is 460000000100, the sum is 4 + 18 + 3 = 25 and the digit is
// 5. The outer % 10 turns a result of 10 into 0 when the sum is a multiple of ten.
QString scanBenchEan(int i) {
  QString body = QStringLiteral("46%1").arg(i, 10, 10, QLatin1Char('0'));
  int sum = 0;
  for (int k = 0; k < 12; ++k) sum += (body.at(k).unicode() - '0') * (k % 2 ? 3 : 1);
  return body + QChar(u'0' + (10 - sum % 10) % 10);
}

struct ScanVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  // Declared after the state, so it is destroyed before it.
  std::unique_ptr<QWidget> window;
  ui::Navigator* nav = nullptr;
  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
  ui::GridScanner* scanner = nullptr;
  standin::RelayBoxStandIn relay;
  standin::MarkingServiceStandIn service;

  ScanVenue() {
    store = bench::openStoreForState(dir.path());
    // Has to be stored before loadCloudPrefixFromStorage() below reads the prefix back. The
    // organization org1 is repeated in the devices and in each product's availability map.
    bench::putCloudInformation(*store, {{"terminalId", "T1"}, {"terminalOrganization", "org1"}, {"cloudPrefix", "demo"}, {"terminalToken", "token"}});
    state = bench::makeStateInstance();
    state->loadCloudPrefixFromStorage();
    ui::SoundPlayer::setPlayObserver([](const QUrl&) {});

    relay.start();
    relay.http().on("POST", QStringLiteral("/operation"), standin::HttpAnswer::json("{}", 500));
    // The register added here carries the same identifier as the second device below, which ties
    // the state's device to the one on the relay.
    standin::relayBoxRegisters(relay).add(QStringLiteral("00106500000001"), QStringLiteral("ATOL"));
    service.start();
    cloud::CloudSettings s = cloud::CloudSettings::defaults();
    s.trustedCertificatePath = standin::CloudStandIn::certificatePath();
    // Replaces the default list, so the only host in it is the local marking service. The same
    // host goes into the unit's server list below.
    s.reachabilityUrls = {QStringLiteral("https://") + service.host() + QStringLiteral("/")};
    cloud::setCloudSettings(s);

    bench::setOneUnitVenue(*state, [this](sales::BusinessUnit& unit) {
      unit.fiscalization = true;
      unit.chestniyZnak = true;
      unit.chestniyZnakKktToken = service.apiKey();
      unit.chestniyZnakCdnList = std::make_shared<Json>(Json::array({{{"host", service.host().toStdString()}}}));
    });
    auto box = std::make_shared<sales::PrinterDevice>();
    box->type = QStringLiteral("TRELLION");
    box->organizationId = QStringLiteral("org1");
    box->ipAddress = QStringLiteral("127.0.0.1");
    box->port = relay.port();
    auto atol = std::make_shared<sales::PrinterDevice>();
    atol->type = QStringLiteral("ATOL");
    atol->macAddress = QStringLiteral("00106500000001");
    atol->organizationId = QStringLiteral("org1");
    atol->businessUnitId = QStringLiteral("bu1");
    state->setDevices({box, atol});
    // The last argument, cashier, is the same string that every product lists in its roles.
    zelmora::testing::signInKassaAdmin(*state, Json{{"kassa", true}, {"kassaAdmin", true}}, "admin", "Админ", "cashier");

    sales::ProductList products;
    products.reserve(scanCatalogProducts);
    for (int i = 0; i < scanCatalogProducts; ++i) {
      auto p = std::make_shared<sales::Product>();
      p->id = QStringLiteral("p%1").arg(i);
      p->realId = p->id;
      p->name = QStringLiteral("Товар %1").arg(i);
      p->barcodes = {scanBenchEan(i)};
      p->roles = {QStringLiteral("cashier")};
      p->businessUnitId = QStringLiteral("bu1");
      p->price = sales::Number(100);
      p->availableMap = std::make_shared<Json>(Json::object({{"org1", true}}));
      // The one product that needs a marking code. BM_MarkingCodeAgainstTheStandIns fetches it by
      // index 7 and builds its codes around this barcode, so the index and the barcode must change
      // in both places. The scan benchmarks start at 100 and 5000 and do not reach it.
      if (i == 7) {
        p->barcodes = {QStringLiteral("04601234567890")};
        p->needCheckMark = true;
      }
      products.push_back(p);
    }
    state->setProducts(products);
    newCheck();

    window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    auto* host = new ui::OverlayHost(window.get());
    nav = new ui::Navigator(host);
    ui::Navigator::setRootNavigator(nav);
    auto* home = new QWidget;
    nav->setRoot(home, {.name = QStringLiteral("/")});
    window->show();
    engine::BinaryMessenger::connectSides(hostSide, appSide);
    scanning::ScannerChannel::setMessenger(&appSide);
    scanner = new ui::GridScanner(*state, home, {});
  }

  void newCheck() {
    auto check = *zelmora::testing::runTask(state->createNewCheck());
    (void)check;
  }
  // Counts lines, not units, and gives 0 when there is no current check.
  std::size_t lines() {
    auto check = state->getCurrentCheck();
    return check ? check->productsOrdered.size() : 0;
  }
  // Sends the code as the host platform would. It does not wait for the line to appear, so callers
  // follow it with until(), which has no time limit and ends only when its condition holds.
  void hostScan(const QString& code) {
    engine::MethodChannel(&hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
  }
  // Spins the event loop until `done`.
  template <typename F>
  void until(F done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
};

ScanVenue& scanVenue() { return bench::SharedVenue<ScanVenue>::get(); }

// Takes the samples by value because it sorts them, and needs at least one. With 300 samples the
// median is element 150 and the 95th percentile element 285, counted from zero.
void reportQuantiles(benchmark::State& s, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  s.counters["median_us"] = us[us.size() / 2];
  s.counters["p95_us"] = us[std::min(us.size() - 1, us.size() * 95 / 100)];
}

// Each scan adds a new line; a fresh check every 50 lines keeps the check's size realistic.
void BM_OneScanFromTheChannelToTheStoredLine(benchmark::State& s) {
  auto& venue = scanVenue();
  std::vector<double> times;
  // With 300 iterations the scans use products 100 to 399, so no code comes twice and none adds to
  // an existing line.
  int next = 100;
  for (auto _ : s) {
    if (venue.lines() >= 50) {
      // The pause keeps the new check out of the benchmark's own time. The quantiles leave it out
      // anyway, as their timer starts later.
      s.PauseTiming();
      venue.newCheck();
      s.ResumeTiming();
    }
    const std::size_t before = venue.lines();
    QElapsedTimer timer;
    timer.start();
    venue.hostScan(scanBenchEan(next++ % scanCatalogProducts));
    // The line count alone is not enough: the scanner may still have work pending after the line
    // shows up, and that would run into the next sample.
    venue.until([&] { return venue.lines() > before && venue.scanner->pending() == 0; });
    times.push_back(double(timer.nsecsElapsed()) / 1000.0);
  }
  reportQuantiles(s, times);
}
BENCHMARK(BM_OneScanFromTheChannelToTheStoredLine)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_BurstOfTwentyScans(benchmark::State& s) {
  auto& venue = scanVenue();
  int next = 5000;
  for (auto _ : s) {
    s.PauseTiming();
    venue.newCheck();
    s.ResumeTiming();
    // All 20 codes are sent before the event loop is spun here, so they can pile up in the
    // scanner. The fresh check makes the exact count of 20 a valid end condition.
    for (int i = 0; i < 20; ++i) venue.hostScan(scanBenchEan(next++ % scanCatalogProducts));
    venue.until([&] { return venue.lines() == 20 && venue.scanner->pending() == 0; });
  }
  s.counters["lines"] = double(venue.lines());
}
BENCHMARK(BM_BurstOfTwentyScans)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_MarkingCodeAgainstTheStandIns(benchmark::State& s) {
  auto& venue = scanVenue();
  ui::MarkingCodeCheck check(*venue.state, false);
  std::vector<double> times;
  int serial = 0;
  for (auto _ : s) {
    // A copy, so that setting the quantity leaves the catalog product as it was.
    auto line = venue.state->getProducts()[7]->makeCopy();
    line->setQuantity(sales::Number(1));
    check.loadProduct(line);
    // GS1 layout: 01 with the 14-digit product number, 21 with a serial, and the 0x1D separator
    // that ends the serial because its length varies. The growing number makes each code new
    // within the run.
    const QString code = QStringLiteral("010460123456789021bench%1").arg(++serial) + QChar(0x1D) + QStringLiteral("93dGVz");
    QElapsedTimer timer;
    // Started after the line is loaded, so the quantiles cover only the code check, while the
    // benchmark's own time also includes the copy and loadProduct().
    timer.start();
    zelmora::testing::runVoidTask(check.proceedWithScannedBarcode(code), std::chrono::seconds(30));
    times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    if (check.codeCheckPassed != true) s.SkipWithError("the code was not accepted");
  }
  reportQuantiles(s, times);
}
BENCHMARK(BM_MarkingCodeAgainstTheStandIns)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is constructed, so this must come first. A
  // value already set in the environment wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG")) qputenv("ZELMORA_QUIET_LOG", "1");
  QApplication app(argc, argv);
  const int result = bench::runBenchmarks(argc, argv);
  // The venue owns widgets, which must be destroyed before the QApplication.
  bench::SharedVenue<ScanVenue>::release();
  return result;
}
