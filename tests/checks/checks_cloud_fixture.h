#pragma once
// The check store's fixture with its cloud on loopback stand-ins: the mobile
// API (with every registered endpoint) as the discovered host, the public
// API on its own stand-in and reachability probed on a third.

#include "state/checks_test_support.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "support/cloud_stand_in_settings.h"

namespace zelmora::testing {

class ChecksCloudFixture : public ChecksFixture {
 protected:
  void TearDown() override {
    ChecksFixture::TearDown();  // lets started writes finish first
    cloud::setCloudSettings(cloud::CloudSettings::defaults());
  }
  void startLoopbackCloud() {
    cloud::InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(internet.start(), 0);
    ASSERT_NE(cloudApi.start(), 0);
    ASSERT_NE(publicApi.start(), 0);
    cloud::setCloudSettings(standInCloudSettings(cloudApi, publicApi, internet));
    standin::installRegisteredEndpoints(cloudApi, publicApi);
    runVoidTask(box(store::boxes::cloudInformationBox)
                    .safePut(QStringLiteral("cloudApiUrl"), store::Value(cloudApi.host())));
    state->_loadCachedApiEndpoints();
  }

  standin::CloudStandIn internet;
  standin::CloudStandIn cloudApi;
  standin::CloudStandIn publicApi;
};

}  // namespace zelmora::testing
