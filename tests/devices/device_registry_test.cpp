// The registry's save and unbind against the cloud stand-in: the bodies as
// sent, and the reply rules (the body is decoded before the status counts).

#include "references/references_cloud_fixture.h"

#include "services/references/devices_repository.h"
#include "support/fake_clock_drive.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace zelmora::references {
namespace {

using standin::HttpAnswer;

class DeviceRegistryTest : public testing::ReferencesCloudTest {
 protected:
  // Runs a registry call while moving the fake clock, so the client's retry pauses pass.
  Json run(QCoro::Task<Json> task) {
    auto state = std::make_shared<testing::detail::TaskState<Json>>();
    auto* driver = new QCoro::Task<void>(testing::detail::drive<Json>(std::move(task), state));
    // Real time first (the stand-ins answer within it), then the fake clock at twice the real
    // speed for the pauses: faster, and a loaded machine's connect would pass its fake time-out.
    QElapsedTimer real;
    real.start();
    qint64 advanced = 0;
    while (!state->done && real.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      const qint64 due = std::max<qint64>(real.elapsed() - 300, 0) * 2;
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(due - advanced);
      advanced = due;
    }
    if (!state->done) {
      ADD_FAILURE() << "the registry call did not finish";
      return Json("unfinished");
    }
    delete driver;
    if (state->error) std::rethrow_exception(state->error);
    return *state->result;
  }
  static sales::PrinterDevice device(const char* type) {
    sales::PrinterDevice d;
    d.id = QStringLiteral("dev-1");
    d.cloudPrefix = QStringLiteral("demo");
    d.type = QString::fromLatin1(type);
    d.ipAddress = QStringLiteral("127.0.0.50");
    d.port = 9100;
    d.bindedDateTime = DateTime::utc(2024, 5, 1, 12, 30);
    return d;
  }
  Json sentBody(const char* method) {
    const auto requests = mobile.http().requestsTo(QStringLiteral("/device"));
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
      if (it->method == method) return parseJson(it->body);
    }
    return Json();
  }
  void SetUp() override {
    ReferencesCloudTest::SetUp();
    repositoryHolder = std::make_unique<DevicesRepository>();  // on the session of this test's store
  }
  void TearDown() override {
    repositoryHolder.reset();
    ReferencesCloudTest::TearDown();
  }
  std::unique_ptr<DevicesRepository> repositoryHolder;
  DevicesRepository& repository() { return *repositoryHolder; }
};

TEST_F(DeviceRegistryTest, SaveSendsTheBodyInTheRegistryOrderAndTheStandInAnswers) {
  DeviceUpsertOptions options;
  options.newIpAddress = QStringLiteral("127.0.0.51");
  options.printPrecheckSwitch = true;
  options.deviceEncoding = QStringLiteral("cp866");
  const Json reply = run(repository().upsertDeviceByTerminalToken(mobile.host(), device("POS_PRINTER"), options));
  ASSERT_TRUE(reply.is_object()) << reply.dump();
  EXPECT_EQ(reply.at("statusCode"), 200);
  EXPECT_TRUE(reply.at("updatedDate").is_string());
  EXPECT_FALSE(QString::fromStdString(reply.at("updatedDate").get<std::string>()).endsWith(u'Z'));

  const Json sent = sentBody("POST");
  std::vector<std::string> keys;
  for (auto it = sent.begin(); it != sent.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"device", "newIpAddress", "allTerminalsOfOrganizationSwitch",
                                            "printPrecheckSwitch", "printReportsSwitch",
                                            "communicationThroughTrellionSwitch", "deviceCookingPlaceId",
                                            "deviceEncoding", "updateBindedDateTime"}));
  EXPECT_EQ(sent, DevicesRepository::upsertBody(device("POS_PRINTER"), options));
  EXPECT_EQ(sent.at("device").size(), 29u);
  EXPECT_EQ(sent.at("device").at("bindedDateTime"), "2024-05-01 12:30:00.000Z");  // the instant, not the wall clock
  EXPECT_EQ(sent.at("newIpAddress"), "127.0.0.51");
  EXPECT_TRUE(sent.at("allTerminalsOfOrganizationSwitch").is_null());
  EXPECT_EQ(sent.at("printPrecheckSwitch"), true);
  EXPECT_EQ(sent.at("printReportsSwitch"), false);
  EXPECT_EQ(sent.at("updateBindedDateTime"), true);
  const auto requests = mobile.http().requestsTo(QStringLiteral("/device"));
  EXPECT_EQ(requests.back().header("Authorization"), QByteArray("Bearer ") + standin::demo::terminalToken);

  const Json unbound = run(repository().deleteDeviceByToken(mobile.host(), device("TRELLION")));
  ASSERT_TRUE(unbound.is_object()) << unbound.dump();
  EXPECT_EQ(unbound.at("statusCode"), 200);
  EXPECT_EQ(sentBody("DELETE"), (Json{{"device", device("TRELLION").toJson()}}));
}

