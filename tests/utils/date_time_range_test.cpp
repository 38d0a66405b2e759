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
  EXPECT_EQ(DateTime::tryParse("-99999-01-01T00:00:00Z")->microsecondsSinceEpoch(),
            DateTime::minMicrosecondsSinceEpoch);
}

TEST(DateTimeRange, MillisecondsAndFieldsBeyondTheRangeFail) {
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
  EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(-1, true).toIso8601(), "1969-12-31T23:59:59.999Z");

  EXPECT_THROW(DateTime::utc(300000), std::out_of_range);
  EXPECT_THROW(DateTime::local(2024, 1, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
               std::out_of_range);
  EXPECT_EQ(DateTime::utc(2024, 14, 1).toIso8601(), "2025-02-01T00:00:00.000Z");  // still normalised
}

TEST(DateTimeRange, ArithmeticStopsAtTheEnds) {
  const DateTime top = DateTime::fromMicrosecondsSinceEpoch(DateTime::maxMicrosecondsSinceEpoch, true);
  const DateTime bottom = DateTime::fromMicrosecondsSinceEpoch(DateTime::minMicrosecondsSinceEpoch, true);
  EXPECT_EQ(top.addMinutes(std::numeric_limits<qint64>::max()), top);
  EXPECT_EQ(top.addMicroseconds(1), top);
  EXPECT_EQ(bottom.addSeconds(std::numeric_limits<qint64>::min()), bottom);
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::max()), top);
  EXPECT_GT(top.differenceUs(bottom), 0);  // fits
}
