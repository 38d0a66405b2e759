#pragma once
// Run-time permissions (Bluetooth). A desktop session grants device access
// through the user's groups, not by asking at run time, so every request is granted.

#include "engine/plugin.h"

namespace zelmora::engine {

enum class PermissionStatus { granted, denied };

class PermissionsPlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("PermissionsPlugin"); }
  explicit PermissionsPlugin(QObject* parent = nullptr) : Plugin(staticPluginName(), parent) {}

  PermissionStatus requestBluetooth() const { return PermissionStatus::granted; }
};

}  // namespace zelmora::engine
