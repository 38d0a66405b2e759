/*
 * Sends a request through a QNetworkAccessManager and returns once the answer's head is in; the
 * body is left to be streamed from the reply. send() picks the Qt call by method, then waits on
 * one gate that the reply's signals, the abort trigger and two time bounds can open, and turns the
 * outcome into a response or an exception. The counters of waiting requests are plain ints shared
 * by the clients, so this code has to stay on the UI thread.
 */
#include "services/cloud/plain_http_client.h"

#include "services/cloud/cloud_settings.h"
#include "utils/clock.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstring>

namespace zelmora::cloud {

PlainHttpClient::PlainHttpClient() : PlainHttpClient(Options{}) {}

PlainHttpClient::PlainHttpClient(Options options) : _options(options) {}

PlainHttpClient::~PlainHttpClient() = default;

// The manager is made on first use, after the trusted certificates are applied, and is a child of
// this client, so it goes with it.
QNetworkAccessManager* PlainHttpClient::manager() {
  if (!_manager) {
    applyTrustedCertificates();
    _manager = new QNetworkAccessManager(this);
  }
  return _manager;
}

void PlainHttpClient::close() {
  _closed = true;
  manager()->clearConnectionCache();
}

namespace {

// A request body the network layer can read once only. When a kept-alive link
// drops after the request went out, Qt sends the request again on a new link,
// up to three times; a body it cannot rewind makes that a failure instead, so
// a POST that may have been applied is never repeated behind the caller.
class BodyReadOnce final : public QIODevice {
 public:
  explicit BodyReadOnce(QByteArray bytes) : _bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 size() const override { return _bytes.size(); }
  // QIODevice may have pulled bytes into its own buffer, which moves _read before they are
  // consumed. With a 10-byte body fully buffered and 4 bytes taken, the first part gives 0 and the
  // base gives 6; without the base those 6 would look gone.
  qint64 bytesAvailable() const override { return (_bytes.size() - _read) + QIODevice::bytesAvailable(); }
  bool atEnd() const override { return _read >= _bytes.size() && QIODevice::bytesAvailable() == 0; }
  // This refusal is what stops a resend: Qt has to rewind the body before it can send it again.
  bool reset() override { return false; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = std::min<qint64>(maxSize, _bytes.size() - _read);
    if (n <= 0) return _read >= _bytes.size() ? -1 : 0;
    std::memcpy(data, _bytes.constData() + _read, size_t(n));
    _read += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray _bytes;
  qint64 _read = 0;
};

// Methods whose repeat may apply twice.
bool mayApplyTwice(const QByteArray& method) { return method == "POST" || method == "PATCH"; }

enum Why { Head = 1, Aborted = 3, HeadTimeout = 4, ConnectTimeout = 5 };
}

namespace {
int inFlight = 0;  // the UI thread's only
int sentAwaitingHead = 0;  // the same
// Counts by scope, so the number also falls when send() leaves by an exception.
struct InFlight {
  InFlight() { ++inFlight; }
  ~InFlight() { --inFlight; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};
}  // namespace

int PlainHttpClient::requestsInFlight() { return inFlight; }
int PlainHttpClient::requestsSentAwaitingHead() { return sentAwaitingHead; }
PlainHttpClient::CountedRequest::CountedRequest() { ++inFlight; }
PlainHttpClient::CountedRequest::~CountedRequest() { --inFlight; }

QCoro::Task<StreamedResponse> PlainHttpClient::send(HttpRequest request) {
  const InFlight counted;
  const QUrl url = request.url;
  if (_closed) throw ClientException(QStringLiteral("HTTP client is closed."), url);
  auto trigger = request.abortTrigger;
  if (trigger && trigger->isFired()) throw RequestAbortedException(url);

  QNetworkRequest nr(url);
  for (const auto& h : request.headers) nr.setRawHeader(h.first, h.second);
  nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                  request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                          : QNetworkRequest::ManualRedirectPolicy);
  nr.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, _options.idleTimeoutSeconds);
  nr.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

