/*
 * Fetches recorded checks over two channels: a relay box on the local network through local_http,
 * and the cloud through the one client the repository holds. A box sync first reads a manifest of
 * names, compares it with the checks the caller already has, and requests just the changed ones as
 * a batch; a box that does not serve the manifest is asked for its whole list. Nothing is merged
 * here: the caller gets a page of parsed checks plus flags telling it to hold off or to ask again.
 * The cloud side reads kitchen pages and, through a file address obtained first, the fallback
 * file.
 */
#include "services/checks/checks_repository.h"

#include "records/check.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/json_file_downloader.h"
#include "services/cloud/local_http.h"
#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QTimeZone>
#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <set>

namespace zelmora::checks {

namespace {

// The path is appended as plain text, so callers pass it with its leading slash.
QUrl boxUrl(const RelayBoxAddress& box, const QString& path, const QUrlQuery& query = {}) {
  QUrl url(box.baseUrl() + path);
  if (!query.isEmpty()) url.setQuery(query);
  return url;
}

// Names the cloud and organization whose checks are wanted. The box's answer is still compared
// with the same two values check by check, because the query alone proves nothing about what comes
// back.
QUrlQuery boxScope(const RelayBoxAddress& box) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("cloudPrefix"), box.cloudPrefix);
  q.addQueryItem(QStringLiteral("organizationId"), box.organizationId);
  return q;
}

// A bare host name gets https, while a host that already carries a scheme, plain http included, is
// kept as it is. An empty host would become a scheme with nothing after it, so emptiness has to be
// tested before this call.
QString withScheme(QString host) {
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  return host;
}

// Status 200 and {"statusCode": 200, "protocolVersion": 1, "doNotSyncAtAll": bool, "checks": [...]}.
std::optional<Json> decodeBoxChecksResponse(const cloud::HttpResponse& r) {
  if (r.statusCode != 200) return std::nullopt;
  std::optional<Json> json = tryParseJson(std::string_view(r.body.constData(), size_t(r.body.size())));
  if (!json || !json->is_object()) return std::nullopt;
  const Json& o = *json;
  // The presence test has to come first in each condition below: operator[] on a const JSON object
  // is undefined for a key that is not there.
  auto is = [&](const char* k) { return o.contains(k); };
  if (!is("statusCode") || !json::isInt(o["statusCode"]) || o["statusCode"].get<qint64>() != 200) return std::nullopt;
  if (!is("protocolVersion") || !json::isInt(o["protocolVersion"]) || o["protocolVersion"].get<qint64>() != 1) {
    return std::nullopt;
  }
  if (!is("doNotSyncAtAll") || !o["doNotSyncAtAll"].is_boolean()) return std::nullopt;
  if (!is("checks") || !o["checks"].is_array()) return std::nullopt;
  // From here callers may read "doNotSyncAtAll" as a bool and walk "checks" as an array without
  // testing them again. The elements of the array are still unchecked.
  return json;
}

// A busy box is a successful answer, not a failure: the optional holds a page with the flag set,
// so the caller can tell "not now" from a broken exchange.
ChecksPage busyAnswer() {
  ChecksPage p;
  p.doNotSyncAtAll = true;
  p.hasMore = false;
  return p;
}

cloud::HttpHeaders jsonHeaders() {
  cloud::HttpHeaders h;
  h.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  return h;
}

QString localTimeZoneId() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

}  // namespace

// An "_id" that is absent or not text is no error; the check is then read with an empty id. Only
// an element that is not an object is refused here, the rest is up to Check::fromJson.
CheckPtr checkFromReplyJson(const Json& element) {
  if (!element.is_object()) throw JsonReadError("check is not an object");
  std::optional<QString> id;
  if (auto it = element.find("_id"); it != element.end() && it->is_string()) id = qs(it->get<std::string>());
  return sales::Check::fromJson(element, id);
}

namespace {
// One body serves both page types, whose hasMore differs: optional in ChecksPage, a plain bool in
// JournalPage. The reply must already be known to be an object, since value() throws on anything
// else. Cursors are kept as raw JSON, with null for an absent one, and a "hasMore" of 1 or "true"
// in quotes counts as false.
template <typename Page>
void readPagingOfChecksReply(const Json& reply, Page& page) {
  page.direction = reply.value("direction", Json(nullptr));
  const Json* hasMore = json::member(reply, "hasMore");
  page.hasMore = hasMore && hasMore->is_boolean() && hasMore->get<bool>();
  page.newestCursor = reply.value("newestCursor", Json(nullptr));
  page.oldestCursor = reply.value("oldestCursor", Json(nullptr));
}
}  // namespace

