/*
 * Sends cloud requests through a lazily made PlainHttpClient, wrapping each call in an internet
 * check, session headers and a bounded retry loop. send() first asks whether the origin was
 * recently healthy; if not, it relies on a cached result of checkInternet(), which probes the
 * configured URLs side by side. Attempts then follow one another, each with its own abort trigger
 * that the caller's trigger fires. Failed attempts end in a synthetic 599, while a closed client
 * or an aborted call ends in an exception. Health records are shared by the whole process; the
 * internet result belongs to one client.
 */
#include "services/cloud/interceptor_http_client.h"

#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/plain_http_client.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QUrlQuery>

#include <algorithm>

#include <qcoro/qcorotask.h>

namespace zelmora::cloud {

namespace {
constexpr qint64 kFreshUs = 10'000'000;  // health records and internet checks stay good 10 s
// Shorter than the probe time-out: if the only good probe needs 2.5 s, the check has already
// reported offline.
constexpr qint64 kCheckBudgetMs = 2000;
constexpr qint64 kProbeTimeoutMs = 3000;

// Last healthy time of each origin, in microseconds of appClock(). The map has no lock, so its
// users must stay on one thread.
std::map<QString, qint64>& apiHealth() {
  static std::map<QString, qint64> health;
  return health;
}

// The caller's query laid over `targetCloudPrefix`: the prefix comes first,
// a prefix the caller gave replaces it in place. The caller's items keep
// their text: a key sent without a value ("organizationId" for all
// organizations) must not gain an "=".
QUrl withTargetCloudPrefix(const QUrl& url, const QString& prefix) {
  const QString key = QStringLiteral("targetCloudPrefix");
  QStringList items{key + u'=' + QString::fromUtf8(QUrl::toPercentEncoding(prefix))};
  bool replaced = false;
  for (const QString& item : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
    if (item.section(u'=', 0, 0) == key) {
      // Only the first prefix the caller gave counts; later ones are dropped. With prefix "eu",
      // "a=1&targetCloudPrefix=us&b" becomes "targetCloudPrefix=us&a=1&b".
      if (!replaced) items[0] = item;
      replaced = true;
      continue;
    }
    items.push_back(item);
  }
  QUrl out = url;
  out.setQuery(items.join(u'&'), QUrl::StrictMode);
  return out;
}

// Shared by checkInternet() and its probes, since a probe can outlive the check. `gate` then reads
// null, because the Gate lives in the frame of checkInternet().
struct InternetCheck {
  int failed = 0;
  int total = 0;
  QPointer<Gate> gate;
  std::vector<std::shared_ptr<AbortTrigger>> triggers;
};

// Parameters are taken by value because nobody awaits this coroutine, so references into the
// caller's frame could dangle.
QCoro::Task<void> probeOnce(QPointer<PlainHttpClient> client, QUrl url, std::shared_ptr<AbortTrigger> trigger,
                            std::shared_ptr<InternetCheck> check) {
  bool ok = false;
  try {
    if (client) {
      HttpRequest r;
      r.method = "HEAD";
      r.url = url;
      r.abortTrigger = trigger;
      r.headTimeoutMs = kProbeTimeoutMs;
      StreamedResponse answer = co_await client->send(std::move(r));
      ok = answer.statusCode == 200;
      answer.body->cancel();
    }
  } catch (...) {
    // An exception must count as a failed probe; otherwise `failed` could not reach `total` and
    // the check would wait out its budget.
    ok = false;
  }
  if (ok) {
    if (check->gate) check->gate->open(1);
  } else if (++check->failed == check->total) {
    if (check->gate) check->gate->open(2);
  }
}
}  // namespace

QByteArray connectionErrorBody() { return QByteArrayLiteral("{\"error\":\"CONNECTION_ERROR\"}"); }

InterceptorHttpClient::InterceptorHttpClient() : InterceptorHttpClient(Options{}) {}

InterceptorHttpClient::InterceptorHttpClient(Options options, std::shared_ptr<CloudKeyValues> session)
    : attemptTimeout(options.attemptTimeoutMs),
      connectionTimeout(options.connectionTimeoutMs),
      attempts(std::clamp(options.attempts, 1, maxAttempts)),
      passClientErrors(options.passClientErrors),
      _session(session ? std::move(session) : defaultCloudKeyValues()) {}

InterceptorHttpClient::~InterceptorHttpClient() = default;

PlainHttpClient* InterceptorHttpClient::client() {
  if (!_client) {
    PlainHttpClient::Options o;
    o.connectionTimeoutMs = connectionTimeout;
    o.idleTimeoutSeconds = 60;
    _client = new PlainHttpClient(o);
    _client->setParent(this);
  }
  return _client;
}

void InterceptorHttpClient::close() {
  _isClosed = true;
  // client() makes the client here if there was none, so a send still in its retry loop gets this
  // closed one instead of a fresh one.
  client()->close();
  if (_probeClient) _probeClient->close();
}

void InterceptorHttpClient::recordApiHealth(const QUrl& url) {
  const qint64 now = appClock().nowUs();
  auto& health = apiHealth();
  for (auto it = health.begin(); it != health.end();) {
    // Matches the `<` in originRecentlyHealthy(): a record aged 9,999,999 us stays, one aged
    // 10,000,000 us goes. Pruning on each write keeps stale origins from piling up.
    if (now - it->second > kFreshUs - 1) {
      it = health.erase(it);
    } else {
      ++it;
    }
  }
  health[originOf(url)] = now;
}

void InterceptorHttpClient::clearApiHealth() { apiHealth().clear(); }

bool InterceptorHttpClient::originRecentlyHealthy(const QUrl& url) const {
  const auto& health = apiHealth();
  const auto it = health.find(originOf(url));
  return it != health.end() && appClock().nowUs() - it->second < kFreshUs;
}

StreamedResponse InterceptorHttpClient::synthetic(const QByteArray& reason, std::optional<int> lastAttemptStatus) const {
  StreamedResponse r;
  r.statusCode = 599;
  r.reasonPhrase = reason;
  r.lastAttemptStatus = lastAttemptStatus;
  r.headers.push_back({"content-type", "application/json; charset=utf-8"});
  r.body = ResponseBody::fromBytes(connectionErrorBody());
  return r;
}

QString InterceptorHttpClient::scrub(QString line) const {
  // Tokens never reach the log, whatever text carries them.
  if (_session) {
    for (const char* key : {"terminalToken", "staffToken", "apiToken"}) {
      const auto token = _session->text(QString::fromLatin1(key));
      // The length test keeps an empty or very short token from replacing unrelated text all over
      // the line.
      if (token && token->size() >= 4) line.replace(*token, QStringLiteral("***"));
    }
  }
  return line;
}

QCoro::Task<bool> InterceptorHttpClient::checkInternet() {
  if (!_probeClient) {
    _probeClient = new PlainHttpClient(PlainHttpClient::Options{kProbeTimeoutMs, 60});
    _probeClient->setParent(this);
  }
  const QStringList urls = cloudSettings().reachabilityUrls;
  // With no URL no probe could open the gate, so the answer would be the same after a two-second
  // wait.
  if (urls.isEmpty()) co_return false;
  auto check = std::make_shared<InternetCheck>();
  check->total = int(urls.size());
  Gate gate;
  check->gate = &gate;
  gate.openAfter(kCheckBudgetMs, 3);
  QPointer<PlainHttpClient> probeClient = _probeClient;
  for (const QString& u : urls) {
    auto trigger = std::make_shared<AbortTrigger>();
    check->triggers.push_back(trigger);
    // The dropped task keeps running, as QCoro tasks start at once and do not need their handle;
    // so the probes overlap.
    probeOnce(probeClient, QUrl(u), trigger, check);
  }
  // The client may be destroyed during this wait, so the lines below use only locals and `check`,
  // no members.
  const int why = co_await gate.wait();
  for (const auto& t : check->triggers) t->fire();
  co_return why == 1;
}

QCoro::Task<StreamedResponse> InterceptorHttpClient::send(HttpRequest request) {
  const QUrl callerUrl = request.url;
  if (_isClosed) throw ClientException(QStringLiteral("HTTP client is closed."), callerUrl);
  QPointer<InterceptorHttpClient> self = this;

  // The caller's trigger aborts the call and the attempt in flight.
  struct CallState {
    bool aborted = false;
    std::shared_ptr<AbortTrigger> attempt;
  };
  auto state = std::make_shared<CallState>();
  // Context object of the abort connection: it dies with this coroutine's frame, and the handler
  // is disconnected with it.
  QObject link;
  if (request.abortTrigger) {
    auto onAbort = [state]() {
      state->aborted = true;
      if (state->attempt && !state->attempt->isFired()) state->attempt->fire();
    };
    // A trigger that fired before the call will not signal again, so its state is read here.
    if (request.abortTrigger->isFired()) onAbort();
    QObject::connect(request.abortTrigger.get(), &AbortTrigger::fired, &link, onAbort);
  }

  // Internet gate.
  if (!originRecentlyHealthy(callerUrl)) {
    // An unset result forces the first check. Afterwards either outcome is reused for 10 s, so a
    // failed check also answers later sends without probing, unless a 200 sets it back to online.
    if (!_hasInternet || appClock().nowUs() - _lastInternetCheckUs > kFreshUs) {
      const bool online = co_await checkInternet();
      if (!self) throw ClientException(QStringLiteral("HTTP client is closed."), callerUrl);
      _hasInternet = online;
      _lastInternetCheckUs = appClock().nowUs();
    }
    if (!*_hasInternet) co_return synthetic("No internet connection");
  }

  // Session headers and the target cloud.
  HttpHeaders headers = request.headers;
  QUrl url = callerUrl;
  if (request.outsideService) {
    // Requests outside the service get no token, organization or prefix, and keep a Content-Type
    // the caller set.
    if (!hasHeader(headers, "Content-Type")) setHeader(headers, "Content-Type", "application/json; charset=UTF-8");
  } else {
    const auto terminalToken = _session ? _session->text(QStringLiteral("terminalToken")) : std::nullopt;
    const auto staffToken = _session ? _session->text(QStringLiteral("staffToken")) : std::nullopt;
    const auto cloudPrefix = _session ? _session->text(QStringLiteral("cloudPrefix")) : std::nullopt;
    const auto organization = _session ? _session->text(QStringLiteral("terminalOrganization")) : std::nullopt;
    setHeader(headers, "Content-Type", "application/json; charset=UTF-8");
    // The terminal's token wins over the staff one. With neither, an Authorization header from the
    // caller is removed too, so only the session decides the identity sent.
    const auto token = terminalToken ? terminalToken : staffToken;
    if (token) {
      setHeader(headers, "Authorization", "Bearer " + token->toUtf8());
    } else {
      removeHeader(headers, "Authorization");
    }
    setHeader(headers, "X-Zelmora-Client", "terminal");
    if (organization) {
      setHeader(headers, "X-Zelmora-Organization-Id", organization->toUtf8());
    } else {
      removeHeader(headers, "X-Zelmora-Organization-Id");
    }
    if (cloudPrefix) url = withTargetCloudPrefix(url, *cloudPrefix);
  }

  int attempt = 0;
  while (!state->aborted) {
    auto trigger = std::make_shared<AbortTrigger>();
    state->attempt = trigger;
    // Built anew for each attempt because the request is moved into the client; `request` keeps
    // the body for a repeat.
    HttpRequest r;
    r.method = request.method;
    r.url = url;
    r.headers = headers;
    r.body = request.body;
    r.abortTrigger = trigger;
    r.followRedirects = request.followRedirects;
    r.headTimeoutMs = attemptTimeout;
    QString error;
    // Lives for one attempt only: after a 500 and then a time-out on the last attempt, the
    // synthetic answer carries no status.
    std::optional<int> answeredStatus;
    try {
      PlainHttpClient* c = client();
      StreamedResponse answer = co_await c->send(std::move(r));
      // Caught by the ClientException handler below, which touches no member; the same test after
      // the handlers then throws it to the caller.
      if (!self) throw ClientException(QStringLiteral("HTTP client is closed."), callerUrl);
      if (answer.statusCode == 200) {
        _hasInternet = true;
        _lastInternetCheckUs = appClock().nowUs();
      }
      // 401 and 403 go back at once, whatever the options. A 404 is retried unless
      // `passClientErrors` is set.
      if ((answer.statusCode >= 200 && answer.statusCode <= 299) || answer.statusCode == 401 ||
          answer.statusCode == 403 || (passClientErrors && answer.statusCode >= 400 && answer.statusCode <= 499)) {
        state->attempt.reset();
        // The head is here but the body may still be streaming. The abort connection ends with
        // this coroutine, so the body itself must follow the caller's trigger from now on.
        answer.body->alsoAbortOn(request.abortTrigger);
        co_return answer;
      }
      debugLog(QStringLiteral("Error: ") + QString::number(answer.statusCode) + u' ' +
               QString::fromUtf8(answer.reasonPhrase));
      answer.body->cancel();
      answeredStatus = answer.statusCode;
      error = QStringLiteral("Request failed with status: ") + QString::number(answer.statusCode);
    } catch (const TimeoutException&) {
      debugLog(urlForLog(url) + u' ' + QString::fromLatin1(request.method) + QStringLiteral(" TIMEOUT"));
      error = QStringLiteral("Total request timeout exceeded");
    } catch (const ClientException& e) {
      error = e.message();
    }
    if (!trigger->isFired()) trigger->fire();
    if (state->aborted) throw RequestAbortedException(callerUrl);
    if (!self) throw ClientException(QStringLiteral("HTTP client is closed."), callerUrl);
    ++attempt;
    // With three attempts answered 500, 500 and 503, two pauses of 1 s are made and the 599
    // carries 503 as its last status.
    if (attempt >= attempts) co_return synthetic("Max retry limit reached", answeredStatus);
    debugLog(scrub(error));
    debugLog(QStringLiteral("Retrying request... attempt: ") + QString::number(attempt));
    {
      // The pause ends early when the caller aborts.
      Gate pause;
      pause.openAfter(retryDelayMs, 1);
      if (request.abortTrigger) {
        QObject::connect(request.abortTrigger.get(), &AbortTrigger::fired, &pause, [&pause]() { pause.open(2); });
      }
      // Covers an abort that came before the connection above was made; the loop condition then
      // leads to the abort exception.
      if (state->aborted) pause.open(2);
      co_await pause.wait();
    }
    if (!self) throw ClientException(QStringLiteral("HTTP client is closed."), callerUrl);
  }
  throw RequestAbortedException(callerUrl);
}

}  // namespace zelmora::cloud
