#pragma once
// Shared set-up of the cloud tests: the session keys in a real
// `cloudInformationBox` of a fresh store, settings that point the
// reachability probes at a loopback stand-in and trust its certificate, and
// an optional fake clock.

#include "cloud/cloud_stand_in.h"
#include "services/cloud/box_key_values.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <map>

namespace zelmora::cloud::testing {

// What the cloud tests answer with and run their tasks by.
using zelmora::standin::HttpAnswer;
using zelmora::testing::runTask;

// The session keys as the app keeps them: entries of the store's box.
class StoredSession {
 public:
  explicit StoredSession(store::Box* box) : box(box), keys(std::make_shared<BoxKeyValues>(box)) {}
  void setText(const QString& key, const QString& text) { box->putJson(key, Json(u8(text))); }
  void remove(const QString& key) { box->remove(key); }
  void clear() { box->clear(); }
  std::optional<QString> text(const QString& key) const { return keys->text(key); }

  store::Box* box;
  std::shared_ptr<BoxKeyValues> keys;
};

class CloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(internet.start(), 0);
    ASSERT_NE(cloud.start(), 0);
    CloudSettings s = CloudSettings::defaults();
    s.reachabilityUrls = {internet.url(QStringLiteral("/"))};
    s.trustedCertificatePath = standin::CloudStandIn::certificatePath();
    s.publicSiteHost = cloud.host();
    setCloudSettings(s);
    ASSERT_TRUE(storeDir.isValid());
    store = std::make_unique<store::Store>(storeDir.path());
    store::Store::setInstance(store.get());
    setDefaultCloudKeyValues(nullptr);  // the box of this store
    store::Box* box = nullptr;
    zelmora::testing::runVoidTask([](store::Store* s, store::Box** out) -> QCoro::Task<void> {
      *out = co_await s->openBox(QString::fromLatin1(store::boxes::cloudInformationBox));
    }(store.get(), &box));
    ASSERT_NE(box, nullptr);
    session = std::make_unique<StoredSession>(box);
  }
  void TearDown() override {
    session.reset();
    setDefaultCloudKeyValues(nullptr);
    store.reset();
    store::Store::setInstance(nullptr);
    if (fakeClock) setClock(nullptr);
  }
  void useFakeClock() {
    fakeClock = std::make_unique<FakeClock>();
    setClock(fakeClock.get());
  }
  // Moves the fake clock and lets the loop deliver what became due.
  void advance(qint64 ms) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    fakeClock->advanceMs(ms);
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
  }
  std::unique_ptr<InterceptorHttpClient> makeClient(InterceptorHttpClient::Options o = {}) {
    return std::make_unique<InterceptorHttpClient>(o, session->keys);
  }

  standin::CloudStandIn internet;  // answers the reachability probes
  standin::CloudStandIn cloud;
  QTemporaryDir storeDir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<StoredSession> session;
  std::unique_ptr<FakeClock> fakeClock;
};

}  // namespace zelmora::cloud::testing

namespace zelmora::cloud::testing {

// A task started now and watched while the test moves the clock.
template <typename T>
class Started {
 public:
  explicit Started(QCoro::Task<T> task)
      : _state(std::make_shared<zelmora::testing::detail::TaskState<T>>()),
        _driver(std::make_unique<QCoro::Task<void>>(zelmora::testing::detail::drive<T>(std::move(task), _state))) {}
  ~Started() {
    if (!_state->done) _driver.release();  // still running: never destroyed under its own feet
  }
  bool done() const { return _state->done; }
  bool waitDone(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return zelmora::testing::waitUntil([this] { return _state->done; }, deadline);
  }
  T& value() {
    if (_state->error) std::rethrow_exception(_state->error);
    return *_state->result;
  }
  std::exception_ptr error() const { return _state->error; }

 private:
  std::shared_ptr<zelmora::testing::detail::TaskState<T>> _state;
  std::unique_ptr<QCoro::Task<void>> _driver;
};

}  // namespace zelmora::cloud::testing
