// A products sync from an empty store against the stand-in cloud (a separate
// process serving 5,000 or 20,000 generated products): steps, writes of the
// stored list, requests, bytes written against the catalog's own size, the
// longest stall of the UI thread and the total time.

#include "state/app_state_model.h"
#include "services/catalog/catalog_repository.h"
#include "services/catalog/products_repository.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/store/box_format.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace zelmora;

// Times a full products sync against a cloud server in a child process and prints one table row
// per finished run. Each run starts the server, points the process-wide cloud settings at its
// port, opens a store in a fresh temporary directory and calls loadProducts until the catalog
// repository has nothing pending. A timer ticks beside the steps to find how long the UI thread
// goes without serving events, and shares g_step with the sync loop. The results go to the
// benchmark counters and to g_figures, which main prints at the end.
quint16 freePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

QString buildDir() {
  const QByteArray env = qgetenv("ZELMORA_BUILD_DIR");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QDir(QCoreApplication::applicationDirPath() + u"/..").absolutePath();
}

// The stand-in cloud in a process of its own, so that serving does not count
// against the UI thread.
struct CloudProcess {
  QProcess process;
  quint16 port = 0;
  // Returns true once the server's output contains the awaited phrase. It returns false if the
  // process does not start within 10 seconds or the phrase does not come within about 30; the
  // destructor ends the process in either case.
  bool start(int products) {
    port = freePort();
    const quint16 publicPort = freePort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELMORA_STANDIN_GENERATED_PRODUCTS"), QString::number(products));
    process.setProcessEnvironment(env);
    process.start(buildDir() + u"/tools/cloud/standin_cloud", {QString::number(port), QString::number(publicPort)});
    if (!process.waitForStarted(10000)) return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
      process.waitForReadyRead(200);
      if (process.readAllStandardOutput().contains("mobile API")) return true;
    }
    return false;
  }
  ~CloudProcess() {
    // The wait lets the killed process end before the QProcess member is destroyed.
    process.kill();
    process.waitForFinished(5000);
  }
};

// Counts finished steps, so a tick that arrives during the third step reads 2. The report adds 1
// for that reason, and a stall in the final flush is printed with a number one above the step
// count.
int g_step = 0;

// The longest gap between two ticks of a 2 ms timer on the UI thread.
struct StallMeter {
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  std::vector<std::pair<double, int>> gaps;  // over 50 ms: length, step
  StallMeter() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(2);
    // The handler keeps a pointer to this meter. The timer is a member, so the connection ends
    // together with the meter.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, now - last);
      // Ticks at 10 ms and 85 ms leave a gap of 75 ms, which is stored as 75.0 with the current
      // step; a gap of exactly 50 ms is not stored.
      if (now - last > 50'000'000) gaps.emplace_back(double(now - last) / 1e6, g_step);
      last = now;
    });
  }
  void start() {
    clock.start();
    // The clock has just restarted, so zero makes the first gap count from this call.
    last = 0;
    longest = 0;
    timer.start();
  }
  double longestMs() const { return double(longest) / 1e6; }
};

struct Figures {
  int products = 0;
  int steps = 0;
  int writes = 0;
  qint64 requests = 0;
  qint64 replyBytes = 0;
  // An estimate from item counts, not a measured number of bytes on disk.
  double bytesWritten = 0;
  qint64 catalogBytes = 0;
  qint64 boxFileBytes = 0;
  double longestStallMs = 0;
  double totalMs = 0;
};
std::vector<Figures> g_figures;

// Wraps the flush in a task of the type that runVoidTask is given elsewhere. The box must outlive
// the task, which holds only a pointer to it.
QCoro::Task<void> flushed(store::Box* box) {
  auto write = box->flush();
  co_await write;
}

