#pragma once
// The assistant's tests: the cloud stand-in with the assistant endpoints, a
// second stand-in as the storage origin of uploads, the terminal trusting
// both, and a store whose `cloudInformationBox` remembers the last chat.

#include "cloud/assistant_endpoints.h"
#include "services/assistant/assistant_controller.h"
#include "services/assistant/assistant_last_chat.h"
#include "services/assistant/assistant_repository.h"
#include "services/cloud/cloud_settings.h"
#include "services/store/hive_write_protector.h"
#include "utils/async_lock.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "support/store_in_folder.h"

#include <nlohmann/json.hpp>

namespace zelmora::assistant::testing {

using standin::AssistantEndpoints;
using standin::CloudStandIn;
using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;
using zelmora::testing::waitUntil;

inline const QString cloudPrefix = QStringLiteral("zm1");
inline const QString token = QStringLiteral("terminal-token-1");

class AssistantTest : public zelmora::testing::StoreOnFakeClockTest {
 protected:
  void SetUp() override {
    StoreOnFakeClockTest::SetUp();
    ASSERT_NE(cloud.start(), 0);
    ASSERT_NE(storage.start(), 0);
    cloud::CloudSettings s = cloud::CloudSettings::defaults();
    s.trustedCertificatePath = CloudStandIn::certificatePath();
    cloud::setCloudSettings(s);
    endpoints = std::make_unique<AssistantEndpoints>(cloud, &storage);
  }
  void TearDown() override {
    // Remembered chats still being written land before the store closes (a
    // write on its way when its store goes is never answered).
    for (const char* user : {"user-1"}) {
      // Looked up at each turn: an idle lock is dropped after its write.
      const auto locked = [&] {
        store::Box& box = *store::Store::instance()->box(QString::fromLatin1(store::boxes::cloudInformationBox));
        return store::HiveWriteProtector::lockFor(
                   box, store::Key(assistantLastChatKey(cloudPrefix, QString::fromLatin1(user))))
            .isLocked();
      };
      EXPECT_TRUE(zelmora::testing::advanceFakeClockUntil(clock, [&]() { return !locked(); }, 20,
                                                          std::chrono::seconds(10)));
    }
    endpoints.reset();
    StoreOnFakeClockTest::TearDown();
  }

  std::unique_ptr<AssistantRepository> newRepository() {
    return std::make_unique<AssistantRepository>(cloudPrefix, cloud.host(), token);
  }
  std::unique_ptr<AssistantController> newController() {
    store::Box* box = &info();
    return std::make_unique<AssistantController>(
        newRepository(),
        [box](const QString& user) { return readAssistantLastChat(box, cloudPrefix, user); },
        [box](const QString& user, const std::optional<QString>& chat) {
          saveAssistantLastChat(box, cloudPrefix, user, chat);
        });
  }
  std::optional<QString> remembered(const QString& user = QStringLiteral("user-1")) {
    return readAssistantLastChat(&info(), cloudPrefix, user);
  }
  // Until the remembered chat is `expected`: the store's writes queue behind
  // each other and finish on the clock.
  bool remembers(const std::optional<QString>& expected) {
    return zelmora::testing::advanceFakeClockUntil(clock, [&]() { return remembered() == expected; }, 20,
                                                  std::chrono::seconds(10));
  }
  // The stand-in's requests to a path.
  QList<standin::HttpRequest> requestsTo(const char* path) { return cloud.http().requestsTo(QString::fromLatin1(path)); }
  static nlohmann::ordered_json bodyOf(const standin::HttpRequest& r) {
    return nlohmann::ordered_json::parse(r.body.toStdString());
  }
  // Lets real sockets answer while the fake clock stands still.
  bool settle(const std::function<bool()>& condition) { return waitUntil(condition, std::chrono::seconds(10)); }
  // Moves the fake clock until `condition` holds: a poll armed after an answer that came in late is
  // due later than a fixed advance reaches.
  bool settleTicking(const std::function<bool()>& condition, int steps = 100) {
    for (int i = 0; i < steps && !condition(); ++i) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(100);
      zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    }
    return settle(condition);
  }
  // Moves the fake clock by `ms` in small steps, letting sockets answer in between.
  void advance(qint64 ms, qint64 stepMs = 100) {
    for (qint64 done = 0; done < ms; done += stepMs) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(std::min(stepMs, ms - done));
      zelmora::testing::pumpEvents(std::chrono::milliseconds(2));
    }
  }

  CloudStandIn cloud;
  CloudStandIn storage;
  std::unique_ptr<AssistantEndpoints> endpoints;
};

}  // namespace zelmora::assistant::testing
