#pragma once
// What a sheet or dialog fixture keeps of its window: the window, its overlay
// host and root navigator, made and shown by openWindow, and its screenshot.

#include "support/navigator_window.h"
#include "support/screenshot.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <tuple>

namespace zelmora::testing {

class NavigatorWindowHolder {
 protected:
  // `beforeRoot` as for showNavigatorWindow.
  template <typename F>
  void openWindow(QSize size, F beforeRoot) {
    window = std::make_unique<QWidget>();
    std::tie(host, nav) = showNavigatorWindow(*window, size, beforeRoot);
  }
  void openWindow(QSize size = {800, 600}) {
    openWindow(size, [](ui::Navigator*) {});
  }
  void shot(const char* name) const { saveScreenshot(window.get(), QString::fromLatin1(name)); }

  std::unique_ptr<QWidget> window;
  ui::OverlayHost* host = nullptr;
  ui::Navigator* nav = nullptr;
};

}  // namespace zelmora::testing
