#include "utils/sales_report_time.h"

#include <QDateTime>
#include <QTimeZone>

namespace zelmora {

DateTime salesReportTime(const DateTime& instant, const std::optional<QString>& timeZone) {
  if (!timeZone || timeZone->trimmed().isEmpty()) return instant.toUtc();
  const QTimeZone zone(timeZone->trimmed().toUtf8());
  if (!zone.isValid()) return instant.toUtc();
  const qint64 ms = instant.millisecondsSinceEpoch();
  const qint64 offsetSeconds = QDateTime::fromMSecsSinceEpoch(ms, zone).offsetFromUtc();
  // The instant moved by the zone's offset at that instant: its UTC fields are the wall clock.
  return instant.toUtc().addSeconds(offsetSeconds);
}

}  // namespace zelmora
