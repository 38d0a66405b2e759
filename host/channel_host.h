#pragma once
// The host's side of the three native channels, full screen, and the filter
// that watches every key event for scanner bursts and F11 without ever
// swallowing one.

#include "engine/method_channel.h"
#include "host/printing_channel_stub.h"
#include "host/scanner_capture.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace zelmora::host {

class Platform;

inline constexpr const char* windowsChannelName = "online.zelmora.app/windows";
inline constexpr const char* barcodeChannelName = "online.zelmora.app/barcodeChannel";
inline constexpr const char* printingChannelName = "online.zelmora.app/printingCommandsChannel";

// The reply of the printing channel's stub to every command that is not a connection.
QString printingStubFailureText();

class ChannelHost final : public QObject {
  Q_OBJECT
 public:
  // Opens the channels on the host's side of `messenger` and enters full screen.
  ChannelHost(engine::BinaryMessenger* messenger, QWidget* mainWindow, QWidget* view, Platform& platform);
  ~ChannelHost() override;

  void SetFullScreen(bool flag);
  bool isFullScreen() const { return _fullScreen; }

  const ScannerState& scannerState() const { return _scanner; }
  PrintingChannelStub& printingStub() { return _printingStub; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _handleWindowsCall(const engine::MethodCall& call, engine::MethodResult result);
  void _handleKeyPress(QObject* receiver, QEvent* event);
  bool _focusInView() const;
  void _sendScannedCode(const QString& code);

  QPointer<QWidget> _mainWindow;
  QPointer<QWidget> _view;
  Platform& _platform;
  bool _fullScreen = false;
  Qt::WindowStates _savedState;
  QRect _savedGeometry;
  ScannerState _scanner;
  engine::MethodChannel _windowsChannel;
  engine::MethodChannel _printingChannel;
  PrintingChannelStub _printingStub;
  engine::MethodChannel _barcodeChannel;
};

// UTF-16 to UTF-8; a text that cannot be converted (a lone surrogate) becomes empty.
std::string ToUtf8(const QString& text);

}  // namespace zelmora::host
