#pragma once
// The stand-in programs as run.sh starts them (cloud, relay box, printers, bank
// terminals), child processes of the test on a loopback address of its own,
// and what they tell about what they did.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/prctl.h>
#include <csignal>
#include <vector>

namespace zelmora::testing {

inline QString buildDir() { return qEnvironmentVariable("ZELMORA_BUILD_DIR"); }

// Every run has a 127.0.0.x of its own; ZELMORA_LOOPBACK_NET=N moves them all to 127.0.N.x, so a
// second checkout's whole-terminal runs can go beside a suite (N outside the fixture binaries' 42–137).
inline QString runAddress(const QString& address) {
  bool ok = false;
  const int net = qEnvironmentVariable("ZELMORA_LOOPBACK_NET").toInt(&ok);
  if (!ok || net < 0 || net > 255) return address;
  QStringList parts = address.split(u'.');
  if (parts.size() != 4 || parts[0] != QLatin1String("127")) return address;
  parts[2] = QString::number(net);
  return parts.join(u'.');
}

inline bool portListens(const QString& address, quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(address, port);
  return socket.waitForConnected(200);
}

// A control call of the cloud stand-in program on its loopback port (its own certificate).
inline nlohmann::ordered_json standInCall(quint16 port, const QByteArray& method, const QString& path, const nlohmann::ordered_json& body = nlohmann::ordered_json()) {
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
  return nlohmann::ordered_json::parse(answer.toStdString(), nullptr, false);
}

class StandInPrograms {
 public:
  using Json = nlohmann::ordered_json;

  // `address`: the 127.0.0.x the device stand-ins listen on; printed jobs go to `printsDir`.
  StandInPrograms(const QString& address, QString printsDir) : _address(runAddress(address)), _printsDir(std::move(printsDir)) {}
  ~StandInPrograms() { stop(); }

  bool start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELMORA_STANDIN_ADDRESS"), _address);
    env.insert(QStringLiteral("ZELMORA_LOCAL_IP"), _address);
    env.insert(QStringLiteral("ZELMORA_PRINTS_DIR"), _printsDir);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A program left by another run on this address would answer in place of ours.
    for (const quint16 port : {quint16(5001), quint16(19100), quint16(19110), quint16(19114)})
      if (portListens(_address, port)) {
        ADD_FAILURE() << "another run's stand-in listens on " << _address.toStdString() << ":" << port;
        return false;
      }
    const QDir tools(buildDir() + QStringLiteral("/tools"));
    // The storage and the cloud take free ports of their own and print them: a port chosen here and
    // let go before the program binds it may meanwhile be taken by any other server on the machine,
    // which would then answer the terminal in place of ours.
    QProcess* storage = launch(tools.filePath(QStringLiteral("object_storage/standin_object_storage")), {QStringLiteral("0")}, env);
    const QByteArray storageLine = storage ? printedLine(*storage, "standin_object_storage: https://127.0.0.1:") : QByteArray();
    storagePort = storageLine.isEmpty() ? 0 : quint16(storageLine.toUInt());
    if (!storagePort) return false;
    env.insert(QStringLiteral("ZELMORA_OBJECT_STORAGE_URL"), QStringLiteral("https://127.0.0.1:%1").arg(storagePort));
    QProcess* cloud = launch(tools.filePath(QStringLiteral("cloud/standin_cloud")), {QStringLiteral("0"), QStringLiteral("0")}, env);
    // "standin_cloud: mobile API 127.0.0.1:M, public API 127.0.0.1:P"
    const QByteArray cloudLine = cloud ? printedLine(*cloud, "standin_cloud: mobile API 127.0.0.1:") : QByteArray();
    const QList<QByteArray> cloudPorts = cloudLine.split(':');
    mobilePort = cloudPorts.size() == 2 ? quint16(cloudPorts[0].split(',').value(0).toUInt()) : 0;
    publicPort = cloudPorts.size() == 2 ? quint16(cloudPorts[1].toUInt()) : 0;
    if (!mobilePort || !publicPort) {
      if (cloud) ADD_FAILURE() << "the cloud stand-in printed no ports: " << cloudLine.toStdString();
      return false;
    }
    for (const char* program : {"relay_box/standin_relay_box", "printers/standin_printers", "bank_terminals/standin_bank_terminals"})
      if (!launch(tools.filePath(QString::fromLatin1(program)), {}, env)) return false;
    for (const quint16 port : {quint16(5001), quint16(19100), quint16(19110), quint16(19114)}) {
      QElapsedTimer since;
      since.start();
      while (!portListens(_address, port)) {
        if (!running()) {
          ADD_FAILURE() << "a stand-in program ended before " << _address.toStdString() << ":" << port << " listened";
          return false;
        }
        // Generous: on a loaded machine a program may take long to start.
        if (since.elapsed() > 60000) {
          ADD_FAILURE() << "nothing listens on " << _address.toStdString() << ":" << port;
          return false;
        }
        QThread::msleep(50);
      }
    }
    return true;
  }

  bool running() const {
    for (const auto& p : _processes)
      if (p->state() != QProcess::Running) return false;
    return !_processes.empty();
  }