void readChecksPaging(const Json& reply, ChecksPage& page) { readPagingOfChecksReply(reply, page); }
void readChecksPaging(const Json& reply, JournalPage& page) { readPagingOfChecksReply(reply, page); }

ChecksRepository::ChecksRepository(ClientFactory clientFactory) : _client(std::move(clientFactory)) {}
ChecksRepository::~ChecksRepository() = default;  // the client closes with it

cloud::HttpClient& ChecksRepository::client() { return _client.get(); }

// Compares the written clock fields, not the instant: 18:00 in one basis equals 18:00 in another
// on the same date. When just one side is absent the answer is false, so setting or clearing a
// scheduled time counts as a change.
bool ChecksRepository::sameScheduledTime(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
  if (!a || !b) return !a && !b;
  return a->year() == b->year() && a->month() == b->month() && a->day() == b->day() && a->hour() == b->hour() &&
         a->minute() == b->minute() && a->second() == b->second() && a->millisecond() == b->millisecond() &&
         a->microsecond() == b->microsecond();
}

// Parameters are taken by value because the coroutine outlives the call expression; references
// could dangle once it suspends. The other loads here do the same.
QCoro::Task<std::optional<Json>> ChecksRepository::markCheckAsCurrentOnBox(std::optional<QString> checkTechnicalName,
                                                                          RelayBoxAddress box, QString terminalId) {
  try {
    Json body = Json::object();
    body["terminalId"] = u8(terminalId);
    // An absent name is sent as an explicit null rather than left out, so the body has both keys
    // either way.
    body["checkTechnicalName"] = checkTechnicalName ? Json(u8(*checkTechnicalName)) : Json(nullptr);
    const cloud::HttpResponse r = co_await cloud::local_http::post(
        boxUrl(box, QStringLiteral("/localCheckMarkAsCurrent")), jsonBytes(body),
        jsonHeaders(), boxTimeoutMs);
    // Success rests on the HTTP status alone; the body of the answer is not read.
    if (r.statusCode != 200) co_return std::nullopt;
    co_return Json{{"success", true}};
  } catch (...) {
    co_return std::nullopt;
  }
}

// Takes the box's full list without comparing it with local checks. It serves as the way out when
// the box has no manifest, and leaves hasMore unset because a whole list has no next part.
QCoro::Task<std::optional<ChecksPage>> ChecksRepository::loadChecksFromBox(RelayBoxAddress box) {
  const cloud::HttpResponse r =
      co_await cloud::local_http::get(boxUrl(box, QStringLiteral("/localChecks"), boxScope(box)), boxTimeoutMs);
  if (r.statusCode != 200) co_return std::nullopt;
  const Json json = parseJson(r.body);
  // Tested before "checks" is required, so a box that asks for no sync may leave the list out.
  if (json.is_object() && json.value("doNotSyncAtAll", false) == true) {
    ChecksPage p;
    p.doNotSyncAtAll = true;
    co_return p;
  }
  const Json& list = json::reqArray(json, "checks");
  // The whole list is taken only when every check belongs to this box's cloud and organization,
  // as the batch path demands; one stranger makes the sync fail with nothing merged.
  for (const Json& element : list) {
    if (!element.is_object()) break;  // read below, and refused there
    const Json* prefix = json::member(element, "cloudPrefix");
    const Json* org = json::member(element, "organizationId");
    if (!prefix || !prefix->is_string() || qs(prefix->get<std::string>()) != box.cloudPrefix) co_return std::nullopt;
    if (!org || !org->is_string() || qs(org->get<std::string>()) != box.organizationId) co_return std::nullopt;
  }
  ChecksPage page;
  for (const Json& element : list) page.recentChecks.push_back(checkFromReplyJson(element));
  co_return page;
}

