#pragma once
// A loopback TLS cloud for the sign-in client: the session held in memory,
// the reachability probe pointed at a second stand-in, its certificate trusted.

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

namespace zelmora::ui::testing {

class MemorySession final : public cloud::CloudKeyValues {
 public:
  std::optional<Json> get(const QString& key) const override {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  QCoro::Task<void> safePut(const QString& key, Json value) override {
    values[key] = std::move(value);
    co_return;
  }
  QCoro::Task<void> safeDelete(const QString& key) override {
    values.erase(key);
    co_return;
  }
  std::map<QString, Json> values;
};

// Points the cloud settings at `internet` for the reachability check and trusts the stand-ins.
inline void useStandInCloudSettings(const standin::CloudStandIn& internet, const standin::CloudStandIn& site) {
  cloud::InterceptorHttpClient::clearApiHealth();
  cloud::CloudSettings s = cloud::CloudSettings::defaults();
  s.reachabilityUrls = {internet.url(QStringLiteral("/"))};
  s.trustedCertificatePath = standin::CloudStandIn::certificatePath();
  s.publicSiteHost = site.host();
  cloud::setCloudSettings(s);
}

class SignInClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(internet.start(), 0);
    ASSERT_NE(mobile.start(), 0);
    ASSERT_NE(publicApi.start(), 0);
    useStandInCloudSettings(internet, publicApi);
    session = std::make_shared<MemorySession>();
  }
  void TearDown() override {
    if (fakeClock) setClock(nullptr);
  }
  void useFakeClock() {
    fakeClock = std::make_unique<FakeClock>();
    setClock(fakeClock.get());
  }

  standin::CloudStandIn internet;
  standin::CloudStandIn mobile;
  standin::CloudStandIn publicApi;
  std::shared_ptr<MemorySession> session;
  std::unique_ptr<FakeClock> fakeClock;
};

}  // namespace zelmora::ui::testing
