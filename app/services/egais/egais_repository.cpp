/*
 * Exchanges EGAIS waybills, write-offs and mark data with the cloud. Loads, mark updates and mark
 * lookups use the ordinary client, while waybill operations and write-offs go through postOnce,
 * because sending them a second time could carry them out twice. Loads report a bad status or an
 * unreadable body as an empty list. The one-time sends keep a request that never left apart from
 * one whose outcome is unknown, and egaisWriteoff passes that distinction on to its caller.
 */
#include "services/egais/egais_repository.h"

#include "services/cloud/cloud_key_values.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/single_shot_http_client.h"
#include "utils/clock.h"
#include "services/shifts/shifts_repository.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrlQuery>

namespace zelmora::egais {

namespace {

// The deleter closes the connection at once but leaves the deletion to the event loop, since the
// last reference may be dropped while the client is still delivering an event. postOnce holds its
// own reference, so a running request outlasts the repository.
std::shared_ptr<cloud::SingleShotHttpClient> egaisOnceClient() {
  return std::shared_ptr<cloud::SingleShotHttpClient>(new cloud::SingleShotHttpClient(), [](cloud::SingleShotHttpClient* c) {
    c->close();
    c->deleteLater();
  });
}

// A missing text is sent as an explicit null; the key stays in the body.
Json egaisTextOrNull(const std::optional<QString>& text) { return text ? Json(u8(*text)) : Json(); }

// Three states: an answer, a request that never left (`notSent`), and neither, which means the
// cloud may or may not have acted on it.
struct OnceAnswer {
  std::optional<cloud::HttpResponse> answer;  // none when the exchange failed
  bool notSent = false;                       // it failed before the request was written
};

// `body` POSTed to `path` once, with the session headers and target cloud
// the cloud client would add. The network stack would resend a request whose
// link dropped, so this one has a connection of its own.
QCoro::Task<OnceAnswer> postOnce(std::shared_ptr<cloud::SingleShotHttpClient> client, QString host, QString path,
                                 Json body, QString what) {
  // Without a session store the request still goes out, just without the token, organization and
  // cloud prefix.
  const auto session = cloud::defaultCloudKeyValues();
  const auto terminalToken = session ? session->text(QStringLiteral("terminalToken")) : std::nullopt;
  const auto staffToken = session ? session->text(QStringLiteral("staffToken")) : std::nullopt;
  const auto cloudPrefix = session ? session->text(QStringLiteral("cloudPrefix")) : std::nullopt;
  const auto organization = session ? session->text(QStringLiteral("terminalOrganization")) : std::nullopt;
  cloud::HttpHeaders headers{{QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")},
                             {QByteArray("X-Zelmora-Client"), QByteArray("terminal")}};
  // The terminal token goes before the staff token; with neither, no Authorization header is
  // added.
  if (const auto token = terminalToken ? terminalToken : staffToken)
    headers.push_back({QByteArray("Authorization"), QByteArray("Bearer ") + token->toUtf8()});
  if (organization) headers.push_back({QByteArray("X-Zelmora-Organization-Id"), organization->toUtf8()});
  QUrl url = EgaisRepository::_url(host, path);
  if (cloudPrefix) {
    // Built from the URL so that query items already in it are kept.
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("targetCloudPrefix"), *cloudPrefix);
    url.setQuery(q);
  }
  OnceAnswer out;
  try {
    // Fixed before sending, so that reading the body uses up what is left of the same time
    // allowance instead of starting a new one.
    const qint64 deadline = appClock().monotonicMs() + EgaisRepository::operationTimeoutMs;
    auto sending = client->send("POST", url, headers, jsonBytes(body), EgaisRepository::operationTimeoutMs);
    const std::shared_ptr<cloud::SingleShotReply> reply = co_await std::move(sending);
    auto reading = reply->readAll(deadline);
    cloud::HttpResponse answer;
    answer.body = co_await std::move(reading);
    answer.statusCode = reply->statusCode();
    // Set only after the whole body has been read: a link that drops halfway through the body
    // counts as no answer.
    out.answer = std::move(answer);
  } catch (const cloud::RequestNotSentException&) {
    debugLog(u"Could not send " + what + u": no connection");
    // The only place that reports the request as unsent. Failures in the general handler below
    // leave the flag false, because the request may have arrived.
    out.notSent = true;
  } catch (...) {
    debugLog(u"Could not send " + what + u": " + errorText(std::current_exception()));
  }
  co_return out;
}

}  // namespace

EgaisRepository::EgaisRepository()
    : _client(std::make_unique<cloud::InterceptorHttpClient>()),
      _onceClient(egaisOnceClient()) {}

EgaisRepository::~EgaisRepository() = default;

// Success needs two codes: the HTTP status and a numeric `statusCode` in the body. An HTTP 200
// carrying {"statusCode": 400} is a failure, and so is one without the member. A parse exception
// is not caught here but passes to the caller.
bool EgaisRepository::_successful(const cloud::HttpResponse& response) {
  if (response.statusCode != 200) return false;
  const Json body = parseJson(response.body);
  if (!body.is_object()) return false;
  const auto it = body.find("statusCode");
  return it != body.end() && it->is_number() && it->get<double>() == 200;
}

// Host and path are simply joined, so the path must begin with a slash. A host that already names
// a scheme keeps it.
QUrl EgaisRepository::_url(const QString& host, const QString& path) {
  QString origin = host;
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + path);
}

