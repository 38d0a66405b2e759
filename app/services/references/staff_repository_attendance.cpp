// The check-in and check-out calls of StaffRepository: an upload key, the
// photo PUT to its presigned address, then the record.

#include "services/references/staff_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/store/storage_cleanup.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QFile>

namespace zelmora::references {

namespace {

constexpr auto attendanceConnectionError = "CONNECTION_ERROR";

// This is the statusCode inside the body, apart from the HTTP status; a missing or non-number code
// counts as not 200.
bool attendanceReplyStatus200(const Json& reply) {
  const Json* code = reply.is_object() ? json::member(reply, "statusCode") : nullptr;
  return code && code->is_number() && code->get<double>() == 200;
}

Json attendanceError(const char* code) { return Json{{"error", code}}; }

// The PIN hash is the terminal's own: it never leaves it (nor a clear PIN of an older list).
std::string attendanceMemberText(Json entry) {
  if (entry.is_object()) {
    entry.erase("terminalCodeHash");
    entry.erase("terminalCode");
  }
  return jsonText(entry);
}

QUrl attendanceUrl(const QString& host, const char* path) {
  return QUrl(QStringLiteral("https://") + host + QString::fromLatin1(path));
}

}  // namespace

QCoro::Task<Json> StaffRepository::checkinStaff(QString host, StaffPhoto photo, Json staffEntry) {
  // The braces fill AttendanceKind in order: upload key path, record path, refusal code.
  return _recordAttendance({"/staffCheckinPhotoGetUploadKey", "/staffCheckin", "ERROR_INVALID_CHECKIN"},
                           std::move(host), std::move(photo), std::move(staffEntry));
}

QCoro::Task<Json> StaffRepository::checkoutStaff(QString host, StaffPhoto photo, Json staffEntry) {
  return _recordAttendance({"/staffCheckoutPhotoGetUploadKey", "/staffCheckout", "ERROR_INVALID_CHECKOUT"},
                           std::move(host), std::move(photo), std::move(staffEntry));
}

// The calls run in sequence because each needs the one before: the key reply names the upload
// address and the object key, the photo goes to that address, and the record refers to it by
// objectKey. A refused reply gives kind.refusal, while a failed upload or an exception gives
// CONNECTION_ERROR.
QCoro::Task<Json> StaffRepository::_recordAttendance(AttendanceKind kind, QString host, StaffPhoto photo,
                                                     Json staffEntry) {
  try {
    // The entry is turned into text once, and both posts send that same text as a string value.
    const std::string member = attendanceMemberText(std::move(staffEntry));
    QCoro::Task<cloud::HttpResponse> asking =
        client().post(attendanceUrl(host, kind.uploadKeyPath), jsonBytes(Json{{"staffMember", member}}));
    const cloud::HttpResponse key = co_await std::move(asking);
    // HTTP 500 here gives CONNECTION_ERROR, while HTTP 200 with a statusCode of 403 in the body
    // gives kind.refusal.
    if (key.statusCode != 200) co_return attendanceError(attendanceConnectionError);
    const Json keyReply = parseJson(key.body);
    if (!attendanceReplyStatus200(keyReply)) co_return attendanceError(kind.refusal);
    const QString presignedUrl = json::reqString(keyReply, "presignedUrl");
    const QString objectKey = json::reqString(keyReply, "objectKey");

    QByteArray bytes = photo.bytes;
    // A path takes precedence over bytes in memory.
    if (photo.path) {
      QFile file(*photo.path);
      if (!file.open(QIODevice::ReadOnly)) co_return attendanceError(attendanceConnectionError);
      bytes = file.readAll();
    }
    QCoro::Task<cloud::PresignedUploadResult> uploading = _upload->put(QUrl(presignedUrl), bytes);
    const cloud::PresignedUploadResult uploaded = co_await std::move(uploading);
    // Stopping here keeps a record from naming an object whose upload failed.
    if (!uploaded.stored()) co_return attendanceError(attendanceConnectionError);

    QCoro::Task<cloud::HttpResponse> recording = client().post(
        attendanceUrl(host, kind.recordPath), jsonBytes(Json{{"staffMember", member}, {"objectKey", u8(objectKey)}}));
    const cloud::HttpResponse recorded = co_await std::move(recording);
    // Unlike in the key request, a bad HTTP status is already a refusal at this step.
    if (recorded.statusCode != 200) co_return attendanceError(kind.refusal);
    const Json reply = parseJson(recorded.body);
    // An error member refuses the record even when its value is null.
    if (!attendanceReplyStatus200(reply) || reply.contains("error")) co_return attendanceError(kind.refusal);
    // Deleting waits until the record is accepted, so after an earlier failure this code has not
    // removed the file and another try can read it.
    QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(photo.path);
    co_await std::move(deleting);
    Json answer{{"result", "OK"}};
    // An id that is not text is left out, and the result is still OK.
    if (const Json* id = json::member(reply, "attendanceId"); id && id->is_string()) answer["attendanceId"] = *id;
    co_return answer;
  } catch (...) {
    debugLog(QStringLiteral("Could not record an attendance: ") + errorText(std::current_exception()));
    co_return attendanceError(attendanceConnectionError);
  }
}

}  // namespace zelmora::references
