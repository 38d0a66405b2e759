/*
 * Asks the relay box and the cloud for cash shifts over HTTP and turns the replies into shift
 * records, a map of numbers or checked JSON. The request methods build a URL or body, await the
 * reply and pass data on after checks of its status and shape. Cloud calls share the client behind
 * client(), while the relay box is reached through local_http and its rows must pass
 * allOfRelayBoxScope. Failures end as an error map, an empty list or none, except that
 * fetchShiftInformation lets decoding errors out to its caller.
 */
#include "services/shifts/shifts_repository.h"

#include "records/number.h"
#include "records/shift.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/local_http.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QStringDecoder>
#include <QTimeZone>
#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <set>

namespace zelmora::shifts {

namespace {

Json shiftsConnectionError() { return Json{{"error", "CONNECTION_ERROR"}}; }

// A host that already names a scheme keeps it, so plain http stays possible; a bare host gets
// https. Callers append paths that start with a slash, so a host ending in one would give a double
// slash.
QString shiftsApiOrigin(QString host) {
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  return host;
}

// The charset parameter of a content type; empty when none is named.
QByteArray charsetOf(const QByteArray& contentType) {
  // For `text/plain; Charset="ISO-8859-1"` the second part matches in lower case, mid(8) skips the
  // eight characters of `charset=`, and without its quotes the name is ISO-8859-1 in its own
  // spelling.
  for (const QByteArray& part : contentType.split(';')) {
    const QByteArray p = part.trimmed();
    if (p.toLower().startsWith("charset=")) {
      QByteArray name = p.mid(8).trimmed();
      // A lone quote is both the first and the last character; the size check keeps it from being
      // taken for a pair.
      if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
      return name;
    }
  }
  return {};
}

// The body decoded with the reply's character set (UTF-8 when none is named);
// throws on an unknown set or bad text.
Json decodeWithCharset(const cloud::HttpResponse& r) {
  const QByteArray charset = charsetOf(r.header("Content-Type"));
  // UTF-8 bytes go to the parser as they came, without the detour through QString that other sets
  // need.
  if (charset.isEmpty() || charset.compare("utf-8", Qt::CaseInsensitive) == 0 ||
      charset.compare("utf8", Qt::CaseInsensitive) == 0) {
    return parseJson(r.body);
  }
  QStringDecoder decoder(charset.constData());
  if (!decoder.isValid()) throw JsonReadError("unknown character set " + charset.toStdString());
  const QString text = decoder.decode(r.body);
  // The conversion runs when the decoder's result is assigned to the QString, so the error state
  // can be asked only after that. Bad bytes become replacement characters instead of stopping the
  // decoder; without this check they would end up in the records.
  if (decoder.hasError()) throw JsonReadError("body is not " + charset.toStdString());
  return parseJson(text.toUtf8());
}

QUrl relayBoxShiftUrl(const checks::RelayBoxAddress& box, const char* path) {
  return QUrl(box.baseUrl() + QLatin1String(path));
}

}  // namespace

QString deviceTimezoneName() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

// All or nothing: one element that is not a map, or that fromJson throws on, loses the whole list.
// The callers in this class turn that into an empty list or none.
std::vector<ShiftPtr> shiftsFromList(const Json& list, bool fromCloud) {
  if (!list.is_array()) throw JsonReadError("shifts is not a list");
  std::vector<ShiftPtr> out;
  out.reserve(list.size());
  for (const Json& element : list) {
    if (!element.is_object()) throw JsonReadError("shift is not a map");
    std::optional<QString> id;
    // A missing `_id`, or one that is not a text, leaves the id empty and does not fail the shift
    // by itself.
    if (const Json* idJson = json::member(element, "_id"); idJson && idJson->is_string()) {
      id = qs(idJson->get<std::string>());
    }
    out.push_back(sales::Shift::fromJson(element, id, fromCloud));
  }
  return out;
}

// An empty list passes, since no row contradicts the box. A row that lacks either field fails the
// list just as a different value does, and the comparison is exact, including case.
bool allOfRelayBoxScope(const Json& list, const checks::RelayBoxAddress& box) {
  if (!list.is_array()) return false;
  for (const Json& element : list) {
    if (!element.is_object()) return false;
    const Json* prefix = json::member(element, "cloudPrefix");
    const Json* org = json::member(element, "organizationId");
    if (!prefix || !prefix->is_string() || qs(prefix->get<std::string>()) != box.cloudPrefix) return false;
    if (!org || !org->is_string() || qs(org->get<std::string>()) != box.organizationId) return false;
  }
  return true;
}

ShiftsRepository::ShiftsRepository(ClientFactory clientFactory) : _client(std::move(clientFactory)) {}

ShiftsRepository::~ShiftsRepository() = default;  // the client closes with it

cloud::HttpClient& ShiftsRepository::client() { return _client.get(); }

// The arguments come by value because the coroutine's frame must own them across the co_await;
// references could dangle once the caller moves on.
QCoro::Task<Json> ShiftsRepository::checkCurrentShiftStateFromBox(std::vector<QString> shiftTechnicalNames,
                                                                  checks::RelayBoxAddress box) {
  try {
    Json names = Json::array();
    for (const QString& n : shiftTechnicalNames) names.push_back(u8(n));
    Json body = Json::object();
    body["shiftTechnicalNames"] = std::move(names);
    body["organizationId"] = u8(box.organizationId);
    body["cloudPrefix"] = u8(box.cloudPrefix);
    // The 408 reply made here for a time-out fails the status check below, so it reaches the
    // caller as the same connection error as any other failure.
    const cloud::HttpResponse r = co_await cloud::local_http::post(
        relayBoxShiftUrl(box, "/shiftCheckStateWithInformationForTerminal"), jsonBytes(body), {}, boxTimeoutMs,
        [] { return cloud::HttpResponse{408, "Request Timeout", {}, {}}; });
    if (r.statusCode != 200) co_return shiftsConnectionError();
    Json reply = parseJson(r.body);
    if (!reply.is_object()) co_return shiftsConnectionError();
    // Another cloud's or organization's shift means the box answers for
    // someone else: nothing of it may reach this terminal's store.
    if (const Json* opened = json::member(reply, "openedShifts"); opened && !opened->is_null()) {
      // A reply without `openedShifts`, or with null there, skips this check and is passed on. A
      // value that is not a list is refused here as well, because allOfRelayBoxScope answers false
      // for it.
      if (!allOfRelayBoxScope(*opened, box)) {
        debugLog(QStringLiteral("Could not take the relay box's shifts: a shift of another cloud or organization"));
        co_return shiftsConnectionError();
      }
    }
    co_return reply;
  } catch (...) {
    co_return shiftsConnectionError();
  }
}

// Batches are asked one after another, and a failed one discards the numbers already gathered, so
// the caller does not mistake a partial map for the full one. With no names there is no request
// and the answer is an empty map, which differs from none.
QCoro::Task<std::optional<ShiftNumbers>> ShiftsRepository::loadShiftNumbers(QString host, std::vector<QString> names) {
  ShiftNumbers numbers;
  try {
    for (std::size_t start = 0; start < names.size(); start += numbersBatch) {
      // With 250 names the ranges are 0 to 99, 100 to 199 and 200 to 249: in the last round start
      // is 200 and min(250, 300) gives 250.
      const std::size_t end = std::min(names.size(), start + std::size_t(numbersBatch));
      std::set<QString> batch;
      Json list = Json::array();
      for (std::size_t i = start; i < end; ++i) {
        batch.insert(names[i]);
        list.push_back(u8(names[i]));
      }
      QUrlQuery q;
      q.addQueryItem(QStringLiteral("numbersOnly"), QStringLiteral("true"));
      q.addQueryItem(QStringLiteral("shiftTechnicalNames"), QString::fromUtf8(jsonBytes(list)));
      QUrl url(shiftsApiOrigin(host) + QStringLiteral("/shift"));
      url.setQuery(q);
      const cloud::HttpResponse r = co_await client().get(url, {}, numbersTimeoutMs);
      if (r.statusCode != 200) co_return std::nullopt;
      const Json reply = decodeWithCharset(r);
      if (!reply.is_object()) co_return std::nullopt;
      const Json* status = json::member(reply, "statusCode");
      const Json* numbersList = json::member(reply, "shiftNumbers");
      // The reply carries a status of its own besides the HTTP one, and both must be 200. The type
      // is tested before get, so a text there counts as a failure and is not converted.
      if (!status || !json::isInt(*status) || status->get<qint64>() != 200 || !numbersList || !numbersList->is_array()) {
        co_return std::nullopt;
      }
      for (const Json& element : *numbersList) {
        if (!element.is_object()) continue;
        const Json* name = json::member(element, "shiftTechnicalName");
        const Json* number = json::member(element, "shiftNumber");
        // From here on a bad row is only skipped: its shift is missing from the map while the
        // other numbers still count.
        if (!name || !name->is_string() || !number || !number->is_number()) continue;
        const QString technicalName = qs(name->get<std::string>());
        // A name that was not asked for in this batch is dropped, so a reply cannot add foreign
        // shifts or overwrite a number found by an earlier batch.
        if (!batch.count(technicalName)) continue;
        const double value = number->get<double>();
        // The double serves only this test, which drops zero, negative and infinite numbers; the
        // stored number is read from the JSON itself. If a name comes twice, its last usable row
        // wins.
        if (!std::isfinite(value) || !(value > 0)) continue;
        numbers.insert_or_assign(technicalName, sales::Number::fromJson(*number));
      }
    }
  } catch (...) {
    debugLog(u"Could not load shift numbers: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
  co_return numbers;
}

// Only the status and the outer map are checked; what the map holds goes to the caller unexamined.
QCoro::Task<Json> ShiftsRepository::loadShiftsFallbackFromRemote(QString host) {
  try {
    const cloud::HttpResponse r =
        co_await client().get(QUrl(shiftsApiOrigin(host) + QStringLiteral("/shiftFallback")), {}, fallbackTimeoutMs);
    if (r.statusCode != 200) co_return shiftsConnectionError();
    Json reply = parseJson(r.body);
    if (!reply.is_object()) co_return shiftsConnectionError();
    co_return reply;
  } catch (...) {
    co_return shiftsConnectionError();
  }
}

// The empty list stands both for a range without shifts and for a failed load, so a caller cannot
// tell them apart and should not read it as proof that there were none.
QCoro::Task<std::vector<ShiftPtr>> ShiftsRepository::loadShiftsByToken(QString host, DateTime begin, DateTime end) {
  try {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("startDate"), begin.toText());
    q.addQueryItem(QStringLiteral("endDate"), end.toText());
    q.addQueryItem(QStringLiteral("deviceTimezone"), deviceTimezoneName());
    QUrl url(shiftsApiOrigin(host) + QStringLiteral("/shift"));
    url.setQuery(q);
    const cloud::HttpResponse r = co_await client().get(url, {}, listTimeoutMs);
    if (r.statusCode != 200) co_return std::vector<ShiftPtr>{};
    const Json reply = parseJson(r.body);
    // The type is tested before the lookup, so a reply that is a list or a plain value ends as an
    // empty result.
    const Json* list = reply.is_object() ? json::member(reply, "shifts") : nullptr;
    if (!list || !list->is_array()) co_return std::vector<ShiftPtr>{};
    co_return shiftsFromList(*list, true);
  } catch (...) {
    debugLog(u"Could not load the shifts of the range: " + errorText(std::current_exception()));
    co_return std::vector<ShiftPtr>{};
  }
}

}  // namespace zelmora::shifts

// ---- begin of the closed-shift block ----

namespace zelmora::shifts {

namespace {

cloud::HttpHeaders closedShiftJsonHeaders() {
  cloud::HttpHeaders h;
  h.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  return h;
}

// Judges the status inside the body, after the caller has checked the HTTP one. A missing status
// or the text "200" fails.
bool closedShiftReplyOk(const Json& reply) {
  if (!reply.is_object()) return false;
  const Json* status = json::member(reply, "statusCode");
  return status && json::isInt(*status) && status->get<qint64>() == 200;
}

}  // namespace

QCoro::Task<std::optional<Json>> ShiftsRepository::loadClosedShiftReportData(QString host, ShiftPtr shift) {
  // Without a shift there is no name to ask for, so the call ends before the client is touched.
  if (!shift) co_return std::nullopt;
  try {
    Json body = Json::object();
    body["shiftTechnicalName"] = u8(shift->shiftTechnicalName);
    body["includeReportData"] = true;
    const cloud::HttpResponse r = co_await client().post(QUrl(shiftsApiOrigin(host) + QStringLiteral("/shiftInformation")),
                                                         jsonBytes(body), closedShiftJsonHeaders(), reportDataTimeoutMs);
    if (r.statusCode != 200) co_return std::nullopt;
    Json reply = decodeWithCharset(r);
    if (!closedShiftReplyOk(reply)) co_return std::nullopt;
    const Json* checks = json::member(reply, "checks");
    const Json* reservations = json::member(reply, "reservations");
    // Both lists must be present, though either may be empty: a shift without reservations still
    // gives a report, while a reply lacking the member does not.
    if (!checks || !checks->is_array() || !reservations || !reservations->is_array()) co_return std::nullopt;
    co_return reply;
  } catch (...) {
    debugLog(u"Could not load the closed shift's report data: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

// Unlike loadShiftsByToken, this keeps failure and emptiness apart: none means the load failed, an
// empty list means the cloud named no closed shift.
QCoro::Task<std::optional<std::vector<ShiftPtr>>> ShiftsRepository::loadLatestClosedShifts(QString host) {
  try {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("latestClosed"), QStringLiteral("true"));
    QUrl url(shiftsApiOrigin(host) + QStringLiteral("/shift"));
    url.setQuery(q);
    const cloud::HttpResponse r = co_await client().get(url, {}, latestClosedTimeoutMs);
    if (r.statusCode != 200) co_return std::nullopt;
    const Json reply = decodeWithCharset(r);
    if (!closedShiftReplyOk(reply)) co_return std::nullopt;
    const Json* list = json::member(reply, "shifts");
    if (!list || !list->is_array()) co_return std::nullopt;
    co_return shiftsFromList(*list, true);
  } catch (...) {
    debugLog(u"Could not load the latest closed shifts: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<Json>> ShiftsRepository::fetchShiftInformation(QString host, QString shiftTechnicalName) {
  // Declared outside the try so that the reply is decoded after it. Moving the decoding inside
  // would turn an unreadable body into none, which callers could no longer tell from a transport
  // failure. The `statusCode` within the body is not looked at here.
  cloud::HttpResponse r;
  try {
    Json body = Json::object();
    body["shiftTechnicalName"] = u8(shiftTechnicalName);
    r = co_await client().post(QUrl(shiftsApiOrigin(host) + QStringLiteral("/shiftInformation")), jsonBytes(body),
                               closedShiftJsonHeaders(), shiftInformationTimeoutMs);
  } catch (...) {
    debugLog(u"Could not fetch the shift information: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
  if (r.statusCode != 200) co_return std::nullopt;
  co_return decodeWithCharset(r);  // a body that is not JSON ends the call with its error
}

}  // namespace zelmora::shifts

// ---- end of the closed-shift block ----
