// The cloud reads of recorded checks that the journal, the history and the
// statistics tabs make: journal pages, statistics and a check's history.

#include "services/checks/checks_repository.h"

#include "records/check.h"
#include "services/cloud/http_types.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QTimeZone>
#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::checks {

namespace {

// A host without a scheme gets https, one with a scheme is kept. The path is appended as text and
// brings its own leading slash.
QString journalApiUrl(QString host, const char* path) {
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  return host + QLatin1String(path);
}

QString journalTimeZoneId() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

// Looks at the statusCode inside the body, which is separate from the HTTP status. Any numeric
// form passes, so 200 and 200.0 both do, while "200" as text does not.
bool statusCodeIs200(const Json& reply) {
  const Json* status = json::member(reply, "statusCode");
  return status && status->is_number() && status->get<double>() == 200;
}

// Every statistics query starts with the period and the device's time zone.
QUrlQuery statisticsPeriodQuery(const DateTime& startDate, const DateTime& endDate) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("startDate"), startDate.toText());
  q.addQueryItem(QStringLiteral("endDate"), endDate.toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), journalTimeZoneId());
  return q;
}

// The JSON of a statistics answer, or what the load returns in its place:
// the connection-error marker (no answer, or no JSON), null (another status).
struct StatisticsAnswer {
  // When this is set the failure field carries nothing of use; when it is empty, failure is what
  // the load hands to its caller.
  std::optional<Json> reply;
  Json failure;
};

// Sorts the outcome for both statistics loads and lets no exception from the request through. The
// client is held by reference across the suspension, so it must outlive the task.
QCoro::Task<StatisticsAnswer> getStatisticsAnswer(cloud::HttpClient& http, QUrl url) {
  cloud::HttpResponse r;
  try {
    auto getting = http.get(url);
    r = co_await std::move(getting);
  } catch (...) {
    co_return StatisticsAnswer{std::nullopt, Json(kStatisticsConnectionError)};
  }
  if (r.statusCode != 200) co_return StatisticsAnswer{std::nullopt, Json(nullptr)};
  std::optional<Json> reply = tryParseJson(std::string_view(r.body.constData(), size_t(r.body.size())));
  // A 200 whose body is not JSON is reported as a connection error, not as null, which is kept for
  // other statuses.
  if (!reply) co_return StatisticsAnswer{std::nullopt, Json(kStatisticsConnectionError)};
  co_return StatisticsAnswer{std::move(reply), Json()};
}

}  // namespace

