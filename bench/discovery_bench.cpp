// The relay-box sweep of "127.0.0" on port P over real loopback sockets:
// most hosts refuse at once, three listen, and a number of hosts chosen by
// the argument stay silent (injected through the connector, so they hold
// their slot until the 1 s time-out as an unanswered SYN would).
//   bench_discovery_bench --benchmark_filter=Sweep
// Counters: the wall time of a whole sweep (real time), the most attempts
// open at once (silent ones included) and the most real sockets open at once.

#include "bench_main.h"

#include "devices/devices_test_support.h"
#include "services/discovery/network_analyzer.h"
#include "utils/loopback_only.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <memory>

namespace zelmora::bench {
namespace {

using discovery::NetworkAddressStream;
using discovery::NetworkAnalyzer;
using testing::ProbeResult;
using testing::ScriptedConnector;

struct Listeners {
  Listeners() {
    for (const char* host : {"127.0.0.50", "127.0.0.120", "127.0.0.200"}) {
      auto server = std::make_unique<QTcpServer>();
      if (!server->listen(QHostAddress(QString::fromLatin1(host)), port)) continue;
      port = server->serverPort();
      servers.push_back(std::move(server));
    }
  }
  quint16 port = 0;
  std::vector<std::unique_ptr<QTcpServer>> servers;
};

Listeners& listeners() {
  static Listeners l;
  return l;
}

QCoro::Task<void> sweepInto(NetworkAddressStream stream, std::shared_ptr<std::optional<ProbeResult>> out) {
  QCoro::Task<ProbeResult> all = testing::readAll(std::move(stream));
  *out = co_await all;
}

// The first `silent` hosts that do not listen, spread over the range.
QStringList silentHosts(int silent) {
  QStringList out;
  if (silent <= 0) return out;
  const int step = std::max(1, 255 / silent);
  for (int n = 1; n <= 255 && out.size() < silent; n += step) {
    if (n == 50 || n == 120 || n == 200) continue;
    out << QStringLiteral("127.0.0.%1").arg(n);
  }
  for (int n = 1; n <= 255 && out.size() < silent; ++n) {
    const QString host = QStringLiteral("127.0.0.%1").arg(n);
    if (n != 50 && n != 120 && n != 200 && !out.contains(host)) out << host;
  }
  return out;
}

void BM_SweepLoopback(benchmark::State& state) {
  const int silent = int(state.range(0));
  Listeners& l = listeners();
  if (l.servers.empty()) {
    state.SkipWithError("could not listen on 127.0.0.50");
    return;
  }
  const QStringList quiet = silentHosts(silent);
  int mostOpen = 0;
  int mostSockets = 0;
  size_t found = 0;
  for (auto _ : state) {
    auto real = std::make_shared<ScriptedConnector>(discovery::defaultConnector());
    auto connector = std::make_shared<ScriptedConnector>(real);
    for (const QString& host : quiet) connector->script(host, std::nullopt);
    auto result = std::make_shared<std::optional<ProbeResult>>();
    auto sweep = std::make_unique<QCoro::Task<void>>(
        sweepInto(NetworkAnalyzer::discover(QStringLiteral("127.0.0"), l.port, connector), result));
    while (!result->has_value()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    mostOpen = std::max(mostOpen, connector->mostOpen);
    mostSockets = std::max(mostSockets, real->mostOpen);
    found = (*result)->found().size();
    if ((*result)->records.size() != 255) state.SkipWithError("the sweep did not give 255 records");
  }
  state.counters["open_at_once"] = mostOpen;
  state.counters["sockets_at_once"] = mostSockets;
  state.counters["found"] = double(found);
}
BENCHMARK(BM_SweepLoopback)->Arg(0)->Arg(5)->Arg(40)->Arg(100)->Arg(255)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace zelmora::bench

int main(int argc, char** argv) {
  // Only loopback is ever swept here.
  if (!zelmora::keepsToLoopback()) qputenv(zelmora::localIpSettingName, "127.0.0.1");
  qputenv(zelmora::loopbackOnlySettingName, "1");
  if (!qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG")) qputenv("ZELMORA_QUIET_LOG", "1");
  QCoreApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
