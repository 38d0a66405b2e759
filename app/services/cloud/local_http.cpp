#include "services/cloud/local_http.h"

#include "services/cloud/plain_http_client.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace zelmora::cloud::local_http {

namespace {
// One client for every call: a client of its own per call started and ended a
// network thread each time, several times a second on an idle terminal. Each
// call still ends its own exchange (an answered or abandoned reply); only the
// idle link to the device stays open for the next poll.
PlainHttpClient& sharedClient() {
  static QPointer<PlainHttpClient> client;
  if (!client) {
    client = new PlainHttpClient();
    client->setParent(QCoreApplication::instance());  // goes with the application
  }
  return *client;
}

QCoro::Task<HttpResponse> call(HttpRequest request, qint64 deadlineMs, OnTimeout onTimeout) {
  // Under a loopback ZELMORA_LOCAL_IP nothing leaves the machine: the request fails as an unreachable peer does.
  if (const auto refusal = loopbackRefusal(request.url.host())) {
    debugLog(*refusal);
    throw ClientException(*refusal, request.url);
  }
  PlainHttpClient& client = sharedClient();
  auto trigger = std::make_shared<AbortTrigger>();
  request.abortTrigger = trigger;
  auto deadlineHit = std::make_shared<bool>(false);
  QObject link;
  appClock().callAfter(
      deadlineMs,
      [trigger, deadlineHit]() {
        if (trigger->isFired()) return;
        *deadlineHit = true;
        trigger->fire();  // abandons the request and its body
      },
      &link);
  bool timedOut = false;
  std::optional<HttpResponse> out;
  try {
    StreamedResponse r = co_await client.send(std::move(request));
    HttpResponse full{r.statusCode, r.reasonPhrase, r.headers, {}};
    full.body = co_await r.body->readAll();
    out = std::move(full);
  } catch (const RequestAbortedException&) {
    if (!*deadlineHit) throw;
    timedOut = true;
  }
  trigger->fire();
  if (timedOut) {
    if (onTimeout) co_return onTimeout();
    throw TimeoutException(QStringLiteral("Local HTTP request deadline exceeded"), deadlineMs);
  }
  co_return std::move(*out);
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
