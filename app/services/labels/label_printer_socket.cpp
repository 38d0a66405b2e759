/*
 * Turns Qt's socket signals into awaitable results. The socket, the flags and the pending request
 * sit in a shared Impl: a waiting coroutine holds it strongly, the socket's own handlers weakly.
 * Each wait is on a gate that a signal or, where one is set, a time limit opens with a WakeReason.
 * For a status query, listening must be on and a request open before the query is written, or the
 * answer is dropped; a byte that arrives before statusAnswer is called is kept in the request.
 */
#include "services/labels/label_printer_socket.h"

#include "services/cloud/http_types.h"
#include "services/labels/label_printer_failure.h"

#include <QPointer>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace zelmora::labels {

namespace {

enum WakeReason { kWakeDone = 1, kWakeError = 2, kWakeTimeout = 3, kWakeClosed = 4 };

struct StatusRequest {
  std::optional<quint8> status;
  std::exception_ptr error;
  // Set by the first outcome; whatever comes later, such as a byte after the timeout, is ignored.
  bool settled = false;
  cloud::Gate gate;

  void answer(quint8 byte) {
    if (settled) return;
    settled = true;
    status = byte;
    gate.open(kWakeDone);
  }
  void fail(std::exception_ptr e) {
    if (settled) return;
    settled = true;
    error = std::move(e);
    gate.open(kWakeError);
  }
};

}  // namespace

struct LabelPrinterSocket::Impl {
  QPointer<QTcpSocket> socket;
  QString host;
  quint16 port = 0;
  bool listening = false;
  bool ended = false;
  // Shared, so that a statusAnswer already waiting keeps its request when the slot is cleared or
  // refilled. Nothing can answer that request any more, so it ends by its timeout.
  std::shared_ptr<StatusRequest> pending;

  QString describe(const QString& what) const {
    return what + QStringLiteral(", address = ") + host + QStringLiteral(", port = ") + QString::number(port);
  }
  void onReadyRead() {
    if (!socket) return;
    // Read even when nobody listens: this empties the socket, so stale bytes cannot answer a later
    // request.
    const QByteArray chunk = socket->readAll();
    if (!listening || chunk.isEmpty() || !pending) return;
    pending->answer(quint8(chunk[0]));
  }
  void onEnd() {
    // Recorded even without a request, so that a later statusAnswer fails at once instead of
    // waiting out its time.
    ended = true;
    if (listening && pending) {
      pending->fail(std::make_exception_ptr(LabelPrinterException(QString::fromUtf8(printerMessages::connectionDropped))));
    }
  }
  void onError(QAbstractSocket::SocketError error) {
    // Qt reports a close by the peer both as this error and through disconnected. Both end in
    // onEnd, and the settled flag makes the second call harmless to the request.
    if (error == QAbstractSocket::RemoteHostClosedError) {
      onEnd();
      return;
    }
    if (listening && pending && socket) {
      pending->fail(std::make_exception_ptr(LabelConnectionException(describe(socket->errorString()))));
    }
  }
};

LabelPrinterSocket::LabelPrinterSocket() : _impl(std::make_shared<Impl>()) {}

LabelPrinterSocket::~LabelPrinterSocket() { destroy(); }

QCoro::Task<void> LabelPrinterSocket::connectTo(QString host, quint16 port, qint64 timeoutMs) {
  auto impl = _impl;
  impl->host = host;
  impl->port = port;
  auto* socket = new QTcpSocket();
  impl->socket = socket;
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [weak = std::weak_ptr<Impl>(impl)]() {
    if (auto i = weak.lock()) i->onReadyRead();
  });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, [weak = std::weak_ptr<Impl>(impl)]() {
    if (auto i = weak.lock()) i->onEnd();
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                   [weak = std::weak_ptr<Impl>(impl)](QAbstractSocket::SocketError e) {
                     if (auto i = weak.lock()) i->onError(e);
                   });

  auto gate = std::make_shared<cloud::Gate>();
  // The gate is the context object, so these connections go away with it and the raw pointer
  // cannot dangle.
  QObject::connect(socket, &QTcpSocket::connected, gate.get(), [g = gate.get()]() { g->open(kWakeDone); });
  QObject::connect(socket, &QTcpSocket::errorOccurred, gate.get(), [g = gate.get()]() { g->open(kWakeError); });
  gate->openAfter(timeoutMs, kWakeTimeout);
  socket->connectToHost(host, port);
  const int why = co_await gate->wait();
  // The wake alone is not enough: the socket may have dropped or been destroyed before the
  // coroutine resumed.
  if (why == kWakeDone && impl->socket && impl->socket->state() == QAbstractSocket::ConnectedState) co_return;
  QString text;
  if (why == kWakeTimeout) {
    text = QStringLiteral("Connection timed out");
  } else if (impl->socket) {
    text = impl->socket->errorString();
  } else {
    text = QStringLiteral("Connection closed");
  }
  if (impl->socket) impl->socket->abort();
  throw LabelConnectionException(impl->describe(text));
}

