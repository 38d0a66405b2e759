#pragma once
// Every stand-in keeps the terminal's discovery on loopback: unless the
// setting ZELMORA_LOCAL_IP already holds a loopback address, it becomes
// 127.0.0.1, so whatever sweeps next to a stand-in covers 127.0.0.x only.

#include <QByteArray>
#include <QHostAddress>

namespace zelmora::standin {

inline void keepDiscoveryOnLoopback() {
  QHostAddress address;
  const bool loopback = address.setAddress(QString::fromUtf8(qgetenv("ZELMORA_LOCAL_IP").trimmed())) &&
                        address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
  if (!loopback) qputenv("ZELMORA_LOCAL_IP", "127.0.0.1");
}

}  // namespace zelmora::standin
