/*
 * Passes a checked URL to the installed launcher, or to QDesktopServices when there is none.
 */
#include "components/url_launcher.h"

#include <QDesktopServices>

namespace zelmora::ui {

namespace {
std::function<bool(const QUrl&)>& launcher() {
  static std::function<bool(const QUrl&)> fn;
  return fn;
}
}  // namespace

bool openExternalUrl(const QUrl& url) {
  // Checked first, so a relative address with no scheme reaches neither handler.
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  if (launcher()) return launcher()(url);
  return QDesktopServices::openUrl(url);
}

void setUrlLauncher(std::function<bool(const QUrl&)> fn) { launcher() = std::move(fn); }

}  // namespace zelmora::ui
