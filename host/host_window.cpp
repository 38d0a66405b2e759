#include "host/host_window.h"

#include "host/channel_host.h"
#include "host/native_plugins.h"
#include "host/platform/platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace zelmora::host {

HostWindow::HostWindow(engine::EngineProject project, Platform& platform)
    : _project(std::move(project)), _platform(platform) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

HostWindow::~HostWindow() {
  // The channels go before the engine whose messenger they use.
  _channelHost.reset();
  _engine.reset();
}

bool HostWindow::CreateMainWindow(const QString& title, const QPoint& origin, const QSize& size, QString* error) {
  setWindowTitle(title);
  setGeometry(QRect(origin, size));
  _platform.applySystemTheme(this);

  QString failure;
  _engine = engine::Engine::create(_project, &failure);
  if (!_engine) {
    if (error) *error = failure;
    return false;
  }
  registerNativePlugins(*_engine);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_engine->view());
  _engine->view()->setFocus();

  _channelHost = std::make_unique<ChannelHost>(_engine->messenger(), this, _engine->view(), _platform);
  connect(_engine.get(), &engine::Engine::startupFailedWith, this,
          [this](const QString& message) { _showStartupFailure(message); });
  _engine->setNextFrameCallback([this] { MakeVisible(); });
  _engine->forceRedraw();
  _engine->run();
  return true;
}

void HostWindow::MakeVisible() {
  const bool wasVisible = isVisible();
  show();
  activateWindow();
  if (_engine && _engine->view() && !_engine->view()->isAncestorOf(focusWidget())) _engine->view()->setFocus();
  if (!wasVisible) {
    std::fprintf(stderr, "zelmora_terminal: window shown\n");
    std::fflush(stderr);
    Q_EMIT shown();
  }
}

void HostWindow::bringToFront() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  // A window that has not drawn its first frame stays hidden.
  if (isVisible()) {
    raise();
    activateWindow();
  }
  std::fprintf(stderr, "zelmora_terminal: raised the window for a second start\n");
  std::fflush(stderr);
}

void HostWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && _endLoopOnClose) QCoreApplication::quit();
}

void HostWindow::_showStartupFailure(const QString& message) {
  _exitCode = 1;
  std::fprintf(stderr, "zelmora_terminal: start-up failed: %s\n", message.toUtf8().constData());
  std::fflush(stderr);
  // The error takes the window's place so that the terminal is never left running invisibly.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(QStringLiteral("Не удалось запустить терминал.\n") + message, page);
  label->setObjectName(QStringLiteral("startupFailure"));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), page);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  layout->addStretch();
  layout->addWidget(label);
  layout->addWidget(close, 0, Qt::AlignHCenter);
  layout->addStretch();
  if (_engine && _engine->view()) _engine->view()->setRootView(page);
  MakeVisible();
}

}  // namespace zelmora::host
