/*
 * Accepts TCP connections and gives each one a byte array in the job list, whose index ties the
 * socket's handlers to the finish signal. Impl holds the server, the mode and the jobs, and the
 * mode in force at accept time decides how a connection is treated. The port is remembered after
 * listening, so setMode can stop the server and reopen it at the same place.
 */
#include "printers/escpos_printer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace zelmora::standin {

struct EscPosPrinter::Impl {
  EscPosPrinter* self = nullptr;
  QTcpServer server;
  QHostAddress address = QHostAddress::LocalHost;
  quint16 port = 0;
  Mode mode = Mode::Print;
  qint64 closeAfterBytes = 0;
  QList<QByteArray> jobs;
  int finished = 0;
  // Connections held open without a socket object: nothing watches them, so
  // nothing reads them (a watched socket that cannot read would spin).
  QList<int> heldDescriptors;

  ~Impl() { releaseHeld(); }

  void releaseHeld() {
    for (const int fd : heldDescriptors) ::close(fd);
    heldDescriptors.clear();
  }

  bool startListening() {
    if (server.isListening()) return true;
    if (!server.listen(address, port)) return false;
    // With port 0 the system picks a port; storing it makes a later restart return to that port
    // instead of a new one.
    port = server.serverPort();
    applyReceiveBuffer();
    return true;
  }

  // A small receive window makes a never-reading printer stall the sender
  // soon; accepted sockets take the listener's size.
  void applyReceiveBuffer() {
    if (!server.isListening()) return;
    const int size = mode == Mode::NeverRead ? 1024 : 0;
    if (size > 0) ::setsockopt(int(server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }

  void accept() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      const int index = int(jobs.size());
      jobs.append(QByteArray());
      socket->setParent(&server);
      QPointer<QTcpSocket> guard(socket);
      // abort() emits disconnected while the readyRead handler is still running, so finish can be
      // reached twice for one connection. The shared flag lets only the first call count and
      // signal it.
      auto ended = std::make_shared<bool>(false);
      auto finish = [this, socket, index, ended] {
        if (*ended) return;
        *ended = true;
        ++finished;
        socket->deleteLater();
        Q_EMIT self->jobFinished(index);
      };
      if (mode == Mode::NeverRead) {
        // The duplicate descriptor keeps the connection open after abort() closes the socket's own
        // one. The job stays empty and jobFinished is not emitted, as no handlers are connected
        // yet.
        const int held = ::dup(int(socket->socketDescriptor()));
        if (held >= 0) heldDescriptors.append(held);
        socket->abort();
        socket->deleteLater();
        continue;
      }
      // Mode and limit are copied per connection, so a later setMode or setCloseAfterBytes leaves
      // open connections as they were.
      const Mode modeAtAccept = mode;
      const qint64 limit = closeAfterBytes;
      QObject::connect(socket, &QTcpSocket::readyRead, self, [this, socket, index, modeAtAccept, limit, finish] {
        if (index >= jobs.size() || !socket->isOpen()) return;  // cleared or closed meanwhile
        QByteArray& job = jobs[index];
        job += socket->readAll();
        // With a limit of 100, chunks of 60 and 80 bytes bring the job to 140, which is cut to 100
        // before the connection is dropped. A limit of 0 closes at the first data and keeps none
        // of it.
        if (modeAtAccept == Mode::CloseEarly && job.size() >= limit) {
          job.truncate(limit);
          socket->abort();
          finish();
        }
      });
      QObject::connect(socket, &QTcpSocket::disconnected, self, [this, socket, index, finish] {
        // Takes bytes that came with the close. After abort() the socket is no longer open, so a
        // job cut at its limit does not grow again.
        if (index < jobs.size() && socket->isOpen()) jobs[index] += socket->readAll();
        finish();
      });
    }
  }
};

EscPosPrinter::EscPosPrinter(QObject* parent) : QObject(parent), _impl(std::make_unique<Impl>()) {
  _impl->self = this;
  connect(&_impl->server, &QTcpServer::newConnection, this, [this] { _impl->accept(); });
}

EscPosPrinter::~EscPosPrinter() = default;

quint16 EscPosPrinter::listen(const QHostAddress& address, quint16 port) {
  // startListening returns early while the server listens, so without this close a new address or
  // port would not take effect.
  _impl->server.close();
  _impl->address = address;
  _impl->port = port;
  if (_impl->mode == Mode::Refuse) {
    // Reserve a port by listening once, then stop.
    if (!_impl->startListening()) return 0;
    _impl->server.close();
    return _impl->port;
  }
  return _impl->startListening() ? _impl->port : 0;
}

quint16 EscPosPrinter::port() const { return _impl->port; }

void EscPosPrinter::close() {
  _impl->server.close();
  _impl->releaseHeld();
}

void EscPosPrinter::setMode(Mode mode) {
  _impl->mode = mode;
  if (mode != Mode::NeverRead) _impl->releaseHeld();
  if (mode == Mode::Refuse) {
    _impl->server.close();
    return;
  }
  // Until listen() has run the port is 0, so a mode set before it is only stored, and listen()
  // acts on it.
  if (_impl->port != 0) _impl->startListening();
  _impl->applyReceiveBuffer();
}

EscPosPrinter::Mode EscPosPrinter::mode() const { return _impl->mode; }

void EscPosPrinter::setCloseAfterBytes(qint64 bytes) { _impl->closeAfterBytes = bytes; }

QList<QByteArray> EscPosPrinter::jobs() const { return _impl->jobs; }

int EscPosPrinter::finishedJobs() const { return _impl->finished; }

int EscPosPrinter::connections() const { return int(_impl->jobs.size()); }

void EscPosPrinter::clearJobs() {
  _impl->jobs.clear();
  _impl->finished = 0;
}

}  // namespace zelmora::standin
