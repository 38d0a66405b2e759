#pragma once
// The TCP link both InPas exchanges (a payment and the totals) hold to the
// terminal: the address check, the socket and its signals, and the close
// that lets a last written byte (an EOT) go out before the socket goes.

#include "records/sales_fwd.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QTcpSocket;

namespace zelmora::bank {

// 02 05 00 19: a frame the terminal sends while it works.
bool isInPasInterimFrame(const QByteArray& frame);

struct InPasLinkSignals {
  std::function<void()> connected;
  std::function<void(const QByteArray&)> received;
  std::function<void()> lost;  // an error or the peer's close
};

// Opens the link to the device's address into `socket`, its connections held
// by `holder`; the reason when the address is missing or not allowed.
std::optional<QString> openInPasLink(const sales::PrinterDevice& device, QObject& holder,
                                     QPointer<QTcpSocket>& socket, InPasLinkSignals on);

// Flushes and closes; the socket deletes itself once it is unconnected.
void closeInPasSocketGracefully(QTcpSocket* socket);

}  // namespace zelmora::bank