// The result is empty both when there are no waybills and when the load failed; the caller cannot
// tell the two apart from the list.
QCoro::Task<EgaisTTNList> EgaisRepository::loadEgaisTTNsByToken(QString host, DateTime start, DateTime end) {
  QUrlQuery q;
  // Local wall-clock text; the cloud reads it in deviceTimezone, asked afresh each time.
  q.addQueryItem(QStringLiteral("startDate"), start.toLocal().toText());
  q.addQueryItem(QStringLiteral("endDate"), end.toLocal().toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
  QUrl url = _url(host, QStringLiteral("/egaisTtn"));
  url.setQuery(q);
  QCoro::Task<cloud::HttpResponse> getting = _client->get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  EgaisTTNList out;
  if (answer.statusCode != 200) co_return out;
  try {
    const Json reply = parseJson(answer.body);
    const Json* rows = reply.is_object() ? json::member(reply, "egaisTtns") : nullptr;
    // A reply without the array gives an empty list and no log entry, unlike a malformed row.
    if (!rows || !rows->is_array()) co_return out;
    out.reserve(rows->size());
    for (const Json& row : *rows) {
      if (!row.is_object()) json::fail("egaisTtn", "a map");
      out.push_back(EgaisTTN::fromJson(row, json::optString(row, "_id")));
    }
  } catch (...) {
    // One unreadable waybill fails the load: the page shows what a failed load shows.
    debugLog(u"Could not read the EGAIS waybills: " + errorText(std::current_exception()));
    // Rows read before the bad one are dropped too, so a partial list is not returned.
    out.clear();
  }
  co_return out;
}

// The client is held by reference across the await, so it must outlive the request. Host, path and
// body are by value because the coroutine may run on after the caller's arguments are gone.
QCoro::Task<cloud::HttpResponse> EgaisRepository::_postJson(cloud::InterceptorHttpClient& client, QString host,
                                                            QString path, Json body) {
  cloud::HttpHeaders headers;
  headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
  QCoro::Task<cloud::HttpResponse> posting = client.post(_url(host, path), jsonBytes(body), headers);
  co_return co_await std::move(posting);
}

// Success is judged by _successful, so an HTTP 200 alone is not enough for true.
QCoro::Task<bool> EgaisRepository::updateEgaisTTNPositions(QString host, std::optional<QString> egaisTtnId,
                                                           std::optional<QString> mark,
                                                           std::optional<QString> positionNumber) {
  Json body = Json::object();
  body["egaisTtnId"] = egaisTextOrNull(egaisTtnId);
  body["mark"] = egaisTextOrNull(mark);
  body["positionNumber"] = egaisTextOrNull(positionNumber);
  QCoro::Task<cloud::HttpResponse> posting = _postJson(*_client, std::move(host), QStringLiteral("/egaisTtn"), std::move(body));
  const cloud::HttpResponse answer = co_await std::move(posting);
  co_return _successful(answer);
}

// True means the cloud confirmed the operation. False covers a refusal, a request that never left,
// an unknown outcome and an unreadable answer alike, so it does not prove that nothing happened.
QCoro::Task<bool> EgaisRepository::sendTtnOperationRequest(QString host, std::optional<QString> egaisTtnId,
                                                           QString operationType, std::optional<Json> acceptedPositions,
                                                           std::optional<QString> note) {
  Json body = Json::object();
  body["egaisTtnId"] = egaisTextOrNull(egaisTtnId);
  body["operationType"] = u8(operationType);
  // Unlike the waybill id, these two members are left out altogether when they are missing.
  if (acceptedPositions) body["acceptedPositions"] = *acceptedPositions;
  if (note) body["note"] = u8(*note);
  QCoro::Task<OnceAnswer> sending = postOnce(_onceClient, std::move(host), QStringLiteral("/egaisTtnOperation"),
                                             std::move(body), QStringLiteral("an EGAIS waybill operation"));
  const OnceAnswer once = co_await std::move(sending);
  // A dropped link or a silence is an unknown outcome: the caller reloads, never resends.
  if (!once.answer) co_return false;
  try {
    co_return _successful(*once.answer);
  } catch (...) {
    co_return false;
  }
}

// Write-offs and mark lookups both take their type code from here; a product type other than
// egaisMarkedType counts as unmarked.
QString egaisWriteoffTypeCode(const QString& productType) {
  return productType == egaisMarkedType ? QStringLiteral("marked") : QStringLiteral("unmarked");
}

// Follows the same rules as loadEgaisTTNsByToken: local times with the device's time zone beside
// them, and an empty list for failure.
QCoro::Task<EgaisWriteoffList> EgaisRepository::loadEgaisWriteoffsByToken(QString host, DateTime start, DateTime end) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("startDate"), start.toLocal().toText());
  q.addQueryItem(QStringLiteral("endDate"), end.toLocal().toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
  QUrl url = _url(host, QStringLiteral("/egaisWriteoff"));
  url.setQuery(q);
  QCoro::Task<cloud::HttpResponse> getting = _client->get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  EgaisWriteoffList out;
  if (answer.statusCode != 200) co_return out;
  try {
    const Json reply = parseJson(answer.body);
    const Json* rows = reply.is_object() ? json::member(reply, "egaisWriteoffs") : nullptr;
    if (!rows || !rows->is_array()) co_return out;
    out.reserve(rows->size());
    for (const Json& row : *rows) {
      // A row that is not an object spoils the whole load; it is not skipped.
      if (!row.is_object()) json::fail("egaisWriteoff", "a map");
      out.push_back(EgaisWriteoff::fromJson(row, json::optString(row, "_id")));
    }
  } catch (...) {
    debugLog(u"Could not read the EGAIS write-offs: " + errorText(std::current_exception()));
    out.clear();
  }
  co_return out;
}

