/*
 * Writes one HTTP request by hand onto a plain TCP socket and gathers the answer until it is
 * whole, unreadable, cut off or late. The socket's signals pass bytes to an HttpAnswerReader and
 * open a gate, on which the coroutine waits once. The outcome is then judged from the reader and
 * the `written` flag; the value the gate was opened with is not looked at.
 */
#include "services/cloud/local_http_once.h"

#include "services/cloud/http_answer_reader.h"
#include "services/cloud/http_types.h"

#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zelmora::cloud::local_http {

namespace {

enum OnceWake { onceDone = 1, onceClosed, onceFailed, onceDeadline };

}  // namespace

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
  HttpAnswerReader reader(method);
  QByteArray answer;
  bool written = false;
  {
    cloud::Gate gate;
    QTcpSocket* s = socket.get();
    // Bytes go in before peerClosed(), so the last piece counts when the end of the link is what
    // ends the body.
    auto take = [&](bool closed) {
      reader.feed(s->readAll());
      if (closed) reader.peerClosed();
      answer += reader.takeBody();
      // A malformed answer ends the wait at once: it reads as no whole answer, never as a success.
      if (reader.done() || reader.malformed()) gate.open(onceDone);
    };
    QObject::connect(s, &QTcpSocket::connected, &gate, [&]() {
      written = true;  // from here on the device may have the request
      s->write(request);
    });
    QObject::connect(s, &QIODevice::readyRead, &gate, [&]() { take(false); });
    QObject::connect(s, &QAbstractSocket::disconnected, &gate, [&]() {
      take(true);
      gate.open(onceClosed);
    });
    QObject::connect(s, &QAbstractSocket::errorOccurred, &gate, [&](QAbstractSocket::SocketError error) {
      take(error == QAbstractSocket::RemoteHostClosedError);
      gate.open(error == QAbstractSocket::RemoteHostClosedError ? onceClosed : onceFailed);
    });
    gate.openAfter(deadlineMs, onceDeadline);
    s->connectToHost(host, port);
    co_await gate.wait();
    // The handlers capture locals of this block by reference, so they are cut off here, before the
    // block ends and abort() below can raise further signals.
    s->disconnect(&gate);
  }
  // A refused connection leaves `written` false and gives refused; a link lost after 300 of 500
  // body bytes gives broken, which is no proof that the device did nothing.
  if (reader.done()) {
    result.kind = OnceHttpResult::Kind::answered;
    result.statusCode = reader.statusCode();
    result.body = std::move(answer);
  } else {
    result.kind = written ? OnceHttpResult::Kind::broken : OnceHttpResult::Kind::refused;
  }
  socket->abort();
  co_return result;
}

}  // namespace zelmora::cloud::local_http
