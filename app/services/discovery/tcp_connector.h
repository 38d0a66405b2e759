#pragma once
// One TCP connection attempt of a network probe, behind an interface so that
// a sweep can be run against hosts that stay silent without waiting on a real
// network. A probe sends and reads nothing: it only learns whether the port
// took the connection, and closes it at once.

#include <QAbstractSocket>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::discovery {

// How one attempt ended. The code is the operating system's error number
// (errno, or a Winsock number), compared later as a plain integer.
struct ConnectOutcome {
  enum class Kind {
    connected,
    socketError,  // a failure of the socket layer, with or without an OS error code
    osError,      // a bare operating-system error
    otherError,   // anything else
  };
  Kind kind = Kind::connected;
  std::optional<int> code;
  QString text;

  static ConnectOutcome connectedOutcome() { return {}; }
  static ConnectOutcome socketFailure(std::optional<int> code, QString text) {
    return {Kind::socketError, code, std::move(text)};
  }
  static ConnectOutcome osFailure(int code, QString text) { return {Kind::osError, code, std::move(text)}; }
  static ConnectOutcome otherFailure(QString text) { return {Kind::otherError, std::nullopt, std::move(text)}; }
};

class TcpConnector {
 public:
  // One attempt in progress; destroying it abandons the attempt and closes its socket.
  class Attempt {
   public:
    virtual ~Attempt() = default;
  };
  using Done = std::function<void(ConnectOutcome)>;

  virtual ~TcpConnector() = default;
  // Starts connecting to `host`:`port`. `done` runs at most once, from the event loop, never
  // inside this call and never after the attempt was destroyed. A connected socket is closed
  // before `done` runs.
  virtual std::unique_ptr<Attempt> connect(const QString& host, quint16 port, Done done) = 0;
};

// Real sockets. While ZELMORA_LOCAL_IP holds a loopback address it refuses, with a logged
// error, every host that is not a loopback address, and opens no socket for it.
class SocketConnector final : public TcpConnector {
 public:
  std::unique_ptr<Attempt> connect(const QString& host, quint16 port, Done done) override;
};

// The OS error number behind a Qt socket error (Linux numbering on this platform), or nullopt
// when Qt's error carries none. `errorString` tells the kinds Qt folds into NetworkError apart.
std::optional<int> osErrorCodeOf(QAbstractSocket::SocketError error, const QString& errorString);

std::shared_ptr<TcpConnector> defaultConnector();

}  // namespace zelmora::discovery
