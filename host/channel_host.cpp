#include "host/channel_host.h"

#include "host/local_ipv4.h"
#include "host/platform/platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStringEncoder>
#include <QWidget>
#include <QWindow>

namespace zelmora::host {

using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

QString printingStubFailureText() {
  return QStringLiteral(R"({"success":false,"errorString":"На Windows подключите кассу через Trellion."})");
}

std::string ToUtf8(const QString& text) {
  QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) return {};
  return bytes.toStdString();
}

ChannelHost::ChannelHost(engine::BinaryMessenger* messenger, QWidget* mainWindow, QWidget* view, Platform& platform)
    : _mainWindow(mainWindow),
      _view(view),
      _platform(platform),
      _windowsChannel(messenger, QLatin1String(windowsChannelName)),
      _printingChannel(messenger, QLatin1String(printingChannelName)),
      _barcodeChannel(messenger, QLatin1String(barcodeChannelName)) {
  SetFullScreen(true);
  _windowsChannel.setMethodCallHandler(
      [this](const MethodCall& call, MethodResult result) { _handleWindowsCall(call, std::move(result)); });
  _printingChannel.setMethodCallHandler(
      [this](const MethodCall& call, MethodResult result) { _printingStub.handle(call, std::move(result)); });
  qApp->installEventFilter(this);
  // The focus leaving the view drops a half-typed code.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) {
    if (!_focusInView()) _scanner.clear();
  });
}

ChannelHost::~ChannelHost() {
  qApp->removeEventFilter(this);
  _windowsChannel.setMethodCallHandler({});
  _printingChannel.setMethodCallHandler({});
}

void ChannelHost::_handleWindowsCall(const MethodCall& call, MethodResult result) {
  if (call.method == QLatin1String("getLocalIp")) {
    const QString setting = LocalIpv4Setting();
    const QString address =
        setting.isEmpty() ? FindLocalIpv4Address(_platform.networkAdapters()) : ChooseLocalIpv4Address(setting, {});
    if (address.isEmpty()) {
      result.success();
    } else {
      result.success(EncodableValue(address));
    }
  } else if (call.method == QLatin1String("setFullscreen")) {
    if (!call.arguments.isBool()) {
      result.error("invalid_arguments", std::string("Expected a fullscreen flag"));
      return;
    }
    SetFullScreen(call.arguments.boolValue());
    result.success();
  } else {
    result.notImplemented();
  }
}

void ChannelHost::SetFullScreen(bool flag) {
  if (flag == _fullScreen || !_mainWindow) return;
  QWidget* window = _mainWindow;
  if (flag) {
    // Full screen on the screen that holds the window's origin.
    QScreen* screen = QGuiApplication::screenAt(window->geometry().topLeft());
    if (!screen) screen = window->screen();
    if (!screen) return;
    _savedState = window->windowState() & ~Qt::WindowFullScreen;
    _savedGeometry = window->normalGeometry();
    if (window->windowHandle()) window->windowHandle()->setScreen(screen);
    window->setWindowState(_savedState | Qt::WindowFullScreen);
    // Also cover the screen by hand: a kiosk session without a window manager ignores the state.
    window->setGeometry(screen->geometry());
  } else {
    window->setWindowState(_savedState);
    if (_savedState == Qt::WindowNoState && _savedGeometry.isValid()) window->setGeometry(_savedGeometry);
  }
  _fullScreen = flag;
}

bool ChannelHost::_focusInView() const {
  QWidget* focus = QApplication::focusWidget();
  // Nothing focused (the focused widget went with a sheet that closed): the
  // keys reached our window, so they are the view's.
  if (!focus) return _view != nullptr;
  return _view && (focus == _view || _view->isAncestorOf(focus)) && focus->window() == _mainWindow;
}

bool ChannelHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) _handleKeyPress(watched, event);
  return false;  // never swallowed: scanner keys still reach the app as typing
}

void ChannelHost::_handleKeyPress(QObject* receiver, QEvent* event) {
  // A key reaches the window first and then the focused widget; only the window's delivery counts.
  auto* window = qobject_cast<QWindow*>(receiver);
  if (!window) return;
  const bool ours = _mainWindow && window == _mainWindow->windowHandle();
  auto* key = static_cast<QKeyEvent*>(event);
  if (ours && key->key() == Qt::Key_F11) {
    if (!key->isAutoRepeat()) SetFullScreen(!_fullScreen);
    _scanner.clear();
    return;
  }
  if (!ours || !_focusInView()) {
    _scanner.clear();
    return;
  }
  const QString text = key->text();
  const auto time = static_cast<std::uint32_t>(key->timestamp());
  for (const QChar unit : text) {
    const QString code = FeedScannerCharacter(_scanner, unit.unicode(), time);
    if (!code.isEmpty()) _sendScannedCode(code);
  }
}

void ChannelHost::_sendScannedCode(const QString& code) {
  _barcodeChannel.invokeMethod(QStringLiteral("onBarcodeScanned"), EncodableValue(ToUtf8(code)));
}

}  // namespace zelmora::host
