#pragma once
// What the tests' worker programs share (a test starts one as a child
// process, reads its lines and may kill it): the lines they report, the run
// of their coroutine as the program's exit code, and a cloud that is the
// test's stand-in.

#include "services/cloud/cloud_settings.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <exception>

namespace zelmora::testing {

// The setting that makes a worker hold still after each line it says (see
// WorkerKill::holdAfterLineMs), so that a kill at a line lands right there.
inline constexpr char workerHoldSettingName[] = "ZELMORA_WORKER_HOLD_MS";

// One line on stdout, flushed at once: the test reads it while the worker runs.
inline void workerSay(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
  static const int holdMs = qEnvironmentVariableIntValue(workerHoldSettingName);
  if (holdMs > 0) QThread::msleep(static_cast<unsigned long>(holdMs));
}

// Every cloud address on the stand-in at `host`, whose certificate is the one
// to trust: nothing leaves the machine.
inline cloud::CloudSettings workerCloudSettings(const QString& host, const QString& certificate) {
  cloud::CloudSettings settings = cloud::CloudSettings::defaults();
  settings.defaultPublicApiHost = host;
  settings.defaultMobileApiHost = host;
  settings.publicSiteHost = host;
  settings.reachabilityUrls = {QStringLiteral("https://") + host + u'/'};
  settings.trustedCertificatePath = certificate;
  return settings;
}

// The worker's main: an `App` over the command line, which must hold
// `argumentCount` arguments (else exit code 2); `start` makes the worker's
// task from them once the event loop runs, and its value is the exit code
// (1 when it throws, the reason on stderr).
template <typename App, typename F>
int runWorkerMain(int& argc, char** argv, int argumentCount, F start) {
  App app(argc, argv);
  if (argc != argumentCount + 1) return 2;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  int code = 1;
  auto task = [&]() -> QCoro::Task<void> {
    try {
      QCoro::Task<int> running = start(arguments);
      code = co_await running;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      code = 1;
    }
    QCoreApplication::exit(code);
  };
  QTimer::singleShot(0, &app, [&]() { static auto t = task(); });
  app.exec();
  return code;
}

}  // namespace zelmora::testing