TEST_F(DeviceRegistryTest, PrintSwitchesAreSentOnlyForDevicesThatPrintDocuments) {
  struct Case {
    const char* type;
    std::optional<bool> asked;
    bool sent;
  };
  const Case cases[] = {{"POS_PRINTER", true, true},      {"POS_PRINTER", false, false}, {"POS_PRINTER", std::nullopt, false},
                        {"STICKER_PRINTER", true, false}, {"ATOL", true, true}};
  for (const Case& c : cases) {
    DeviceUpsertOptions options;
    options.printPrecheckSwitch = c.asked;
    options.printReportsSwitch = c.asked;
    const Json body = DevicesRepository::upsertBody(device(c.type), options);
    EXPECT_EQ(body.at("printPrecheckSwitch"), c.sent) << c.type;
    EXPECT_EQ(body.at("printReportsSwitch"), c.sent) << c.type;
  }
}

TEST_F(DeviceRegistryTest, ReplyIsDecodedBeforeItsStatusIsRead) {
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    int times;  // answers queued (the client repeats a server error)
    Json expected;
  };
  const Case cases[] = {
      {"200 JSON", 200, R"({"statusCode":200,"updatedDate":"2024-05-01 12:30:00.000"})", 1,
       Json{{"statusCode", 200}, {"updatedDate", "2024-05-01 12:30:00.000"}}},
      {"200 not JSON", 200, "saved", 1, Json("CONNECTION_ERROR")},
      {"200 cut off", 200, R"({"statusCode":2)", 1, Json("CONNECTION_ERROR")},
      {"201 JSON", 201, R"({"statusCode":201})", 1, Json(nullptr)},
      {"400 JSON", 400, R"({"statusCode":400,"error":"BAD_REQUEST"})", 1, Json(nullptr)},
      {"401 JSON", 401, R"({"statusCode":401})", 1, Json(nullptr)},
      {"400 not JSON", 400, "<html>Bad Request</html>", 1, Json("CONNECTION_ERROR")},
      // The client's 599 after three answers: its body is JSON, its status not 200.
      {"500 every time", 500, R"({"error":"INTERNAL"})", 3, Json(nullptr)},
  };
  for (const char* method : {"POST", "DELETE"}) {
    for (const Case& c : cases) {
      HttpAnswer answer = HttpAnswer::json(c.body, c.status);
      for (int i = 0; i < c.times; ++i) mobile.http().queue(method, QStringLiteral("/device"), answer);
      const Json reply = QByteArray(method) == "POST"
                             ? run(repository().upsertDeviceByTerminalToken(mobile.host(), device("ATOL")))
                             : run(repository().deleteDeviceByToken(mobile.host(), device("ATOL")));
      EXPECT_EQ(reply, c.expected) << method << " " << c.name;
    }
  }
}

TEST_F(DeviceRegistryTest, ACallThatNeverGetsThroughIsAConnectionError) {
  const QString host = QStringLiteral("127.0.0.238:1");  // nothing listens there
  EXPECT_EQ(run(repository().upsertDeviceByTerminalToken(host, device("ATOL"))), Json("CONNECTION_ERROR"));
  EXPECT_EQ(run(repository().deleteDeviceByToken(host, device("ATOL"))), Json("CONNECTION_ERROR"));
}

}  // namespace
}  // namespace zelmora::references
