#pragma once
// HTTPS requests that go out exactly once, each on a connection of its own
// ("Connection: close"), with the answer's body read piece by piece as it
// arrives. Qt's network stack quietly sends a request again when the link
// drops before the answer; a client that promises no retries cannot sit on
// top of it. A dropped link here is a failure the caller sees.

#include "services/cloud/http_answer_reader.h"
#include "services/cloud/http_types.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {

// The link failed before the request was written: the peer cannot have seen it.
class RequestNotSentException : public ClientException {
 public:
  using ClientException::ClientException;
};

// The answer of one exchange: status and headers at once, the body by pieces.
class SingleShotReply final : public QObject {
 public:
  ~SingleShotReply() override;

  int statusCode() const { return _reader.statusCode(); }
  const HttpHeaders& headers() const { return _reader.headers(); }
  QByteArray header(const QByteArray& name) const { return headerValue(_reader.headers(), name); }

  // The next piece of the body, or nullopt at its end. Fails with
  // TimeoutException when `silenceMs` pass without a byte or the deadline
  // (monotonic ms of the app clock) passes, and with ClientException when the
  // link breaks, the reply is closed or the body cannot be read.
  QCoro::Task<std::optional<QByteArray>> next(std::optional<qint64> silenceMs = std::nullopt,
                                              std::optional<qint64> deadlineMs = std::nullopt);
  // The whole rest of the body.
  QCoro::Task<QByteArray> readAll(std::optional<qint64> deadlineMs = std::nullopt);
  // Breaks the link; a waiting reader ends with ClientException.
  void close();
  bool isClosed() const { return _closed; }

 private:
  friend class SingleShotHttpClient;
  SingleShotReply(QUrl url, QSslSocket* socket, const QByteArray& method);
  void received();
  void wake();

  QUrl _url;
  QSslSocket* _socket;
  HttpAnswerReader _reader;
  QByteArray _body;       // body bytes not yet handed out
  bool _broken = false;   // the link went before the end
  bool _closed = false;
  bool _written = false;  // the request's bytes went to the socket
  std::function<void()> _waker;
};

class SingleShotHttpClient final : public QObject {
 public:
  SingleShotHttpClient();
  ~SingleShotHttpClient() override;

  // Connects, writes the request and waits at most `headTimeoutMs` for the
  // status line and headers. Only "https" URLs are accepted. A link that
  // fails before the request was written raises RequestNotSentException; an
  // answer that cannot be read (a bad length, ...) raises ClientException.
  QCoro::Task<std::shared_ptr<SingleShotReply>> send(QByteArray method, QUrl url, HttpHeaders headers,
                                                     QByteArray body, qint64 headTimeoutMs);
  // Breaks every exchange in progress; later sends fail.
  void close();
  bool isClosed() const { return _closed; }

 private:
  std::vector<std::weak_ptr<SingleShotReply>> _replies;
  bool _closed = false;
};

}  // namespace zelmora::cloud
