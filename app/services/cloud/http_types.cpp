/*
 * Builds requests, sends them through a client's send() and collects the answer's body. The
 * convenience calls all end in fetch(), which awaits send() and then ResponseBody::readAll().
 * While the body is incomplete, readAll() sleeps on a Gate that the reply's signals, an abort
 * trigger or a timer may open, and looks at the reply again after waking. A caller's abort and a
 * deadline both arrive as a fired AbortTrigger; fetch() tells them apart by a flag of its own.
 */
#include "services/cloud/http_types.h"

#include "utils/clock.h"

#include <QCoreApplication>
#include <QNetworkReply>

#include <qcoro/qcorotask.h>

namespace zelmora::cloud {

// Host and path are joined as they come, so the path has to bring its leading slash.
HttpRequest cloudJsonRequest(QByteArray method, const QString& host, const QString& path, QByteArray jsonBody) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = QUrl(QStringLiteral("https://") + host + path);
  request.headers = {{QByteArray("Content-Type"), QByteArray("application/json")}};
  request.body = std::move(jsonBody);
  return request;
}

// Returns the first match when a name is repeated. A missing header and one with an empty value
// look the same here; hasHeader() tells them apart.
QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name) {
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  }
  return {};
}

bool hasHeader(const HttpHeaders& headers, const QByteArray& name) {
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void removeHeader(HttpHeaders& headers, const QByteArray& name) {
  headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The new value goes to the end of the list, not to the place of the one it replaces.
void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value) {
  removeHeader(headers, name);
  headers.push_back({name, value});
}

ClientException::ClientException(const QString& message, const QUrl& url)
    : std::runtime_error(message.toStdString()), _message(message), _url(url) {}

RequestAbortedException::RequestAbortedException(const QUrl& url)
    : ClientException(QStringLiteral("Request aborted by `abortTrigger`"), url) {}

TimeoutException::TimeoutException(const QString& message, qint64 durationMs)
    : std::runtime_error(message.toStdString()), _durationMs(durationMs) {}

void AbortTrigger::fire() {
  if (_fired) return;
  // Set before the signal goes out, so that a listener asking isFired() gets true and one that
  // calls fire() again returns at once.
  _fired = true;
  Q_EMIT fired();
}

// Opening before anyone waits only records the reason; the awaiter then finds the gate open and
// does not suspend. Once open, later reasons are dropped: after open(1), open(2) leaves the reason
// at 1.
void Gate::open(int reason) {
  if (_open) return;
  _open = true;
  _reason = reason;
  if (_waiter) {
    auto h = _waiter;
    _waiter = {};
    // The queued call holds the coroutine handle alone and does not touch the gate when it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
  }
}

void Gate::openAfter(qint64 ms, int reason) {
  appClock().callAfter(ms, [this, reason]() { open(reason); }, this);
}

std::shared_ptr<ResponseBody> ResponseBody::fromBytes(QByteArray bytes) {
  std::shared_ptr<ResponseBody> body(new ResponseBody());
  body->_bytes = std::move(bytes);
  return body;
}

std::shared_ptr<ResponseBody> ResponseBody::fromReply(QNetworkReply* reply, const QUrl& url,
                                                      std::shared_ptr<AbortTrigger> trigger) {
  std::shared_ptr<ResponseBody> body(new ResponseBody());
  body->_reply = reply;
  body->_url = url;
  if (trigger) body->_triggers.push_back(std::move(trigger));
  return body;
}

void ResponseBody::alsoAbortOn(std::shared_ptr<AbortTrigger> trigger) {
  // A body of fixed bytes, or one whose reply is gone, has nothing left to abort and keeps no
  // trigger.
  if (trigger && _reply) _triggers.push_back(std::move(trigger));
}

ResponseBody::~ResponseBody() { cancel(); }

// `_reply` is emptied before the reply is deleted, so a second cancel(), such as the destructor's,
// passes null and deletes nothing.
void ResponseBody::cancel() {
  _consumed = true;
  abandonReply(std::exchange(_reply, nullptr));
}

void abandonReply(QNetworkReply* reply) { delete reply; }

namespace {
// Errors below 200 are transport failures; from 200 on Qt names an HTTP
// status, which is an answer, not a failure.
bool transportFailed(QNetworkReply* reply) {
  const auto code = reply->error();
  if (code == QNetworkReply::NoError) return false;
  // Without a status no answer came, so any error is a failure. With one, the code decides: a 404
  // reported as ContentNotFoundError (203) is an answer, while RemoteHostClosedError (2) after a
  // 200 head is a broken transfer.
  if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return true;
  return code < QNetworkReply::ContentAccessDenied;
}
}  // namespace

QCoro::Task<QByteArray> ResponseBody::readAll(std::optional<qint64> maxGapMs) {
  // Without a live reply the fixed bytes are handed out once; a second read gives an empty body,
  // as does one after a reply was read to its end.
  if (!_reply) {
    if (_consumed && _bytes.isEmpty()) co_return QByteArray();
    _consumed = true;
    co_return std::exchange(_bytes, QByteArray());
  }
  // Copies that stay valid across the waits below: the QPointer turns null if the reply is deleted
  // meanwhile, for instance by cancel(). Triggers are taken once, so one added after this point
  // does not stop this read; fetch() adds its own before reading.
  QPointer<QNetworkReply> reply = _reply;
  const QUrl url = _url;
  const auto triggers = _triggers;
  auto aborted = [&triggers]() {
    for (const auto& t : triggers) {
      if (t->isFired()) return true;
    }
    return false;
  };
  QByteArray out;
  while (true) {
    if (!reply) throw ClientException(QStringLiteral("Connection closed while receiving data"), url);
    out += reply->readAll();
    if (reply->isFinished()) {
      out += reply->readAll();
      // Checked before the transport error, so that a reply that failed while a trigger had fired
      // is reported as aborted, not as a lost connection.
      if (aborted()) throw RequestAbortedException(url);
      if (transportFailed(reply)) {
        throw ClientException(QStringLiteral("Connection closed while receiving data: ") +
                                  QString::number(int(reply->error())),
                              url);
      }
      break;
    }
    if (aborted()) {
      cancel();
      throw RequestAbortedException(url);
    }
    // A gate opens only once, so each turn needs a new one. It is also the context of the
    // connections below, which end with it when the turn is over.
    Gate gate;
    QObject::connect(reply, &QIODevice::readyRead, &gate, [&gate]() { gate.open(1); });
    QObject::connect(reply, &QNetworkReply::finished, &gate, [&gate]() { gate.open(1); });
    QObject::connect(reply, &QObject::destroyed, &gate, [&gate]() { gate.open(1); });
    for (const auto& t : triggers) QObject::connect(t.get(), &AbortTrigger::fired, &gate, [&gate]() { gate.open(3); });
    // The limit starts anew with each turn: with 5000 ms, pieces arriving every 4000 ms never time
    // out, however long the whole body takes.
    if (maxGapMs) gate.openAfter(*maxGapMs, 2);
    const int why = co_await gate.wait();
    // Only the time-out is handled here. Reasons 1 and 3 go back to the top of the loop, where the
    // state of the reply and the triggers decides what happens.
    if (why == 2) {
      cancel();
      throw TimeoutException(QStringLiteral("Timed out while receiving data"), *maxGapMs);
    }
  }
  _consumed = true;
  if (_reply) {
    // Deletion is left to the event loop, so that a slot of the reply still on the stack can
    // return first.
    _reply->deleteLater();
    _reply = nullptr;
  }
  co_return out;
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request, std::optional<qint64> deadlineMs) {
  if (!deadlineMs) {
    StreamedResponse r = co_await send(std::move(request));
    HttpResponse out{r.statusCode, r.reasonPhrase, r.headers, {}, r.lastAttemptStatus};
    out.body = co_await r.body->readAll();
    co_return out;
  }
  // The caller's trigger still aborts; our own one also fires at the deadline.
  auto callerTrigger = request.abortTrigger;
  auto trigger = std::make_shared<AbortTrigger>();
  request.abortTrigger = trigger;
  // Context of the caller's connection and of the deadline timer. It lives in this coroutine's
  // frame, so neither acts once the call has ended.
  QObject link;
  if (callerTrigger) {
    // A trigger that fired earlier will not signal again, so its state is passed on by hand.
    if (callerTrigger->isFired()) trigger->fire();
    QObject::connect(callerTrigger.get(), &AbortTrigger::fired, &link, [trigger]() { trigger->fire(); });
  }
  auto deadlineHit = std::make_shared<bool>(false);
  appClock().callAfter(
      *deadlineMs,
      [trigger, deadlineHit]() {
        // The flag is set only if the deadline comes first. With a 5000 ms deadline and a caller's
        // abort at 2000 ms it stays false, and the abort reaches the caller as
        // RequestAbortedException.
        if (trigger->isFired()) return;
        *deadlineHit = true;
        trigger->fire();
      },
      &link);
  const QUrl url = request.url;
  try {
    StreamedResponse r = co_await send(std::move(request));
    // Ties the body to the deadline as well, whatever trigger send() gave it.
    r.body->alsoAbortOn(trigger);
    HttpResponse out{r.statusCode, r.reasonPhrase, r.headers, {}, r.lastAttemptStatus};
    out.body = co_await r.body->readAll();
    trigger->fire();  // nothing is left to abandon; stops the deadline mattering
    co_return out;
  } catch (const RequestAbortedException&) {
    if (*deadlineHit) throw TimeoutException(QStringLiteral("Request deadline exceeded"), *deadlineMs);
    throw;
  }
}

namespace {

// Fields not set here keep their defaults: redirects are not followed and there is no abort
// trigger or time limit.
HttpRequest requestOf(const char* method, QUrl url, HttpHeaders headers, QByteArray body = {}) {
  HttpRequest r;
  r.method = method;
  r.url = std::move(url);
  r.headers = std::move(headers);
  r.body = std::move(body);
  return r;
}

}  // namespace

// Like the calls below, a plain function that returns fetch()'s task. The request is passed by
// value, so it lives in that coroutine's frame and not in this call's.
QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, std::optional<qint64> deadlineMs) {
  return fetch(requestOf("GET", std::move(url), std::move(headers)), deadlineMs);
}

