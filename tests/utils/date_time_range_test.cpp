/*
 * Pins the limits of DateTime, from the start of year -99999 to the end of year 99999, and what
 * happens beyond them. Parsing yields an empty optional, building from milliseconds or fields
 * throws std::out_of_range or, in the try form, yields nothing, and arithmetic stops at the
 * nearest end. Texts must have each field in its own range, whereas the field constructors carry
 * an excess over into the next unit. The last test sends years across the whole range through both
 * text forms and back.
 */
#include "utils/date_time.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace zelmora;

TEST(DateTimeRange, TextsBeyondTheRangeAreRefused) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The range applies to the instant after the offset is taken off: 23:59:59-01:00 on the last day
  // is 00:59:59 UTC in year 100000, so it is refused. The local text of 99999-12-30 lies a day and
  // a half before the end, so no time zone can push it out.
  const Case cases[] = {
      {"300000-01-01T00:00:00Z", false},
      {"-300000-01-01T00:00:00Z", false},
      {"999999-12-31 23:59:59.999", false},
      {"+100000-01-01T00:00:00Z", false},
      {"99999-12-31T23:59:59-01:00", false},  // the offset pushes it past the end
      {"99999-12-31T23:59:59.999999Z", true},
      {"-99999-01-01T00:00:00Z", true},
      {"99999-12-30 12:00:00.000", true},
      {"2024-03-05 14:07:09.120", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = DateTime::tryParse(QString::fromLatin1(c.text));
    EXPECT_EQ(d.has_value(), c.accepted);
    if (d) {
      EXPECT_GE(d->microsecondsSinceEpoch(), DateTime::minMicrosecondsSinceEpoch);
      EXPECT_LE(d->microsecondsSinceEpoch(), DateTime::maxMicrosecondsSinceEpoch);
    }
  }
  EXPECT_EQ(DateTime::tryParse("99999-12-31T23:59:59.999999Z")->year(), 99999);
  // The first instant of year -99999 is the minimum itself, so the lower bound is inclusive.
  EXPECT_EQ(DateTime::tryParse("-99999-01-01T00:00:00Z")->microsecondsSinceEpoch(),
            DateTime::minMicrosecondsSinceEpoch);
}

TEST(DateTimeRange, MillisecondsAndFieldsBeyondTheRangeFail) {
  // The first two would overflow qint64 when multiplied by 1000, so the range has to be checked
  // before the conversion. The third is the smallest whole millisecond past the maximum.
  const qint64 extremes[] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                             DateTime::maxMicrosecondsSinceEpoch / 1000 + 1};
  for (const qint64 ms : extremes) {
    SCOPED_TRACE(ms);
    EXPECT_FALSE(DateTime::tryFromMillisecondsSinceEpoch(ms, true).has_value());
    EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(ms), std::out_of_range);
  }
  const auto ok = DateTime::tryFromMillisecondsSinceEpoch(1709636829120, true);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->toIso8601(), "2024-03-05T11:07:09.120Z");
  // Instants before the epoch must be split by rounding down: -1 ms is .999 of the previous
  // second. Division that truncates toward zero would give a wrong second and a negative fraction.
  EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(-1, true).toIso8601(), "1969-12-31T23:59:59.999Z");

  EXPECT_THROW(DateTime::utc(300000), std::out_of_range);
  // Hours alone at the int maximum come to about 245,000 years, so the sum of the fields has to be
  // formed in a wider type than int.
  EXPECT_THROW(DateTime::local(2024, 1, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
               std::out_of_range);
  EXPECT_EQ(DateTime::utc(2024, 14, 1).toIso8601(), "2025-02-01T00:00:00.000Z");  // still normalised
}

// Unlike the millisecond and field constructors, the add functions and fromMicrosecondsSinceEpoch
// clamp instead of throwing. The extreme minute and second counts would overflow if scaled to
// microseconds before being limited.
TEST(DateTimeRange, ArithmeticStopsAtTheEnds) {
  const DateTime top = DateTime::fromMicrosecondsSinceEpoch(DateTime::maxMicrosecondsSinceEpoch, true);
  const DateTime bottom = DateTime::fromMicrosecondsSinceEpoch(DateTime::minMicrosecondsSinceEpoch, true);
  EXPECT_EQ(top.addMinutes(std::numeric_limits<qint64>::max()), top);
  EXPECT_EQ(top.addMicroseconds(1), top);
  EXPECT_EQ(bottom.addSeconds(std::numeric_limits<qint64>::min()), bottom);
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::max()), top);
  // The whole span is about 200,000 years, or 6.3e18 microseconds, below the qint64 maximum of
  // about 9.2e18.
  EXPECT_GT(top.differenceUs(bottom), 0);  // fits
}

// A field out of its range is a malformed text, not a later date; the real
// edges of months (leap years counted astronomically: 0 and -400 are leap,
// -100 is not) are accepted.
TEST(DateTimeRange, TextsWithFieldsOutOfTheirRangeAreRefused) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"-004031-26-42T04:31:64.650150Z", false},
      {"2024-13-01T00:00:00Z", false},
      {"2024-00-10T00:00:00Z", false},
      {"2024-03-00 00:00:00.000", false},
      {"2024-04-31 00:00:00.000", false},
      {"2023-02-29 12:00:00.000", false},
      {"-0100-02-29T00:00:00Z", false},
      {"2024-03-05T24:00:00Z", false},
      {"2024-03-05T12:60:00Z", false},
      {"2024-03-05T12:00:60Z", false},
      {"2024-03-05T12:00:00+03:75", false},
      {"2024-03-05T12:00:00+24:00", false},
      {"2024-02-29T23:59:59.999999Z", true},
      {"0000-02-29T00:00:00Z", true},
      {"-0400-02-29T00:00:00Z", true},
      {"2024-12-31 23:59:59.999", true},
      {"2024-03-05T12:00:00-23:59", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateTime::tryParse(QString::fromLatin1(c.text)).has_value(), c.accepted);
  }
}

// Every year the parser takes comes back from both text forms with its fields,
// the years before 1 AD included.
TEST(DateTimeRange, EveryYearRoundTripsThroughItsTexts) {
  // The years sit on both sides of each change in digit count and sign, where padding and the
  // year's sign can go wrong in a text.
  const int years[] = {-99999, -10000, -4031, -1000, -999, -1, 0, 1, 999, 1000, 1969, 2024, 9999, 10000, 99999};
  for (const int year : years) {
    SCOPED_TRACE(year);
    for (const bool utc : {true, false}) {
      // Non-zero microseconds make the texts carry six fraction digits. The February date keeps
      // the local times of years -99999 and 99999 clear of the range ends, whatever the zone
      // offset.
      const DateTime d = utc ? DateTime::utc(year, 2, 12, 4, 31, 54, 650, 150)
                             : DateTime::local(year, 2, 12, 4, 31, 54, 650, 150);
      EXPECT_EQ(d.year(), year);
      EXPECT_EQ(d.month(), 2);
      EXPECT_EQ(d.day(), 12);
      for (const QString& text : {d.toText(), d.toIso8601()}) {
        SCOPED_TRACE(text.toStdString());
        const auto back = DateTime::tryParse(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, d);
        EXPECT_EQ(back->isUtc(), utc);
        // Comparing the texts again also checks the fields as written, beyond the equality of the
        // two values.
        EXPECT_EQ(back->toText(), d.toText());
      }
    }
  }
}
