/*
 * Converts between instants and a named zone's wall clock by adding or subtracting the zone's
 * offset in whole seconds. Zones are cached by name for the life of the process, and both
 * conversions take theirs from that cache.
 */
#include "utils/egais_date.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace zelmora::egais {

namespace {

// The zone of a name, looked up once per name.
const QTimeZone& _location(const QString& name) {
  // Unknown names are cached as UTC too. The returned reference points into the hash, where a
  // later insert may move the entry.
  static QHash<QString, QTimeZone> zones;
  const auto it = zones.constFind(name);
  if (it != zones.constEnd()) return *it;
  QTimeZone zone = name.isEmpty() ? QTimeZone::utc() : QTimeZone(name.toUtf8());
  if (!zone.isValid()) zone = QTimeZone::utc();
  return *zones.insert(name, zone);
}

qint64 offsetAt(const QTimeZone& zone, qint64 utcSeconds) {
  return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()));
}

}  // namespace

DateTime egaisWallTime(const DateTime& instant, const QString& zone) {
  // Division truncates toward zero, so a negative remainder takes one more off: -1 µs falls in
  // second -1, not 0.
  const qint64 seconds = instant.microsecondsSinceEpoch() / 1000000 -
                         (instant.microsecondsSinceEpoch() % 1000000 < 0 ? 1 : 0);
  const DateTime wall = DateTime::fromMicrosecondsSinceEpoch(
      (seconds + offsetAt(_location(zone), seconds)) * 1000000, true);
  return DateTime::local(wall.year(), wall.month(), wall.day(), wall.hour(), wall.minute(), wall.second());
}

DateTime egaisDateInstant(const DateTime& wall, const QString& zone) {
  const QTimeZone& z = _location(zone);
  // The wall fields counted as if they were UTC.
  const qint64 w = DateTime::utc(wall.year(), wall.month(), wall.day(), wall.hour(), wall.minute())
                       .microsecondsSinceEpoch() / 1000000;
  // Offsets a day to either side bracket a nearby change. With +1 h before, +2 h after and 02:30
  // skipped, neither candidate holds, so 01:30 UTC is chosen.
  const qint64 before = offsetAt(z, w - 86400);
  const qint64 after = offsetAt(z, w + 86400);
  const qint64 first = w - before;
  const qint64 second = w - after;
  qint64 chosen = first;
  const bool firstHolds = offsetAt(z, first) == before;
  const bool secondHolds = offsetAt(z, second) == after;
  if (firstHolds && secondHolds) chosen = std::min(first, second);
  else if (secondHolds) chosen = second;
  return DateTime::fromMicrosecondsSinceEpoch(chosen * 1000000, true);
}

}  // namespace zelmora::egais
