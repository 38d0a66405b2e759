/*
 * Opens the terminal's TCP link, wires its signals to the caller's handlers and closes it again.
 * The socket has no parent, so whoever opened it must pass it to closeInPasSocketGracefully, which
 * deletes it.
 */
#include "services/bank/inpas_link.h"

#include "records/printer_device.h"
#include "utils/loopback_only.h"

#include <QTcpSocket>

namespace zelmora::bank {

bool isInPasInterimFrame(const QByteArray& frame) {
  return frame.size() >= 4 && quint8(frame.at(0)) == 0x02 && quint8(frame.at(1)) == 0x05 &&
         quint8(frame.at(2)) == 0x00 && quint8(frame.at(3)) == 0x19;
}

std::optional<QString> openInPasLink(const sales::PrinterDevice& device, QObject& holder,
                                     QPointer<QTcpSocket>& socket, InPasLinkSignals on) {
  const QString host = device.ipAddress.value_or(QString());
  if (host.isEmpty() || !device.port || *device.port <= 0 || *device.port > 65535) {
    return QStringLiteral("no address or port");
  }
  if (auto refusal = loopbackRefusal(host)) return refusal;
  auto* s = new QTcpSocket();
  socket = s;
  QObject::connect(s, &QTcpSocket::connected, &holder, std::move(on.connected));
  // `socket` is captured by reference and must outlive `holder`; once the caller clears it,
  // nothing more is read.
  QObject::connect(s, &QIODevice::readyRead, &holder, [&socket, received = std::move(on.received)]() {
    if (socket) received(socket->readAll());
  });
  // Copied here because the next line moves it. A peer's close raises both signals, so the handler
  // must bear two calls.
  QObject::connect(s, &QAbstractSocket::errorOccurred, &holder, [lost = on.lost](QAbstractSocket::SocketError) { lost(); });
  QObject::connect(s, &QAbstractSocket::disconnected, &holder, std::move(on.lost));
  s->connectToHost(host, quint16(*device.port));
  return std::nullopt;
}

void closeInPasSocketGracefully(QTcpSocket* s) {
  s->flush();
  s->disconnectFromHost();
  // A socket that never connected emits no further signal, so it is deleted here.
  if (s->state() == QAbstractSocket::UnconnectedState) {
    s->deleteLater();
    return;
  }
  QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
  QObject::connect(s, &QAbstractSocket::errorOccurred, s, &QObject::deleteLater);
}

}  // namespace zelmora::bank
