#pragma once
// One HTTP request to a device on the venue's network, sent exactly once. The
// network stack of Qt quietly sends a request again when the peer closes the
// link before answering; for a card purchase, a kiosk refund or a register
// command that prints or moves money that would be a second charge or a
// second document, so these requests go over a plain socket of their own
// ("Connection: close", nothing resent).

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

namespace zelmora::cloud::local_http {

struct OnceHttpResult {
  enum class Kind {
    answered,  // a whole answer arrived (any status)
    refused,   // the request never left: no connection, or the deadline passed before it
    broken,    // the request may have arrived and no whole answer came (link lost, deadline, an answer
               // that cannot be read)
  };
  Kind kind = Kind::refused;
  int statusCode = 0;
  QByteArray body;
};

// `deadlineMs` bounds the whole exchange, on the app clock. `target` is the
// path with its query, as it goes on the request line; a GET sends no body.
QCoro::Task<OnceHttpResult> sendOnce(QByteArray method, QString host, quint16 port, QString target, QByteArray body,
                                     QByteArray contentType, qint64 deadlineMs);
QCoro::Task<OnceHttpResult> postOnce(QString host, quint16 port, QString path, QByteArray body,
                                     QByteArray contentType, qint64 deadlineMs);

}  // namespace zelmora::cloud::local_http
