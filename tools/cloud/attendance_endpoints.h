#pragma once
// The demo venue's staff attendance: POST /staffFaceIdentify answers the
// scripted replies one per picture (then a default reply, "unknown" unless
// set) and can stall; POST /staffFaceEnroll records its bodies; the two
// upload-key endpoints hand out presigned PUT addresses on the object-storage
// stand-in; POST /staffCheckin and /staffCheckout record an attendance with
// its photo's public address and answer its `attendanceId` (or a refusal);
// GET /checkin (with the lateness of the period) and GET /checkout list them.
// Every body posted is kept for the tests, by path.

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <vector>

namespace zelmora::standin::attendance {

struct AttendanceFault {
  int delayMs = 0;
  int status = 200;        // the HTTP status
  int statusCode = 200;    // the reply's `statusCode` under an HTTP 200
  bool withError = false;  // a 200 / 200 reply with an `error`
  bool withoutAttendanceId = false;
  bool neverAnswer = false;
};

// The replies of the next identify requests, one each, oldest first.
void scriptIdentify(std::vector<nlohmann::ordered_json> replies);
// {"statusCode": 200, "status": "matched", "staff": {"_id": id}}.
nlohmann::ordered_json matchedReply(const char* staffId);
nlohmann::ordered_json statusReply(const char* status);
// The reply once the script is used up.
void setDefaultIdentifyReply(nlohmann::ordered_json reply);
// Every answer of `path` until reset.
void setAttendanceFault(const QString& path, AttendanceFault fault);
void setObjectStorageOrigin(const QString& origin);
// The time new records are stamped with (invalid: the time they come).
void setRecordTime(const QDateTime& time);
// Stored attendances ("checkin" or "checkout"), with the lateness map of GET /checkin.
void setAttendances(const char* kind, nlohmann::ordered_json rows);
nlohmann::ordered_json attendances(const char* kind);
// Lateness set here goes with every period (the demo's only with its late check-in's).
void setLates(nlohmann::ordered_json lates);
std::vector<nlohmann::ordered_json> postedAttendanceBodies(const QString& path);
// The demo rows again, no script, no faults, nothing posted.
void resetAttendance();

}  // namespace zelmora::standin::attendance
