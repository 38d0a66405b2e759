#pragma once
// Opens files and links with the system's default application, on QDesktopServices.

#include "engine/plugin.h"

#include <QUrl>

namespace zelmora::engine {

class UrlLauncherPlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("UrlLauncherPlugin"); }
  explicit UrlLauncherPlugin(QObject* parent = nullptr);

  bool launch(const QUrl& url) const;
};

}  // namespace zelmora::engine
