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
