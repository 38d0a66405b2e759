#include "screens/common/device_mode.h"

#include "state/app_state_model.h"

#include <QWidget>

namespace zelmora::ui {

QString windowDeviceMode(const QWidget& widget) {
  const QWidget* w = widget.window();
  return AppStateModel::getDeviceMode(w->width(), w->height());
}

bool isPhoneDeviceMode(const QString& deviceMode) {
  return deviceMode == u"phonePortrait" || deviceMode == u"phoneLandscape";
}

bool isShownOnPhone(const QWidget& widget) { return isPhoneDeviceMode(windowDeviceMode(widget)); }

}  // namespace zelmora::ui
