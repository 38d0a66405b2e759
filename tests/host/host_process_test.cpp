// The built program as child processes: single instance per login session,
// hand-over to the running window, exit codes.

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace zelmora::host {
namespace {

using zelmora::testing::waitUntil;

QString programPath() { return QDir(qEnvironmentVariable("ZELMORA_BUILD_DIR")).filePath(QStringLiteral("zelmora_terminal")); }

// One login session: its own run-time folder.
class Session {
 public:
  Session() { QFile::setPermissions(_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

  std::unique_ptr<QProcess> start(const QString& program = programPath()) const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
    env.insert(QStringLiteral("HOME"), _runtime.path());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, {QStringLiteral("--from-test")});
    return process;
  }

 private:
  QTemporaryDir _runtime;
};

// Collects a child's diagnostic lines while the test waits.
bool waitForLine(QProcess& process, QByteArray& seen, const QByteArray& line, int ms = 15000) {
  return waitUntil(
      [&] {
        seen += process.readAllStandardError();
        return seen.contains(line);
      },
      std::chrono::milliseconds(ms));
}

void stop(QProcess& process) {
  process.kill();
  process.waitForFinished(5000);
}

TEST(HostProcess, ASecondStartRaisesTheRunningWindowAndExitsWithZero) {
  ASSERT_TRUE(QFile::exists(programPath())) << programPath().toStdString();
  Session session;
  auto first = session.start();
  QByteArray firstLog;
  ASSERT_TRUE(waitForLine(*first, firstLog, "window shown")) << firstLog.toStdString();

  auto second = session.start();
  ASSERT_TRUE(waitUntil([&] { return second->state() == QProcess::NotRunning; }, std::chrono::seconds(15)));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_FALSE(second->readAllStandardError().contains("window shown"));

  EXPECT_TRUE(waitForLine(*first, firstLog, "raised the window for a second start")) << firstLog.toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);

  // A terminal that died leaves no lock behind: the next start opens its window.
  stop(*first);
  auto third = session.start();
  QByteArray thirdLog;
  EXPECT_TRUE(waitForLine(*third, thirdLog, "window shown")) << thirdLog.toStdString();
  stop(*third);
}

TEST(HostProcess, AnotherLoginSessionRunsItsOwnInstance) {
  Session one;
  Session two;
  auto a = one.start();
  auto b = two.start();
  QByteArray logA;
  QByteArray logB;
  EXPECT_TRUE(waitForLine(*a, logA, "window shown")) << logA.toStdString();
  EXPECT_TRUE(waitForLine(*b, logB, "window shown")) << logB.toStdString();
  EXPECT_EQ(a->state(), QProcess::Running);
  EXPECT_EQ(b->state(), QProcess::Running);
  stop(*a);
  stop(*b);
}

TEST(HostProcess, WithoutTheAppLibraryItEndsWithOneAndHoldsNoLock) {
  QTemporaryDir folder;  // the program alone, with no data folder beside it
  const QString lonely = QDir(folder.path()).filePath(QStringLiteral("zelmora_terminal"));
  ASSERT_TRUE(QFile::copy(programPath(), lonely));
  QFile::setPermissions(lonely, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  Session session;
  auto broken = session.start(lonely);
  ASSERT_TRUE(broken->waitForFinished(15000));
  EXPECT_EQ(broken->exitCode(), 1);
  EXPECT_TRUE(broken->readAllStandardError().contains("Could not load the app library"));

  auto good = session.start();
  QByteArray log;
  EXPECT_TRUE(waitForLine(*good, log, "window shown")) << log.toStdString();
  stop(*good);
}

}  // namespace
}  // namespace zelmora::host
