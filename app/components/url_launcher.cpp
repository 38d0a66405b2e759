#include "components/url_launcher.h"

#include <QDesktopServices>

namespace zelmora::ui {

namespace {
std::function<void(const QUrl&)>& launcher() {
  static std::function<void(const QUrl&)> fn;
  return fn;
}
}  // namespace

bool openExternalUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  if (launcher()) {
    launcher()(url);
    return true;
  }
  return QDesktopServices::openUrl(url);
}

void setUrlLauncher(std::function<void(const QUrl&)> fn) { launcher() = std::move(fn); }

}  // namespace zelmora::ui
