// The sweep and the single probe: the port check, the window of 40, the
// time-outs, how each failure is classified, real sockets on loopback and
// the refusal of anything beyond loopback.

#include "devices/devices_test_support.h"

#include "engine/method_channel.h"
#include "host/channel_host.h"
#include "support/adapters_only_platform.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/debug_log.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace zelmora::discovery {
namespace {

using testing::LocalIpOverride;
using testing::ProbeResult;
using testing::ScriptedConnector;
using testing::pumpEvents;
using testing::runTask;

ProbeResult readStream(NetworkAddressStream stream, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  auto result = runTask(testing::readAll(std::move(stream)), deadline);
  return result ? *result : ProbeResult{};
}

TEST(NetworkAnalyzerTest, PortsOutsideTheRangeAreRefusedBeforeAnyConnection) {
  struct Case {
    int port;
    bool accepted;
  };
  const Case cases[] = {{1023, false}, {0, false}, {-1, false}, {65536, false}, {1024, true}, {65535, true}};
  for (const Case& c : cases) {
    auto connector = std::make_shared<ScriptedConnector>();
    for (int n = 1; n <= 255; ++n) connector->script(QStringLiteral("127.0.0.%1").arg(n), ConnectOutcome::socketFailure(111, "refused"));
    if (c.accepted) {
      const ProbeResult r = readStream(NetworkAnalyzer::discover(QStringLiteral("127.0.0"), c.port, connector));
      EXPECT_EQ(r.records.size(), 255u) << c.port;
      EXPECT_EQ(connector->hosts.size(), 255) << c.port;
    } else {
      try {
        NetworkAnalyzer::discover(QStringLiteral("127.0.0"), c.port, connector);
        ADD_FAILURE() << c.port << " was accepted";
      } catch (const DiscoveryArgumentError& e) {
        EXPECT_STREQ(e.what(), "Incorrect port");
      }
      EXPECT_THROW(NetworkAnalyzer::discoverOne(QStringLiteral("127.0.0.5"), c.port, connector), DiscoveryArgumentError);
      EXPECT_TRUE(connector->hosts.isEmpty()) << c.port;
    }
  }
}

TEST(NetworkAnalyzerTest, SweepClassifiesEveryEndingByItsPlainErrorCode) {
  // Host .1 .. .8 end as scripted; every other host refuses.
  struct Case {
    const char* host;
    ConnectOutcome outcome;
    std::optional<bool> exists;  // nullopt: an error event in place of the record
    const char* logLine;
  };
  const Case cases[] = {
      {"127.0.0.1", ConnectOutcome::connectedOutcome(), true, nullptr},
      {"127.0.0.2", ConnectOutcome::socketFailure(10061, "refused"), false, nullptr},
      {"127.0.0.3", ConnectOutcome::socketFailure(std::nullopt, "lookup failed"), false, nullptr},
      {"127.0.0.4", ConnectOutcome::socketFailure(10013, "access denied"), std::nullopt,
       "Unhandled SocketException on 127.0.0.4:5001 → "},
      {"127.0.0.5", ConnectOutcome::osFailure(13, "permission denied"), false, nullptr},
      {"127.0.0.6", ConnectOutcome::osFailure(98, "address in use"), std::nullopt, "Unhandled OSError on 127.0.0.6:5001 → "},
      {"127.0.0.7", ConnectOutcome::otherFailure("odd"), std::nullopt, "Unhandled error on 127.0.0.7:5001 → odd"},
      {"127.0.0.8", ConnectOutcome::socketFailure(49, "address not available (BSD)"), false, nullptr},
  };
  auto connector = std::make_shared<ScriptedConnector>();
  for (int n = 1; n <= 255; ++n) connector->script(QStringLiteral("127.0.0.%1").arg(n), ConnectOutcome::socketFailure(111, "refused"));
  for (const Case& c : cases) connector->script(QString::fromLatin1(c.host), c.outcome);
  DebugLogCapture log;
  const ProbeResult r = readStream(NetworkAnalyzer::discover(QStringLiteral("127.0.0"), 5001, connector));
  EXPECT_EQ(r.records.size(), 252u);
  EXPECT_EQ(r.errors.size(), 3);
  for (const Case& c : cases) {
    const auto it = std::find_if(r.records.begin(), r.records.end(),
                                 [&](const NetworkAddress& a) { return a.ip == QLatin1String(c.host); });
    if (c.exists) {
      ASSERT_NE(it, r.records.end()) << c.host;
      EXPECT_EQ(it->exists, *c.exists) << c.host;
    } else {
      EXPECT_EQ(it, r.records.end()) << c.host;
      EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << c.host;
    }
  }
  EXPECT_EQ(r.found(), (std::vector<NetworkAddress>{{QStringLiteral("127.0.0.1"), true}}));

  // The single probe forgives any socket failure, not a bare OS error.
  struct One {
    ConnectOutcome outcome;
    std::optional<bool> exists;
  };
  const One ones[] = {{ConnectOutcome::socketFailure(10013, "access denied"), false},
                      {ConnectOutcome::osFailure(10013, "access denied"), std::nullopt},
                      {ConnectOutcome::osFailure(110, "timed out"), false},
                      {ConnectOutcome::otherFailure("odd"), std::nullopt},
                      {ConnectOutcome::connectedOutcome(), true}};
  for (const One& one : ones) {
    auto single = std::make_shared<ScriptedConnector>();
    single->script(QStringLiteral("127.0.0.9"), one.outcome);
    const ProbeResult p = readStream(NetworkAnalyzer::discoverOne(QStringLiteral("127.0.0.9"), 5001, single));
    if (one.exists) {
      EXPECT_EQ(p.records, (std::vector<NetworkAddress>{{QStringLiteral("127.0.0.9"), *one.exists}})) << one.outcome.text.toStdString();
      EXPECT_TRUE(p.errors.isEmpty());
    } else {
      EXPECT_TRUE(p.records.empty());
      EXPECT_EQ(p.errors.size(), 1);
    }
  }
}

TEST(NetworkAnalyzerTest, ErrorCodeListIsTheTwentyPlainIntegers) {
  const int absent[] = {13, 24, 49, 61, 64, 65, 101, 104, 110, 111, 113, 10050, 10051, 10052, 10053, 10054, 10060, 10061, 10064, 10065};
  for (int code : absent) EXPECT_TRUE(NetworkAnalyzer::isAbsentHostCode(code)) << code;
  for (int code : {0, 1, 12, 98, 99, 112, 10013, 10055, 10062}) EXPECT_FALSE(NetworkAnalyzer::isAbsentHostCode(code)) << code;
  // Qt's socket errors map to this platform's errno numbers.
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::ConnectionRefusedError, {}), 111);
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::NetworkError, QStringLiteral("Host unreachable")), 113);
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::NetworkError, QStringLiteral("Network unreachable")), 101);
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::NetworkError, QStringLiteral("Connection timed out")), 110);
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::SocketAccessError, {}), 13);
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::SocketResourceError, {}), 24);
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::AddressInUseError, {}), 98);
  EXPECT_EQ(osErrorCodeOf(QAbstractSocket::HostNotFoundError, {}), std::nullopt);
}

