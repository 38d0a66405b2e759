#pragma once
// A signed-in terminal over a fresh store, with a cloud stand-in (over TLS,
// trusted) and a relay-box stand-in, each receiving operations at /operation.

#include "cloud/cloud_stand_in.h"
#include "common/operation_receiver.h"
#include "records/pending_operation.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "support/app_state_fixture.h"
#include "support/cloud_stand_in_settings.h"
#include "support/fake_clock_drive.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {

class QueueFixture : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    cloud::InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(cloudApi.start(), 0);
    ASSERT_NE(relayBox.start(), 0);
    cloudReceiver = standin::OperationReceiver::install(cloudApi.http());
    boxReceiver = standin::OperationReceiver::install(relayBox.http());
    savedSettings = cloud::cloudSettings();
    // Every API on the one stand-in.
    cloud::setCloudSettings(zelmora::testing::standInCloudSettings(cloudApi, cloudApi, cloudApi));
    // A state object that addresses this cloud stand-in.
    state.reset();
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    PendingOperation::forgetCreationInstants();
    putText("terminalId", "T-1");
    putText("terminalOrganization", "org-1");
    putText("cloudPrefix", "demo");
    putText("terminalToken", "terminal-token");
    state->loadCloudPrefixFromStorage();
  }
  void TearDown() override {
    cloud::setCloudSettings(savedSettings);
    AppStateFixture::TearDown();
  }

  void putText(const char* key, const char* value) {
    runVoidTask(box("cloudInformationBox").safePut(QString::fromLatin1(key), store::Value(value)));
  }

  // A new operation of this terminal, a millisecond after the previous one.
  PendingOperation makeOperation(const char* type = "EXECUTE_TRANSACTION", Json data = Json::object()) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    return PendingOperation::generateNewPendingOperation(data, QStringLiteral("shift-1"), state->storedTerminalId(),
                                                         QString::fromLatin1(type));
  }
  PendingOperation addDurable(const char* type = "EXECUTE_TRANSACTION") {
    PendingOperation op = makeOperation(type);
    runVoidTask(state->addToPendingOperationsDurable(op));
    return op;
  }

  // Runs a task while moving the fake clock on, so its pauses and deadlines pass.
  bool runAdvancing(QCoro::Task<void> task, qint64 stepMs = 50, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    auto st = std::make_shared<detail::TaskState<void>>();
    auto* driver = new QCoro::Task<void>(detail::drive<void>(std::move(task), st));
    QDeadlineTimer timer(deadline);
    while (!st->done && !timer.hasExpired()) {
      pumpEvents(std::chrono::milliseconds(5));
      if (!st->done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(stepMs);
      }
    }
    if (!st->done) {
      ADD_FAILURE() << "task did not finish";
      return false;
    }
    delete driver;
    if (st->error) std::rethrow_exception(st->error);
    return true;
  }

  // Waits, moving the clock on, until the delivery run that is going has ended.
  void awaitDeliveryRun(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    EXPECT_TRUE(awaitEndOnFakeClock(
        clock, [this] { return state->uploadRunning(); }, std::chrono::milliseconds(5), 50, deadline))
        << "delivery run did not end";
  }

  std::vector<QString> queuedNames() {
    std::vector<PendingOperation> ops = state->getPendingOperations();
    sortOldestFirst(ops);
    std::vector<QString> names;
    for (const auto& op : ops) names.push_back(op.operationTechnicalName);
    return names;
  }

  static Json bodyOf(const standin::HttpRequest& r) { return Json::parse(r.body.toStdString()); }

  standin::CloudStandIn cloudApi;
  standin::RelayBoxStandIn relayBox;
  std::shared_ptr<standin::OperationReceiver> cloudReceiver;
  std::shared_ptr<standin::OperationReceiver> boxReceiver;
  cloud::CloudSettings savedSettings;
};

}  // namespace zelmora::testing
