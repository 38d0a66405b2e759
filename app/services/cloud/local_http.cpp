#include "services/cloud/local_http.h"

#include "services/cloud/http_answer_reader.h"
#include "services/cloud/plain_http_client.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <QHostAddress>
#include <QLocale>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>
#include <zlib.h>

#include <algorithm>

namespace zelmora::cloud::local_http {

namespace {

// The request as Qt's network stack wrote it for these calls, byte for byte
// but for the encodings offered: devices have always seen this head. A fresh
// plain socket per call costs no network thread of its own.
QByteArray requestBytes(const HttpRequest& request) {
  QUrl target = request.url;
  QUrl::FormattingOptions format = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment |
                                   QUrl::FullyEncoded;
  if (target.path().isEmpty()) {
    target.setPath(QStringLiteral("/"));
  } else {
    format |= QUrl::NormalizePathSegments;
  }
  QByteArray host;
  const QString hostName = request.url.host();
  QHostAddress address;
  if (address.setAddress(hostName)) {
    host = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + hostName.toLatin1() + ']' : hostName.toLatin1();
  } else {
    host = QUrl::toAce(hostName);
  }
  if (request.url.port() != -1) host += ':' + QByteArray::number(request.url.port());

  HttpHeaders fields;
  if (!hasHeader(request.headers, "Host")) fields.push_back({"Host", host});
  fields += request.headers;
  const bool withBody = request.method != "GET" && request.method != "HEAD";
  if (withBody && !hasHeader(fields, "Content-Length")) {
    fields.push_back({"Content-Length", QByteArray::number(request.body.size())});
  }
  if (!hasHeader(fields, "Connection")) fields.push_back({"Connection", "Keep-Alive"});
  // Only what `decoded` unpacks: an answer packed otherwise would reach the caller as packed bytes.
  if (!hasHeader(fields, "Accept-Encoding")) fields.push_back({"Accept-Encoding", "gzip, deflate"});
  if (!hasHeader(fields, "Accept-Language")) {
    const QString locale = QLocale::system().name().replace(u'_', u'-');
    QString languages;
    if (locale == QLatin1String("C")) {
      languages = QStringLiteral("en,*");
    } else if (locale.startsWith(QLatin1String("en-"))) {
      languages = locale + QStringLiteral(",*");
    } else {
      languages = locale + QStringLiteral(",en,*");
    }
    fields.push_back({"Accept-Language", languages.toLatin1()});
  }
  if (!hasHeader(fields, "User-Agent")) fields.push_back({"User-Agent", "Mozilla/5.0"});

  QByteArray out = request.method + ' ' + target.toEncoded(format) + " HTTP/1.1\r\n";
  for (const auto& [name, value] : fields) out += name + ": " + value + "\r\n";
  out += "\r\n";
  if (withBody) out += request.body;
  return out;
}

// A compressed body as the network stack unpacked it; other encodings pass as they came.
QByteArray decoded(const QByteArray& body, const QByteArray& encoding) {
  const QByteArray kind = encoding.trimmed().toLower();
  if (kind != "gzip" && kind != "deflate") return body;
  for (const int windowBits : {15 + 32, -15}) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) return body;
    QByteArray out;
    char chunk[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    z.avail_in = uInt(body.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(chunk);
      z.avail_out = sizeof chunk;
      rc = inflate(&z, Z_NO_FLUSH);
      out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
      if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && !out.isEmpty())) return out;
  }
  return body;
}