  void stop() {
    for (auto& p : _processes) {
      p->terminate();
      if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
      }
    }
    _processes.clear();
  }

  // The settings that point the terminal at these stand-ins, as run.sh sets them.
  void exportTerminalSettings(const QString& documentsDir) const {
    const QByteArray m = "127.0.0.1:" + QByteArray::number(mobilePort);
    const QByteArray p = "127.0.0.1:" + QByteArray::number(publicPort);
    qputenv("ZELMORA_ENDPOINT_BROKER_URL", "https://" + m + "/broker");
    qputenv("ZELMORA_MOBILE_API_HOST", m);
    qputenv("ZELMORA_PUBLIC_API_HOST", p);
    qputenv("ZELMORA_PUBLIC_SITE_HOST", p);
    qputenv("ZELMORA_REACHABILITY_URLS", "https://" + m + "/");
    qputenv("ZELMORA_TRUSTED_CERTIFICATE", (buildDir() + QStringLiteral("/tools/cloud/standin_cloud.crt")).toUtf8());
    qputenv("ZELMORA_DOCUMENTS_DIR", documentsDir.toUtf8());
    qputenv("ZELMORA_LOCAL_IP", _address.toUtf8());
  }

  // What the relay box's registers printed and ran (GET /standIn/registerJournal).
  Json registerJournal() const { return getJson(QStringLiteral("http://%1:5001/standIn/registerJournal").arg(_address)); }
  // Any route of the relay box's local HTTP interface answered as JSON (its reservation book, its operations).
  Json relayBoxJson(const QString& path) const { return getJson(QStringLiteral("http://%1:5001%2").arg(_address, path)); }
  // A control route of the relay box posted with a JSON body.
  Json relayBoxPost(const QString& path, const Json& body) const {
    return postJson(QStringLiteral("http://%1:5001%2").arg(_address, path), body);
  }
  // A control route of the bank terminals' control port posted with a JSON body.
  Json bankPost(const QString& path, const Json& body) const {
    return postJson(QStringLiteral("http://%1:19114%2").arg(_address, path), body);
  }
  // What the bank terminals did (GET /standIn/operations on their control port).
  Json bankOperations() const { return getJson(QStringLiteral("http://%1:19114/standIn/operations").arg(_address)); }

  // The receipt printer's jobs as written to the prints folder, in order.
  QList<QByteArray> printedJobs() const {
    QList<QByteArray> jobs;
    for (int n = 1;; ++n) {
      QFile file(QDir(_printsDir).filePath(QStringLiteral("receipt-%1.escpos").arg(n)));
      if (!file.open(QIODevice::ReadOnly)) break;
      jobs << file.readAll();
    }
    return jobs;
  }
  QStringList printedTexts() const {
    QStringList texts;
    for (int n = 1;; ++n) {
      QFile file(QDir(_printsDir).filePath(QStringLiteral("receipt-%1.txt").arg(n)));
      if (!file.open(QIODevice::ReadOnly)) break;
      texts << QString::fromUtf8(file.readAll());
    }
    return texts;
  }

  // A control or list route of the cloud stand-in's mobile API (TLS on loopback, its own certificate trusted).
  Json cloudJson(const QString& path, const std::optional<Json>& postBody = std::nullopt) const {
    return tlsJson(mobilePort, path, postBody);
  }
  // A control route of the object-storage stand-in (same certificate).
  Json storageJson(const QString& path, const std::optional<Json>& postBody = std::nullopt) const {
    return tlsJson(storagePort, path, postBody);
  }
  static Json tlsJson(quint16 port, const QString& path, const std::optional<Json>& postBody) {
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(buildDir() + QStringLiteral("/tools/cloud/standin_cloud.crt")));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkAccessManager manager;
    QNetworkReply* reply = postBody ? manager.post(request, QByteArray::fromStdString(postBody->dump()))
                                    : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return Json::parse(body.toStdString(), nullptr, false);
  }

  const QString& address() const { return _address; }
  quint16 mobilePort = 0;
  quint16 publicPort = 0;
  quint16 storagePort = 0;

 private:
  static Json postJson(const QString& url, const Json& body) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return Json::parse(answer.toStdString(), nullptr, false);
  }
  static Json getJson(const QString& url) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return Json::parse(body.toStdString(), nullptr, false);
  }

  QProcess* launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies (a crash, a timeout's kill) takes its stand-ins with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->start(program, arguments);
    if (!process->waitForStarted(30000)) {
      ADD_FAILURE() << "could not start " << program.toStdString();
      return nullptr;
    }
    _processes.push_back(std::move(process));
    return _processes.back().get();
  }
  // What follows `prefix` on the line the program prints once it listens; empty when it ends first.
  static QByteArray printedLine(QProcess& process, const QByteArray& prefix) {
    QByteArray seen;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 60000) {
      seen += process.readAllStandardOutput();
      for (const QByteArray& line : seen.split('\n'))
        if (line.startsWith(prefix) && seen.contains(QByteArray(line + '\n'))) return line.mid(prefix.size()).trimmed();
      if (process.state() != QProcess::Running) break;
      process.waitForReadyRead(200);
    }
    ADD_FAILURE() << process.program().toStdString() << " did not say where it listens; it printed: " << seen.toStdString();
    return {};
  }

  QString _address;
  QString _printsDir;
  std::vector<std::unique_ptr<QProcess>> _processes;
};

}  // namespace zelmora::testing
