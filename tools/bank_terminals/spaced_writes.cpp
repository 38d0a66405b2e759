/*
 * Queues one single-shot timer per piece up front; the socket is each timer's context and the
 * QPointer is checked as well, so pieces due after the link has gone are skipped.
 */
#include "bank_terminals/spaced_writes.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace zelmora::standin {

void writeSpaced(QTcpSocket* socket, const QList<QByteArray>& pieces, int gapMs, bool abortAfter) {
  QPointer<QTcpSocket> guard(socket);
  int at = 0;
  for (const QByteArray& piece : pieces) {
    QTimer::singleShot(at, socket, [guard, piece]() {
      if (guard && guard->state() == QAbstractSocket::ConnectedState) {
        guard->write(piece);
        guard->flush();
      }
    });
    at += gapMs;
  }
  if (abortAfter) {
    QTimer::singleShot(at + gapMs, socket, [guard]() {
      if (guard) guard->abort();
    });
  }
}

}  // namespace zelmora::standin
