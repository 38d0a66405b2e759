#pragma once
// What the kill tests share: a worker program run until it ends or a kill
// (SIGKILL) lands, with the lines it printed; and the test's state and store
// closed so that the worker can open the folder, and opened again after it.

#include "state/app_state_model.h"
#include "support/fake_clock_drive.h"
#include "support/store_in_folder.h"
#include "support/worker_process_main.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zelmora::testing {

struct WorkerRun {
  int exitCode = -1;  // -1 when killed
  bool killed = false;
  QStringList lines;
};

// When to kill the worker: at a line it prints (`atLine` answers true), once
// `afterMs` of real time have passed, or at a turn where `now` answers true
// (it sees the lines so far).
struct WorkerKill {
  std::function<bool(const QString& line)> atLine;
  qint64 afterMs = -1;
  std::function<bool(const QStringList& lines)> now;
  // The worker stops this long after each line it says (the whole process
  // sleeps), so that a kill at a line lands before the next step.
  int holdAfterLineMs = 0;
  // `afterMs` counts from the first line this answers true for (from the
  // start without it): a start-up that takes long on a slow machine then
  // does not eat the time meant for the work.
  std::function<bool(const QString& line)> afterMsFrom;
};

// Runs `program` for at most `limitMs`, reading its lines every `turnMs`
// while this process's stand-ins answer it; its windows draw offscreen.
inline WorkerRun runKillableWorker(const QString& program, const QStringList& arguments, const WorkerKill& kill,
                                   qint64 limitMs, int turnMs = 1) {
  WorkerRun result;
  QProcess worker;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.remove(QString::fromLatin1(workerHoldSettingName));
  if (kill.holdAfterLineMs > 0)
    env.insert(QString::fromLatin1(workerHoldSettingName), QString::number(kill.holdAfterLineMs));
  worker.setProcessEnvironment(env);
  worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  worker.start(program, arguments);
  EXPECT_TRUE(worker.waitForStarted(5000));
  QElapsedTimer since;
  since.start();
  QElapsedTimer counting;
  if (!kill.afterMsFrom) counting.start();
  QByteArray pending;
  while (worker.state() != QProcess::NotRunning && since.elapsed() < limitMs) {
    spinRealMs(turnMs);
    pending += worker.readAllStandardOutput();
    bool now = kill.afterMs >= 0 && counting.isValid() && counting.elapsed() >= kill.afterMs;
    for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
      const QString line = QString::fromUtf8(pending.left(nl));
      pending.remove(0, nl + 1);
      result.lines << line;
      if (!counting.isValid() && kill.afterMsFrom && kill.afterMsFrom(line)) counting.start();
      now = now || (kill.atLine && kill.atLine(line));
    }
    now = now || (kill.now && kill.now(result.lines));
    if (now) {
      worker.kill();  // SIGKILL
      result.killed = true;
      break;
    }
  }
  worker.waitForFinished(10000);
  pending += worker.readAllStandardOutput();
  for (const QByteArray& line : pending.split('\n'))
    if (!line.isEmpty()) result.lines << QString::fromUtf8(line);
  // Let the stand-ins answer what is left.
  for (int i = 0; i < 20; ++i) spinRealMs(1);
  result.exitCode = result.killed ? -1 : worker.exitCode();
  return result;
}

// Closes the test's state and store so that a worker can open the folder.
inline void closeTerminalStore(std::unique_ptr<AppStateModel>& state, std::unique_ptr<store::Store>& store) {
  state.reset();
  AppStateModel::setInstance(nullptr);
  closeStore(store);
}

// Opens them again over `folder`, as the terminal does when it starts.
inline void reopenTerminalStore(std::unique_ptr<store::Store>& store, std::unique_ptr<AppStateModel>& state,
                                const QString& folder) {
  openStoreIn(store, folder);
  state = std::make_unique<AppStateModel>();
  AppStateModel::setInstance(state.get());
}

// ... and reads the terminal's cloud prefix and local checks, as a start does.
inline void reopenTerminalWithChecks(std::unique_ptr<store::Store>& store, std::unique_ptr<AppStateModel>& state,
                                     const QString& folder) {
  reopenTerminalStore(store, state, folder);
  state->loadCloudPrefixFromStorage();
  runVoidTask(state->loadLocalChecksFromStorage());
}

}  // namespace zelmora::testing
