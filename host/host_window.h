#pragma once
// The main window: holds the engine view as its only content, starts the
// engine in it, opens the native channels and shows itself on the engine's
// first frame.

#include "engine/engine.h"

#include <QWidget>

#include <memory>

namespace zelmora::host {

class ChannelHost;
class Platform;

class HostWindow final : public QWidget {
  Q_OBJECT
 public:
  HostWindow(engine::EngineProject project, Platform& platform);
  ~HostWindow() override;

  // Creates the window hidden at `origin` with `size` (logical pixels, which
  // Qt scales by the screen), with the engine and the channels; false when the
  // engine cannot start (`error` says why).
  bool CreateMainWindow(const QString& title, const QPoint& origin, const QSize& size, QString* error = nullptr);
  void MakeVisible();
  // A second start asked for the window: restore it when minimised and bring it to the front.
  void bringToFront();
  // Closing the window then ends the event loop, whatever other windows are open.
  void SetEndLoopOnClose(bool flag) { _endLoopOnClose = flag; }

  engine::Engine* engine() const { return _engine.get(); }
  ChannelHost* channelHost() const { return _channelHost.get(); }
  // 1 once the app's start-up failed, else 0.
  int exitCode() const { return _exitCode; }

 Q_SIGNALS:
  void shown();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void _showStartupFailure(const QString& message);

  engine::EngineProject _project;
  Platform& _platform;
  std::unique_ptr<engine::Engine> _engine;
  std::unique_ptr<ChannelHost> _channelHost;
  int _exitCode = 0;
  bool _endLoopOnClose = false;
};

}  // namespace zelmora::host
