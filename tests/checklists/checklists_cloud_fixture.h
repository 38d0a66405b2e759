#pragma once
// The stock fixture's state object and cloud stand-in, with the cloud's
// checklists and an object-storage stand-in on a loopback port of its own
// that the cloud's presigned addresses point at.

#include "stock/stock_cloud_fixture.h"

#include "cloud/checklist_endpoints.h"
#include "object_storage/object_storage_stand_in.h"

namespace zelmora::testing {

class ChecklistsCloudTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    ASSERT_NE(storage.start(), 0);
    storage.seedDemoPhotos();
    standin::checklists::resetChecklists();
    standin::checklists::setChecklistStorageOrigin(storage.origin());
  }
  void TearDown() override {
    standin::checklists::resetChecklists();
    StockCloudTest::TearDown();
  }
  QString host() { return mobile.host(); }
  std::vector<Json> posted(const char* path) {
    return standin::checklists::postedChecklistBodies(QString::fromLatin1(path));
  }
  Json keptChecklist(const char* id) {
    for (const Json& row : standin::checklists::checklists())
      if (row.value("_id", std::string()) == id) return row;
    return Json();
  }

  standin::ObjectStorageStandIn storage;
};

}  // namespace zelmora::testing
