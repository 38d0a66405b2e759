#include "engine/plugins/url_launcher_plugin.h"

#include <QDesktopServices>

namespace zelmora::engine {

UrlLauncherPlugin::UrlLauncherPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {}

bool UrlLauncherPlugin::launch(const QUrl& url) const { return url.isValid() && QDesktopServices::openUrl(url); }

}  // namespace zelmora::engine