QCoro::Task<void> readInto(NetworkAddressStream stream, std::shared_ptr<std::optional<ProbeResult>> out) {
  QCoro::Task<ProbeResult> all = testing::readAll(std::move(stream));
  *out = co_await all;
}

struct FakeClockInstalled {
  FakeClockInstalled() { setClock(&clock); }
  ~FakeClockInstalled() { setClock(nullptr); }
  FakeClock clock;
};

TEST(NetworkAnalyzerTest, FortyAttemptsAtATimeEachGivenOneSecond) {
  FakeClockInstalled installed;
  FakeClock& clock = installed.clock;
  auto silent = std::make_shared<ScriptedConnector>();  // no host ever answers
  auto result = std::make_shared<std::optional<ProbeResult>>();
  auto reader = std::make_unique<QCoro::Task<void>>(
      readInto(NetworkAnalyzer::discover(QStringLiteral("127.0.0"), 5001, silent), result));
  pumpEvents(std::chrono::milliseconds(5));
  EXPECT_EQ(silent->hosts.size(), 40);
  EXPECT_EQ(silent->hosts.front(), QStringLiteral("127.0.0.1"));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(999);
  pumpEvents(std::chrono::milliseconds(5));
  EXPECT_EQ(silent->hosts.size(), 40);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  pumpEvents(std::chrono::milliseconds(5));
  ASSERT_GT(silent->hosts.size(), 40);
  EXPECT_EQ(silent->hosts.at(40), QStringLiteral("127.0.0.41"));
  EXPECT_EQ(silent->startedAtMs.at(40) - silent->startedAtMs.at(0), 1000);
  EXPECT_EQ(silent->mostOpen, 40);
  // Seven rounds of one second: .241 to .255 start at 6 s and end at 7 s.
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(5999);
  pumpEvents(std::chrono::milliseconds(5));
  EXPECT_FALSE(result->has_value());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  pumpEvents(std::chrono::milliseconds(20));
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->records.size(), 255u);
  EXPECT_TRUE((*result)->found().empty());
  EXPECT_EQ(silent->hosts.back(), QStringLiteral("127.0.0.255"));
  EXPECT_EQ(silent->openNow, 0);
}

