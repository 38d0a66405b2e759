#include "attendance/attendance_cloud_fixture.h"

#include "services/staff/staff_face_repository.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

namespace zelmora::testing {
namespace {

namespace at = standin::attendance;
using staff::StaffFaceRepository;

class StaffFaceRepositoryTest : public AttendanceCloudTest {
 protected:
  // Gives a null Json if the task never finishes, which differs from {"status": "unavailable"}, so
  // a hang can't pass for a handled failure.
  Json identify(StaffFaceRepository& repository, QByteArray bytes) {
    return driveOnFakeClock(clock, repository.identify(host(), std::move(bytes)), {.stepMs = 20}).value_or(Json());
  }
  QString host() { return mobile.host(); }
};

TEST_F(StaffFaceRepositoryTest, ThePictureGoesAsPaddedBase64AndAnAcceptedReplyComesBackWhole) {
  StaffFaceRepository repository;
  at::scriptIdentify({at::matchedReply("st-anna")});
  // Four bytes need padding; 0xFB 0xFF would turn into URL-safe letters if the wrong alphabet were used.
  const QByteArray bytes("\xFB\xFF\x00\x01", 4);
  EXPECT_EQ(identify(repository, bytes), at::matchedReply("st-anna"));
  const auto bodies = posted("/staffFaceIdentify");
  ASSERT_EQ(bodies.size(), 1u);
  // FB FF 00 gives the sextets 62, 63, 60, 0, which are "+/8A"; the single byte 01 gives 0 and 16,
  // "AQ", plus two padding signs. The explicit length of 4 keeps the zero byte from ending the
  // array after two bytes.
  EXPECT_EQ(bodies[0], (Json{{"image", "+/8AAQ=="}}));
}

TEST_F(StaffFaceRepositoryTest, EveryFailureOfTheCallIsUnavailable) {
  struct Case {
    const char* what;
    at::AttendanceFault fault;
    // Scripted even where the fault should win. In the stall case it is a full match, so waiting
    // for the late reply would return st-anna and fail the test.
    Json reply;
  };
  const Case cases[] = {
      {"HTTP 500", {.status = 500}, at::statusReply("unknown")},
      {"statusCode 403 under HTTP 200", {.statusCode = 403}, at::statusReply("unknown")},
      {"a reply that is no object", {}, Json::array({1, 2})},
      {"a stall beyond 5 s", {.delayMs = 6000}, at::matchedReply("st-anna")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    at::resetAttendance();
    at::setAttendanceFault(QStringLiteral("/staffFaceIdentify"), c.fault);
    at::scriptIdentify({c.reply});
    StaffFaceRepository repository;
    const qint64 before = clock.monotonicMs();
    EXPECT_EQ(identify(repository, jpeg(1)), (Json{{"status", "unavailable"}}));
    // The 500 ms above the bound leave room for 25 steps of 20 ms.
    EXPECT_LE(clock.monotonicMs() - before, 5500) << "bounded at 5 s";
  }
}

TEST_F(StaffFaceRepositoryTest, ANewIdentifyAbortsTheOneInFlightAndCloseAbortsTheLast) {
  at::setAttendanceFault(QStringLiteral("/staffFaceIdentify"), {.neverAnswer = true});
  StaffFaceRepository repository;
  auto first = std::make_shared<std::optional<Json>>();
  // The values the coroutine needs are parameters, not captures, so they live in its frame across
  // the co_await. The repository is passed by reference and must outlive the task; the shared
  // result stays valid for whichever side ends last.
  auto running = [](StaffFaceRepository& r, QString h, std::shared_ptr<std::optional<Json>> out) -> QCoro::Task<void> {
    QCoro::Task<Json> asking = r.identify(h, jpeg(1));
    out->emplace(co_await std::move(asking));
  };
  const qint64 started = clock.monotonicMs();
  QCoro::Task<void> firstRun = running(repository, host(), first);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return requests("/staffFaceIdentify") == 1; }, 1));
  at::setAttendanceFault(QStringLiteral("/staffFaceIdentify"), {});
  at::scriptIdentify({at::matchedReply("st-anna")});
  const Json second = identify(repository, jpeg(2));
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return first->has_value(); }, 1));
  EXPECT_EQ(**first, (Json{{"status", "unavailable"}})) << "the first was aborted";
  // "unavailable" is also what a timeout gives, so the elapsed time is what tells an abort from
  // the bound running out.
  EXPECT_LT(clock.monotonicMs() - started, StaffFaceRepository::identifyLimitMs) << "at once, not at its bound";
  EXPECT_EQ(second, at::matchedReply("st-anna"));

  at::setAttendanceFault(QStringLiteral("/staffFaceIdentify"), {.neverAnswer = true});
  auto third = std::make_shared<std::optional<Json>>();
  QCoro::Task<void> thirdRun = running(repository, host(), third);
  const qint64 closed = clock.monotonicMs();
  repository.close();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return third->has_value(); }, 1, std::chrono::seconds(5)));
  EXPECT_EQ(**third, (Json{{"status", "unavailable"}}));
  EXPECT_LT(clock.monotonicMs() - closed, StaffFaceRepository::identifyLimitMs);
}

// The task carries no value, so reaching its end under a refusal or a silent cloud is the whole
// check.
TEST_F(StaffFaceRepositoryTest, EnrolmentPostsKindAndIdAndSwallowsFailures) {
  EXPECT_TRUE(driveVoidOnFakeClock(clock, StaffFaceRepository::enroll(host(), QStringLiteral("checkout"), QStringLiteral("att-7"))));
  at::setAttendanceFault(QStringLiteral("/staffFaceEnroll"), {.status = 500});
  EXPECT_TRUE(driveVoidOnFakeClock(clock, StaffFaceRepository::enroll(host(), QStringLiteral("checkin"), QStringLiteral("att-8")),
                                   {.stepMs = 100}))
      << "a refusal ends quietly";
  at::setAttendanceFault(QStringLiteral("/staffFaceEnroll"), {.neverAnswer = true});
  EXPECT_TRUE(driveVoidOnFakeClock(clock, StaffFaceRepository::enroll(host(), QStringLiteral("checkin"), QStringLiteral("att-9")),
                                   {.stepMs = 200}))
      << "a silent cloud ends at the bound";
  const auto bodies = posted("/staffFaceEnroll");
  // A lower bound, as the test does not fix how often a failing call is sent. The first body comes
  // from the call made before a fault was set, so its place in the list is certain.
  ASSERT_GE(bodies.size(), 3u);
  EXPECT_EQ(bodies[0], (Json{{"kind", "checkout"}, {"attendanceId", "att-7"}}));
}

}  // namespace
}  // namespace zelmora::testing
