#pragma once
// The check store's fixture with its cloud on loopback stand-ins: the mobile
// API (with every registered endpoint) as the discovered host, the public
// API on its own stand-in and reachability probed on a third.

#include "state/checks_test_support.h"
#include "services/cloud/cloud_settings.h"
#include "support/cloud_stand_ins.h"

namespace zelmora::testing {

class ChecksCloudFixture : public ChecksFixture, public CloudStandInsHolder {
 protected:
  void TearDown() override {
    ChecksFixture::TearDown();  // lets started writes finish first
    cloud::setCloudSettings(cloud::CloudSettings::defaults());
  }
  void startLoopbackCloud() {
    ASSERT_NO_FATAL_FAILURE(startCloudStandIns());
    standin::installRegisteredEndpoints(mobile, publicApi);
    runVoidTask(box(store::boxes::cloudInformationBox)
                    .safePut(QStringLiteral("cloudApiUrl"), store::Value(mobile.host())));
    state->_loadCachedApiEndpoints();
  }
};

}  // namespace zelmora::testing