// Files a write-off once and sorts the answer into filed, refused, not sent or unknown. Only
// notSent says that the request never reached the wire; after unknown the act may exist in the
// cloud.
QCoro::Task<EgaisWriteoffResult> EgaisRepository::egaisWriteoff(QString host, QString comment, QString organizationId,
                                                                QString reason, Json positions, QString productType,
                                                                DateTime instant,
                                                                std::optional<QString> lightAlcoholProductId,
                                                                std::optional<QString> lightAlcoholProductName,
                                                                std::optional<qint64> quantity) {
  Json body = Json::object();
  // Anything but an array is replaced by an empty one, so the member has the same type in each
  // request.
  body["positions"] = positions.is_array() ? std::move(positions) : Json::array();
  body["reason"] = u8(reason);
  body["comments"] = u8(comment);
  body["lightAlcoholProductId"] = egaisTextOrNull(lightAlcoholProductId);
  body["lightAlcoholProductName"] = egaisTextOrNull(lightAlcoholProductName);
  // A missing quantity is sent as null, while 0 is sent as the number 0.
  body["quantity"] = quantity ? Json(*quantity) : Json();
  body["organizationId"] = u8(organizationId);
  body["type"] = u8(egaisWriteoffTypeCode(productType));
  body["writeoffDate"] = u8(egaisUtcMillisText(instant));
  QCoro::Task<OnceAnswer> sending = postOnce(_onceClient, std::move(host), QStringLiteral("/egaisWriteoff"),
                                             std::move(body), QStringLiteral("an EGAIS write-off"));
  const OnceAnswer once = co_await std::move(sending);
  // A server failure further down returns this object untouched, so the default outcome of its
  // type is what the caller then sees.
  EgaisWriteoffResult result;
  if (!once.answer) {
    result.outcome = once.notSent ? EgaisWriteoffOutcome::notSent : EgaisWriteoffOutcome::unknown;
    co_return result;
  }
  const cloud::HttpResponse& answer = *once.answer;
  // A server failure may come after the act was filed.
  if (answer.statusCode >= 500) co_return result;
  Json reply;
  try {
    reply = parseJson(answer.body);
  } catch (...) {
    // A null reply fails the object test below, which takes unreadable text and valid JSON of
    // another kind down the same path.
    reply = Json();
  }
  // Kept for HTTP 200 even when the body words a refusal, so the caller can read the reason;
  // bodies that come with other statuses are not passed on.
  if (answer.statusCode == 200) result.reply = reply;
  if (!reply.is_object()) {
    // A refusal the cloud did not word is still a refusal; an unreadable 200 is not known to be one.
    result.outcome = answer.statusCode == 200 ? EgaisWriteoffOutcome::unknown : EgaisWriteoffOutcome::refused;
    co_return result;
  }
  const auto it = reply.find("statusCode");
  // Both codes must be 200. HTTP 200 with {"statusCode": 409}, or with an object lacking that
  // member, is refused; so is HTTP 404 with any object.
  const bool ok = answer.statusCode == 200 && it != reply.end() && it->is_number() && it->get<double>() == 200;
  result.outcome = ok ? EgaisWriteoffOutcome::filed : EgaisWriteoffOutcome::refused;
  co_return result;
}

// A lookup that may be repeated, so it uses the ordinary client. The body is returned without
// looking at its own `statusCode`, which leaves an error worded inside an HTTP 200 for the caller
// to detect.
QCoro::Task<std::optional<Json>> EgaisRepository::getMarkInfo(QString host, QString code, QString organizationId,
                                                              QString productType) {
  Json body = Json::object();
  body["mark"] = u8(code);
  body["type"] = u8(egaisWriteoffTypeCode(productType));
  body["organizationId"] = u8(organizationId);
  QCoro::Task<cloud::HttpResponse> posting =
      _postJson(*_client, std::move(host), QStringLiteral("/egaisGetMarkInfo"), std::move(body));
  const cloud::HttpResponse answer = co_await std::move(posting);
  // None stands for another HTTP status as well as for an unreadable body; only the latter is
  // logged here.
  if (answer.statusCode != 200) co_return std::nullopt;
  try {
    co_return parseJson(answer.body);
  } catch (...) {
    debugLog(u"Could not read an EGAIS mark lookup: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

}  // namespace zelmora::egais
