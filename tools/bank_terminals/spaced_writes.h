#pragma once
// Timed writes of a stand-in's answer pieces, for the delivery faults the
// terminals' scripts ask for (split chunks, a link cut mid-frame).

#include <QByteArray>
#include <QList>

class QTcpSocket;

namespace zelmora::standin {

// Writes the pieces one after another, `gapMs` apart, while the socket lives;
// with `abortAfter` the link is cut one gap after the last piece.
void writeSpaced(QTcpSocket* socket, const QList<QByteArray>& pieces, int gapMs, bool abortAfter = false);

}  // namespace zelmora::standin
