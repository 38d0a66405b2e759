#pragma once
// The texts of the sales dashboard: money in whole units with Russian digit
// groups and the account's currency sign, counts as the cloud gave them,
// today's change of revenue and the line of the period the figures cover.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <optional>

namespace zelmora::ui::statistics {

// The figure at `path` of the map ("statisticsForPeriod", "income", "cash"); null when missing.
const Json& figureAt(const Json& map, std::initializer_list<const char*> path);
// A number of the map; 0 when missing, null or not a number.
double figureNumber(const Json& value);

// 1234567.5 RUB reads "1 234 568 ₽" (no-break spaces between the groups).
QString moneyText(const Json& value, QStringView currencyCode);
// 42 reads "42"; 2.5 "2.5"; 42.0 given as a real "42.0"; anything else "0".
QString countText(const Json& value);

struct TodayChange {
  QString text;  // "  +12%" or " -4%"
  QColor colour;
};
// Today's change of revenue; none outside mode 0 (today), for a missing value or 0.
std::optional<TodayChange> todayChange(const Json& value, int rangeMode);

// The period line: the map's period dates read as they are written (no
// conversion to local time), else the range's; "EE, d MMMM" in `locale`,
// upper-cased; one date when both fall on the same day.
QString periodLine(const Json& statistics, const DateTime& rangeStart, const DateTime& rangeEnd, const QLocale& locale);

}  // namespace zelmora::ui::statistics
