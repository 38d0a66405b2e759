#pragma once
// The one reader of HTTP/1.1 answers for every client that speaks over a
// socket of its own (devices on the venue's network, requests sent once):
// bytes go in as they arrive, the head, the body's pieces and the end come
// out. Framing follows HTTP/1.1: interim 1xx heads are skipped, 204, 304 and
// answers to HEAD have no body, chunked transfer coding (extensions and
// trailers read past), a Content-Length, else the body runs to the close.
// An invalid or conflicting length is an answer that cannot be read, never
// an answer with an empty body. Bare LF line ends are accepted, as small
// device servers send them.

#include "services/cloud/http_types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

namespace zelmora::cloud {

class HttpAnswerReader {
 public:
  // A head (status line and fields, or a chunk's trailers) longer than this is refused.
  static constexpr qsizetype maxHeadBytes = 64 * 1024;

  // `requestMethod`: an answer to HEAD has no body whatever its head says.
  explicit HttpAnswerReader(QByteArrayView requestMethod = "GET");

  // The next bytes of the link. Bytes after the answer's end are not read.
  void feed(QByteArrayView bytes);
  // The peer closed the link: a body that runs to the close ends here; any other answer not whole stays cut.
  void peerClosed();

  bool headDone() const { return _headDone; }   // the final head has come (the body may still fail)
  bool done() const { return _stage == Stage::done; }            // the whole answer has come
  bool malformed() const { return _stage == Stage::malformed; }  // no answer can be read from these bytes
  QString fault() const { return _fault; }                       // why, when malformed

  int statusCode() const { return _status; }
  const QByteArray& reasonPhrase() const { return _reason; }
  // The final head's fields as they came, repeated ones apart.
  const HttpHeaders& headers() const { return _headers; }

  // The body bytes read since the last call (still coded as the Content-Encoding says).
  QByteArray takeBody() { return std::exchange(_body, QByteArray()); }
  bool hasBody() const { return !_body.isEmpty(); }

 private:
  enum class Stage { head, lengthBody, chunkSize, chunkData, chunkDataEnd, trailers, untilClose, done, malformed };

  void run();
  bool takeLine(QByteArray* line, qsizetype limit);
  // Moves up to `_remaining` of the `available` unread bytes into the body; true once none remain.
  bool takeCounted(qsizetype available);
  void headLine(const QByteArray& line);
  void headEnded();
  void fail(const QString& why);

  bool _headRequest = false;
  Stage _stage = Stage::head;
  QByteArray _pending;  // bytes not read yet
  qsizetype _pos = 0;   // of the first unread byte in _pending
  qsizetype _scan = 0;  // from where a line end is looked for: the bytes before hold none
  qsizetype _headBytes = 0;
  QList<QByteArray> _lines;  // of the head being read
  bool _headDone = false;
  int _status = 0;
  QByteArray _reason;
  HttpHeaders _headers;
  qint64 _remaining = 0;  // of the length, or of the chunk
  QByteArray _body;
  QString _fault;
};

}  // namespace zelmora::cloud
