#pragma once
// Shared set-up of the cloud tests: a session held in memory, settings that
// point the reachability probes at a loopback stand-in and trust its
// certificate, and an optional fake clock.

#include "cloud/cloud_stand_in.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <map>

namespace zelmora::cloud::testing {

// The session keys as plain values (the store's box stands behind the same seam in the app).
class MemoryKeyValues final : public CloudKeyValues {
 public:
  std::optional<Json> get(const QString& key) const override {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  QCoro::Task<void> safePut(const QString& key, Json value) override {
    if (failWrites) throw std::runtime_error("disk full");
    values[key] = std::move(value);
    co_return;
  }
  QCoro::Task<void> safeDelete(const QString& key) override {
    values.erase(key);
    co_return;
  }
  void setText(const QString& key, const QString& text) { values[key] = u8(text); }

  std::map<QString, Json> values;
  bool failWrites = false;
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
    session = std::make_shared<MemoryKeyValues>();
  }
  void TearDown() override {
    if (fakeClock) setClock(nullptr);
  }
  void useFakeClock() {
    fakeClock = std::make_unique<FakeClock>();
    setClock(fakeClock.get());
  }
  // Moves the fake clock and lets the loop deliver what became due.
  void advance(qint64 ms) {
    fakeClock->advanceMs(ms);
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
  }
  std::unique_ptr<InterceptorHttpClient> makeClient(InterceptorHttpClient::Options o = {}) {
    return std::make_unique<InterceptorHttpClient>(o, session);
  }

  standin::CloudStandIn internet;  // answers the reachability probes
  standin::CloudStandIn cloud;
  std::shared_ptr<MemoryKeyValues> session;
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
