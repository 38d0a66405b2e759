/*
 * Sends an HTTPS request once over a TLS socket opened for it, and hands back a SingleShotReply
 * when the answer's head is in. The reply owns the socket and feeds its bytes to the answer
 * reader; send() waits for the head, then the caller pulls the body with next() or readAll(). Both
 * waits use the reply's single waker slot, so one coroutine at a time may wait on a reply.
 */
#include "services/cloud/single_shot_http_client.h"

#include "services/cloud/cloud_settings.h"
#include "services/cloud/plain_http_client.h"
#include "utils/clock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::cloud {

namespace {

enum Wake { woken = 1, timedOut = 2 };

// Waits until the reply wakes its reader or `timeoutMs` pass.
struct ReplyWait {
  static QCoro::Task<int> run(std::function<void()>& waker, std::optional<qint64> timeoutMs) {
    Gate gate;
    waker = [&gate]() { gate.open(woken); };
    if (timeoutMs) gate.openAfter(std::max<qint64>(0, *timeoutMs), timedOut);
    const int why = co_await gate.wait();
    // The waker points at a gate in this coroutine's frame; socket signals can still come after
    // the wait and must find the slot empty.
    waker = nullptr;
    co_return why;
  }
};

// silenceMs is a length of time, deadlineMs a point on the monotonic clock. With silence 5000,
// deadline 12000 and the clock at 10000 the result is 2000; past the deadline it is zero or less.
std::optional<qint64> earliest(std::optional<qint64> silenceMs, std::optional<qint64> deadlineMs) {
  std::optional<qint64> out = silenceMs;
  if (deadlineMs) {
    const qint64 left = *deadlineMs - appClock().monotonicMs();
    out = out ? std::min(*out, left) : left;
  }
  return out;
}

}  // namespace

SingleShotReply::SingleShotReply(QUrl url, QSslSocket* socket, const QByteArray& method)
    : _url(std::move(url)), _socket(socket), _reader(method) {
  _socket->setParent(this);
  connect(_socket, &QIODevice::readyRead, this, [this]() { received(); });
  // Order matters: the last bytes are read, then the reader learns of the close, and after that an
  // unfinished answer can be called broken.
  auto gone = [this]() {
    received();
    _reader.peerClosed();  // a body without a length ends with the link
    if (!_reader.done()) _broken = true;
    wake();
  };
  connect(_socket, &QAbstractSocket::disconnected, this, gone);
  connect(_socket, &QAbstractSocket::errorOccurred, this, gone);
}

SingleShotReply::~SingleShotReply() {
  if (_socket) _socket->abort();
}

void SingleShotReply::wake() {
  if (_waker) _waker();
}

void SingleShotReply::received() {
  if (_closed) return;
  _reader.feed(_socket->readAll());
  // Taken before abort() below, which may raise disconnected and run gone() inside this call; a
  // finished answer is then not marked broken.
  _body += _reader.takeBody();
  // "Connection: close": nothing more comes on this link that could be read.
  if (_reader.done() || _reader.malformed()) _socket->abort();
  wake();
}

QCoro::Task<std::optional<QByteArray>> SingleShotReply::next(std::optional<qint64> silenceMs,
                                                            std::optional<qint64> deadlineMs) {
  while (true) {
    // What has arrived goes out before a failure is reported: if 3000 bytes came and the link
    // broke, this call returns them and the next one throws.
    if (!_body.isEmpty()) co_return std::exchange(_body, QByteArray());
    if (_reader.done()) co_return std::nullopt;
    if (_closed) throw ClientException(QStringLiteral("Connection closed by the client"), _url);
    if (_reader.malformed()) throw ClientException(QStringLiteral("Invalid HTTP answer: ") + _reader.fault(), _url);
    if (_broken) throw ClientException(QStringLiteral("Connection closed while receiving data"), _url);
    const std::optional<qint64> wait = earliest(silenceMs, deadlineMs);
    if (wait && *wait <= 0) {
      close();
      throw TimeoutException(QStringLiteral("Timed out while receiving data"), silenceMs.value_or(0));
    }
    // A wake may bring no body bytes, so the loop looks again; the silence bound then starts anew
    // while the deadline stays where it was.
    const int why = co_await ReplyWait::run(_waker, wait);
    if (why == timedOut && _body.isEmpty() && !_reader.done()) {
      close();
      throw TimeoutException(QStringLiteral("Timed out while receiving data"), wait.value_or(0));
    }
  }
}