void BM_SyncFromEmpty(benchmark::State& s) {
  const int count = int(s.range(0));
  for (auto _ : s) {
    CloudProcess cloudProcess;
    if (!cloudProcess.start(count)) {
      s.SkipWithError("the cloud stand-in did not start");
      return;
    }
    const QString host = u"127.0.0.1:" + QString::number(cloudProcess.port);
    cloud::CloudSettings settings = cloud::CloudSettings::defaults();
    settings.defaultMobileApiHost = host;
    settings.publicSiteHost = host;
    settings.reachabilityUrls = {u"https://" + host + u"/"};
    settings.trustedCertificatePath = buildDir() + u"/tools/cloud/standin_cloud.crt";
    cloud::setCloudSettings(settings);
    cloud::InterceptorHttpClient::clearApiHealth();

    // Declared before the store, so the directory is removed only after the store is gone.
    QTemporaryDir dir;
    auto store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    cloud::setDefaultCloudKeyValues(nullptr);
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store), std::chrono::seconds(30));
    store::Box* info = store->box(QStringLiteral("cloudInformationBox"));
    store::Box* data = store->box(QStringLiteral("dataBox"));
    zelmora::testing::runVoidTask(info->safePut(store::Key("cloudPrefix"), store::Value("demo")));
    zelmora::testing::runVoidTask(info->safePut(store::Key("terminalToken"), store::Value("bench-token")));
    auto state = std::make_unique<AppStateModel>();
    CloudInformation cloudInfo;
    cloudInfo.cloudPrefix = QStringLiteral("demo");
    cloudInfo.latestProductsHash = QStringLiteral("bench");

    Figures f;
    f.products = count;
    StallMeter stall;
    g_step = 0;
    QElapsedTimer total;
    total.start();
    stall.start();
    // Every write of the list replaces the box's value (the stored lists are
    // shared and immutable): a new storage after a step is one write.
    std::vector<qint64> writtenLists;
    const void* lastList = nullptr;
    // The body runs before the first check for pending work, because the first call is what starts
    // the sync. The cap of 10,000 steps ends a sync that never finishes.
    do {
      zelmora::testing::runVoidTask(state->loadProducts(cloudInfo), std::chrono::seconds(300));
      ++f.steps;
      g_step = f.steps;
      const store::Value list = data->get(store::Key("products"));
      // Compares the address of the list's storage, not its contents, so a step that leaves the
      // stored list alone adds no write.
      if (list.isList() && &list.items() != lastList) {
        lastList = &list.items();
        writtenLists.push_back(qint64(list.items().size()));
      }
    } while (state->catalogRepository().isPending(QStringLiteral("products")) && f.steps < 10000);
    // The flush lies inside both measurements: the total time and the stall meter stop only after
    // it.
    zelmora::testing::runVoidTask(flushed(data), std::chrono::seconds(120));
    stall.timer.stop();
    for (const auto& [ms, atStep] : stall.gaps) std::fprintf(stderr, "stall %.1f ms in step %d\n", ms, atStep + 1);
    f.totalMs = double(total.nsecsElapsed()) / 1e6;
    f.longestStallMs = stall.longestMs();
    f.requests = state->productsRepository().requestCount();
    f.replyBytes = state->productsRepository().replyBytes();
    const store::Value finalList = data->get(store::Key("products"));
    f.catalogBytes = store::format::frame(store::Key("products"), &finalList).size();
    // Average framed size of one product in the final list; an empty list gives 0 instead of a
    // division by zero.
    const double perItem = finalList.items().empty() ? 0.0 : double(f.catalogBytes) / double(finalList.items().size());
    f.writes = int(writtenLists.size());
    // Charges each write for the whole list as it stood then. With 1,000 bytes per item, writes of
    // 1,000, 3,000 and 5,000 items add up to 9 MB, which is 1.8 times a final catalog of 5 MB.
    for (qint64 n : writtenLists) f.bytesWritten += double(n) * perItem;
    for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files))
      if (file.fileName().startsWith(QStringLiteral("databox"))) f.boxFileBytes += file.size();
    // The library takes seconds here, hence the division. With manual time, the server start and
    // store setup stay out of the reported figure.
    s.SetIterationTime(f.totalMs / 1000.0);
    s.counters["steps"] = f.steps;
    s.counters["writes"] = f.writes;
    s.counters["requests"] = double(f.requests);
    s.counters["catalogMB"] = double(f.catalogBytes) / 1e6;
    s.counters["writtenMB"] = f.bytesWritten / 1e6;
    s.counters["writtenPerCatalog"] = f.catalogBytes ? f.bytesWritten / double(f.catalogBytes) : 0;
    s.counters["longestStallMs"] = f.longestStallMs;
    s.counters["products"] = double(state->products().size());
    g_figures.push_back(f);
    // The state model goes first, while the store it was created over still exists.
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
    cloud::setDefaultCloudKeyValues(nullptr);
  }
}

// One iteration per size, since every iteration repeats the whole setup and sync.
BENCHMARK(BM_SyncFromEmpty)->Arg(5000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is built, so this must be set before
  // that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A value already set by the caller is kept.
  if (qgetenv("ZELMORA_QUIET_LOG").isEmpty()) qputenv("ZELMORA_QUIET_LOG", "1");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nproducts  steps  writes  requests  reply MB  catalog MB  written MB  written/catalog  box file MB  longest UI stall ms  total s\n");
  for (const Figures& f : g_figures) {
    std::printf("%8d  %5d  %6d  %8lld  %8.1f  %10.2f  %10.1f  %15.1f  %11.1f  %19.1f  %7.1f\n", f.products, f.steps,
                f.writes, static_cast<long long>(f.requests), double(f.replyBytes) / 1e6, double(f.catalogBytes) / 1e6,
                f.bytesWritten / 1e6, f.catalogBytes ? f.bytesWritten / double(f.catalogBytes) : 0.0,
                double(f.boxFileBytes) / 1e6, f.longestStallMs, f.totalMs / 1000.0);
  }
  return 0;
}