void LabelPrinterSocket::write(const QByteArray& bytes) {
  if (_impl->socket) _impl->socket->write(bytes);
}

QCoro::Task<void> LabelPrinterSocket::flush() {
  auto impl = _impl;
  for (;;) {
    QTcpSocket* socket = impl->socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
      throw LabelConnectionException(impl->describe(socket ? socket->errorString() : QStringLiteral("Socket is closed")));
    }
    // A wake may mean partial progress or a break, so its reason is not looked at. The loop checks
    // the state again, throws if the link is gone, and ends when no bytes are left to write.
    socket->flush();
    if (socket->bytesToWrite() == 0) co_return;
    auto gate = std::make_shared<cloud::Gate>();
    QObject::connect(socket, &QTcpSocket::bytesWritten, gate.get(), [g = gate.get()]() { g->open(kWakeDone); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, gate.get(), [g = gate.get()]() { g->open(kWakeError); });
    QObject::connect(socket, &QTcpSocket::disconnected, gate.get(), [g = gate.get()]() { g->open(kWakeClosed); });
    co_await gate->wait();
  }
}

void LabelPrinterSocket::startListening() { _impl->listening = true; }

void LabelPrinterSocket::stopListening() {
  _impl->listening = false;
  _impl->pending.reset();
}

void LabelPrinterSocket::openStatusRequest() { _impl->pending = std::make_shared<StatusRequest>(); }

QCoro::Task<quint8> LabelPrinterSocket::statusAnswer(qint64 timeoutMs) {
  auto impl = _impl;
  auto request = impl->pending;
  if (!request) throw LabelPrinterException(QString::fromUtf8(printerMessages::notResponding));
  // If the link ended before the request was opened, onEnd had nothing to fail, so it is done
  // here. A byte that came before the close still counts, because fail() leaves a settled request
  // alone.
  if (impl->ended) request->fail(std::make_exception_ptr(LabelPrinterException(QString::fromUtf8(printerMessages::connectionDropped))));
  if (!request->settled) request->gate.openAfter(timeoutMs, kWakeTimeout);
  const int why = co_await request->gate.wait();
  if (why == kWakeTimeout) {
    request->settled = true;
    throw LabelPrinterException(QString::fromUtf8(printerMessages::notResponding));
  }
  if (request->error) std::rethrow_exception(request->error);
  co_return *request->status;
}

void LabelPrinterSocket::close() {
  QTcpSocket* socket = _impl->socket;
  if (!socket) return;
  // Unlike destroy(), this lets Qt send the bytes still waiting before it closes.
  if (socket->state() != QAbstractSocket::UnconnectedState) socket->disconnectFromHost();
}

void LabelPrinterSocket::destroy() {
  QTcpSocket* socket = _impl->socket;
  // Cleared first, so a second call, for instance from the destructor, finds nothing to do.
  _impl->socket = nullptr;
  _impl->listening = false;
  _impl->pending.reset();
  if (!socket) return;
  // The handlers are detached before abort(), which would otherwise signal into onEnd. Deletion is
  // deferred because this may run inside one of the socket's own signals.
  socket->disconnect();
  socket->abort();
  socket->deleteLater();
}

bool LabelPrinterSocket::isConnected() const {
  return _impl->socket && _impl->socket->state() == QAbstractSocket::ConnectedState;
}

}  // namespace zelmora::labels