  QNetworkReply* raw = nullptr;
  if (request.method == "GET" && request.body.isEmpty()) {
    raw = manager()->get(nr);
  } else if (request.method == "HEAD") {
    raw = manager()->head(nr);
  } else if (mayApplyTwice(request.method)) {
    // With buffering on, Qt could keep a copy it can rewind, which would defeat BodyReadOnce.
    // Unbuffered sequential data needs its length set beforehand, hence the header.
    nr.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    nr.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
    auto* body = new BodyReadOnce(request.body);
    raw = manager()->sendCustomRequest(nr, request.method, body);
    // The body has to outlive the sending, so the reply owns it and frees it.
    body->setParent(raw);
  } else {
    raw = manager()->sendCustomRequest(nr, request.method, request.body);
  }
  // The reply may be destroyed while this coroutine is suspended; the QPointer then turns null,
  // where `raw` would dangle.
  QPointer<QNetworkReply> reply = raw;
  const std::optional<qint64> connectTimeout =
      request.connectTimeoutMs ? request.connectTimeoutMs : _options.connectionTimeoutMs;

  int why = 0;
  {
    Gate gate;
    auto headArrived = [&gate, reply]() {
      if (reply && (reply->isFinished() ||
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())) {
        gate.open(Head);
      }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &gate, headArrived);
    QObject::connect(raw, &QIODevice::readyRead, &gate, headArrived);
    // A reply that fails also opens the gate as Head; the checks after the wait tell it from a
    // real head by its missing status.
    QObject::connect(raw, &QNetworkReply::finished, &gate, [&gate]() { gate.open(Head); });
    QObject::connect(raw, &QObject::destroyed, &gate, [&gate]() { gate.open(Head); });
    if (trigger) {
      QObject::connect(trigger.get(), &AbortTrigger::fired, &gate, [&gate]() { gate.open(Aborted); });
    }
    if (request.headTimeoutMs) gate.openAfter(*request.headTimeoutMs, HeadTimeout);
    auto sent = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::requestSent, &gate, [sent]() {
      // requestSent can come more than once, for instance after a redirect; the flag keeps it to
      // one increment, matched by the one decrement after the wait.
      if (!*sent) ++sentAwaitingHead;
      *sent = true;
    });
    if (connectTimeout) {
      appClock().callAfter(
          *connectTimeout,
          [&gate, sent]() {
            // Sending does not stop the timer, which looks at the flag when due: with a bound of
            // 5000 ms, a request sent at 100 ms leaves the gate alone at 5000.
            if (!*sent) gate.open(ConnectTimeout);
          },
          &gate);
    }
    why = co_await gate.wait();
    if (*sent) --sentAwaitingHead;
  }

  auto dropReply = [&reply]() { abandonReply(reply); };
  // An abort wins even if the head arrived first and the trigger fired before this point.
  if (why == Aborted || (trigger && trigger->isFired())) {
    dropReply();
    throw RequestAbortedException(url);
  }
  if (why == HeadTimeout) {
    dropReply();
    throw TimeoutException(QStringLiteral("Total request timeout exceeded"), *request.headTimeoutMs);
  }
  if (why == ConnectTimeout) {
    dropReply();
    throw ClientException(QStringLiteral("Connection timed out"), url);
  }
  if (!reply) throw ClientException(QStringLiteral("Connection closed before full header was received"), url);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A 404 or 500 has a status and goes back as an ordinary response; no status means there was no
  // HTTP answer. The error code is read before the reply is dropped.
  if (!status.isValid()) {
    const QString error = QStringLiteral("Connection failed (") + QString::number(int(reply->error())) + u')';
    dropReply();
    throw ClientException(error, url);
  }
  StreamedResponse out;
  out.statusCode = status.toInt();
  out.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
  for (const auto& pair : reply->rawHeaderPairs()) out.headers.push_back(pair);
  out.body = ResponseBody::fromReply(reply, url, trigger);
  co_return out;
}

}  // namespace zelmora::cloud
