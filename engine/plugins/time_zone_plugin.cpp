#include "engine/plugins/time_zone_plugin.h"

#include <QTimeZone>

namespace zelmora::engine {

TimeZonePlugin::TimeZonePlugin(QObject* parent) : Plugin(staticPluginName(), parent) {}

QString TimeZonePlugin::localTimeZone() const { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

QStringList TimeZonePlugin::availableTimeZones() const {
  QStringList names;
  for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) names << QString::fromUtf8(id);
  return names;
}

}  // namespace zelmora::engine