// Works in two requests: the manifest gives name, operation number and scheduled time per check,
// and the batch brings the full checks that differ. The lookup is called after the first
// suspension, so whatever it captures must live until the task ends.
QCoro::Task<std::optional<ChecksPage>> ChecksRepository::loadChangedChecksFromBox(LocalLookup lookup,
                                                                                  RelayBoxAddress box) {
  try {
    const cloud::HttpResponse r = co_await cloud::local_http::get(
        boxUrl(box, QStringLiteral("/localChecksManifest"), boxScope(box)), boxTimeoutMs);
    // Not found or method not allowed means this box does not offer the manifest, so the whole
    // list is read instead. Awaiting it inside the try lets the catch below turn its exceptions
    // into an empty result.
    if (r.statusCode == 404 || r.statusCode == 405) co_return co_await loadChecksFromBox(box);
    const std::optional<Json> manifest = decodeBoxChecksResponse(r);
    if (!manifest) co_return std::nullopt;
    if ((*manifest)["doNotSyncAtAll"].get<bool>()) co_return busyAnswer();
    const Json* limit = json::member(*manifest, "batchLimit");
    if (!limit || !json::isInt(*limit) || limit->get<qint64>() < 1) co_return std::nullopt;
    // The smaller of the box's limit and our own wins: a batchLimit of 200 gives 50, a batchLimit
    // of 20 gives 20. A limit below 1 was refused above, so at least one name always fits.
    const qint64 cap = std::min<qint64>(limit->get<qint64>(), maxBatch);

    std::vector<QString> names;
    std::set<QString> seen;
    bool moreRemain = false;
    for (const Json& entry : (*manifest)["checks"]) {
      if (!entry.is_object()) co_return std::nullopt;
      const Json* nameJson = json::member(entry, "checkTechnicalName");
      if (!nameJson || !nameJson->is_string()) co_return std::nullopt;
      const QString name = qs(nameJson->get<std::string>());
      // Names must be unique and not empty, because the batch answer is matched to the request by
      // name. One bad entry rejects the whole manifest.
      if (name.isEmpty() || seen.count(name)) co_return std::nullopt;
      seen.insert(name);
      const Json* number = json::member(entry, "checkOperationNumber");
      if (number && !number->is_null() && !number->is_number()) co_return std::nullopt;
      std::optional<DateTime> makeUntil;
      if (const Json* mu = json::member(entry, "makeUntilDateTime"); mu && !mu->is_null()) {
        if (!mu->is_string()) co_return std::nullopt;
        makeUntil = DateTime::tryParse(qs(mu->get<std::string>()));
        // An unreadable time is refused instead of being taken as absent; as absent it could match
        // a local check with no scheduled time and hide the change.
        if (!makeUntil) co_return std::nullopt;
      }
      // The two defaults differ on purpose of the comparison: a missing number counts as 0 in the
      // manifest but as -1 locally. A local check without a number is therefore requested even
      // when the manifest gives none, since 0 > -1.
      const double received = number && number->is_number() ? number->get<double>() : 0.0;
      // With no lookup, or a name the lookup does not know, the check counts as new and is
      // requested.
      if (const CheckPtr local = lookup ? lookup(name) : nullptr) {
        const double localNumber = local->checkOperationNumber ? local->checkOperationNumber->toDouble() : -1.0;
        // Skipped only when the box is not ahead and the time agrees. With local number 7 and
        // equal times, a manifest number of 7 is skipped and 8 is requested; 7 with a moved time
        // is requested too.
        if (!(received > localNumber) && sameScheduledTime(local->makeUntilDateTime, makeUntil)) continue;
      }
      // Past the cap the loop keeps going, so later entries are still validated; changed ones are
      // only noted as remaining.
      if (qint64(names.size()) < cap) {
        names.push_back(name);
      } else {
        moreRemain = true;
      }
    }
    // Nothing changed is a success with an empty page, and no batch request is sent.
    if (names.empty()) {
      ChecksPage p;
      p.hasMore = false;
      co_return p;
    }
    std::optional<ChecksPage> batch = co_await loadChecksBatchFromBox(std::move(names), box);
    // The batch knows only the names it was asked for, so the overflow is added here. With 70
    // changed checks and a cap of 50, the page says more remain even if the box delivered all 50.
    // A busy answer keeps its false.
    if (batch && !batch->doNotSyncAtAll && moreRemain) batch->hasMore = true;
    co_return batch;
  } catch (...) {
    debugLog(u"Could not load the relay box's changed checks: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

// Requests the named checks and accepts the answer only if it accounts for each name exactly once:
// delivered, missing or remaining. Exceptions from the request or from parsing a check reach the
// catch in loadChangedChecksFromBox.
QCoro::Task<std::optional<ChecksPage>> ChecksRepository::loadChecksBatchFromBox(std::vector<QString> names,
                                                                                RelayBoxAddress box) {
  Json body = Json::object();
  body["cloudPrefix"] = u8(box.cloudPrefix);
  body["organizationId"] = u8(box.organizationId);
  Json list = Json::array();
  for (const QString& n : names) list.push_back(u8(n));
  body["checkTechnicalNames"] = std::move(list);
  const cloud::HttpResponse r =
      co_await cloud::local_http::post(boxUrl(box, QStringLiteral("/localChecksBatch")), jsonBytes(body),
                                       jsonHeaders(), boxTimeoutMs);
  const std::optional<Json> reply = decodeBoxChecksResponse(r);
  if (!reply) co_return std::nullopt;
  if ((*reply)["doNotSyncAtAll"].get<bool>()) co_return busyAnswer();
  const Json* missing = json::member(*reply, "missingCheckTechnicalNames");
  const Json* remaining = json::member(*reply, "remainingCheckTechnicalNames");
  if (!missing || !missing->is_array() || !remaining || !remaining->is_array()) co_return std::nullopt;
  std::set<QString> requested(names.begin(), names.end());
  // Crosses a name off the request. It fails for a name that was never asked for and for one
  // already crossed off, so no name can appear twice, in one list or across two.
  auto take = [&](const Json& v) {
    if (!v.is_string()) return false;
    return requested.erase(qs(v.get<std::string>())) == 1;
  };
  ChecksPage page;
  for (const Json& element : (*reply)["checks"]) {
    if (!element.is_object()) co_return std::nullopt;
    const Json* name = json::member(element, "checkTechnicalName");
    if (!name || !take(*name)) co_return std::nullopt;
    const Json* prefix = json::member(element, "cloudPrefix");
    const Json* org = json::member(element, "organizationId");
    if (!prefix || !prefix->is_string() || qs(prefix->get<std::string>()) != box.cloudPrefix) co_return std::nullopt;
    if (!org || !org->is_string() || qs(org->get<std::string>()) != box.organizationId) co_return std::nullopt;
    page.recentChecks.push_back(checkFromReplyJson(element));
  }
  for (const Json& v : *missing) {
    if (!take(v)) co_return std::nullopt;
  }
  for (const Json& v : *remaining) {
    if (!take(v)) co_return std::nullopt;
  }
  // Names left over were not answered at all. For A, B and C, a reply with A delivered, B missing
  // and C remaining empties the set; without C it is refused.
  if (!requested.empty()) co_return std::nullopt;
  // A reply that delivers nothing yet says names remain is refused, as a caller repeating while
  // hasMore is true would gain no checks from it.
  if (page.recentChecks.empty() && !remaining->empty()) co_return std::nullopt;
  page.hasMore = !remaining->empty();
  co_return page;
}

QCoro::Task<std::optional<Json>> ChecksRepository::loadCurrentActiveCheckForTerminal(RelayBoxAddress box,
                                                                                    QString terminalId) {
  try {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("terminalId"), terminalId);
    // Waits far less than the other box calls. The last argument builds a 408 answer, which the
    // status test below turns into an empty result like any other non-200 status.
    const cloud::HttpResponse r = co_await cloud::local_http::get(
        boxUrl(box, QStringLiteral("/localCheckActiveForTerminal"), q), activeCheckTimeoutMs, {},
        [] { return cloud::HttpResponse{408, "Request Timeout", {}, {}}; });
    if (r.statusCode != 200) co_return std::nullopt;
    co_return tryParseJson(std::string_view(r.body.constData(), size_t(r.body.size())));
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<ChecksPage>> ChecksRepository::loadRecentChecks(QString host, RecentChecksQuery query) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("direction"), query.direction);
  q.addQueryItem(QStringLiteral("limit"), QString::number(query.limit));
  q.addQueryItem(QStringLiteral("deviceTimezone"), localTimeZoneId());
  q.addQueryItem(QStringLiteral("onlyOpen"), query.onlyOpen ? QStringLiteral("true") : QStringLiteral("false"));
  if (query.staffId) q.addQueryItem(QStringLiteral("staffId"), *query.staffId);
  if (query.startDate) q.addQueryItem(QStringLiteral("startDate"), query.startDate->toText());
  if (query.endDate) q.addQueryItem(QStringLiteral("endDate"), query.endDate->toText());
  if (query.organizationId) q.addQueryItem(QStringLiteral("organizationId"), *query.organizationId);
  // A cursor is the pair of time and id; with only one of them given, neither is sent.
  if (query.cursorDateTime && query.cursorId) {
    q.addQueryItem(QStringLiteral("cursorDateTime"), *query.cursorDateTime);
    q.addQueryItem(QStringLiteral("cursorId"), *query.cursorId);
  }
  QUrl url(withScheme(host) + QStringLiteral("/checksForKitchenV2"));
  url.setQuery(q);
  cloud::HttpResponse r;
  try {
    r = co_await client().get(url, {}, recentChecksTimeoutMs);
  } catch (...) {
    co_return std::nullopt;
  }
  if (r.statusCode != 200) co_return std::nullopt;
  const Json json = parseJson(r.body);  // a body that is not JSON fails the call
  if (!json.is_object()) co_return std::nullopt;
  const Json* status = json::member(json, "statusCode");
  const Json* checks = json::member(json, "checks");
  // The status is checked twice, once in HTTP and once in the body, since a 200 response can still
  // carry another statusCode.
  if (!status || !json::isInt(*status) || status->get<qint64>() != 200 || !checks || !checks->is_array()) {
    co_return std::nullopt;
  }
  ChecksPage page;
  for (const Json& element : *checks) page.recentChecks.push_back(checkFromReplyJson(element));
  readChecksPaging(json, page);
  co_return page;
}

// Goes in two steps: the API names the address of a results file, then the downloader reads that
// file and its checks are parsed. One unreadable check fails the whole load.
QCoro::Task<std::vector<CheckPtr>> ChecksRepository::loadChecksFallbackOrThrow(QString host) {
  const QString apiHost = withScheme(host);
  const cloud::HttpResponse r =
      co_await client().get(QUrl(apiHost + QStringLiteral("/checkFallback")), {}, fallbackRequestTimeoutMs);
  if (r.statusCode != 200) {
    throw std::runtime_error("checkFallback answered status " + std::to_string(r.statusCode));
  }
  const Json reply = parseJson(r.body);
  const QString fileUrl = json::reqString(reply, "checksResultsUrl");
  QString fallbackHost;
  // The stored address is used only if the store exists, its box is open and the value is text. In
  // any other case, an empty text included, the default host from the settings applies.
  if (store::Store* s = store::Store::instance()) {
    if (store::Box* b = s->box(QString::fromLatin1(store::boxes::cloudInformationBox)); b && b->isOpen()) {
      const store::Value v = b->get(QStringLiteral("mobileApiFallbackUrl"));
      if (v.isText()) fallbackHost = v.toText();
    }
  }
  if (fallbackHost.isEmpty()) fallbackHost = cloud::cloudSettings().defaultMobileApiHost;
  const QUrl chunkEndpoint(withScheme(fallbackHost) + QStringLiteral("/reportFileChunk"));
  // Chunks only when the API host and the fallback host are the same origin.
  const bool chunksOnly = cloud::originOf(QUrl(apiHost)) == cloud::originOf(chunkEndpoint);
  // The downloader is handed a pointer to the repository's own client, so the repository must stay
  // alive until the read ends.
  cloud::JsonFileDownloader downloader(&client(), [] { return std::make_unique<cloud::InterceptorHttpClient>(); },
                                       6000, 20000);
  const Json file = co_await downloader.read(fileUrl, chunkEndpoint, chunksOnly);
  std::vector<CheckPtr> out;
  for (const Json& element : json::reqArray(file, "checks")) out.push_back(checkFromReplyJson(element));
  co_return out;
}

QCoro::Task<std::vector<CheckPtr>> ChecksRepository::loadChecksFallback(QString host) {
  try {
    // Awaited inside the try so that a failure lands in the catch. The empty list returned then
    // looks the same as a file with no checks; a caller that must tell them apart uses the
    // throwing form.
    co_return co_await loadChecksFallbackOrThrow(host);
  } catch (...) {
    debugLog(u"Could not load the checks fallback: " + errorText(std::current_exception()));
    co_return std::vector<CheckPtr>{};
  }
}

}  // namespace zelmora::checks
