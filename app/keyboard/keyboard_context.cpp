#include "keyboard/keyboard_context.h"

#include "components/overlay_host.h"
#include "keyboard/keyboard_geometry.h"

#include <QWidget>

namespace zelmora::keyboard {

KeyboardContext& KeyboardContext::instance() {
  static KeyboardContext* context = new KeyboardContext();  // lives as long as the process
  return *context;
}

void KeyboardContext::setCloudLanguage(const std::optional<QString>& language) {
  if (language == _cloudLanguage) return;
  _cloudLanguage = language;
  Q_EMIT cloudLanguageChanged();
}

QWidget* KeyboardContext::overlayHostFor(QWidget* field) const {
  if (_hostResolver) {
    if (QWidget* host = _hostResolver(field)) return host;
  }
  // The nearest overlay host around the field (the main window's, or a
  // dialog's own); a window without one takes the panel as its top child.
  for (QWidget* w = field; w; w = w->parentWidget()) {
    if (auto* host = qobject_cast<ui::OverlayHost*>(w)) return host;
  }
  return field ? field->window() : nullptr;
}

QString KeyboardContext::deviceMode(QWidget* host) const {
  if (_modeResolver) return _modeResolver(host);
  if (!host) return QStringLiteral("phonePortrait");
  return deviceModeForSize(host->width(), host->height());
}

QMarginsF KeyboardContext::systemInsets(QWidget* host) const {
  if (_insetsResolver) return _insetsResolver(host);
  return {};
}

}  // namespace zelmora::keyboard

#include <QGuiApplication>
#include <QPalette>

namespace zelmora::keyboard {
bool systemDarkMode() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }
}  // namespace zelmora::keyboard
