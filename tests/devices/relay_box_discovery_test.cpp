// The search for the relay box: the terminal's /24 from the host, the sweep on
// port 5001, then GET /ping of every host found, in the order found, until one
// answers "pong". Relay-box stand-ins listen on addresses of this binary's own
// (127.0.0.231 to .237), so other test binaries can run beside it.

#include "devices/devices_test_support.h"

#include "host/channel_host.h"
#include "host/platform/platform.h"
#include "support/adapters_only_platform.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/cloud/local_http.h"
#include "services/references/devices_repository.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/debug_log.h"

#include <gtest/gtest.h>

namespace zelmora::references {
namespace {

using discovery::ConnectOutcome;
using testing::LocalIpOverride;
using testing::ScriptedConnector;
using testing::runTask;


class RelayBoxDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(keepsToLoopback()); }

  static QHostAddress at(const char* address) { return QHostAddress(QString::fromLatin1(address)); }
  // Every host of 127.0.0 refuses, but for the ones the test scripts.
  static std::shared_ptr<ScriptedConnector> refusingConnector() {
    auto connector = std::make_shared<ScriptedConnector>();
    for (int n = 1; n <= 255; ++n) connector->script(QStringLiteral("127.0.0.%1").arg(n), ConnectOutcome::socketFailure(111, "refused"));
    return connector;
  }
  std::optional<QString> scan(std::shared_ptr<discovery::TcpConnector> connector = nullptr) {
    auto found = runTask(repository.scanForTrellionIpAddress(std::move(connector)), std::chrono::seconds(30));
    return found ? *found : std::nullopt;
  }

  testing::MessengerOnlyEngine engine;
  // A machine without usable adapters: with the setting gone nothing could be swept at all.
  testing::AdaptersOnlyPlatform platform;
  host::ChannelHost channels{&engine.hostSide, nullptr, nullptr, platform};
  DevicesRepository repository;
};

TEST_F(RelayBoxDiscoveryTest, RealSweepOfLoopbackFindsTheStandInAtItsOwnAddress) {
  LocalIpOverride local(QByteArray("127.0.0.234"));
  standin::RelayBoxStandIn box;
  ASSERT_EQ(box.start(5001, at("127.0.0.233")), 5001) << "127.0.0.233:5001 is taken";

  // Another binary's relay box on 127.0.0.x:5001 would answer too; then only the rule is checked.
  auto sweep = runTask(testing::readAll(discovery::NetworkAnalyzer::discover(QStringLiteral("127.0.0"), 5001)),
                       std::chrono::seconds(30));
  ASSERT_TRUE(sweep);
  QStringList listening;
  for (const auto& a : sweep->found()) listening << a.ip;
  ASSERT_TRUE(listening.contains(QStringLiteral("127.0.0.233")));
  box.http().clearRequests();

  auto counting = std::make_shared<ScriptedConnector>(discovery::defaultConnector());
  const std::optional<QString> found = scan(counting);
  // The terminal's own address is swept with the rest of its /24, .0 never.
  EXPECT_EQ(counting->hosts.size(), 255);
  EXPECT_TRUE(counting->hosts.contains(QStringLiteral("127.0.0.234")));
  EXPECT_FALSE(counting->hosts.contains(QStringLiteral("127.0.0.0")));
  EXPECT_LE(counting->mostOpen, 40);
  if (listening == QStringList{QStringLiteral("127.0.0.233")}) {
    EXPECT_EQ(found, QStringLiteral("127.0.0.233"));
    const auto pings = box.http().requestsTo(QStringLiteral("/ping"));
    ASSERT_EQ(pings.size(), 1);
    EXPECT_EQ(pings.front().header("Content-Type"), "application/json; charset=UTF-8");
  } else {
    ASSERT_TRUE(found);
    EXPECT_TRUE(listening.contains(*found));
  }
}

TEST_F(RelayBoxDiscoveryTest, EveryHostFoundIsAskedInTurnUntilOneAnswersPong) {
  LocalIpOverride local(QByteArray("127.0.0.234"));
  standin::RelayBoxStandIn notABox;
  standin::RelayBoxStandIn relayBox;
  ASSERT_EQ(notABox.start(5001, at("127.0.0.231")), 5001);
  ASSERT_EQ(relayBox.start(5001, at("127.0.0.232")), 5001);
  notABox.http().on("GET", QStringLiteral("/ping"), standin::HttpAnswer::json(R"({"result":"PONG"})"));

  auto connector = refusingConnector();
  connector->script(QStringLiteral("127.0.0.231"), ConnectOutcome::connectedOutcome());
  connector->script(QStringLiteral("127.0.0.232"), ConnectOutcome::connectedOutcome());
  // .231 is found first and is not the relay box; .232 still gets its ping.
  EXPECT_EQ(scan(connector), QStringLiteral("127.0.0.232"));
  EXPECT_EQ(notABox.http().requestsTo(QStringLiteral("/ping")).size(), 1);
  EXPECT_EQ(relayBox.http().requestsTo(QStringLiteral("/ping")).size(), 1);

  // Nobody answering pong gives none, after each was asked once.
  relayBox.http().on("GET", QStringLiteral("/ping"), standin::HttpAnswer::json(R"({"result":"pang"})"));
  EXPECT_EQ(scan(connector), std::nullopt);
  EXPECT_EQ(notABox.http().requestsTo(QStringLiteral("/ping")).size(), 2);
  EXPECT_EQ(relayBox.http().requestsTo(QStringLiteral("/ping")).size(), 2);

  // Nobody found: nobody is asked.
  EXPECT_EQ(scan(refusingConnector()), std::nullopt);
  EXPECT_EQ(relayBox.http().requestsTo(QStringLiteral("/ping")).size(), 2);
}

