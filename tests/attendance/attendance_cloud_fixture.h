#pragma once
// The stock fixture's state object and cloud stand-in with the attendance
// endpoints, an object-storage stand-in that the presigned addresses point
// at, the terminal's staff list with hashed PINs, and cameras that show
// given JPEG pictures.

#include "stock/stock_cloud_fixture.h"

#include "cloud/attendance_endpoints.h"
#include "components/camera_frame_source.h"
#include "object_storage/object_storage_stand_in.h"
#include "services/references/terminal_pin.h"
#include "services/signin/pin_attempts.h"

#include <QPointer>

namespace zelmora::testing {

class AttendanceCloudTest : public StockCloudTest {
 public:
  // Three members, out of name order; Борис has no PIN.
  static Json staffList() {
    return Json::array({Json{{"_id", "st-vera"}, {"name", "Вера Бариста"}, {"roleId", "r1"}, {"terminalCode", "4321"}},
                        Json{{"_id", "st-anna"}, {"name", "Анна Кассир"}, {"roleId", "r2"}, {"terminalCode", "1111"}},
                        Json{{"_id", "st-boris"}, {"name", "Борис Повар"}, {"roleId", "r3"}}});
  }
  // A small JPEG that differs per `variant`.
  static QByteArray jpeg(int variant) { return standin::ObjectStorageStandIn::demoPhotoJpeg(variant, 64); }

 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    ASSERT_NE(storage.start(), 0);
    standin::attendance::resetAttendance();
    standin::attendance::setObjectStorageOrigin(storage.origin());
    signin::PinAttemptThrottle::instance().reset();
    put("staffDataForTerminal", references::protectTerminalStaffList(staffList()));
    ui::CameraFrameSource::setFactory([this](QObject* owner) -> ui::CameraFrameSource* {
      auto* source = new ui::PictureFrameSource(owner, cameras);
      source->setFrontCamera(frontCamera);
      if (!openError.isEmpty()) source->setOpenError(openError);
      for (const QByteArray& still : stills) source->queueStill(still);
      camera = source;
      return source;
    });
  }
  void TearDown() override {
    ui::CameraFrameSource::setFactory(nullptr);
    standin::attendance::resetAttendance();
    signin::PinAttemptThrottle::instance().reset();
    StockCloudTest::TearDown();
  }

  std::vector<nlohmann::ordered_json> posted(const char* path) {
    return standin::attendance::postedAttendanceBodies(QString::fromLatin1(path));
  }

  standin::ObjectStorageStandIn storage;
  int cameras = 1;
  int frontCamera = 0;
  QString openError;
  QList<QByteArray> stills;
  QPointer<ui::PictureFrameSource> camera;
};

}  // namespace zelmora::testing
