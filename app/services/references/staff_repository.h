#pragma once
// The cloud's staff: the full list (pickers, schedule, kitchen filter) from
// "/staff" with its copy under "staffMembers" of `dataBox`, the
// terminal's PIN list, and the check-ins and check-outs with their photo.

#include "records/staff_member.h"
#include "services/cloud/presigned_upload.h"
#include "services/references/reference_repository.h"

namespace zelmora::references {

// The photo of an attendance: a file taken by the camera (deleted once the
// record is accepted), or bytes in memory without a path.
struct StaffPhoto {
  std::optional<QString> path;
  QByteArray bytes;
};

class StaffRepository final : public ReferenceListRepository<sales::StaffMember> {
 public:
  static constexpr qint64 staffForTerminalTimeoutMs = 7000;

  StaffRepository()
      : ReferenceListRepository(QStringLiteral("/staff"), "staffMembers", &sales::StaffMember::fromJson,
                                &sales::StaffMember::fromJson) {}

  QCoro::Task<ListAnswer<sales::StaffMember>> loadStaffByToken(QString host, std::optional<qint64> deadlineMs) {
    return _loadList(std::move(host), deadlineMs);
  }
  // GET "/staffForTerminal" (7 s): {"staffDataForTerminal": [entries]}. An
  // answer without a list there is a failure ({"error": "CONNECTION_ERROR"}):
  // it must not pass for an empty list that ends offline PIN sign-in.
  QCoro::Task<Json> loadStaffDataForTerminal(QString host, std::optional<qint64> deadlineMs);
  QCoro::Task<void> saveStaffMembersToLocalStorage(Items items) { return _saveList(std::move(items)); }
  Items loadStaffMembersFromLocalStorage() const { return _loadStoredList(); }

  // {"result": "OK"} (with "attendanceId" when the cloud gave a text one) or
  // {"error": "CONNECTION_ERROR" | "ERROR_INVALID_CHECKIN"}; never raises.
  // The entry travels as JSON text, without its PIN hash.
  QCoro::Task<Json> checkinStaff(QString host, StaffPhoto photo, Json staffEntry);
  // The same with the check-out endpoints and "ERROR_INVALID_CHECKOUT".
  QCoro::Task<Json> checkoutStaff(QString host, StaffPhoto photo, Json staffEntry);

  // Bounds the photo PUT (tests); none takes the setting.
  void setUploadTimeoutMs(std::optional<qint64> ms) { _upload = std::make_unique<cloud::PresignedUpload>(ms); }

 private:
  struct AttendanceKind {
    const char* uploadKeyPath;
    const char* recordPath;
    const char* refusal;
  };
  QCoro::Task<Json> _recordAttendance(AttendanceKind kind, QString host, StaffPhoto photo, Json staffEntry);

  std::unique_ptr<cloud::PresignedUpload> _upload = std::make_unique<cloud::PresignedUpload>();
};

}  // namespace zelmora::references
