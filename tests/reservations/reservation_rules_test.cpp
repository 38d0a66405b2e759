/*
 * Checks the rules that decide whether a reservation is due, with the current time and the venue's
 * zone passed in so that results do not depend on when or where the tests run. A helper builds
 * records through the JSON reader, and a guard object changes the process's time zone for the
 * length of one test. The first test covers dates and instants around the venue's midnight; the
 * second covers status, linked check and type at midday.
 */
#include "services/reservations/reservation_rules.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/reservation.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace zelmora;
using namespace zelmora::sales;
using namespace zelmora::reservations;

namespace {

const QString moscow = QStringLiteral("Europe/Moscow");

std::shared_ptr<Reservation> reservationAt(const DateTime& start, std::optional<DateTime> end, const char* status,
                                           const char* type = "reservation", const char* check = nullptr) {
  // Organization and start are always set because fromJson refuses a record without them.
  Json j = Json::object();
  j["organizationId"] = "org";
  j["type"] = type;
  j["status"] = status;
  // Times are written as UTC text, so the instant read back does not depend on the machine's zone.
  j["startDateTime"] = u8(start.toUtc().toIso8601());
  j["endDateTime"] = end ? Json(u8(end->toUtc().toIso8601())) : Json(nullptr);
  j["checkTechnicalName"] = check ? Json(check) : Json(nullptr);
  return Reservation::fromJson(j, QStringLiteral("r1"));
}

// The machine's zone for one test: a terminal far from its venue.
class MachineZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. TZ
  // belongs to the whole process, so two of these must not overlap on different threads.
  explicit MachineZone(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old) _old = old;
    _had = old != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  // An unset TZ is not the same as an empty one, so _had decides between restoring and removing
  // it. tzset makes the C library take up the change.
  ~MachineZone() {
    if (_had) setenv("TZ", _old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string _old;
  bool _had = false;
};

}  // namespace

// "Today" is the venue's date and "started"/"ended" compare instants, on a
// terminal whose own zone is far from the venue's.
TEST(ReservationTimeRules, TodayIsTheVenuesAndInstantsCompareWithTheRealNow) {
  const MachineZone zone("Pacific/Kiritimati");  // UTC+14
  // 21:00 UTC on 5 March is midnight of 6 March in Moscow.
  const DateTime now = DateTime::utc(2024, 3, 5, 21, 0);
  struct Case {
    DateTime start;
    std::optional<DateTime> end;
    bool startsToday, started, notEnded, due;
    const char* what;
  };
  // The second case separates the zones: 20:50 UTC is already 6 March on the machine but still 5
  // March in Moscow. Without an end, hasNotEnded is false, which keeps a plain reservation from
  // being due.
  const Case cases[] = {
      {DateTime::utc(2024, 3, 5, 22, 30), DateTime::utc(2024, 3, 6, 0, 0), true, false, true, false,
       "01:30 Moscow today, though the 5th in UTC"},
      {DateTime::utc(2024, 3, 5, 20, 50), DateTime::utc(2024, 3, 5, 22, 0), false, true, true, false,
       "23:50 Moscow yesterday: running, not today's"},
      {DateTime::utc(2024, 3, 5, 21, 0), DateTime::utc(2024, 3, 5, 22, 0), true, true, true, true,
       "starts this very moment"},
      {DateTime::utc(2024, 3, 6, 20, 59), std::nullopt, true, false, false, false,
       "23:59 Moscow, no end: never due"},
      {DateTime::utc(2024, 3, 6, 21, 0), DateTime::utc(2024, 3, 6, 22, 0), false, false, true, false,
       "tomorrow in Moscow"},
  };
  for (const Case& c : cases) {
    const auto r = reservationAt(c.start, c.end, "confirmed");
    EXPECT_EQ(startsToday(*r, now, moscow), c.startsToday) << c.what;
    EXPECT_EQ(hasStarted(*r, now), c.started) << c.what;
    EXPECT_EQ(hasNotEnded(*r, now), c.notEnded) << c.what;
    EXPECT_EQ(reservationIsDue(*r, now, moscow), c.due) << c.what;
    // The same instants read as local values of the terminal change nothing.
    EXPECT_EQ(reservationIsDue(*r, now.toLocal(), moscow), c.due) << c.what;
  }
}

TEST(ReservationTimeRules, DueNeedsAWaitingReservationWithoutCheck) {
  // Midday UTC is 15:00 in Moscow, so ten minutes or an hour either way stays on the same venue
  // day and the date rule cannot decide these cases.
  const DateTime now = DateTime::utc(2024, 3, 5, 12, 0);
  const DateTime tenAgo = now.addMinutes(-10);
  const DateTime inAnHour = now.addMinutes(60);
  struct Case {
    std::shared_ptr<Reservation> r;
    bool due;
    const char* what;
  };
  // Orders follow a looser rule: one that started three days ago and has no end is still due,
  // while a plain reservation needs today's date and an end still ahead.
  const Case cases[] = {
      {reservationAt(tenAgo, inAnHour, "confirmed"), true, "confirmed, started ten minutes ago"},
      {reservationAt(tenAgo, inAnHour, "draft"), true, "draft"},
      {reservationAt(tenAgo, now.addMinutes(-1), "confirmed"), false, "after its end"},
      {reservationAt(tenAgo, inAnHour, "seated"), false, "seated"},
      {reservationAt(tenAgo, inAnHour, "confirmed", "reservation", "chk-1"), false, "has its check"},
      {reservationAt(now.addMinutes(10), inAnHour, "confirmed"), false, "not started"},
      {reservationAt(now.addSeconds(-3 * 86400), std::nullopt, "confirmed", "order"), true, "an order, any day"},
      {reservationAt(now.addMinutes(5), std::nullopt, "confirmed", "order"), false, "an order before its start"},
  };
  for (const Case& c : cases) EXPECT_EQ(reservationIsDue(*c.r, now, moscow), c.due) << c.what;
}
