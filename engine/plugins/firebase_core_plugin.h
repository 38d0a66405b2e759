#pragma once
// Registered for the order of the plug-ins only: the app never calls it, so it does nothing.

#include "engine/plugin.h"

namespace zelmora::engine {

class FirebaseCorePlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("FirebaseCorePlugin"); }
  explicit FirebaseCorePlugin(QObject* parent = nullptr) : Plugin(staticPluginName(), parent) {}
};

}  // namespace zelmora::engine
