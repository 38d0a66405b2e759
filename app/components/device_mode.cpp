/*
 * Measures a widget's top-level window rather than the widget itself, so widgets sharing one
 * window get the same layout class.
 */
#include "components/device_mode.h"

#include "keyboard/keyboard_geometry.h"
#include "state/app_state_model.h"

#include <QWidget>

namespace zelmora::ui {

QString windowDeviceMode(const QWidget& widget) {
  const QWidget* w = widget.window();
  return AppStateModel::getDeviceMode(w->width(), w->height());
}

bool isShownOnPhone(const QWidget& widget) { return keyboard::isPhoneMode(windowDeviceMode(widget)); }

}  // namespace zelmora::ui