QCoro::Task<HttpResponse> HttpClient::head(QUrl url, HttpHeaders headers, std::optional<qint64> deadlineMs) {
  return fetch(requestOf("HEAD", std::move(url), std::move(headers)), deadlineMs);
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, QByteArray body, HttpHeaders headers,
                                           std::optional<qint64> deadlineMs) {
  return fetch(requestOf("POST", std::move(url), std::move(headers), std::move(body)), deadlineMs);
}

QCoro::Task<HttpResponse> HttpClient::put(QUrl url, QByteArray body, HttpHeaders headers,
                                          std::optional<qint64> deadlineMs) {
  return fetch(requestOf("PUT", std::move(url), std::move(headers), std::move(body)), deadlineMs);
}

QCoro::Task<HttpResponse> HttpClient::patch(QUrl url, QByteArray body, HttpHeaders headers,
                                            std::optional<qint64> deadlineMs) {
  return fetch(requestOf("PATCH", std::move(url), std::move(headers), std::move(body)), deadlineMs);
}

QCoro::Task<HttpResponse> HttpClient::del(QUrl url, HttpHeaders headers, std::optional<qint64> deadlineMs) {
  return fetch(requestOf("DELETE", std::move(url), std::move(headers)), deadlineMs);
}

QString urlForLog(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString originOf(const QUrl& url) {
  QString origin = url.scheme() + u"://" + url.host();
  // port() is -1 when the URL names none. A port written out is kept even if it is the scheme's
  // default, so https with ":443" and https without it give different texts.
  if (url.port() != -1) origin += u':' + QString::number(url.port());
  return origin;
}

}  // namespace zelmora::cloud
