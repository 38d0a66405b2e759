#include "attendance/attendance_cloud_fixture.h"

#include "services/references/staff_repository.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

#include <QTemporaryDir>

namespace zelmora::testing {
namespace {

namespace at = standin::attendance;
using references::StaffPhoto;
using references::StaffRepository;

// The entry as the terminal stores it: with its PIN hash.
Json storedEntry() { return references::protectTerminalStaffList(AttendanceCloudTest::staffList())[1]; }

class StaffAttendanceRecordingTest : public AttendanceCloudTest {
 protected:
  // A run that doesn't finish before the deadline gives a null Json, which equals none of the
  // expected answers, so a hang shows up as a failed comparison.
  Json record(StaffRepository& repository, bool checkin, StaffPhoto photo, qint64 stepMs = 20) {
    QCoro::Task<Json> call = checkin ? repository.checkinStaff(mobile.host(), photo, storedEntry())
                                     : repository.checkoutStaff(mobile.host(), photo, storedEntry());
    return driveOnFakeClock(clock, std::move(call), {.stepMs = stepMs, .deadline = std::chrono::seconds(60)})
        .value_or(Json());
  }
  // The name is fixed, so a second call in the same test overwrites the first photo. The QFile
  // closes as the function returns, which flushes the bytes before the caller can use the path.
  QString photoFile(const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("CAP-photo.jpg"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(StaffAttendanceRecordingTest, ACheckinSendsTheEntryAsTextWithoutItsPinHashAndThePhotoWithTwoHeaders) {
  StaffRepository repository;
  const QByteArray bytes = jpeg(4);
  const Json answer = record(repository, true, StaffPhoto{std::nullopt, bytes});
  ASSERT_EQ(answer.value("result", ""), "OK");
  ASSERT_TRUE(answer.contains("attendanceId") && answer["attendanceId"].is_string());

  // The expected text is built from the stored entry, and the hash is first asserted to be there.
  // Without that check the test would also pass if the entry had never held a hash.
  Json expectedMember = storedEntry();
  ASSERT_TRUE(expectedMember.contains("terminalCodeHash"));
  expectedMember.erase("terminalCodeHash");
  const auto keys = posted("/staffCheckinPhotoGetUploadKey");
  ASSERT_EQ(keys.size(), 1u);
  ASSERT_TRUE(keys[0]["staffMember"].is_string()) << "a string holding JSON, not an object";
  EXPECT_EQ(Json::parse(keys[0]["staffMember"].get<std::string>()), expectedMember);
  // Searching the raw text also catches a hash that travels under some other key.
  EXPECT_EQ(keys[0]["staffMember"].get<std::string>().find("pbkdf2"), std::string::npos);

  const auto puts = storage.http().requests();
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].method, "PUT");
  EXPECT_EQ(puts[0].body, bytes);
  // Header names are lowercased and sorted, so neither case nor order matters. Connection and host
  // belong to the HTTP transport; the two in the test's name are content-type and content-length.
  QStringList names;
  for (const auto& h : puts[0].headers) names << QString::fromLatin1(h.first).toLower();
  names.sort();
  EXPECT_EQ(names, (QStringList{"connection", "content-length", "content-type", "host"}));
  EXPECT_EQ(puts[0].header("Content-Type"), "image/jpeg");
  EXPECT_EQ(puts[0].header("Content-Length"), QByteArray::number(bytes.size()));

  const auto records = posted("/staffCheckin");
  ASSERT_EQ(records.size(), 1u);
  // Both calls must carry the same text for the member, character for character.
  EXPECT_EQ(records[0]["staffMember"], keys[0]["staffMember"]);
  const Json stored = at::attendances("checkin").back();
  EXPECT_EQ(stored["_id"], answer["attendanceId"]);
  // Follows the link in the record back to the stored object, which proves that the record points
  // at the photo just uploaded.
  EXPECT_EQ(storage.object(QUrl(qs(stored["imageLink"].get<std::string>())).path())->bytes, bytes);
}

TEST_F(StaffAttendanceRecordingTest, ThePhotoFileGoesOnlyWhenTheRecordIsAccepted) {
  StaffRepository repository;
  const QString path = photoFile(jpeg(5));
  // The upload itself succeeds here and the refusal comes from the last call, so the file has to
  // survive a photo that is already in storage.
  at::setAttendanceFault(QStringLiteral("/staffCheckout"), {.statusCode = 403});
  EXPECT_EQ(record(repository, false, StaffPhoto{path, {}}), (Json{{"error", "ERROR_INVALID_CHECKOUT"}}));
  EXPECT_TRUE(QFile::exists(path)) << "kept for the start-up housekeeping";
  // Replaces the 403 on the same path. The second run reuses the file the first one left behind
  // and is accepted, although the reply has no id.
  at::setAttendanceFault(QStringLiteral("/staffCheckout"), {.withoutAttendanceId = true});
  EXPECT_EQ(record(repository, false, StaffPhoto{path, {}}), (Json{{"result", "OK"}})) << "no id: none copied";
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(storage.http().requests().back().body, jpeg(5)) << "the file's bytes";
}

// The code depends on the stage as well as the failure: HTTP 500 gives CONNECTION_ERROR on the
// upload key but ERROR_INVALID_CHECKIN on the record call.
TEST_F(StaffAttendanceRecordingTest, FailuresOnTheWayGiveTheirCodesAndNothingIsRecorded) {
  using PutFault = standin::ObjectStorageStandIn::PutFault;
  struct Case {
    const char* what;
    bool checkin;
    // Null when the fault lies in the storage and not in the attendance cloud.
    const char* path;
    at::AttendanceFault fault;
    std::optional<PutFault> put;
    const char* error;
  };
  const Case cases[] = {
      {"upload key HTTP 500", true, "/staffCheckinPhotoGetUploadKey", {.status = 500}, {}, "CONNECTION_ERROR"},
      {"upload key refused", true, "/staffCheckinPhotoGetUploadKey", {.statusCode = 403}, {}, "ERROR_INVALID_CHECKIN"},
      {"check-out key refused", false, "/staffCheckoutPhotoGetUploadKey", {.statusCode = 403}, {}, "ERROR_INVALID_CHECKOUT"},
      {"storage 403", true, nullptr, {}, PutFault{.status = 403}, "CONNECTION_ERROR"},
      {"record HTTP 500", true, "/staffCheckin", {.status = 500}, {}, "ERROR_INVALID_CHECKIN"},
      {"record with an error", false, "/staffCheckout", {.withError = true}, {}, "ERROR_INVALID_CHECKOUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the fault of the case before. Otherwise the refused check-in key would end the
    // "storage 403" case early, with ERROR_INVALID_CHECKIN in place of CONNECTION_ERROR.
    at::resetAttendance();
    at::setObjectStorageOrigin(storage.origin());
    storage.clearFaults();
    if (c.path) at::setAttendanceFault(QString::fromLatin1(c.path), c.fault);
    if (c.put) storage.setPutFault(*c.put);
    const std::size_t before = at::attendances(c.checkin ? "checkin" : "checkout").size();
    StaffRepository repository;
    EXPECT_EQ(record(repository, c.checkin, StaffPhoto{std::nullopt, jpeg(6)}), (Json{{"error", c.error}}));
    EXPECT_EQ(at::attendances(c.checkin ? "checkin" : "checkout").size(), before);
  }
  storage.clearFaults();
}

// At 20 ms a step, the 60,000 ms bound takes 3000 steps. The upper limit leaves 1000 ms, or 50
// steps, for the upload key call and rounding.
TEST_F(StaffAttendanceRecordingTest, AStalledUploadEndsAtItsBoundAsAConnectionError) {
  storage.setPutFault({.stall = true});
  StaffRepository repository;
  const qint64 started = clock.monotonicMs();
  EXPECT_EQ(record(repository, true, StaffPhoto{std::nullopt, jpeg(7)}), (Json{{"error", "CONNECTION_ERROR"}}));
  const qint64 took = clock.monotonicMs() - started;
  EXPECT_GE(took, 60'000);
  EXPECT_LT(took, 61'000);
  EXPECT_TRUE(posted("/staffCheckin").empty()) << "nothing recorded without the photo";
  storage.clearFaults();
}

}  // namespace
}  // namespace zelmora::testing
