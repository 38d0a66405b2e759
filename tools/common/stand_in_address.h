#pragma once
// The loopback address the device stand-ins (relay box, printers, bank
// terminals) listen on and the demo venue's device rows name: the setting
// ZELMORA_STANDIN_ADDRESS when it holds a 127.x address, else 127.0.0.1. Runs
// side by side (a test beside run.sh) each take an address of their own.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace zelmora::standin {

inline QHostAddress standInAddress() {
  QHostAddress address;
  const bool loopback = address.setAddress(QString::fromUtf8(qgetenv("ZELMORA_STANDIN_ADDRESS").trimmed())) &&
                        address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
  return loopback ? address : QHostAddress(QHostAddress::LocalHost);
}

}  // namespace zelmora::standin
