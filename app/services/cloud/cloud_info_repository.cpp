/*
 * Asks the broker for a cloud's endpoints, picks the healthy host of a pair and downloads the
 * cloud information from a host. Host selection gives the primary a head start, then races it
 * against the fallback; each probe reports through a shared ProbeRun and wakes the selecting
 * coroutine through a Gate. Network failures end as nullopt or false rather than as exceptions.
 */
#include "services/cloud/cloud_info_repository.h"

#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/json_file_downloader.h"
#include "services/cloud/plain_http_client.h"
#include "utils/clock.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::cloud {

CloudInfoRepository::CloudInfoRepository(std::shared_ptr<CloudKeyValues> session)
    : _cloudClient(std::make_unique<InterceptorHttpClient>(InterceptorHttpClient::Options{}, std::move(session))),
      _brokerClient(std::make_unique<PlainHttpClient>(PlainHttpClient::Options{std::nullopt, 60})),
      _probeClient(std::make_unique<PlainHttpClient>(PlainHttpClient::Options{5000, 60})) {}

// Defined here because the header only forward-declares the clients, and unique_ptr needs their
// complete types to delete them.
CloudInfoRepository::~CloudInfoRepository() = default;

QCoro::Task<std::optional<Json>> CloudInfoRepository::loadApiUrls(std::optional<QString> cloudPrefix) {
  QUrl url(cloudSettings().endpointBrokerUrl);
  QUrlQuery query(url.query(QUrl::FullyEncoded));
  // Encoding first keeps a plus sign intact: "a+b" travels as "a%2Bb". A missing prefix is sent as
  // an empty value.
  query.addQueryItem(QStringLiteral("cloudPrefix"),
                     QString::fromUtf8(QUrl::toPercentEncoding(cloudPrefix.value_or(QString()))));
  query.addQueryItem(QStringLiteral("client"), QStringLiteral("terminal"));
  url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  try {
    // The deadline fires the request's trigger, which abandons a slow broker.
    HttpResponse answer = co_await _brokerClient->get(url, {}, brokerTimeoutMs);
    if (answer.statusCode != 200) co_return std::nullopt;
    co_return decodeJsonFile(answer.body);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> CloudInfoRepository::_apiResponds(QPointer<PlainHttpClient> client, QString host, QString service,
                                                    std::shared_ptr<AbortTrigger> abortTrigger) {
  bool healthy = false;
  // The changing timestamp makes each probe URL distinct, which together with no-store keeps a
  // cached answer from passing as a live one.
  const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/health?probe=") +
                 QString::number(appClock().nowUs()));
  try {
    if (client && !abortTrigger->isFired()) {
      HttpRequest r;
      r.url = url;
      r.headers = {{"Cache-Control", "no-cache, no-store"}};
      r.abortTrigger = abortTrigger;
      r.followRedirects = false;
      HttpResponse answer = co_await client->fetch(std::move(r), probeTimeoutMs);
      // The trigger may have fired during the await, so a late 200 from an abandoned probe does
      // not count.
      if (answer.statusCode == 200 && !abortTrigger->isFired()) {
        const auto body = tryParseJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
        healthy = body && body->is_object() && body->value("status", Json()) == "ok" &&
                  body->value("service", Json()) == u8(service);
      }
    }
  } catch (...) {
    // Swallowing the error lets runProbe go on to set its result and open the gate; otherwise
    // selectApiUrl could wait forever.
    healthy = false;
  }
  if (healthy) InterceptorHttpClient::recordApiHealth(url);
  abortTrigger->fire();
  co_return healthy;
}

namespace {
// Shared by the probe and its selector, so it outlives whichever finishes first. The gate is a
// QPointer because it lives in the selector's frame and may be gone when the probe ends.
struct ProbeRun {
  std::optional<bool> result;
  QPointer<Gate> gate;
  std::shared_ptr<AbortTrigger> trigger = std::make_shared<AbortTrigger>();
};

QCoro::Task<void> runProbe(QPointer<PlainHttpClient> client, QString host, QString service,
                           std::shared_ptr<ProbeRun> run) {
  const bool ok = co_await CloudInfoRepository::_apiResponds(client, host, service, run->trigger);
  // The result must be set before the gate opens, since the woken selector decides by reading it.
  run->result = ok;
  if (run->gate) run->gate->open(1);
}

std::shared_ptr<ProbeRun> startProbe(QPointer<PlainHttpClient> client, const QString& host, const QString& service) {
  auto run = std::make_shared<ProbeRun>();
  // The task starts at once and runs on detached, so the result may already be set on return;
  // selectors check it before waiting.
  runProbe(client, host, service, run);
  return run;
}
}  // namespace

QCoro::Task<std::optional<QString>> CloudInfoRepository::selectApiUrl(QString primary, QString fallback,
                                                                     QString service) {
  QPointer<PlainHttpClient> client = _probeClient.get();
  auto first = startProbe(client, primary, service);
  if (primary == fallback) {
    if (!first->result) {
      Gate gate;
      first->gate = &gate;
      co_await gate.wait();
    }
    co_return *first->result ? std::optional<QString>(primary) : std::nullopt;
  }
  if (!first->result) {
    Gate headStart;
    first->gate = &headStart;
    // Whichever comes first opens the gate. A primary healthy at 400 ms wins with no fallback
    // request, one failing at 200 ms starts the fallback then, and a silent one delays it until
    // 1500 ms.
    headStart.openAfter(primaryHeadStartMs, 2);
    co_await headStart.wait();
  }
  if (first->result && *first->result) co_return primary;

  // The primary failed or is still running: race it against the fallback.
  auto second = startProbe(client, fallback, service);
  std::optional<QString> chosen;
  while (true) {
    // Checked before the fallback, so the primary wins when both are healthy.
    if (first->result && *first->result) {
      chosen = primary;
      break;
    }
    if (second->result && *second->result) {
      chosen = fallback;
      break;
    }
    if (first->result && second->result) break;  // both unhealthy
    // Each pass points both runs at a fresh gate, so either finishing wakes the loop; after one
    // failure it waits for the other.
    Gate next;
    first->gate = &next;
    second->gate = &next;
    co_await next.wait();
  }
  // Abandons the probe still running; for a finished one the trigger has already fired.
  first->trigger->fire();
  second->trigger->fire();
  co_return chosen;
}

QCoro::Task<std::optional<Json>> CloudInfoRepository::loadCloudInfoByToken(QString host) {
  try {
    HttpResponse answer = co_await _cloudClient->get(
        QUrl(QStringLiteral("https://") + host + QStringLiteral("/cloudInformation")), {}, cloudInformationTimeoutMs);
    if (answer.statusCode != 200) co_return std::nullopt;
    co_return decodeJsonFile(answer.body);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace zelmora::cloud
