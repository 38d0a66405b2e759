#pragma once
// A port where nobody listens: a connection there is refused.

#include <QHostAddress>
#include <QTcpServer>

namespace zelmora::testing {

// On `address` (0 when the address cannot be listened on).
inline quint16 closedPort(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
  QTcpServer server;
  if (!server.listen(address, 0)) return 0;
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

}  // namespace zelmora::testing
