#pragma once
// What the stock forms' runs share: a control call of the cloud stand-in
// program, the screen the children draw on, and one life of the terminal in
// a child process on kept documents, killed when it prints a line.

#include "assembled/standin_programs.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

namespace zelmora::testing {

// A control call of the cloud stand-in program on its loopback port (its own certificate).
inline Json stockStandInCall(quint16 port, const QByteArray& method, const QString& path, const Json& body = Json()) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply =
      manager.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
  reply->ignoreSslErrors();
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray answer = reply->readAll();
  reply->deleteLater();
  return Json::parse(answer.toStdString(), nullptr, false);
}

inline void sayLine(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The full-HD screen of the children, written to `path`.
inline bool writeTerminalScreen(const QString& path) {
  QFile config(path);
  if (!config.open(QIODevice::WriteOnly)) return false;
  config.write(R"({"screens":[{"name":"terminal","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  return true;
}

// One life of the terminal in a child process on `documents`, running the test `filter` in Russian; killed when
// it prints `killAt` (answers whether it was), else answers whether it passed.
inline bool liveStockFormLife(const StandInPrograms& standIns, const QString& documents, const QString& screenConfig,
                              const QString& filter, const char* killAt, const QProcessEnvironment& extra) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenConfig);
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_LANGUAGE"), QStringLiteral("ru"));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_DOCUMENTS"), documents);
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_MOBILE_PORT"), QString::number(standIns.mobilePort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_PUBLIC_PORT"), QString::number(standIns.publicPort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_ADDRESS"), standIns.address());
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/zelmora-no-sound"));
  env.insert(extra);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
  if (!child.waitForStarted(5000)) return false;
  QElapsedTimer since;
  since.start();
  QByteArray out;
  bool killed = false;
  while (child.state() != QProcess::NotRunning && since.elapsed() < 8 * 60 * 1000) {
    child.waitForReadyRead(20);
    const QByteArray chunk = child.readAllStandardOutput();
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout);
    out += chunk;
    if (killAt && out.contains(QByteArray(QByteArray(killAt) + '\n'))) {
      child.kill();  // SIGKILL, between the kept document and the answer
      killed = true;
      break;
    }
  }
  child.waitForFinished(10000);
  if (killAt) return killed;
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

}  // namespace zelmora::testing