QCoro::Task<QByteArray> SingleShotReply::readAll(std::optional<qint64> deadlineMs) {
  QByteArray out;
  while (true) {
    // The same deadline goes into each call, so many small pieces cannot stretch it; on a failure
    // the bytes gathered so far are lost.
    auto piece = co_await next(std::nullopt, deadlineMs);
    if (!piece) break;
    out += *piece;
  }
  co_return out;
}

void SingleShotReply::close() {
  if (_closed) return;
  // Set before abort(), so signals it raises find received() shut; the wake then lets a suspended
  // reader see the close.
  _closed = true;
  _socket->abort();
  wake();
}

SingleShotHttpClient::SingleShotHttpClient() = default;

SingleShotHttpClient::~SingleShotHttpClient() { close(); }

void SingleShotHttpClient::close() {
  _closed = true;
  // The list is emptied first and lock() holds the reply while it closes, since waking its reader
  // can run code that lets go of it.
  for (auto& weak : std::exchange(_replies, {})) {
    if (auto reply = weak.lock()) reply->close();
  }
}

QCoro::Task<std::shared_ptr<SingleShotReply>> SingleShotHttpClient::send(QByteArray method, QUrl url,
                                                                        HttpHeaders headers, QByteArray body,
                                                                        qint64 headTimeoutMs) {
  if (_closed) throw ClientException(QStringLiteral("HTTP client is closed."), url);
  if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    throw ClientException(QStringLiteral("Only https addresses are served"), url);
  }
  applyTrustedCertificates();
  auto* socket = new QSslSocket();
  std::shared_ptr<SingleShotReply> reply(new SingleShotReply(url, socket, method),
                                         [](SingleShotReply* r) { r->deleteLater(); });
  std::erase_if(_replies, [](const auto& w) { return w.expired(); });
  _replies.push_back(reply);

  QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
  const int port = url.port(443);
  QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toUtf8();
  if (url.port() != -1) request += ':' + QByteArray::number(port);
  request += "\r\n";
  for (const auto& h : headers) request += h.first + ": " + h.second + "\r\n";
  if (method != "GET" && method != "HEAD") request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  request += "Connection: close\r\n\r\n";
  request += body;
  SingleShotReply* raw = reply.get();
  // The request is written after the TLS handshake; _written marks the point from which a failure
  // can no longer count as not sent.
  QObject::connect(socket, &QSslSocket::encrypted, raw, [socket, request, raw]() {
    raw->_written = true;
    socket->write(request);
  });
  socket->connectToHostEncrypted(url.host(), quint16(port));

  const qint64 deadline = appClock().monotonicMs() + headTimeoutMs;
  const PlainHttpClient::CountedRequest counted;  // until the head comes, among the app's calls on their way
  while (true) {
    if (reply->_closed) throw ClientException(QStringLiteral("Connection closed by the client"), url);
    // An answer that cannot be read is no answer: a bad length never reaches the caller as an empty body.
    if (reply->_reader.malformed()) {
      const QString fault = reply->_reader.fault();
      reply->close();
      throw ClientException(QStringLiteral("Invalid HTTP answer: ") + fault, url);
    }
    // Tested before _broken: once the head is in, a link lost later is for next() to report.
    if (reply->_reader.headDone()) break;
    if (reply->_broken) {
      // Both are read before close() aborts the socket. With _written false the request did not go
      // out, and the separate exception lets a caller tell that from an unknown outcome.
      const QString error = socket->errorString();
      const bool written = reply->_written;
      reply->close();
      if (!written) throw RequestNotSentException(QStringLiteral("Connection failed: ") + error, url);
      throw ClientException(QStringLiteral("Connection failed: ") + error, url);
    }
    const qint64 left = deadline - appClock().monotonicMs();
    const int why = left > 0 ? co_await ReplyWait::run(reply->_waker, left) : timedOut;
    if (why == timedOut && !reply->_reader.headDone()) {
      reply->close();
      throw TimeoutException(QStringLiteral("Total request timeout exceeded"), headTimeoutMs);
    }
  }
  co_return reply;
}

}  // namespace zelmora::cloud
