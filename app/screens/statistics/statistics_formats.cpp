/*
 * Reads figures out of the loosely typed statistics map and turns them into the dashboard's texts.
 * figureAt walks the map and answers a shared null when a step is missing. The formatters accept
 * that null and give a zero text, no change or the fallback day, so callers can format a figure
 * without first checking that it exists.
 */
#include "screens/statistics/statistics_formats.h"

#include "components/account_currency.h"
#include "components/theme.h"
#include "utils/money.h"

#include <QDate>

namespace zelmora::ui::statistics {

namespace {
// figureAt returns a reference, so its missing case needs an object that outlives the call.
const Json nullFigure;
}

const Json& figureAt(const Json& map, std::initializer_list<const char*> path) {
  const Json* at = &map;
  for (const char* key : path) {
    if (!at->is_object()) return nullFigure;
    const auto it = at->find(key);
    if (it == at->end()) return nullFigure;
    // Points into the caller's map, so the result must not be used after that map is changed or
    // destroyed.
    at = &*it;
  }
  return *at;
}

double figureNumber(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

QString moneyText(const Json& value, QStringView currencyCode) {
  return ruWholeMoneyText(figureNumber(value), currencyCode);
}

QString countText(const Json& value) {
  if (value.is_number_integer()) return QString::fromStdString(value.dump());
  // The shortest form that reads back, with a decimal point and at least one decimal.
  if (value.is_number_float()) return QString::fromStdString(value.dump());
  return QStringLiteral("0");
}

std::optional<TodayChange> todayChange(const Json& value, int rangeMode) {
  if (rangeMode != 0) return std::nullopt;
  const double change = figureNumber(value);
  if (change == 0) return std::nullopt;
  // The sign comes from the unrounded change and the digits from here: 12.5 gives "  +13%". A
  // change without a rounded value shows as 0.
  const qint64 rounded = money::roundHalfAwayFromZero(change).value_or(0);
  if (change > 0) return TodayChange{QStringLiteral("  +%1%").arg(rounded), theme::green};
  // -0.3 rounds to 0 and still reads as a fall.
  return TodayChange{QStringLiteral(" -%1%").arg(rounded < 0 ? -rounded : rounded), theme::red};
}

QString periodLine(const Json& statistics, const DateTime& rangeStart, const DateTime& rangeEnd, const QLocale& locale) {
  auto dayOf = [&](const char* key, const DateTime& fallback) {
    const Json& text = figureAt(statistics, {key});
    if (text.is_string()) {
      // A date text that does not parse falls through to the range's day.
      if (const auto parsed = DateTime::tryParse(QString::fromStdString(text.get<std::string>())))
        return QDate(parsed->year(), parsed->month(), parsed->day());
    }
    return QDate(fallback.year(), fallback.month(), fallback.day());
  };
  const QDate start = dayOf("periodStartDate", rangeStart);
  const QDate end = dayOf("periodEndDate", rangeEnd);
  auto written = [&](const QDate& day) { return locale.toString(day, QStringLiteral("ddd, d MMMM")).toUpper(); };
  if (start == end) return written(start);
  return written(start) + QStringLiteral(" - ") + written(end);
}

}  // namespace zelmora::ui::statistics
