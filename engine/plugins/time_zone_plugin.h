#pragma once
// The machine's time zone as an IANA name, on QTimeZone.

#include "engine/plugin.h"

#include <QStringList>

namespace zelmora::engine {

class TimeZonePlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("TimeZonePlugin"); }
  explicit TimeZonePlugin(QObject* parent = nullptr);

  QString localTimeZone() const;
  QStringList availableTimeZones() const;
};

}  // namespace zelmora::engine