TEST(NetworkAnalyzerTest, RealSweepOfLoopbackFindsTheListenerWhichReceivesNothing) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.235")), 0));
  int accepted = 0;
  qint64 bytes = 0;
  int closed = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&]() {
    while (QTcpSocket* s = server.nextPendingConnection()) {
      ++accepted;
      QObject::connect(s, &QTcpSocket::readyRead, [&, s]() { bytes += s->readAll().size(); });
      QObject::connect(s, &QTcpSocket::disconnected, [&]() { ++closed; });
    }
  });
  auto counting = std::make_shared<ScriptedConnector>(defaultConnector());
  const ProbeResult r = readStream(NetworkAnalyzer::discover(QStringLiteral("127.0.0"), server.serverPort(), counting));
  EXPECT_EQ(r.records.size(), 255u);
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
  EXPECT_EQ(r.found(), (std::vector<NetworkAddress>{{QStringLiteral("127.0.0.235"), true}}));
  EXPECT_LE(counting->mostOpen, 40);
  EXPECT_EQ(counting->openNow, 0);
  ASSERT_TRUE(testing::waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(bytes, 0);

  const ProbeResult one = readStream(NetworkAnalyzer::discoverOne(QStringLiteral("127.0.0.235"), server.serverPort()));
  EXPECT_EQ(one.records, (std::vector<NetworkAddress>{{QStringLiteral("127.0.0.235"), true}}));
  const quint16 port = server.serverPort();
  server.close();
  const ProbeResult refused = readStream(NetworkAnalyzer::discoverOne(QStringLiteral("127.0.0.235"), port));
  EXPECT_EQ(refused.records, (std::vector<NetworkAddress>{{QStringLiteral("127.0.0.235"), false}}));
}

TEST(NetworkAnalyzerTest, LoopbackSettingRefusesEveryAddressBeyondLoopback) {
  struct Case {
    const char* setting;  // nullptr: absent
    const char* host;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.200", true},  {"127.0.0.1", "127.255.0.3", true}, {"127.0.0.1", "::1", true},
      {"127.0.0.1", "192.168.1.7", false}, {"127.0.0.1", "10.0.0.1", false},   {"127.0.0.1", "172.16.0.9", false},
      {"127.0.0.1", "8.8.8.8", false},     {"127.0.0.1", "localhost", false},  {"127.0.0.1", "relay.local", false},
      {" 127.0.0.9 ", "10.0.0.1", false},  {nullptr, "192.168.1.7", true},    {"", "192.168.1.7", true},
      {"192.168.1.23", "192.168.1.7", true},
  };
  for (const Case& c : cases) {
    const QString setting = c.setting ? QString::fromLatin1(c.setting).trimmed() : QString();
    EXPECT_EQ(!loopbackRefusal(QString::fromLatin1(c.host), setting), c.allowed) << c.setting << " " << c.host;
  }

  // Under the test main's loopback setting neither a sweep nor a probe of a real network starts,
  // and the real connector opens no socket for such a host.
  LocalIpOverride local(QByteArray("127.0.0.1"));
  DebugLogCapture log;
  auto counting = std::make_shared<ScriptedConnector>(defaultConnector());
  EXPECT_THROW(NetworkAnalyzer::discover(QStringLiteral("192.168.1"), 5001, counting), LoopbackOnlyError);
  EXPECT_THROW(NetworkAnalyzer::discoverOne(QStringLiteral("10.0.0.1"), 5001, counting), LoopbackOnlyError);
  EXPECT_TRUE(counting->hosts.isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("Refused to sweep 192.168.1.0/24: ZELMORA_LOCAL_IP=127.0.0.1 keeps sweeps inside 127.0.0.0/8")));
  std::optional<ConnectOutcome> outcome;
  auto attempt = SocketConnector().connect(QStringLiteral("192.168.1.7"), 5001, [&](ConnectOutcome o) { outcome = o; });
  ASSERT_TRUE(testing::waitUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->kind, ConnectOutcome::Kind::otherError);
  EXPECT_TRUE(outcome->text.startsWith(QStringLiteral("Refused to connect to 192.168.1.7")));
}

