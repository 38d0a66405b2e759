#include "utils/date_time.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

namespace zelmora {
namespace {

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// Microseconds since the epoch of normalised fields, either as UTC fields or as
// local wall-clock fields.
qint64 fromFields(bool isUtc, qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                  qint64 ms, qint64 us) {
  const qint64 monthIndex = month - 1;
  const QDate first(int(year + floorDiv(monthIndex, 12)), int(floorMod(monthIndex, 12)) + 1, 1);
  const qint64 timeUs = ((hour * 60 + minute) * 60 + second) * 1000000 + ms * 1000 + us;
  const qint64 dayUs = qint64(86400) * 1000000;
  const QDate date = first.addDays(day - 1 + floorDiv(timeUs, dayUs));
  const qint64 rest = floorMod(timeUs, dayUs);
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(rest / 1000));
  const QDateTime dt = isUtc ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time, Qt::LocalTime);
  return dt.toMSecsSinceEpoch() * 1000 + rest % 1000;
}

QString pad(qint64 n, int width) {
  QString s = QString::number(n < 0 ? -n : n).rightJustified(width, u'0');
  return n < 0 ? u'-' + s : s;
}

QString yearText(int y, bool iso) {
  if (iso && (y < -9999 || y > 9999)) return (y < 0 ? u'-' : u'+') + QString::number(y < 0 ? -y : y).rightJustified(6, u'0');
  if (y >= 1000 || y <= -1000) return QString::number(y);
  return pad(y, 4);
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, bool isUtc) {
  DateTime d;
  d._us = us;
  d._utc = isUtc;
  return d;
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 ms, bool isUtc) { return fromMicrosecondsSinceEpoch(ms * 1000, isUtc); }

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
  return fromMicrosecondsSinceEpoch(fromFields(false, year, month, day, hour, minute, second, millisecond, microsecond),
                                    false);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
  return fromMicrosecondsSinceEpoch(fromFields(true, year, month, day, hour, minute, second, millisecond, microsecond),
                                    true);
}

qint64 DateTime::millisecondsSinceEpoch() const { return floorDiv(_us, 1000); }

DateTime::Fields DateTime::fields() const {
  const qint64 ms = floorDiv(_us, 1000);
  const QDateTime dt = _utc ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
  const QDate d = dt.date();
  const QTime t = dt.time();
  return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), int(floorMod(_us, 1000)),
          d.dayOfWeek()};
}

int DateTime::year() const { return fields().year; }
int DateTime::month() const { return fields().month; }
int DateTime::day() const { return fields().day; }
int DateTime::hour() const { return fields().hour; }
int DateTime::minute() const { return fields().minute; }
int DateTime::second() const { return fields().second; }
int DateTime::millisecond() const { return fields().millisecond; }
int DateTime::microsecond() const { return fields().microsecond; }
int DateTime::weekday() const { return fields().weekday; }

int DateTime::offsetFromUtcSeconds() const {
  if (_utc) return 0;
  return QDateTime::fromMSecsSinceEpoch(floorDiv(_us, 1000), Qt::LocalTime).offsetFromUtc();
}

QString DateTime::format(QChar separator) const {
  const Fields f = fields();
  QString s = yearText(f.year, separator == u'T') + u'-' + pad(f.month, 2) + u'-' + pad(f.day, 2) + separator +
              pad(f.hour, 2) + u':' + pad(f.minute, 2) + u':' + pad(f.second, 2) + u'.' + pad(f.millisecond, 3);
  if (f.microsecond != 0) s += pad(f.microsecond, 3);
  if (_utc) s += u'Z';
  return s;
}

QString DateTime::toText() const { return format(u' '); }
QString DateTime::toIso8601() const { return format(u'T'); }

std::optional<DateTime> DateTime::tryParse(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  auto num = [&](int i) { return m.captured(i).isEmpty() ? 0 : m.captured(i).toLongLong(); };
  const qint64 year = num(1);
  const qint64 month = num(2);
  const qint64 day = num(3);
  const qint64 hour = num(4);
  const qint64 minute = num(5);
  const qint64 second = num(6);
  qint64 fraction = 0;
  const QString frac = m.captured(7);
  for (int i = 0; i < 6; ++i) {
    fraction = fraction * 10 + (i < frac.size() ? frac[i].unicode() - u'0' : 0);
  }
  const bool hasZone = !m.captured(8).isEmpty();
  if (!hasZone) {
    return fromMicrosecondsSinceEpoch(fromFields(false, year, month, day, hour, minute, second, 0, fraction), false);
  }
  qint64 us = fromFields(true, year, month, day, hour, minute, second, 0, fraction);
  if (!m.captured(9).isEmpty()) {
    const qint64 offsetMinutes = num(10) * 60 + num(11);
    us -= (m.captured(9) == u"-" ? -offsetMinutes : offsetMinutes) * 60 * 1000000;
  }
  return fromMicrosecondsSinceEpoch(us, true);
}

}  // namespace zelmora
