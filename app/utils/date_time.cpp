/*
 * Converts between calendar fields, text and a count of microseconds since the epoch, with a flag
 * telling whether the fields are read in UTC or in local time. Fields and parsed text share one
 * conversion, fromFields, which carries overflowing fields over and refuses results outside the
 * range; the parser rejects such fields before it gets there. The way back runs through fields(),
 * on which the getters and the text output are built. Adding time clamps at the limits, while
 * building from fields throws and the try functions return nothing.
 */
#include "utils/date_time.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <stdexcept>

namespace zelmora {
namespace {

// Sums of fields and products of counts are taken in 128 bits, then checked.
__extension__ typedef __int128 Wide;

// Rounds towards minus infinity, where C++ division truncates towards zero: floorDiv(-1, 1000) is
// -1 and floorMod(-1, 1000) is 999. Instants before 1970 thus split into a whole part and a rest
// that is not negative. The divisor must not be 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

qint64 clampToRange(Wide us) {
  if (us < DateTime::minMicrosecondsSinceEpoch) return DateTime::minMicrosecondsSinceEpoch;
  if (us > DateTime::maxMicrosecondsSinceEpoch) return DateTime::maxMicrosecondsSinceEpoch;
  return qint64(us);
}

bool inRange(Wide us) {
  return us >= DateTime::minMicrosecondsSinceEpoch && us <= DateTime::maxMicrosecondsSinceEpoch;
}

// Days from 1970-01-01 to a proleptic Gregorian date (astronomical years).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // lets one formula give the days before each month.
  y -= m <= 2;
  const qint64 era = floorDiv(y, 400);
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // For 1970-01-01 itself, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Microseconds since the epoch of normalised fields, either as UTC fields or as
// local wall-clock fields; nullopt beyond the range. Every field may be any
// int, so the sums are taken in 128 bits.
std::optional<qint64> fromFields(bool isUtc, qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                 qint64 second, qint64 ms, qint64 us) {
  // Months outside 1 to 12 carry into the year: month 14 of 2023 has index 13 and becomes February
  // 2024, and month 0 becomes December of the year before.
  const qint64 monthIndex = month - 1;
  const qint64 y = year + floorDiv(monthIndex, 12);
  // Well outside the range whatever the other fields add (each at most about 2^31 units).
  if (y < -400000 || y > 400000) return std::nullopt;
  constexpr Wide minuteUs = 60000000;
  constexpr Wide dayUs = Wide(86400) * 1000000;
  // Only the first of the month goes through the calendar formula; the days are added as a plain
  // count, so April 31 becomes May 1 and day 0 the last day of the previous month.
  const Wide total = Wide(daysFromCivil(y, floorMod(monthIndex, 12) + 1, 1) + (day - 1)) * dayUs +
                         Wide(hour) * 60 * minuteUs + Wide(minute) * minuteUs + Wide(second) * 1000000 +
                         Wide(ms) * 1000 + us;
  // The local offset is at most a day either way.
  if (total < Wide(DateTime::minMicrosecondsSinceEpoch) - dayUs ||
      total > Wide(DateTime::maxMicrosecondsSinceEpoch) + dayUs) {
    return std::nullopt;
  }
  if (isUtc) {
    if (!inRange(total)) return std::nullopt;
    return qint64(total);
  }
  const qint64 wall = qint64(total);
  const qint64 days = floorDiv(wall, qint64(dayUs));
  const qint64 rest = floorMod(wall, qint64(dayUs));
  // Julian day 2440588 is 1970-01-01.
  const QDate date = QDate::fromJulianDay(days + 2440588);
  // QTime counts whole milliseconds, so the microseconds below that are cut here and added back
  // after the zone conversion.
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(rest / 1000));
  const Wide result = Wide(QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch()) * 1000 + rest % 1000;
  // Checked again because the zone offset may have moved the instant across a limit.
  if (!inRange(result)) return std::nullopt;
  return qint64(result);
}

DateTime fieldsOrThrow(bool isUtc, int year, int month, int day, int hour, int minute, int second, int ms, int us) {
  const auto v = fromFields(isUtc, year, month, day, hour, minute, second, ms, us);
  if (!v) throw std::out_of_range("date-time out of range");
  return DateTime::fromMicrosecondsSinceEpoch(*v, isUtc);
}

bool isLeapYear(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table and must be 1 to 12; tryParse tests it before calling.
int daysInMonth(qint64 y, qint64 m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// The sign is not part of the width: pad(-5, 4) gives "-0005".
QString pad(qint64 n, int width) {
  QString s = QString::number(n < 0 ? -n : n).rightJustified(width, u'0');
  return n < 0 ? u'-' + s : s;
}

// Year 12345 is "+012345" in ISO text and "12345" otherwise; year 33 is "0033" in both.
QString yearText(int y, bool iso) {
  if (iso && (y < -9999 || y > 9999)) return (y < 0 ? u'-' : u'+') + QString::number(y < 0 ? -y : y).rightJustified(6, u'0');
  if (y >= 1000 || y <= -1000) return QString::number(y);
  return pad(y, 4);
}

}  // namespace

// A count beyond the range becomes the nearest limit without any error, so callers that must
// refuse it check beforehand, as tryFromMillisecondsSinceEpoch does.
DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, bool isUtc) {
  DateTime d;
  d._us = clampToRange(us);
  d._utc = isUtc;
  return d;
}

// The product can exceed 64 bits, so it is formed and checked in 128 before being narrowed.
std::optional<DateTime> DateTime::tryFromMillisecondsSinceEpoch(qint64 ms, bool isUtc) {
  const Wide us = Wide(ms) * 1000;
  if (!inRange(us)) return std::nullopt;
  return fromMicrosecondsSinceEpoch(qint64(us), isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 ms, bool isUtc) {
  const auto d = tryFromMillisecondsSinceEpoch(ms, isUtc);
  if (!d) throw std::out_of_range("date-time out of range");
  return *d;
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
  return fieldsOrThrow(false, year, month, day, hour, minute, second, millisecond, microsecond);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
  return fieldsOrThrow(true, year, month, day, hour, minute, second, millisecond, microsecond);
}

DateTime DateTime::addMicroseconds(qint64 us) const {
  return fromMicrosecondsSinceEpoch(clampToRange(Wide(_us) + us), _utc);
}

// Adds count units of unitUs microseconds: 3 units of 60000000 add three minutes. A product or sum
// too large ends at the limit instead of wrapping.
DateTime DateTime::addScaled(qint64 count, qint64 unitUs) const {
  return fromMicrosecondsSinceEpoch(clampToRange(Wide(_us) + Wide(count) * unitUs), _utc);
}

qint64 DateTime::millisecondsSinceEpoch() const { return floorDiv(_us, 1000); }

DateTime::Fields DateTime::fields() const {
  // Rounding down keeps the parts consistent before 1970: -1 µs gives millisecond -1 and
  // microsecond 999, which reads as 23:59:59.999999 UTC on the day before the epoch.
  const qint64 ms = floorDiv(_us, 1000);
  const QDateTime dt = _utc ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
  const QDate d = dt.date();
  const QTime t = dt.time();
  // QDate counts no year 0 (1 BC is -1); the fields, like the parser, count astronomically.
  const int year = d.year() < 0 ? d.year() + 1 : d.year();
  return {year, d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), int(floorMod(_us, 1000)),
          d.dayOfWeek()};
}

// Each getter converts the instant anew, including the zone lookup for local times; format()
// therefore calls fields() once and keeps the result.
int DateTime::year() const { return fields().year; }
int DateTime::month() const { return fields().month; }
int DateTime::day() const { return fields().day; }
int DateTime::hour() const { return fields().hour; }
int DateTime::minute() const { return fields().minute; }
int DateTime::second() const { return fields().second; }
int DateTime::millisecond() const { return fields().millisecond; }
int DateTime::microsecond() const { return fields().microsecond; }
int DateTime::weekday() const { return fields().weekday; }

// The offset in force at this instant, so a zone with summer time can give different values over
// the year.
int DateTime::offsetFromUtcSeconds() const {
  if (_utc) return 0;
  return QDateTime::fromMSecsSinceEpoch(floorDiv(_us, 1000), Qt::LocalTime).offsetFromUtc();
}

QString DateTime::format(QChar separator) const {
  const Fields f = fields();
  QString s = yearText(f.year, separator == u'T') + u'-' + pad(f.month, 2) + u'-' + pad(f.day, 2) + separator +
              pad(f.hour, 2) + u':' + pad(f.minute, 2) + u':' + pad(f.second, 2) + u'.' + pad(f.millisecond, 3);
  // Microseconds appear only when they are not 0: ".120" or ".120456".
  if (f.microsecond != 0) s += pad(f.microsecond, 3);
  // A local time carries no zone mark, so its text names another instant when read under a
  // different time zone.
  if (_utc) s += u'Z';
  return s;
}

QString DateTime::toText() const { return format(u' '); }
QString DateTime::toIso8601() const { return format(u'T'); }

// Takes a date alone or with a time after a space or T; the dashes and colons are optional. Groups
// 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 its sign, and 10 and
// 11 the offset's hours and minutes.
std::optional<DateTime> DateTime::tryParse(const QString& text) {
  // One per thread: queued operations are decoded on store threads too.
  thread_local const QRegularExpression re(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // Optional groups missing from the text come back empty and count as 0, so "2024-03-05 11" means
  // 11:00:00.
  auto num = [&](int i) { return m.captured(i).isEmpty() ? 0 : m.captured(i).toLongLong(); };
  const qint64 year = num(1);
  const qint64 month = num(2);
  const qint64 day = num(3);
  const qint64 hour = num(4);
  const qint64 minute = num(5);
  const qint64 second = num(6);
  qint64 fraction = 0;
  const QString frac = m.captured(7);
  // Takes exactly six digits, filling up with zeros or cutting without rounding: "12" gives 120000
  // and "1234567" gives 123456.
  for (int i = 0; i < 6; ++i) {
    fraction = fraction * 10 + (i < frac.size() ? frac[i].unicode() - u'0' : 0);
  }
  // A text names a real date and time: a field out of range (month 26, second 64) is
  // malformed, not a later date.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59 || num(10) > 23 || num(11) > 59) {
    return std::nullopt;
  }
  // With a zone the result is a UTC value; without one the fields are read as local time.
  const bool hasZone = !m.captured(8).isEmpty();
  if (!hasZone) {
    const auto us = fromFields(false, year, month, day, hour, minute, second, 0, fraction);
    if (!us) return std::nullopt;
    return fromMicrosecondsSinceEpoch(*us, false);
  }
  const auto fieldsUs = fromFields(true, year, month, day, hour, minute, second, 0, fraction);
  if (!fieldsUs) return std::nullopt;
  qint64 us = *fieldsUs;
  if (!m.captured(9).isEmpty()) {
    const qint64 offsetMinutes = num(10) * 60 + num(11);
    // Subtracting the offset gives UTC: 12:00+03:00 becomes 09:00Z, and 12:00-03:00 becomes
    // 15:00Z. The offset itself is not kept.
    const Wide shifted = Wide(us) - Wide(m.captured(9) == u"-" ? -offsetMinutes : offsetMinutes) * 60000000;
    if (!inRange(shifted)) return std::nullopt;
    us = qint64(shifted);
  }
  return fromMicrosecondsSinceEpoch(us, true);
}

}  // namespace zelmora
