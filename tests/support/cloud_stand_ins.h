#pragma once
// The terminal's cloud as three loopback stand-ins (the mobile API, the
// public API and the internet the reachability probe asks), for fixtures
// that talk to the cloud; each installs the endpoints it needs on them.

#include "cloud/cloud_stand_in.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "support/cloud_stand_in_settings.h"

#include <gtest/gtest.h>

namespace zelmora::testing {

class CloudStandInsHolder {
 protected:
  // Starts the three on free loopback ports (a test failure when one cannot)
  // and points the cloud settings at them, no API health remembered.
  void startCloudStandIns() {
    cloud::InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(internet.start(), 0);
    ASSERT_NE(mobile.start(), 0);
    ASSERT_NE(publicApi.start(), 0);
    cloud::setCloudSettings(standInCloudSettings(mobile, publicApi, internet));
  }

  standin::CloudStandIn internet;
  standin::CloudStandIn mobile;
  standin::CloudStandIn publicApi;
};

}  // namespace zelmora::testing
