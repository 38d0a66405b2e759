#pragma once
// The state object on a fake clock against the loopback cloud (mobile and
// public API stand-ins with every registered endpoint of the demo venue, and
// the endpoint broker naming them), as the sync passes talk to it.

#include "support/app_state_fixture.h"
#include "support/cloud_stand_in_settings.h"
#include "support/fake_clock_drive.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "records/pending_operation.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>

#include <QDir>

namespace zelmora::testing {

class SyncCloudFixture : public AppStateFixture {
 protected:
  void SetUp() override {
    cloud::InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(internet.start(), 0);
    ASSERT_NE(mobile.start(), 0);
    ASSERT_NE(publicApi.start(), 0);
    publicApi.setHealthService(QStringLiteral("zelmora-public-api"));
    standin::installRegisteredEndpoints(mobile, publicApi);
    mobile.setBrokerAnswer(dedicatedBrokerAnswer(mobile, publicApi));
    cloud::CloudSettings s = standInCloudSettings(mobile, publicApi, internet);
    s.endpointBrokerUrl = mobile.url(QStringLiteral("/broker"));
    cloud::setCloudSettings(s);
    AppStateFixture::SetUp();
    PendingOperation::forgetCreationInstants();
  }
  void TearDown() override {
    AppStateFixture::TearDown();
    cloud::setCloudSettings(cloud::CloudSettings::fromEnvironment());
  }

  // A fresh store and state object (the stand-ins' request logs emptied), for
  // the next row of a table.
  void restart() {
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
    ++restarts;
    const QString path = dir.path() + QStringLiteral("/run-") + QString::number(restarts);
    ASSERT_TRUE(QDir().mkpath(path));
    store = std::make_unique<store::Store>(path);
    store::Store::setInstance(store.get());
    cloud::setDefaultCloudKeyValues(nullptr);
    ASSERT_TRUE(runVoidTask(store::StorageCleanup::openBoxes(*store)));
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    cloud::InterceptorHttpClient::clearApiHealth();
    for (auto* s : {&mobile, &publicApi}) s->http().clearRequests();
  }

  void put(const char* key, const Json& value) {
    ASSERT_TRUE(runVoidTask(box("cloudInformationBox").safePut(QString::fromLatin1(key), store::Value::fromJson(value))));
  }
  bool stored(const char* key) { return box("cloudInformationBox").containsKey(QString::fromLatin1(key)); }
  std::optional<QString> storedText(const char* key) {
    const Json v = box("cloudInformationBox").getJson(QString::fromLatin1(key));
    return v.is_string() ? std::optional<QString>(qs(v.get<std::string>())) : std::nullopt;
  }
  void signInTerminal() {
    put("cloudPrefix", standin::demo::cloudPrefix);
    put("terminalToken", standin::demo::terminalToken);
    put("terminalId", standin::demo::terminalId);
    put("terminalOrganization", standin::demo::organizationId);
  }
  // The cloud's endpoints found and the demo terminal signed in, its cloud prefix read back.
  void startAsDemoTerminal() {
    ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));
    signInTerminal();
    state->loadCloudPrefixFromStorage();
  }
  void signInStaff() {
    put("cloudPrefix", standin::demo::cloudPrefix);
    put("staffToken", standin::demo::managerStaffToken);
  }
  void queueOperation() {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    const PendingOperation op = PendingOperation::generateNewPendingOperation(
        Json::object(), QStringLiteral("shift-1"), state->storedTerminalId(), QStringLiteral("EXECUTE_TRANSACTION"));
    ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(op)));
  }
  // One full pass, then its end step.
  void fullPass(const char* kind = "terminal") {
    ASSERT_TRUE(runVoidTask(state->_fullSync(nullptr, QString::fromLatin1(kind)), std::chrono::seconds(30)));
    pumpEvents();
  }
  // Waits until the delivery run that is going has ended, moving the clock
  // on slowly enough for loopback answers to beat the deadlines.
  void awaitDeliveryRun(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    EXPECT_TRUE(awaitEndOnFakeClock(
        clock, [this] { return state->uploadRunning(); }, std::chrono::milliseconds(10), 20, deadline))
        << "delivery run did not end";
  }
  int requests(const char* path) { return int(mobile.http().requestsTo(QString::fromLatin1(path)).size()); }

  standin::CloudStandIn internet;
  standin::CloudStandIn mobile;
  standin::CloudStandIn publicApi;
  int restarts = 0;
};

}  // namespace zelmora::testing