// Reads one journal page. Request, parsing and conversion share one try, so a single unreadable
// check drops the whole page and logs the reason.
QCoro::Task<std::optional<JournalPage>> ChecksRepository::loadChecksV2ByToken(QString host, ChecksV2Query query) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("startDate"), query.startDate.toText());
  q.addQueryItem(QStringLiteral("endDate"), query.endDate.toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), journalTimeZoneId());
  q.addQueryItem(QStringLiteral("direction"), query.direction);
  q.addQueryItem(QStringLiteral("limit"), QString::number(query.limit));
  if (query.organizationId) q.addQueryItem(QStringLiteral("organizationId"), *query.organizationId);
  if (query.openedById) q.addQueryItem(QStringLiteral("openedById"), *query.openedById);
  // An empty search text is treated like an absent one, so clearing the search field brings back
  // the unfiltered journal.
  if (query.searchText && !query.searchText->isEmpty()) {
    q.addQueryItem(QStringLiteral("searchText"), *query.searchText);
  }
  // The three parts together mark one position in the journal; if any is missing, none is sent.
  if (query.cursorPhase && query.cursorDateTime && query.cursorCheckTechnicalName) {
    q.addQueryItem(QStringLiteral("cursorPhase"), *query.cursorPhase);
    q.addQueryItem(QStringLiteral("cursorDateTime"), *query.cursorDateTime);
    q.addQueryItem(QStringLiteral("cursorCheckTechnicalName"), *query.cursorCheckTechnicalName);
  }
  QUrl url(journalApiUrl(host, "/checksV2"));
  url.setQuery(q);
  try {
    const cloud::HttpResponse r = co_await client().get(url, {}, journalTimeoutMs);
    if (r.statusCode != 200) co_return std::nullopt;
    const Json reply = parseJson(r.body);
    // The object test comes first because the member reads and the paging below need an object.
    if (!reply.is_object() || !statusCodeIs200(reply)) co_return std::nullopt;
    const Json* checks = json::member(reply, "checks");
    if (!checks || !checks->is_array()) co_return std::nullopt;
    JournalPage page;
    for (const Json& element : *checks) page.checks.push_back(checkFromReplyJson(element));
    readChecksPaging(reply, page);
    // Read apart from the shared paging fields, since only the journal page has a search cursor.
    page.searchCursor = reply.value("searchCursor", Json(nullptr));
    co_return page;
  } catch (...) {
    debugLog(u"Could not load a journal page: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<Json> ChecksRepository::loadStatisticsByToken(QString host, DateTime endDate,
                                                          std::optional<QString> organizationId,
                                                          Json restrictDetailed, int periodMode, DateTime startDate) {
  // Mind the order: this load takes endDate before startDate, the helper takes startDate first.
  // Both are DateTime, so a swap would compile unnoticed.
  QUrlQuery q = statisticsPeriodQuery(startDate, endDate);
  // Sent as JSON text: true becomes true, null becomes null, and a string would keep its quotes.
  q.addQueryItem(QStringLiteral("restrictDetailed"), qs(restrictDetailed.dump()));
  q.addQueryItem(QStringLiteral("statisticsVersion"), QStringLiteral("2"));
  // The dates go out in every mode; the period name is added only for modes 0 and 1, so mode 2
  // sends the dates alone.
  if (periodMode == 0) q.addQueryItem(QStringLiteral("period"), QStringLiteral("today"));
  if (periodMode == 1) q.addQueryItem(QStringLiteral("period"), QStringLiteral("yesterday"));
  if (organizationId) q.addQueryItem(QStringLiteral("organizationId"), *organizationId);
  QUrl url(journalApiUrl(host, "/statistics"));
  url.setQuery(q);
  auto getting = getStatisticsAnswer(client(), url);
  const StatisticsAnswer answer = co_await std::move(getting);
  // Refers into answer, which therefore has to stay a local until the last use of reply.
  const std::optional<Json>& reply = answer.reply;
  if (!reply) co_return answer.failure;
  if (!reply->is_object() || !statusCodeIs200(*reply)) co_return Json(nullptr);
  const Json* access = json::member(*reply, "hasAccess");
  // Only an explicit false denies access; a reply without the flag goes on to the version test.
  if (access && access->is_boolean() && !access->get<bool>()) co_return Json(nullptr);
  const Json* version = json::member(*reply, "statisticsVersion");
  // The reply must confirm the version asked for above. One with no version, or with version 1,
  // gives null, so callers do not receive a layout they did not request.
  if (!version || !version->is_number() || version->get<double>() != 2) co_return Json(nullptr);
  co_return *reply;
}

// Unlike the load above, it tests neither statusCode, access nor version: any JSON that came with
// HTTP status 200 is passed on, even if it is not an object.
QCoro::Task<Json> ChecksRepository::loadDeliveryStatisticsByToken(QString host, DateTime endDate,
                                                                  std::optional<QString> organizationId,
                                                                  DateTime startDate) {
  QUrlQuery q = statisticsPeriodQuery(startDate, endDate);
  if (organizationId) q.addQueryItem(QStringLiteral("organizationId"), *organizationId);
  QUrl url(journalApiUrl(host, "/statisticsDelivery"));
  url.setQuery(q);
  auto getting = getStatisticsAnswer(client(), url);
  StatisticsAnswer answer = co_await std::move(getting);
  if (!answer.reply) co_return std::move(answer.failure);
  co_return std::move(*answer.reply);
}

// Leaves three outcomes apart: a list of operations, a JSON null inside the optional, and an empty
// optional for failure.
QCoro::Task<std::optional<Json>> ChecksRepository::fetchCheckHistory(QString host, QString checkTechnicalName) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("checkTechnicalName"), checkTechnicalName);
  q.addQueryItem(QStringLiteral("includeRelated"), QStringLiteral("true"));
  QUrl url(journalApiUrl(host, "/checkHistory"));
  url.setQuery(q);
  try {
    const cloud::HttpResponse r = co_await client().get(url);
    if (r.statusCode != 200) co_return std::nullopt;
    const std::optional<Json> reply = tryParseJson(std::string_view(r.body.constData(), size_t(r.body.size())));
    if (!reply || !reply->is_object()) co_return std::nullopt;
    const Json* operations = json::member(*reply, "checkOperations");
    // No operations is an answer, not a failure. An empty object gives null, an empty
    // "checkOperations" array gives that empty array, and a text in its place gives an empty
    // optional.
    if (!operations || operations->is_null()) co_return Json(nullptr);
    if (!operations->is_array()) co_return std::nullopt;
    co_return *operations;
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace zelmora::checks
