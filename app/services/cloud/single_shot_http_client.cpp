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
    waker = nullptr;
    co_return why;
  }
};

std::optional<qint64> earliest(std::optional<qint64> silenceMs, std::optional<qint64> deadlineMs) {
  std::optional<qint64> out = silenceMs;
  if (deadlineMs) {
    const qint64 left = *deadlineMs - appClock().monotonicMs();
    out = out ? std::min(*out, left) : left;
  }
  return out;
}

}  // namespace

SingleShotReply::SingleShotReply(QUrl url, QSslSocket* socket) : _url(std::move(url)), _socket(socket) {
  _socket->setParent(this);
  connect(_socket, &QIODevice::readyRead, this, [this]() { received(); });
  auto gone = [this]() {
    received();
    if (_headDone && _framing == Framing::untilClose) _ended = true;
    if (!_ended) _broken = true;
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
  _raw += _socket->readAll();
  if (!_headDone && !parseHead()) {
    wake();
    return;
  }
  if (_headDone) parseBody();
  if (_ended) _socket->abort();  // "Connection: close": nothing more comes on this link
  wake();
}

bool SingleShotReply::parseHead() {
  const qsizetype end = _raw.indexOf("\r\n\r\n");
  if (end < 0) {
    if (_raw.size() > 64 * 1024) _malformed = true;
    return false;
  }
  const QList<QByteArray> lines = _raw.left(end).split('\n');
  const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
  bool ok = false;
  const int code = status.size() >= 2 && status.at(0).startsWith("HTTP/1.") ? status.at(1).toInt(&ok) : 0;
  if (!ok || code < 100 || code > 999) {
    _malformed = true;
    return false;
  }
  _raw.remove(0, end + 4);
  if (code >= 100 && code < 200) return parseHead();  // an interim answer: the real one follows
  _status = code;
  std::optional<qint64> length;
  bool chunked = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines.at(i).trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    _headers.push_back({name, value});
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
      const qint64 n = value.toLongLong(&ok);
      if (!ok || n < 0) _malformed = true;
      length = n;
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 && value.toLower().contains("chunked")) {
      chunked = true;
    }
  }
  _headDone = true;
  if (chunked) {
    _framing = Framing::chunked;
  } else if (length) {
    _framing = Framing::length;
    _remaining = *length;
  }
  if (_status == 204 || _status == 304 || (_framing == Framing::length && _remaining == 0)) _ended = true;
  return true;
}

void SingleShotReply::parseBody() {
  while (!_ended && !_malformed && !_raw.isEmpty()) {
    if (_framing == Framing::untilClose) {
      _body += std::exchange(_raw, QByteArray());
      return;
    }
    if (_framing == Framing::length) {
      const qsizetype n = qsizetype(std::min<qint64>(_remaining, _raw.size()));
      _body += _raw.left(n);
      _raw.remove(0, n);
      _remaining -= n;
      if (_remaining == 0) _ended = true;
      return;
    }
    if (!_inChunk) {
      const qsizetype lineEnd = _raw.indexOf("\r\n");
      if (lineEnd < 0) {
        if (_raw.size() > 1024) _malformed = true;
        return;
      }
      QByteArray sizeText = _raw.left(lineEnd);
      if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
      bool ok = false;
      const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
      if (!ok || size < 0) {
        _malformed = true;
        return;
      }
      _raw.remove(0, lineEnd + 2);
      if (size == 0) {
        _ended = true;  // trailers, if any, are not read
        return;
      }
      _remaining = size;
      _inChunk = true;
      continue;
    }
    if (_remaining > 0) {
      const qsizetype n = qsizetype(std::min<qint64>(_remaining, _raw.size()));
      _body += _raw.left(n);
      _raw.remove(0, n);
      _remaining -= n;
      if (_remaining > 0) return;
    }
    if (_raw.size() < 2) return;
    if (!_raw.startsWith("\r\n")) {
      _malformed = true;
      return;
    }
    _raw.remove(0, 2);
    _inChunk = false;
  }
}

QCoro::Task<std::optional<QByteArray>> SingleShotReply::next(std::optional<qint64> silenceMs,
                                                            std::optional<qint64> deadlineMs) {
  while (true) {
    if (!_body.isEmpty()) co_return std::exchange(_body, QByteArray());
    if (_ended) co_return std::nullopt;
    if (_closed) throw ClientException(QStringLiteral("Connection closed by the client"), _url);
    if (_broken || _malformed) throw ClientException(QStringLiteral("Connection closed while receiving data"), _url);
    const std::optional<qint64> wait = earliest(silenceMs, deadlineMs);
    if (wait && *wait <= 0) {
      close();
      throw TimeoutException(QStringLiteral("Timed out while receiving data"), silenceMs.value_or(0));
    }
    const int why = co_await ReplyWait::run(_waker, wait);
    if (why == timedOut && _body.isEmpty() && !_ended) {
      close();
      throw TimeoutException(QStringLiteral("Timed out while receiving data"), wait.value_or(0));
    }
  }
}

QCoro::Task<QByteArray> SingleShotReply::readAll(std::optional<qint64> deadlineMs) {
  QByteArray out;
  while (true) {
    auto piece = co_await next(std::nullopt, deadlineMs);
    if (!piece) break;
    out += *piece;
  }
  co_return out;
}

void SingleShotReply::close() {
  if (_closed) return;
  _closed = true;
  _socket->abort();
  wake();
}

SingleShotHttpClient::SingleShotHttpClient() = default;

SingleShotHttpClient::~SingleShotHttpClient() { close(); }

void SingleShotHttpClient::close() {
  _closed = true;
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
  std::shared_ptr<SingleShotReply> reply(new SingleShotReply(url, socket),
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
  QObject::connect(socket, &QSslSocket::encrypted, raw, [socket, request, raw]() {
    raw->_written = true;
    socket->write(request);
  });
  socket->connectToHostEncrypted(url.host(), quint16(port));

  const qint64 deadline = appClock().monotonicMs() + headTimeoutMs;
  const PlainHttpClient::CountedRequest counted;  // until the head comes, among the app's calls on their way
  while (!reply->_headDone) {
    if (reply->_closed) throw ClientException(QStringLiteral("Connection closed by the client"), url);
    if (reply->_broken || reply->_malformed) {
      const QString error = socket->errorString();
      const bool written = reply->_written;
      reply->close();
      if (!written) throw RequestNotSentException(QStringLiteral("Connection failed: ") + error, url);
      throw ClientException(QStringLiteral("Connection failed: ") + error, url);
    }
    const qint64 left = deadline - appClock().monotonicMs();
    const int why = left > 0 ? co_await ReplyWait::run(reply->_waker, left) : timedOut;
    if (why == timedOut && !reply->_headDone) {
      reply->close();
      throw TimeoutException(QStringLiteral("Total request timeout exceeded"), headTimeoutMs);
    }
  }
  co_return reply;
}

}  // namespace zelmora::cloud
