#pragma once
// Finds hosts on the terminal's network that take TCP connections on a port:
// the terminal's own address from the host program, a sweep of the 255
// hosts of a /24 and a probe of one host. Results arrive as a stream of
// NetworkAddress records in the order the attempts end.

#include "services/discovery/tcp_connector.h"
#include "utils/task_fwd.h"

#include <QString>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zelmora::engine {
class BinaryMessenger;
}

namespace zelmora::discovery {

struct NetworkAddress {
  QString ip;  // as dialled
  bool exists = false;
  friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};

// An error event of a probe stream, in place of that host's record.
class DiscoveryError : public std::runtime_error {
 public:
  explicit DiscoveryError(const QString& message);
  QString message() const { return _message; }

 private:
  QString _message;
};

// A call refused before any connection: a port out of range ("Incorrect port").
class DiscoveryArgumentError : public std::invalid_argument {
 public:
  explicit DiscoveryArgumentError(const QString& message);
};

// A single-consumer stream: what arrives before the consumer asks waits in it. The probes run on
// whether anyone listens or not.
class NetworkAddressStream {
 public:
  struct State;
  explicit NetworkAddressStream(std::shared_ptr<State> state);
  ~NetworkAddressStream();
  NetworkAddressStream(NetworkAddressStream&&) noexcept;
  NetworkAddressStream& operator=(NetworkAddressStream&&) noexcept;

  // The next record; nullopt once the stream has ended. An error event is thrown as
  // DiscoveryError, and the stream goes on after it.
  QCoro::Task<std::optional<NetworkAddress>> next();

 private:
  std::shared_ptr<State> _state;
};

class NetworkAnalyzer final {
 public:
  // Operating-system codes that mean nothing answers at the address (POSIX, BSD and Winsock numbers).
  static constexpr std::array<int, 20> _errorCodes{13,    49,    61,    64,    24,    65,    101,
                                                   104,   110,   111,   113,   10050, 10051, 10052,
                                                   10053, 10054, 10060, 10061, 10064, 10065};
  static bool isAbsentHostCode(int code);

  static constexpr int sweepWindow = 40;
  static constexpr qint64 sweepTimeoutMs = 1000;
  static constexpr qint64 singleTimeoutMs = 5000;

  // The host's "getLocalIp" on "online.zelmora.app/windows": the dotted IPv4 address, or nullopt.
  // A failed channel call raises. `messenger` defaults to the running engine's.
  static QCoro::Task<std::optional<QString>> getLocalIp(engine::BinaryMessenger* messenger = nullptr);

  // Hosts `subnet`.1 to `subnet`.255 on `port`, at most 40 attempts at a time, 1 s each.
  // Raises DiscoveryArgumentError for a port outside 1024..65535 and LoopbackOnlyError for a
  // prefix outside 127.0.0.0/8 while ZELMORA_LOCAL_IP or ZELMORA_LOOPBACK_ONLY keeps to loopback;
  // no connection is tried then.
  static NetworkAddressStream discover(const QString& subnet, int port, std::shared_ptr<TcpConnector> connector = nullptr);
  // One host, exactly as given, 5 s.
  static NetworkAddressStream discoverOne(const QString& host, int port, std::shared_ptr<TcpConnector> connector = nullptr);
};

}  // namespace zelmora::discovery
