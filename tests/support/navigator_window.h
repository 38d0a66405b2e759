#pragma once
// A window whose overlay host holds the root navigator over an empty page:
// where sheets and dialogs open in tests and test workers.

#include "components/navigator.h"
#include "components/overlay_host.h"

#include <QSize>
#include <QWidget>

#include <utility>

namespace zelmora::testing {

// Sizes and shows `window` and answers its host and navigator; `beforeRoot`
// runs once the navigator is the root one and before its root page is set
// (a dialog manager to point at it).
template <typename F>
std::pair<ui::OverlayHost*, ui::Navigator*> showNavigatorWindow(QWidget& window, QSize size, F beforeRoot) {
  window.resize(size);
  auto* host = new ui::OverlayHost(&window);
  auto* nav = new ui::Navigator(host);
  ui::Navigator::setRootNavigator(nav);
  beforeRoot(nav);
  nav->setRoot(new QWidget);
  window.show();
  return {host, nav};
}

inline std::pair<ui::OverlayHost*, ui::Navigator*> showNavigatorWindow(QWidget& window, QSize size = {800, 600}) {
  return showNavigatorWindow(window, size, [](ui::Navigator*) {});
}

}  // namespace zelmora::testing
