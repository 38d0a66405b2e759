#include "services/cloud/local_http_once.h"

#include "services/cloud/http_types.h"

#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zelmora::cloud::local_http {

namespace {

enum OnceWake { onceDone = 1, onceClosed, onceFailed, onceDeadline };

// Body of a chunked answer; false while the last chunk has not come.
bool dechunk(const QByteArray& raw, QByteArray* out) {
  QByteArray body;
  qsizetype pos = 0;
  while (true) {
    const qsizetype lineEnd = raw.indexOf("\r\n", pos);
    if (lineEnd < 0) return false;
    QByteArray sizeText = raw.mid(pos, lineEnd - pos);
    if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
    bool ok = false;
    const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) return false;
    pos = lineEnd + 2;
    if (size == 0) {
      *out = body;
      return true;
    }
    if (raw.size() - pos < size + 2) return false;
    body += raw.mid(pos, size);
    pos += size + 2;
  }
}

}  // namespace

bool readHttpAnswer(const QByteArray& bytes, bool closed, int* statusCode, QByteArray* body) {
  const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
  if (headEnd < 0) return false;
  const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
  const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
  if (status.size() < 2 || !status.at(0).startsWith("HTTP/")) return false;
  bool ok = false;
  const int code = status.at(1).toInt(&ok);
  if (!ok) return false;
  std::optional<qint64> length;
  bool chunked = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines.at(i).trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length") {
      const qint64 n = value.toLongLong(&ok);
      if (ok && n >= 0) length = n;
    } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
      chunked = true;
    }
  }
  const QByteArray rest = bytes.mid(headEnd + 4);
  if (chunked) {
    if (!dechunk(rest, body)) return false;
  } else if (length) {
    if (rest.size() < *length) return false;
    *body = rest.left(*length);
  } else {
    if (!closed) return false;
    *body = rest;
  }
  *statusCode = code;
  return true;
}

QCoro::Task<OnceHttpResult> postOnce(QString host, quint16 port, QString path, QByteArray body,
                                     QByteArray contentType, qint64 deadlineMs) {
  return sendOnce(QByteArrayLiteral("POST"), std::move(host), port, std::move(path), std::move(body),
                  std::move(contentType), deadlineMs);
}

QCoro::Task<OnceHttpResult> sendOnce(QByteArray method, QString host, quint16 port, QString target, QByteArray body,
                                     QByteArray contentType, qint64 deadlineMs) {
  OnceHttpResult result;
  auto socket = std::make_unique<QTcpSocket>();
  const bool withBody = method != "GET";
  QByteArray request = method + ' ' + target.toUtf8() + " HTTP/1.1\r\nHost: " + host.toUtf8() + ':' +
                       QByteArray::number(port) + "\r\nContent-Type: " + contentType;
  if (withBody) request += "\r\nContent-Length: " + QByteArray::number(body.size());
  request += "\r\nConnection: close\r\nAccept: application/json\r\n\r\n";
  if (withBody) request += body;
  QByteArray received;
  bool written = false;
  int why = 0;
  {
    cloud::Gate gate;
    QTcpSocket* s = socket.get();
    QObject::connect(s, &QTcpSocket::connected, &gate, [&]() {
      written = true;  // from here on the device may have the request
      s->write(request);
    });
    QObject::connect(s, &QIODevice::readyRead, &gate, [&]() {
      received += s->readAll();
      int code = 0;
      QByteArray answer;
      if (readHttpAnswer(received, false, &code, &answer)) gate.open(onceDone);
    });
    QObject::connect(s, &QAbstractSocket::disconnected, &gate, [&]() {
      received += s->readAll();
      gate.open(onceClosed);
    });
    QObject::connect(s, &QAbstractSocket::errorOccurred, &gate, [&](QAbstractSocket::SocketError error) {
      received += s->readAll();
      gate.open(error == QAbstractSocket::RemoteHostClosedError ? onceClosed : onceFailed);
    });
    gate.openAfter(deadlineMs, onceDeadline);
    s->connectToHost(host, port);
    why = co_await gate.wait();
    s->disconnect(&gate);
  }
  int code = 0;
  QByteArray answer;
  if ((why == onceDone || why == onceClosed) && readHttpAnswer(received, true, &code, &answer)) {
    result.kind = OnceHttpResult::Kind::answered;
    result.statusCode = code;
    result.body = std::move(answer);
  } else {
    result.kind = written ? OnceHttpResult::Kind::broken : OnceHttpResult::Kind::refused;
  }
  socket->abort();
  co_return result;
}

}  // namespace zelmora::cloud::local_http