// The test main gives this binary its own 127.0.N.1 and turns the loopback-only setting on: with
// it, no prefix outside 127/8 is swept whatever the local address says, and no socket opens.
TEST(NetworkAnalyzerTest, LoopbackOnlySettingRefusesEveryPrefixOutsideLoopbackWhateverTheLocalAddress) {
  const QString own = qEnvironmentVariable(localIpSettingName);
  const QStringList octets = own.split(u'.');
  ASSERT_EQ(octets.size(), 4);
  EXPECT_EQ(octets[0], QStringLiteral("127"));
  EXPECT_GE(octets[2].toInt(), 42);
  EXPECT_EQ(octets[3], QStringLiteral("1"));
  EXPECT_EQ(qgetenv(loopbackOnlySettingName), QByteArray("1"));

  struct Case {
    std::optional<QByteArray> localIp;
    const char* subnet;
    bool allowed;
  };
  const Case cases[] = {
      {std::nullopt, "192.168.1", false},          {QByteArray("192.168.1.23"), "192.168.1", false},
      {QByteArray("not-an-address"), "10.0.0", false}, {QByteArray("192.168.1.23"), "172.16.4", false},
      {std::nullopt, "127.0.9", true},             {QByteArray("192.168.1.23"), "127.5.6", true},
      {std::nullopt, "127.0.0.1", false},          {std::nullopt, "127.0", false},
      {std::nullopt, "", false},                   {std::nullopt, "localhost", false},
  };
  for (const Case& c : cases) {
    LocalIpOverride local(c.localIp);
    auto counting = std::make_shared<ScriptedConnector>(defaultConnector());
    const QString subnet = QString::fromLatin1(c.subnet);
    if (c.allowed) {
      auto refusing = std::make_shared<ScriptedConnector>();  // nothing real opens
      for (int n = 1; n <= 255; ++n) refusing->script(subnet + u'.' + QString::number(n), ConnectOutcome::socketFailure(111, "refused"));
      EXPECT_EQ(readStream(NetworkAnalyzer::discover(subnet, 5001, refusing)).records.size(), 255u) << c.subnet;
      continue;
    }
    DebugLogCapture log;
    EXPECT_THROW(NetworkAnalyzer::discover(subnet, 5001, counting), LoopbackOnlyError) << c.subnet;
    EXPECT_TRUE(counting->hosts.isEmpty()) << c.subnet;
    if (!c.localIp || !keepsToLoopback(QString::fromLatin1(*c.localIp))) {
      EXPECT_TRUE(log.contains(QStringLiteral("Refused to sweep ") + subnet +
                               QStringLiteral(".0/24: ZELMORA_LOOPBACK_ONLY=1 keeps sweeps inside 127.0.0.0/8")))
          << c.subnet;
    }
  }

  // A single probe and the real connector refuse the same way.
  LocalIpOverride local(QByteArray("192.168.1.23"));
  auto counting = std::make_shared<ScriptedConnector>(defaultConnector());
  EXPECT_THROW(NetworkAnalyzer::discoverOne(QStringLiteral("192.168.1.7"), 9100, counting), LoopbackOnlyError);
  EXPECT_TRUE(counting->hosts.isEmpty());
  std::optional<ConnectOutcome> outcome;
  auto attempt = SocketConnector().connect(QStringLiteral("10.0.0.1"), 9100, [&](ConnectOutcome o) { outcome = o; });
  ASSERT_TRUE(testing::waitUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->kind, ConnectOutcome::Kind::otherError);
  EXPECT_EQ(outcome->text, QStringLiteral("Refused to connect to 10.0.0.1: ZELMORA_LOOPBACK_ONLY=1 keeps connections on loopback"));
}

// The host's side: the real channel host over the real codec.
TEST(NetworkAnalyzerTest, LocalIpComesFromTheHostAndTheSettingWinsOverTheAdapter) {
  testing::MessengerOnlyEngine engine;
  testing::AdaptersOnlyPlatform platform;
  host::UnicastAddress address;
  address.bytes = {192, 168, 5, 20};
  host::NetworkAdapter wifi;
  wifi.up = true;
  wifi.type = host::AdapterType::wireless;
  wifi.addresses = {address};
  platform.adapters = std::vector{wifi};
  host::ChannelHost channels(&engine.hostSide, nullptr, nullptr, platform);

  struct Case {
    std::optional<QByteArray> setting;
    std::optional<QString> answer;
  };
  const Case cases[] = {
      {QByteArray("127.0.0.234"), QStringLiteral("127.0.0.234")},
      {QByteArray(" 127.0.0.9 "), QStringLiteral("127.0.0.9")},
      {QByteArray("not-an-address"), std::nullopt},  // never the adapter's instead
      {QByteArray("::1"), std::nullopt},
      {std::nullopt, QStringLiteral("192.168.5.20")},  // only read, nothing is swept here
  };
  for (const Case& c : cases) {
    LocalIpOverride setting(c.setting);
    const auto ip = runTask(NetworkAnalyzer::getLocalIp());
    ASSERT_TRUE(ip);
    EXPECT_EQ(*ip, c.answer) << (c.setting ? c.setting->toStdString() : "absent");
  }

  // A channel nobody answers is a failure of the call, raised to the caller.
  testing::MessengerOnlyEngine bare;
  EXPECT_THROW(runTask(NetworkAnalyzer::getLocalIp(&bare.appSide)), std::runtime_error);
}

}  // namespace
}  // namespace zelmora::discovery
