#include "services/discovery/tcp_connector.h"

#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>

#include <cerrno>

namespace zelmora::discovery {

namespace {

// Hands an outcome to `done` from the event loop, unless the attempt went first.
void deliverOutcomeLater(std::weak_ptr<bool> alive, TcpConnector::Done done, ConnectOutcome outcome) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [alive = std::move(alive), done = std::move(done), outcome = std::move(outcome)]() {
        if (alive.lock()) done(outcome);
      },
      Qt::QueuedConnection);
}

class RefusedConnectAttempt final : public TcpConnector::Attempt {
 public:
  RefusedConnectAttempt(TcpConnector::Done done, const QString& refusal) {
    deliverOutcomeLater(_alive, std::move(done), ConnectOutcome::otherFailure(refusal));
  }

 private:
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class SocketConnectAttempt final : public TcpConnector::Attempt {
 public:
  SocketConnectAttempt(const QString& host, quint16 port, TcpConnector::Done done) : _done(std::move(done)) {
    _socket = new QTcpSocket;
    QObject::connect(_socket, &QTcpSocket::connected, _socket, [this]() { _finish(ConnectOutcome::connectedOutcome()); });
    QObject::connect(_socket, &QTcpSocket::errorOccurred, _socket, [this](QAbstractSocket::SocketError error) {
      const QString text = _socket->errorString();
      _finish(ConnectOutcome::socketFailure(osErrorCodeOf(error, text), text));
    });
    _socket->connectToHost(host, port);
  }
  ~SocketConnectAttempt() override { _close(); }

 private:
  void _finish(ConnectOutcome outcome) {
    if (!_socket) return;
    // Nothing is sent or read: a socket that connected is closed before anyone hears of it.
    _close();
    deliverOutcomeLater(_alive, _done, std::move(outcome));
  }
  void _close() {
    if (!_socket) return;
    QTcpSocket* socket = _socket;
    _socket = nullptr;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
  }

  TcpConnector::Done _done;
  QTcpSocket* _socket = nullptr;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<TcpConnector::Attempt> SocketConnector::connect(const QString& host, quint16 port, Done done) {
  if (const auto refusal = loopbackRefusal(host)) {
    debugLog(*refusal);
    return std::make_unique<RefusedConnectAttempt>(std::move(done), *refusal);
  }
  return std::make_unique<SocketConnectAttempt>(host, port, std::move(done));
}

std::optional<int> osErrorCodeOf(QAbstractSocket::SocketError error, const QString& errorString) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError:
      return ECONNRESET;
    case QAbstractSocket::SocketAccessError:
      return EACCES;
    case QAbstractSocket::SocketResourceError:
      return EMFILE;
    case QAbstractSocket::SocketTimeoutError:
      return ETIMEDOUT;
    case QAbstractSocket::AddressInUseError:
      return EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError:
      return EADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError:
      return EAFNOSUPPORT;
    case QAbstractSocket::NetworkError:
      // Qt folds several connect() failures into this one; its (untranslated) text names them.
      if (errorString.contains(QLatin1String("Network unreachable"), Qt::CaseInsensitive)) return ENETUNREACH;
      if (errorString.contains(QLatin1String("Host unreachable"), Qt::CaseInsensitive)) return EHOSTUNREACH;
      if (errorString.contains(QLatin1String("timed out"), Qt::CaseInsensitive)) return ETIMEDOUT;
      if (errorString.contains(QLatin1String("reset"), Qt::CaseInsensitive)) return ECONNRESET;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::shared_ptr<TcpConnector> defaultConnector() {
  static const auto connector = std::make_shared<SocketConnector>();
  return connector;
}

}  // namespace zelmora::discovery
