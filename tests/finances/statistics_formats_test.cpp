// The sales dashboard's texts: money, counts, today's change and the period line.

#include "l10n/formatting_locale.h"
#include "screens/statistics/statistics_formats.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

namespace st = ui::statistics;

// Checks the dashboard's text functions with tables of raw JSON values and the exact strings
// expected for them. The values include nulls, strings and unreadable dates, because the functions
// take cloud JSON directly and must turn such input into a zero, no text or a fallback. Expected
// money is written with '_' and passed through this helper, so the no-break spaces stay visible in
// the tables.
QString nb(const char* text) { return QString::fromUtf8(text).replace(u'_', QChar(0x00A0)); }

// Halves round away from zero: 1234567.5 becomes 1 234 568 and -2500.5 becomes -2 501. A currency
// without a sign of its own here, such as CHF, shows its code, and anything but a number, even the
// string "12", counts as 0.
TEST(StatisticsFormats, MoneyInWholeUnitsWithRussianGroups) {
  struct Case {
    Json value;
    const char* code;
    const char* text;  // '_' is a no-break space
  } const cases[] = {
      {1234567.5, "RUB", "1_234_568 ₽"},
      {1500, "USD", "1_500 $"},
      {1500, "AED", "1_500 د.إ"},
      {1500, "CHF", "1_500 CHF"},
      {-2500.5, "RUB", "-2_501 ₽"},
      {999.49, "EUR", "999 €"},
      {0, "RUB", "0 ₽"},
      {nullptr, "RUB", "0 ₽"},
      {"12", "RUB", "0 ₽"},
  };
  for (const Case& c : cases) EXPECT_EQ(st::moneyText(c.value, QString::fromLatin1(c.code)), nb(c.text)) << c.value.dump();
}

// Counts are not rounded or regrouped: the integer 42 and the floating 42.0 keep different texts,
// so converting the value to double first would break the first case.
TEST(StatisticsFormats, CountsAsTheCloudGaveThem) {
  struct Case {
    Json value;
    const char* text;
  } const cases[] = {{42, "42"}, {2.5, "2.5"}, {42.0, "42.0"}, {0.1, "0.1"}, {nullptr, "0"}, {"7", "0"}};
  for (const Case& c : cases) EXPECT_EQ(st::countText(c.value), QString::fromLatin1(c.text)) << c.value.dump();
}

// Zero is tested before rounding and the sign comes from the unrounded value, so 0.3 gives "+0%"
// and -0.3 gives "-0%". A rise has two leading spaces, a fall one.
TEST(StatisticsFormats, TodayChangeOnlyForTodayAndNotZero) {
  struct Case {
    Json value;
    int mode;
    std::optional<const char*> text;
    QRgb colour;
  } const cases[] = {
      {12.4, 0, "  +12%", 0xFF24AC5C}, {-3.6, 0, " -4%", 0xFFFF3B30}, {0.3, 0, "  +0%", 0xFF24AC5C},
      {-0.3, 0, " -0%", 0xFFFF3B30},   {0, 0, std::nullopt, 0},       {nullptr, 0, std::nullopt, 0},
      {12.4, 1, std::nullopt, 0},      {12.4, 2, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto change = st::todayChange(c.value, c.mode);
    // Has to be an ASSERT: the text is dereferenced below whenever a change came back, so both
    // must be present or absent together.
    ASSERT_EQ(change.has_value(), c.text.has_value()) << c.value.dump() << " mode " << c.mode;
    if (!change) continue;
    EXPECT_EQ(change->text, QString::fromLatin1(*c.text));
    EXPECT_EQ(change->colour.rgba(), c.colour);
  }
}

TEST(StatisticsFormats, PeriodLineReadsTheMapsDatesAsWritten) {
  // Locales are passed explicitly, so weekday and month names don't depend on the machine running
  // the test.
  const QLocale ru(QLocale::Russian, QLocale::Russia);
  const QLocale en(QLocale::English, QLocale::UnitedKingdom);
  // Used when the map's dates can't be read. It spans several days, so a fallback shows up as "1
  // МАРТА - 5 МАРТА" and can't be mistaken for the one-day case.
  const DateTime rangeStart = DateTime::local(2024, 3, 1);
  const DateTime rangeEnd = DateTime::local(2024, 3, 5, 23, 59, 59);
  struct Case {
    const char* what;
    Json map;
    QLocale locale;
    const char* line;
  } const cases[] = {
      {"one day", Json{{"periodStartDate", "2024-03-05T00:00:00.000"}, {"periodEndDate", "2024-03-05T23:59:59.999"}}, ru,
       "ВТ, 5 МАРТА"},
      // A UTC date is read in its own fields: 23:30Z on the 4th stays the 4th.
      {"several days", Json{{"periodStartDate", "2024-03-04T23:30:00.000Z"}, {"periodEndDate", "2024-03-05T10:00:00Z"}}, ru,
       "ПН, 4 МАРТА - ВТ, 5 МАРТА"},
      {"english", Json{{"periodStartDate", "2024-03-05T00:00:00.000"}, {"periodEndDate", "2024-03-06T00:00:00.000"}}, en,
       "TUE, 5 MARCH - WED, 6 MARCH"},
      {"unreadable dates fall back to the range", Json{{"periodStartDate", "yesterday"}, {"periodEndDate", 5}}, ru,
       "ПТ, 1 МАРТА - ВТ, 5 МАРТА"},
      {"an empty map", Json::object(), ru, "ПТ, 1 МАРТА - ВТ, 5 МАРТА"},
  };
  // Converting 23:30Z to local time would, in zones east of UTC by half an hour or more, move the
  // start to the 5th and shrink that line to one day.
  for (const Case& c : cases) EXPECT_EQ(st::periodLine(c.map, rangeStart, rangeEnd, c.locale), QString::fromUtf8(c.line)) << c.what;
}

}  // namespace
}  // namespace zelmora::testing
