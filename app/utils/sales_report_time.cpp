#include "utils/sales_report_time.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace zelmora {

DateTime salesReportTime(const DateTime& instant, const std::optional<QString>& timeZone) {
  if (!timeZone || timeZone->trimmed().isEmpty()) return instant.toUtc();
  // A zone is read from the database once per thread: reports convert every check's time.
  thread_local QHash<QString, QTimeZone> zones;
  const QString name = timeZone->trimmed();
  auto it = zones.find(name);
  if (it == zones.end()) {
    if (zones.size() >= 64) zones.clear();
    it = zones.insert(name, QTimeZone(name.toUtf8()));
  }
  const QTimeZone& zone = it.value();
  if (!zone.isValid()) return instant.toUtc();
  const qint64 ms = instant.millisecondsSinceEpoch();
  const qint64 offsetSeconds = QDateTime::fromMSecsSinceEpoch(ms, zone).offsetFromUtc();
  // The instant moved by the zone's offset at that instant: its UTC fields are the wall clock.
  return instant.toUtc().addSeconds(offsetSeconds);
}

}  // namespace zelmora