TEST_F(RelayBoxDiscoveryTest, OnlyStatus200WithResultPongIsTheRelayBox) {
  standin::RelayBoxStandIn box;
  ASSERT_EQ(box.start(5001, at("127.0.0.236")), 5001);
  struct Case {
    const char* name;
    standin::HttpAnswer answer;
    bool pong;
  };
  const Case cases[] = {
      {"pong", standin::HttpAnswer::json(R"({"result":"pong"})"), true},
      {"pong among other keys", standin::HttpAnswer::json(R"({"version":"2.1","result":"pong"})"), true},
      {"letter case", standin::HttpAnswer::json(R"({"result":"Pong"})"), false},
      {"status 201", standin::HttpAnswer::json(R"({"result":"pong"})", 201), false},
      {"status 500", standin::HttpAnswer::json(R"({"result":"pong"})", 500), false},
      {"not JSON", standin::HttpAnswer::text("pong"), false},
      {"a list", standin::HttpAnswer::json(R"(["pong"])"), false},
      {"result not a text", standin::HttpAnswer::json(R"({"result":true})"), false},
  };
  for (const Case& c : cases) {
    box.http().queue("GET", QStringLiteral("/ping"), c.answer);
    EXPECT_EQ(runTask(DevicesRepository::answersPong(QStringLiteral("127.0.0.236"))), c.pong) << c.name;
  }
  // Nothing listening there.
  EXPECT_EQ(runTask(DevicesRepository::answersPong(QStringLiteral("127.0.0.237"))), false);
}

TEST_F(RelayBoxDiscoveryTest, SilentPingGivesNoneAtItsFiveSecondDeadline) {
  standin::RelayBoxStandIn box;
  ASSERT_EQ(box.start(5001, at("127.0.0.236")), 5001);
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  box.http().queue("GET", QStringLiteral("/ping"), silent);
  FakeClock clock;
  setClock(&clock);
  auto answer = std::make_shared<std::optional<bool>>();
  const auto pingInto = [](std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
    QCoro::Task<bool> ping = DevicesRepository::answersPong(QStringLiteral("127.0.0.236"));
    *out = co_await ping;
  };
  auto driver = std::make_unique<QCoro::Task<void>>(pingInto(answer));
  EXPECT_TRUE(testing::waitUntil([&] { return box.http().requestsTo(QStringLiteral("/ping")).size() == 1; }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(4999);
  testing::pumpEvents(std::chrono::milliseconds(20));
  EXPECT_FALSE(answer->has_value());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  EXPECT_TRUE(testing::waitUntil([&] { return answer->has_value(); }));
  setClock(nullptr);
  EXPECT_EQ(*answer, false);
}

TEST_F(RelayBoxDiscoveryTest, NoLocalAddressMeansNoSweep) {
  LocalIpOverride local(QByteArray("not-an-address"));  // the host answers none; never the adapter's
  auto connector = refusingConnector();
  EXPECT_EQ(scan(connector), std::nullopt);
  EXPECT_TRUE(connector->hosts.isEmpty());
}

TEST_F(RelayBoxDiscoveryTest, AHostAnsweringARealNetworkIsRefusedWhileTheSettingKeepsToLoopback) {
  // A host program of another make that ignores the setting and answers its adapter.
  testing::MessengerOnlyEngine otherHost;
  engine::MethodChannel(&otherHost.hostSide, QStringLiteral("online.zelmora.app/windows"))
      .setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult result) {
        if (call.method == QLatin1String("getLocalIp")) result.success(engine::EncodableValue("192.168.1.23"));
      });
  LocalIpOverride local(QByteArray("127.0.0.1"));
  auto connector = refusingConnector();
  DebugLogCapture log;
  EXPECT_THROW(scan(connector), LoopbackOnlyError);
  EXPECT_TRUE(connector->hosts.isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("Refused to sweep 192.168.1.0/24: ZELMORA_LOCAL_IP=127.0.0.1 keeps sweeps inside 127.0.0.0/8")));
}

TEST_F(RelayBoxDiscoveryTest, LocalRequestsBeyondLoopbackFailAsAnUnreachablePeerWouldWithoutLeaving) {
  LocalIpOverride local(QByteArray("127.0.0.1"));
  DebugLogCapture log;
  EXPECT_FALSE(*runTask(DevicesRepository::answersPong(QStringLiteral("192.168.1.50"))));
  EXPECT_THROW(runTask(cloud::local_http::post(QUrl(QStringLiteral("http://10.1.2.3:5001/printFiscalCheck?deviceType=ATOL")), "{}")),
               cloud::ClientException);
  EXPECT_TRUE(log.contains(QStringLiteral("Refused to connect to 192.168.1.50")));
  EXPECT_TRUE(log.contains(QStringLiteral("Refused to connect to 10.1.2.3")));
}

TEST_F(RelayBoxDiscoveryTest, AnUnexpectedSocketErrorEndsTheDiscoveryWithIt) {
  LocalIpOverride local(QByteArray("127.0.0.234"));
  auto connector = refusingConnector();
  connector->script(QStringLiteral("127.0.0.40"), ConnectOutcome::socketFailure(10013, "access denied"));
  EXPECT_THROW(scan(connector), discovery::DiscoveryError);
}

}  // namespace
}  // namespace zelmora::references
