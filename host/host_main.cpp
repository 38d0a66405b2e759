#include "host/host_main.h"

#include "host/about.h"
#include "host/host_window.h"
#include "host/platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>

namespace zelmora::host {

int runHost(int argc, char** argv) {
  const QStringList arguments = CommandLineArgumentsUtf8(argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName(productName());
  QApplication::setApplicationVersion(productVersion());
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/host/zelmora.svg")));

  std::unique_ptr<Platform> platform = createPlatform();
  switch (platform->acquireSingleInstance()) {
    case InstanceLock::failed:
      std::fprintf(stderr, "zelmora_terminal: could not take the single-instance lock\n");
      return 1;
    case InstanceLock::alreadyRunning:
      // Hand over to the running terminal; the exit code is 0 also when it could not be reached.
      if (!platform->activateRunningInstance()) {
        std::fprintf(stderr, "zelmora_terminal: the running instance did not answer\n");
      }
      return 0;
    case InstanceLock::acquired:
      break;
  }

  engine::EngineProject project;
  project.dataDirectory = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
  project.entryArguments = arguments;
  project.version = productVersion();
  project.productName = productName();

  int exitCode = 0;
  {
    HostWindow window(project, *platform);
    platform->listenForSecondStarts([&window] { window.bringToFront(); });
    QString error;
    if (!window.CreateMainWindow(productName(), QPoint(10, 10), QSize(1280, 720), &error)) {
      std::fprintf(stderr, "zelmora_terminal: %s\n", error.toUtf8().constData());
      exitCode = 1;
    } else {
      window.SetEndLoopOnClose(true);
      const int loop = QApplication::exec();
      exitCode = window.exitCode() != 0 ? window.exitCode() : loop;
    }
  }
  platform->releaseSingleInstance();
  return exitCode;
}

}  // namespace zelmora::host
