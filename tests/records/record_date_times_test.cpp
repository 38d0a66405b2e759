// The date-times of the coupon, pending-operation and kitchen timing records:
// an impossible date fails the read, and every year the readers accept comes
// back unchanged from what they write.

#include "records/coupon.h"
#include "records/pending_operation.h"
#include "records/product_date_times_object.h"

#include "record_test_support.h"
#include "utils/clock.h"

#include <functional>

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::js;

namespace {

// One date field of one record. The seed is valid input into which a test writes its own date
// under key, and readAndWrite returns what the record writes after reading that input.
struct DateReader {
  const char* name;
  Json seed;
  const char* key;
  std::function<Json(const Json&)> readAndWrite;
};

std::vector<DateReader> dateReaders() {
  // The pending operation is generated rather than typed out, so its written form serves as the
  // seed. Two entries below share it, one for each of its date fields.
  const auto pending = PendingOperation::generateNewPendingOperationV3(
      QStringLiteral("12"), Number(0), QStringLiteral("demo_x"), js(R"({"checkTechnicalName":"demo_x"})"),
      QStringLiteral("T-1"), QStringLiteral("CREATE_NEW_CHECK"));
  const auto coupon = [](const Json& j) { return Coupon::fromJson(j, QStringLiteral("c1"))->toJson(); };
  const auto operation = [](const Json& j) { return PendingOperation::fromJson(j).toJson(); };
  const auto timing = [](const Json& j) { return ProductDateTimesObject::fromJson(j, QStringLiteral("k"))->toJson(); };
  const Json couponSeed = js(R"({"type":"fix_price","cloudPrefix":"p","validMinutes":60})");
  const Json timingSeed = js(R"({"name":"x","quantity":1})");
  return {
      {"coupon", couponSeed, "createdDateTime", coupon},
      {"pending operation", pending.toJson(), "executionDateTime", operation},
      {"pending operation", pending.toJson(), "localCreatedDateTime", operation},
      {"kitchen timing", timingSeed, "productPrintedDateTime", timing},
      {"kitchen timing", timingSeed, "productFinishedDateTime", timing},
  };
}

// Installs a clock stopped at 17:50 local time for each test. The clock is a member of the
// fixture, so it outlives the test body, and TearDown uninstalls it before it is destroyed.
class RecordDateTimes : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  void TearDown() override { setClock(nullptr); }
  FakeClock clock{DateTime::local(2024, 3, 5, 17, 50).microsecondsSinceEpoch()};
};

// A year as the readers' texts write it: four digits and a sign below 0, six
// with a sign beyond four.
std::string yearText(int year) {
  // For example, 999 gives 0999, -1 gives -0001, 10000 gives +010000 and -99999 gives -099999.
  const int width = year > 9999 || year < -9999 ? 6 : 4;
  const std::string digits = std::to_string(year < 0 ? -year : year);
  const std::string padded = std::string(std::size_t(std::max(0, width - int(digits.size()))), '0') + digits;
  return (year < 0 ? "-" : year > 9999 ? "+" : "") + padded;
}

}  // namespace

TEST_F(RecordDateTimes, ImpossibleDatesFailTheRead) {
  // Every entry has a field out of range, such as month 26, February 30, hour 24 or minute 61.
  // They must be refused, not rolled over into a neighboring date.
  const char* dates[] = {"-004031-26-42T04:31:64.650150Z", "2024-02-30 12:00:00.000", "2024-03-05T24:00:00Z",
                         "2024-03-05 12:61:00.000", "2024-13-05T12:00:00"};
  for (const DateReader& r : dateReaders()) {
    for (const char* date : dates) {
      SCOPED_TRACE(std::string(r.name) + " " + r.key + " " + date);
      Json j = r.seed;
      j[r.key] = date;
      EXPECT_THROW(r.readAndWrite(j), JsonReadError);
    }
  }
}

TEST_F(RecordDateTimes, EveryAcceptedYearComesBackAsWritten) {
  // The years sit on both sides of each change in the text form: the sign at 0, the padding below
  // 1000, and the step from four to six digits at 10000.
  const int years[] = {-99999, -10000, -4031, -1, 0, 1, 999, 2024, 9999, 10000, 99999};
  for (const DateReader& r : dateReaders()) {
    for (const int year : years) {
      for (const char* zone : {"Z", ""}) {
        // A day in mid-February keeps the year the same when the time is moved between UTC and
        // local time. With an empty zone the text is taken as local.
        const std::string date = yearText(year) + "-02-12T04:31:54.650150" + zone;
        SCOPED_TRACE(std::string(r.name) + " " + r.key + " " + date);
        Json j = r.seed;
        j[r.key] = date;
        const Json once = r.readAndWrite(j);
        // The first pass may change the notation, but reading and writing that result again must
        // leave it unchanged.
        const Json twice = r.readAndWrite(once);
        ASSERT_TRUE(once[r.key].is_string());
        EXPECT_EQ(once[r.key], twice[r.key]);
        const auto read = DateTime::tryParse(QString::fromStdString(date));
        const auto written = DateTime::tryParse(QString::fromStdString(once[r.key].get<std::string>()));
        // Both values are dereferenced below, so a failed parse has to stop the test here.
        ASSERT_TRUE(read && written);
        // The coupon writes its wall-clock digits without a zone: the same instant in local time.
        EXPECT_EQ(written->microsecondsSinceEpoch(), read->microsecondsSinceEpoch());
        EXPECT_EQ(written->year(), read->year());
      }
    }
  }
}
