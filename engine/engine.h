#pragma once
// The engine as the host runs it: the project on the `data` folder, the app
// library and its entry, the view the app draws into, the messenger and the
// plug-in registrar.

#include "engine/engine_api.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLibrary;
class QVBoxLayout;

namespace zelmora::engine {

// Where the app lives: `data/assets` (the asset folder) and `data/libapp.so`
// inside the data folder. Text data comes from the system's ICU, so there is
// no data file of our own.
struct EngineProject {
  QString dataDirectory;
  QStringList entryArguments;
  QString version;
  QString productName;
  // Runs this entry instead of loading the app library (tests).
  AppEntry entryOverride = nullptr;

  QString assetsDirectory() const;
  QString appLibraryPath() const;
};

// The view the app's root widget lives in.
class EngineView final : public QWidget {
  Q_OBJECT
 public:
  explicit EngineView(QWidget* parent = nullptr);
  QWidget* rootView() const { return _root; }
  void setRootView(QWidget* root);

 private:
  QVBoxLayout* _layout;
  QPointer<QWidget> _root;
};

class Engine final : public QObject {
  Q_OBJECT
 public:
  // Loads the app library and finds its entry; nullptr with `error` set when that fails.
  static std::unique_ptr<Engine> create(const EngineProject& project, QString* error);
  ~Engine() override;

  EngineView* view() const;
  // The host's side of the messenger.
  BinaryMessenger* messenger() const;
  AppContext* appContext() const;

  // Calls the app's entry on the next turn of the event loop (after the host
  // has registered its plug-ins and opened its channels).
  void run();

  // Plug-ins, in the order of registration.
  void registerPlugin(std::unique_ptr<Plugin> plugin);
  Plugin* plugin(const QString& name) const;
  QStringList registeredPluginNames() const;

  // `callback` runs once, on the next frame the view produces (a frame needs a root view).
  void setNextFrameCallback(std::function<void()> callback);
  // Asks for a frame, so that a pending next-frame callback fires when a root view exists.
  void forceRedraw();
  bool hasProducedFrame() const { return _framesProduced > 0; }

  bool startupFailed() const { return _startupFailed; }
  QString startupFailure() const { return _startupFailure; }

 Q_SIGNALS:
  // The app's entry failed, or the app reported that its start-up cannot go on.
  void startupFailedWith(const QString& message);

 private:
  class Context;
  Engine();
  void _scheduleFrame();
  void _produceFrame();
  void _failStartup(const QString& message);

  EngineProject _project;
  AppEntry _entry = nullptr;
  std::unique_ptr<QLibrary> _library;
  QPointer<EngineView> _view;  // the host's window adopts it
  std::unique_ptr<BinaryMessenger> _hostMessenger;
  std::unique_ptr<BinaryMessenger> _appMessenger;
  std::unique_ptr<Context> _context;
  std::vector<std::unique_ptr<Plugin>> _plugins;
  std::function<void()> _nextFrame;
  bool _frameScheduled = false;
  int _framesProduced = 0;
  bool _started = false;
  bool _startupFailed = false;
  QString _startupFailure;
  friend class Context;
};

}  // namespace zelmora::engine
