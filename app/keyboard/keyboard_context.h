#pragma once
// What the keyboard needs of the app around it, in one place the app frame
// fills in: the cloud's language, the overlay host that lies above every page
// and dialog, the device mode and the system insets.

#include <QMarginsF>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelmora::keyboard {

class KeyboardContext final : public QObject {
  Q_OBJECT
 public:
  using HostResolver = std::function<QWidget*(QWidget* field)>;
  using DeviceModeResolver = std::function<QString(QWidget* host)>;
  using InsetsResolver = std::function<QMarginsF(QWidget* host)>;

  static KeyboardContext& instance();

  const std::optional<QString>& cloudLanguage() const { return _cloudLanguage; }
  // Open keyboards switch their layouts at once.
  void setCloudLanguage(const std::optional<QString>& language);

  // The widget whose top layer holds the panels; by default the overlay host
  // the field sits in, else the field's window.
  QWidget* overlayHostFor(QWidget* field) const;
  void setOverlayHostResolver(HostResolver fn) { _hostResolver = std::move(fn); }

  // By default the host's logical size decides.
  QString deviceMode(QWidget* host) const;
  void setDeviceModeResolver(DeviceModeResolver fn) { _modeResolver = std::move(fn); }

  // Parts of the host that system bars take (none on a desktop window).
  QMarginsF systemInsets(QWidget* host) const;
  void setSystemInsetsResolver(InsetsResolver fn) { _insetsResolver = std::move(fn); }

 Q_SIGNALS:
  void cloudLanguageChanged();

 private:
  KeyboardContext() = default;
  std::optional<QString> _cloudLanguage;
  HostResolver _hostResolver;
  DeviceModeResolver _modeResolver;
  InsetsResolver _insetsResolver;
};

}  // namespace zelmora::keyboard

namespace zelmora::keyboard {
// The system's brightness, read at every build.
bool systemDarkMode();
}  // namespace zelmora::keyboard
