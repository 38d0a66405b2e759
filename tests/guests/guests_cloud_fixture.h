#pragma once
// The demo terminal signed in against the loopback cloud with the demo
// venue's guests and grades.

#include "tests/state/sync_cloud_fixture.h"
#include "support/started_writes.h"

#include "records/cloud_information.h"

namespace zelmora::testing {

class GuestsCloudFixture : public SyncCloudFixture {
 protected:
  void SetUp() override {
    SyncCloudFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(startAsDemoTerminal());
  }
  void TearDown() override {
    awaitStartedWrites(store.get());
    SyncCloudFixture::TearDown();
  }

  QString host() const { return state->getCloudApiUrl(); }
  // The body of the last request to `path`.
  Json lastBody(const char* path) {
    const auto list = mobile.http().requestsTo(QString::fromLatin1(path));
    if (list.isEmpty()) return Json();
    return parseJson(list.back().body);
  }
  CloudInformation cloudInformation() const { return CloudInformation::fromJson(standin::demo::cloudInformation()); }
};

}  // namespace zelmora::testing
