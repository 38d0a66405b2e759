#include "utils/sales_report_time.h"

#include <gtest/gtest.h>

using namespace zelmora;

TEST(SalesReportTime, ReadsTheInstantInTheVenueZone) {
  struct Case {
    DateTime instant;
    std::optional<QString> zone;
    DateTime wallClock;  // its fields
  };
  const Case cases[] = {
      {DateTime::utc(2024, 3, 5, 21, 30), QStringLiteral("Europe/Moscow"), DateTime::utc(2024, 3, 6, 0, 30)},
      {DateTime::utc(2024, 3, 5, 21, 30), QStringLiteral("America/New_York"), DateTime::utc(2024, 3, 5, 16, 30)},
      // Summer time: New York is four hours behind from the second Sunday of March.
      {DateTime::utc(2024, 3, 10, 12, 0), QStringLiteral("America/New_York"), DateTime::utc(2024, 3, 10, 8, 0)},
      {DateTime::utc(2024, 3, 5, 21, 30), QStringLiteral("Asia/Kolkata"), DateTime::utc(2024, 3, 6, 3, 0)},
      {DateTime::utc(2024, 3, 5, 21, 30, 15, 250), std::nullopt, DateTime::utc(2024, 3, 5, 21, 30, 15, 250)},
      {DateTime::utc(2024, 3, 5, 21, 30), QString(), DateTime::utc(2024, 3, 5, 21, 30)},
      {DateTime::utc(2024, 3, 5, 21, 30), QStringLiteral("Mars/Olympus_Mons"), DateTime::utc(2024, 3, 5, 21, 30)},
  };
  for (const Case& c : cases) {
    const DateTime got = salesReportTime(c.instant, c.zone);
    EXPECT_TRUE(got.isUtc());
    EXPECT_EQ(got.toText(), c.wallClock.toText()) << (c.zone ? c.zone->toStdString() : "none");
  }
  // A local value is the same instant as its UTC form.
  EXPECT_EQ(salesReportTime(DateTime::utc(2024, 3, 5, 21, 30).toLocal(), QStringLiteral("Europe/Moscow")).toText(),
            DateTime::utc(2024, 3, 6, 0, 30).toText());
}

// A venue's days run from its midnight to the next one, whatever the
// terminal's zone: 23 or 25 hours when the clocks change.
TEST(SalesReportTime, VenueDaysAndInstantsOfItsWallClock) {
  struct Case {
    DateTime instant;
    const char* zone;
    int days;
    DateTime dayStart;
  };
  const Case cases[] = {
      {DateTime::utc(2024, 3, 5, 20, 30), "Europe/Moscow", 0, DateTime::utc(2024, 3, 4, 21, 0)},
      {DateTime::utc(2024, 3, 5, 21, 30), "Europe/Moscow", 0, DateTime::utc(2024, 3, 5, 21, 0)},
      {DateTime::utc(2024, 3, 5, 20, 30), "Europe/Moscow", 1, DateTime::utc(2024, 3, 5, 21, 0)},
      {DateTime::utc(2024, 3, 5, 20, 30), "Europe/Moscow", -1, DateTime::utc(2024, 3, 3, 21, 0)},
      // Berlin sets its clocks forward on 31 March and back on 27 October 2024.
      {DateTime::utc(2024, 3, 31, 12, 0), "Europe/Berlin", 0, DateTime::utc(2024, 3, 30, 23, 0)},
      {DateTime::utc(2024, 3, 31, 12, 0), "Europe/Berlin", 1, DateTime::utc(2024, 3, 31, 22, 0)},
      {DateTime::utc(2024, 10, 27, 12, 0), "Europe/Berlin", 0, DateTime::utc(2024, 10, 26, 22, 0)},
      {DateTime::utc(2024, 10, 27, 12, 0), "Europe/Berlin", 1, DateTime::utc(2024, 10, 27, 23, 0)},
      // Santiago skips its midnight on 8 September 2024: the day starts at 01:00.
      {DateTime::utc(2024, 9, 8, 12, 0), "America/Santiago", 0, DateTime::utc(2024, 9, 8, 4, 0)},
      {DateTime::utc(2024, 3, 5, 20, 30), "", 1, DateTime::utc(2024, 3, 6, 0, 0)},
      {DateTime::utc(2024, 3, 5, 20, 30), "Mars/Olympus_Mons", 0, DateTime::utc(2024, 3, 5, 0, 0)},
  };
  for (const Case& c : cases) {
    const DateTime got = venueDayStart(c.instant, QString::fromLatin1(c.zone), c.days);
    EXPECT_EQ(got.toText(), c.dayStart.toText()) << c.zone << " " << c.instant.toText().toStdString() << " " << c.days;
  }
  const auto berlin = QStringLiteral("Europe/Berlin");
  EXPECT_EQ((venueDayStart(DateTime::utc(2024, 3, 31, 12, 0), berlin, 1).millisecondsSinceEpoch() -
             venueDayStart(DateTime::utc(2024, 3, 31, 12, 0), berlin).millisecondsSinceEpoch()) / 3600000,
            23);

  // Back from the wall clock: a doubled hour is its first instant, a skipped one lands after the change.
  struct Back {
    DateTime wall;
    const char* zone;
    DateTime instant;
  };
  const Back backs[] = {
      {DateTime::utc(2024, 3, 6, 0, 30), "Europe/Moscow", DateTime::utc(2024, 3, 5, 21, 30)},
      {DateTime::utc(2024, 10, 27, 2, 30), "Europe/Berlin", DateTime::utc(2024, 10, 27, 0, 30)},
      {DateTime::utc(2024, 3, 31, 2, 30), "Europe/Berlin", DateTime::utc(2024, 3, 31, 1, 30)},
      {DateTime::utc(2024, 3, 31, 12, 0, 5, 250), "Europe/Berlin", DateTime::utc(2024, 3, 31, 10, 0, 5, 250)},
      {DateTime::utc(2024, 3, 6, 0, 30), "", DateTime::utc(2024, 3, 6, 0, 30)},
  };
  for (const Back& b : backs) {
    EXPECT_EQ(venueInstant(b.wall, QString::fromLatin1(b.zone)).toText(), b.instant.toText()) << b.zone;
    if (b.wall.toText() != salesReportTime(b.instant, QString::fromLatin1(b.zone)).toText()) continue;  // the skipped hour
    EXPECT_EQ(salesReportTime(venueInstant(b.wall, QString::fromLatin1(b.zone)), QString::fromLatin1(b.zone)).toText(),
              b.wall.toText());
  }
}