// The answer as Qt's network stack handed it on: repeated fields joined into one, the body unpacked.
HttpResponse responseOf(HttpAnswerReader& reader, const QByteArray& body) {
  HttpResponse r;
  r.statusCode = reader.statusCode();
  r.reasonPhrase = reader.reasonPhrase();
  for (const auto& [name, value] : reader.headers()) {
    auto same = std::find_if(r.headers.begin(), r.headers.end(),
                             [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (same != r.headers.end()) {
      same->second += ", " + value;
    } else {
      r.headers.push_back({name, value});
    }
  }
  r.body = decoded(body, headerValue(r.headers, "Content-Encoding"));
  return r;
}

// What Qt's network stack named a failed link with.
int replyErrorOf(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 1;
    case QAbstractSocket::RemoteHostClosedError: return 2;
    case QAbstractSocket::HostNotFoundError: return 3;
    case QAbstractSocket::SocketTimeoutError: return 4;
    default: return 99;
  }
}

enum Wake { wakeAnswer = 1, wakeClosed, wakeFailed, wakeDeadline, wakeMalformed };

struct Attempt {
  Wake why = wakeFailed;
  int error = 0;           // the link's failure, as Qt numbered it
  bool headWhole = false;  // the answer's head had come
  QString fault;           // why the answer could not be read
  HttpResponse response;
};

QCoro::Task<Attempt> exchange(QUrl url, QByteArray method, QByteArray wire, qint64 deadlineMs) {
  Attempt a;
  auto socket = std::make_unique<QTcpSocket>();
  HttpAnswerReader reader(method);
  QByteArray body;
  {
    Gate gate;
    QTcpSocket* s = socket.get();
    // True once the gate is open: a whole answer or one that cannot be read.
    auto take = [&](bool closed) {
      reader.feed(s->readAll());
      if (closed) reader.peerClosed();
      body += reader.takeBody();
      a.headWhole = reader.headDone();
      if (reader.done()) {
        gate.open(wakeAnswer);
      } else if (reader.malformed()) {
        a.fault = reader.fault();
        gate.open(wakeMalformed);
      }
      return reader.done() || reader.malformed();
    };
    QObject::connect(s, &QTcpSocket::connected, &gate, [&]() { s->write(wire); });
    QObject::connect(s, &QIODevice::readyRead, &gate, [&]() { take(false); });
    QObject::connect(s, &QAbstractSocket::disconnected, &gate, [&]() {
      if (!take(true)) gate.open(wakeClosed);
    });
    QObject::connect(s, &QAbstractSocket::errorOccurred, &gate, [&](QAbstractSocket::SocketError error) {
      if (take(error == QAbstractSocket::RemoteHostClosedError)) return;
      a.error = replyErrorOf(error);
      gate.open(error == QAbstractSocket::RemoteHostClosedError ? wakeClosed : wakeFailed);
    });
    gate.openAfter(deadlineMs, wakeDeadline);
    s->connectToHost(url.host(), quint16(url.port(80)));
    const int why = co_await gate.wait();
    a.why = Wake(why);
    s->disconnect(&gate);
  }
  if (a.why == wakeAnswer) a.response = responseOf(reader, body);
  socket->close();  // the link goes with the call
  co_return a;
}

QCoro::Task<HttpResponse> call(HttpRequest request, qint64 deadlineMs, OnTimeout onTimeout) {
  // Under a loopback ZELMORA_LOCAL_IP nothing leaves the machine: the request fails as an unreachable peer does.
  if (const auto refusal = loopbackRefusal(request.url.host())) {
    debugLog(*refusal);
    throw ClientException(*refusal, request.url);
  }
  const PlainHttpClient::CountedRequest counted;
  const QUrl url = request.url;
  const QByteArray wire = requestBytes(request);
  // A GET whose link closed before any answer went once more, as the network stack did; a POST never.
  int tries = request.method == "GET" ? 2 : 1;
  const qint64 endMs = appClock().monotonicMs() + deadlineMs;
  while (true) {
    const qint64 leftMs = std::max<qint64>(0, endMs - appClock().monotonicMs());
    QCoro::Task<Attempt> attempt = exchange(url, request.method, wire, leftMs);
    Attempt a = co_await std::move(attempt);
    if (a.why == wakeAnswer) co_return std::move(a.response);
    // The device answered, but not in a form that can be read: never sent again, never taken as an answer.
    if (a.why == wakeMalformed) throw ClientException(QStringLiteral("Invalid HTTP answer: ") + a.fault, url);
    if (a.why == wakeDeadline) {
      if (onTimeout) co_return onTimeout();
      throw TimeoutException(QStringLiteral("Local HTTP request deadline exceeded"), deadlineMs);
    }
    if (a.why == wakeClosed && a.headWhole) {
      throw ClientException(QStringLiteral("Connection closed while receiving data: 2"), url);
    }
    if (a.why == wakeClosed) {
      if (--tries > 0) continue;
      throw ClientException(request.method == "GET" ? QStringLiteral("Connection failed (2)")
                                                    : QStringLiteral("Connection failed (205)"),
                            url);
    }
    throw ClientException(QStringLiteral("Connection failed (") + QString::number(a.error) + u')', url);
  }
}

}  // namespace

QUrl deviceUrl(const QString& host, int port, const QString& path) {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(host);
  url.setPort(port);
  url.setPath(path);
  return url;
}

HttpHeaders jsonHeaders() {
  return {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=UTF-8")}};
}

QCoro::Task<HttpResponse> get(QUrl url, qint64 deadlineMs, HttpHeaders headers, OnTimeout onTimeout) {
  HttpRequest r;
  r.method = "GET";
  r.url = std::move(url);
  r.headers = std::move(headers);
  co_return co_await call(std::move(r), deadlineMs, std::move(onTimeout));
}

QCoro::Task<HttpResponse> post(QUrl url, QByteArray body, HttpHeaders headers, std::optional<qint64> timeoutMs,
                               OnTimeout onTimeout) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers = std::move(headers);
  r.body = std::move(body);
  co_return co_await call(std::move(r), timeoutMs.value_or(defaultPostDeadlineMs), std::move(onTimeout));
}

}  // namespace zelmora::cloud::local_http
