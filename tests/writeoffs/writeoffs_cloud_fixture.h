#pragma once
// The stock fixture's state object and cloud stand-in, with the cloud's
// write-offs and an object-storage stand-in on a loopback port of its own
// that the cloud's presigned addresses point at.

#include "stock/stock_cloud_fixture.h"

#include "cloud/writeoff_endpoints.h"
#include "object_storage/object_storage_stand_in.h"

namespace zelmora::testing {

class WriteoffsCloudTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    ASSERT_NE(storage.start(), 0);
    standin::writeoffs::resetWriteoffs();
    standin::writeoffs::setObjectStorageOrigin(storage.origin());
  }
  void TearDown() override {
    standin::writeoffs::resetWriteoffs();
    StockCloudTest::TearDown();
  }
  QString host() { return mobile.host(); }

  standin::ObjectStorageStandIn storage;
};

}  // namespace zelmora::testing
