/*
 * Drives one TCP socket through connect, write, flush and close as coroutines, each wait with its
 * own time limit. The steps share the socket and the _failed flag, which an error signal sets and
 * which makes later writes, flushes and closes answer false. The object must stay alive while one
 * of its tasks is suspended, because the task goes on using its members.
 */
#include "services/printing/pos_printer_connection.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace zelmora::printing {

PosPrinterConnection::PosPrinterConnection() : _socket(std::make_unique<QTcpSocket>()) {
  // The socket is also the context object, so the handler that captures this goes away with the
  // socket.
  QObject::connect(_socket.get(), &QAbstractSocket::errorOccurred, _socket.get(),
                   [this](QAbstractSocket::SocketError) { _failed = true; });
}

PosPrinterConnection::~PosPrinterConnection() {
  if (_socket) {
    // Handlers are removed first, so that abort cannot call back into an object being destroyed.
    QObject::disconnect(_socket.get(), nullptr, nullptr, nullptr);
    _socket->abort();
  }
}

QCoro::Task<bool> PosPrinterConnection::connectTo(QString host, quint16 port) {
  QTcpSocket* socket = _socket.get();
  // Waits on the state rather than on "connected" alone, so a refused
  // connection answers at once instead of after the time-out.
  QElapsedTimer elapsed;
  elapsed.start();
  socket->connectToHost(host, port);
  while (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState) {
    // The remaining time is worked out on each round, so several state changes share one limit:
    // after 1200 ms, 3800 ms are left.
    const qint64 left = connectTimeoutMs - elapsed.elapsed();
    if (left <= 0) break;
    auto changed = qCoro(socket, &QAbstractSocket::stateChanged, std::chrono::milliseconds(left));
    const auto state = co_await changed;
    if (!state) break;
  }
  if (socket->state() != QAbstractSocket::ConnectedState) {
    socket->abort();
    co_return false;
  }
  _failed = false;
  co_return true;
}

QCoro::Task<bool> PosPrinterConnection::writeAndFlush(QByteArray bytes) {
  if (!write(bytes)) co_return false;
  auto flushing = flush();
  const bool flushed = co_await flushing;
  co_return flushed;
}

bool PosPrinterConnection::write(const QByteArray& bytes) {
  QTcpSocket* socket = _socket.get();
  if (_failed || socket->state() != QAbstractSocket::ConnectedState) return false;
  // The socket buffers the bytes; a smaller count or -1 means they were not all accepted.
  return socket->write(bytes) == bytes.size();
}

QCoro::Task<bool> PosPrinterConnection::flush() {
  QTcpSocket* socket = _socket.get();
  if (socket->state() != QAbstractSocket::ConnectedState) co_return false;
  QElapsedTimer elapsed;
  elapsed.start();
  while (socket->bytesToWrite() > 0) {
    const qint64 left = flushTimeoutMs - elapsed.elapsed();
    if (left <= 0 || _failed || socket->state() != QAbstractSocket::ConnectedState) co_return false;
    auto waiting = qCoro(socket).waitForBytesWritten(std::chrono::milliseconds(left));
    const std::optional<qint64> written = co_await waiting;
    // A wait without a result ends the flush only when bytes remain and the time is used up;
    // otherwise the loop checks again.
    if (!written && socket->bytesToWrite() > 0 && elapsed.elapsed() >= flushTimeoutMs) co_return false;
  }
  co_return !_failed;
}

QCoro::Task<bool> PosPrinterConnection::close() {
  QTcpSocket* socket = _socket.get();
  if (_failed) {
    socket->abort();
    co_return false;
  }
  if (socket->state() == QAbstractSocket::UnconnectedState) co_return true;
  // From here the peer hanging up is expected, not a failure. Errors are no longer recorded
  // afterwards, so a new connection needs a new object.
  QObject::disconnect(socket, &QAbstractSocket::errorOccurred, nullptr, nullptr);
  socket->disconnectFromHost();
  // The socket may already have closed, leaving no signal to wait for.
  if (socket->state() == QAbstractSocket::UnconnectedState) co_return true;
  auto closing = qCoro(socket).waitForDisconnected(std::chrono::milliseconds(closeTimeoutMs));
  const bool closed = co_await closing;
  if (!closed) socket->abort();
  co_return closed;
}

void PosPrinterConnection::abort() { _socket->abort(); }

}  // namespace zelmora::printing
