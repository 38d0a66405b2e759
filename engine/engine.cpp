/*
 * Ties the app's entry to the view and the messenger pair. create resolves the entry, run queues
 * the call to it, and the entry works back through Context, whose setRootView fills the view and
 * schedules a frame. The first frame after that fires the pending next-frame callback. Failures of
 * the entry, thrown, returned or reported by the app, meet in _failStartup.
 */
#include "engine/engine.h"

#include <QDir>
#include <QLibrary>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::engine {

QString EngineProject::assetsDirectory() const { return QDir(dataDirectory).filePath(QStringLiteral("assets")); }

QString EngineProject::appLibraryPath() const { return QDir(dataDirectory).filePath(QStringLiteral("libapp.so")); }

EngineView::EngineView(QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  setFocusPolicy(Qt::StrongFocus);
}

// Null empties the view, after which no frames are produced until another root is set. The new
// root is in place before the old one is taken out, and rootView already answers with the new one
// by then.
void EngineView::setRootView(QWidget* root) {
  if (root == _root) return;
  QWidget* former = _root;
  _root = root;
  if (root) {
    root->setParent(this);
    _layout->addWidget(root);
    root->show();
  }
  if (former) {
    _layout->removeWidget(former);
    former->hide();
    former->deleteLater();  // it may be the caller of this very function
  }
}

// A thin face of the engine that owns nothing and must not be used after it. The view can be
// destroyed before the engine, hence the null checks on _view.
class Engine::Context final : public AppContext {
 public:
  explicit Context(Engine& engine) : _engine(engine) {}

  BinaryMessenger* messenger() override { return _engine._appMessenger.get(); }
  void setRootView(QWidget* root) override {
    if (!_engine._view) return;
    _engine._view->setRootView(root);
    _engine._scheduleFrame();
  }
  QWidget* rootView() const override { return _engine._view ? _engine._view->rootView() : nullptr; }
  QWidget* view() const override { return _engine._view.data(); }
  QStringList arguments() const override { return _engine._project.entryArguments; }
  QString version() const override { return _engine._project.version; }
  QString productName() const override { return _engine._project.productName; }
  Plugin* plugin(const QString& name) const override { return _engine.plugin(name); }
  void reportStartupFailure(const QString& message) override { _engine._failStartup(message); }

 private:
  Engine& _engine;
};

Engine::Engine()
    : _view(new EngineView),
      _hostMessenger(std::make_unique<BinaryMessenger>()),
      _appMessenger(std::make_unique<BinaryMessenger>()),
      _context(std::make_unique<Context>(*this)) {
  BinaryMessenger::connectSides(*_hostMessenger, *_appMessenger);
}

std::unique_ptr<Engine> Engine::create(const EngineProject& project, QString* error) {
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<Engine> engine(new Engine);
  engine->_project = project;
  // With an override no library is loaded, and dataDirectory is not read here.
  if (project.entryOverride) {
    engine->_entry = project.entryOverride;
    return engine;
  }
  auto library = std::make_unique<QLibrary>(project.appLibraryPath());
  // The app stays loaded for the whole process: its objects outlive any unload point.
  library->setLoadHints(QLibrary::PreventUnloadHint);
  if (!library->load()) {
    if (error) *error = QStringLiteral("Could not load the app library: ") + library->errorString();
    return nullptr;
  }
  engine->_entry = reinterpret_cast<AppEntry>(library->resolve(appEntrySymbol));
  if (!engine->_entry) {
    if (error) *error = QStringLiteral("The app library has no entry ") + QLatin1String(appEntrySymbol);
    return nullptr;
  }
  engine->_library = std::move(library);
  return engine;
}

Engine::~Engine() {
  // The app's widgets go first, while the messenger and the plug-ins they may use still exist.
  delete _view.data();
  // Cleared by hand because members die in reverse order of declaration only after this body, and
  // the plug-ins should go right after the view. If a parent already deleted the view, the
  // QPointer is null and the delete above does nothing.
  _plugins.clear();
}

EngineView* Engine::view() const { return _view.data(); }

BinaryMessenger* Engine::messenger() const { return _hostMessenger.get(); }

AppContext* Engine::appContext() const { return _context.get(); }

// Later calls do nothing, even after a failed start.
void Engine::run() {
  if (_started) return;
  _started = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        std::vector<QByteArray> utf8;
        utf8.reserve(static_cast<std::size_t>(_project.entryArguments.size()));
        for (const QString& argument : _project.entryArguments) utf8.push_back(argument.toUtf8());
        // These pointers refer to bytes owned by utf8, so the entry may use argv only during its
        // call. Two arguments give argc 2 and three slots, the last one null.
        std::vector<const char*> argv;
        for (const QByteArray& argument : utf8) argv.push_back(argument.constData());
        argv.push_back(nullptr);
        int code = 0;
        try {
          code = _entry(_context.get(), static_cast<int>(utf8.size()), argv.data());
        } catch (const std::exception& e) {
          _failStartup(QStringLiteral("The app failed to start: ") + QString::fromUtf8(e.what()));
          return;
        } catch (...) {
          _failStartup(QStringLiteral("The app failed to start."));
          return;
        }
        if (code != 0) _failStartup(QStringLiteral("The app failed to start (code %1).").arg(code));
      },
      Qt::QueuedConnection);
}

void Engine::registerPlugin(std::unique_ptr<Plugin> plugin) {
  // A second plug-in with a name already taken is destroyed here and the first one stays; null is
  // ignored.
  if (!plugin || this->plugin(plugin->pluginName())) return;  // each plug-in once
  _plugins.push_back(std::move(plugin));
}

Plugin* Engine::plugin(const QString& name) const {
  for (const auto& plugin : _plugins) {
    if (plugin->pluginName() == name) return plugin.get();
  }
  return nullptr;
}

QStringList Engine::registeredPluginNames() const {
  QStringList names;
  for (const auto& plugin : _plugins) names << plugin->pluginName();
  return names;
}

// There is one slot: setting a callback replaces one still waiting. It does not ask for a frame by
// itself; forceRedraw does.
void Engine::setNextFrameCallback(std::function<void()> callback) { _nextFrame = std::move(callback); }

void Engine::forceRedraw() { _scheduleFrame(); }

void Engine::_scheduleFrame() {
  // Requests made before the timer fires merge: three calls in one turn give one frame. Without a
  // root view the request is dropped, and the next setRootView asks again.
  if (_frameScheduled || !_view || !_view->rootView()) return;
  _frameScheduled = true;
  // A frame is the root view laid out on a later turn of the loop, after the app's current work.
  QTimer::singleShot(0, this, [this] { _produceFrame(); });
}

void Engine::_produceFrame() {
  // Cleared before the callback runs, so that the callback can schedule a further frame.
  _frameScheduled = false;
  // The view or its root may have gone since scheduling; a waiting callback is then kept for a
  // later frame.
  if (!_view || !_view->rootView()) return;
  ++_framesProduced;
  if (_nextFrame) {
    // Moved out and reset before the call, so the callback runs once and may set a new one without
    // it being wiped afterwards.
    auto callback = std::move(_nextFrame);
    _nextFrame = nullptr;
    callback();
  }
}

void Engine::_failStartup(const QString& message) {
  // The first failure wins: if the app reports a text and its entry then returns 1, the text stays
  // and the code message is dropped.
  if (_startupFailed) return;
  _startupFailed = true;
  // Stored before the signal, so slots that ask startupFailure get this message.
  _startupFailure = message;
  Q_EMIT startupFailedWith(message);
}

}  // namespace zelmora::engine
