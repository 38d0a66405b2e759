#include "utils/sales_report_time.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace zelmora {

namespace {

// The zone of that name, read from the database once per thread: reports
// convert every check's time. None for an absent, empty or unknown name.
const QTimeZone* venueZone(const std::optional<QString>& timeZone) {
  if (!timeZone || timeZone->trimmed().isEmpty()) return nullptr;
  thread_local QHash<QString, QTimeZone> zones;
  const QString name = timeZone->trimmed();
  auto it = zones.find(name);
  if (it == zones.end()) {
    if (zones.size() >= 64) zones.clear();
    it = zones.insert(name, QTimeZone(name.toUtf8()));
  }
  return it.value().isValid() ? &it.value() : nullptr;
}

qint64 offsetMsAt(const QTimeZone& zone, qint64 ms) {
  return qint64(QDateTime::fromMSecsSinceEpoch(ms, zone).offsetFromUtc()) * 1000;
}

}  // namespace

DateTime salesReportTime(const DateTime& instant, const std::optional<QString>& timeZone) {
  const QTimeZone* zone = venueZone(timeZone);
  if (!zone) return instant.toUtc();
  // The instant moved by the zone's offset at that instant: its UTC fields are the wall clock.
  return instant.toUtc().addMicroseconds(offsetMsAt(*zone, instant.millisecondsSinceEpoch()) * 1000);
}

DateTime venueInstant(const DateTime& wallClock, const std::optional<QString>& timeZone) {
  const DateTime wall = wallClock.toUtc();
  const QTimeZone* zone = venueZone(timeZone);
  if (!zone) return wall;
  const qint64 ms = wall.millisecondsSinceEpoch();
  // No zone changes its offset twice within two days: the offsets a day
  // before and after are the only ones this wall clock can have.
  const qint64 before = offsetMsAt(*zone, ms - 86400000);
  const qint64 after = offsetMsAt(*zone, ms + 86400000);
  const qint64 sub = wall.microsecondsSinceEpoch() - ms * 1000;
  std::optional<qint64> found;
  for (const qint64 offset : {before, after}) {
    const qint64 candidate = ms - offset;
    if (offsetMsAt(*zone, candidate) == offset && (!found || candidate < *found)) found = candidate;
  }
  return DateTime::fromMicrosecondsSinceEpoch(found.value_or(ms - before) * 1000 + sub, true);
}

DateTime venueDayStart(const DateTime& instant, const std::optional<QString>& timeZone, int days) {
  const DateTime wall = salesReportTime(instant, timeZone);
  const QDate date = QDate(wall.year(), wall.month(), wall.day()).addDays(days);
  return venueInstant(DateTime::utc(date.year(), date.month(), date.day()), timeZone);
}

}  // namespace zelmora
