/*
 * Talks to the cloud's reservation endpoints over HTTPS and turns the replies into records. A
 * networked call builds a URL on the given host, sends it through the one shared client as a
 * coroutine, decodes the body as a JSON map, then sorts the outcome: a named refusal gives text
 * plus status, a well-formed success gives data, and the rest gives none. Creating and editing a
 * reservation run through one common save routine and differ in body and in how a 404 is read.
 * Printing and prepayment calls send nothing and answer a fixed 403.
 */
#include "services/reservations/reservations_repository.h"

#include "records/check.h"
#include "records/reservation.h"
#include "services/cloud/interceptor_http_client.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>
#include <QUrlQuery>

namespace zelmora::reservations {

namespace {

// Goes with the POST and PUT bodies; the GET calls pass no headers of their own.
const cloud::HttpHeaders reservationJsonHeaders{{QByteArray("Content-Type"), QByteArray("application/json")}};

// The decoded body of a reply, or none when it is not a JSON map.
std::optional<Json> reservationReplyMap(const cloud::HttpResponse& answer) {
  // The view reads the reply's bytes in place, so `answer` has to outlive the parse, which it does
  // here.
  const std::optional<Json> body = tryParseJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
  // Valid JSON that is an array or a bare value also gives none, so callers may treat a filled
  // result as a map and look keys up at once.
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

// The cloud repeats the status inside the body, and most calls want 200 in both places: HTTP 200
// with a body of {"statusCode": 500} counts as a failure. The value must be a JSON integer; a
// missing key or the string "200" answers false.
bool reservationReplyIs200(const Json& reply) {
  const auto it = reply.find("statusCode");
  return it != reply.end() && it->is_number_integer() && it->get<qint64>() == 200;
}

// The reply's `message`, else the call's own text.
QString reservationRefusalText(const std::optional<Json>& reply, const char* ownText) {
  // `reply` may be none, as when a refusal comes with a body that is not JSON; the own text is
  // used then.
  if (reply) {
    const auto it = reply->find("message");
    // The type is tested before `get`, which would throw on a number or null. An empty message
    // also falls through to the own text.
    if (it != reply->end() && it->is_string() && !it->get<std::string>().empty()) return qs(it->get<std::string>());
  }
  // The own texts are Cyrillic in plain char literals, so they have to be decoded as UTF-8.
  return QString::fromUtf8(ownText);
}

// Shared by the calls that treat these three statuses alike. Saving and loading by id test the
// statuses themselves, because a 404 means something else to them.
bool isReservationRefusalStatus(int status) { return status == 400 || status == 403 || status == 404; }

// The id is read from the map's own `_id` and handed over beside the map; list rows and single
// replies both come through here.
std::shared_ptr<sales::Reservation> reservationOfReply(const Json& map) {
  return sales::Reservation::fromJson(map, json::optString(map, "_id"));
}

}  // namespace

namespace {
// The refusals 400, 403 and 404 carry their reason: passed on unretried.
cloud::InterceptorHttpClient::Options reservationClientOptions() {
  cloud::InterceptorHttpClient::Options options;
  options.passClientErrors = true;
  return options;
}
}  // namespace

ReservationsRepository::ReservationsRepository()
    : _client(std::make_unique<cloud::InterceptorHttpClient>(reservationClientOptions())) {}
// Defined here and not in the header, where the client is only forward-declared: `unique_ptr`
// needs the complete type to delete it.
ReservationsRepository::~ReservationsRepository() = default;

void ReservationsRepository::close() { _client->close(); }

// Items come out in the order they are added. `archived` and `period` are always sent, `timeline`
// only when on, and the optional filters only when they hold a value. The final replacement works
// on the whole encoded string: Qt writes a blank as %20, so a "+" still there is a literal one. A
// search for "+7 999" leaves as `search=%2B7%20999`.
QString ReservationsRepository::listQuery(bool archived, const std::optional<QString>& cursor,
                                          const std::optional<QString>& organizationId, const QString& period,
                                          const ReservationsQuery& query) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("archived"), archived ? QStringLiteral("true") : QStringLiteral("false"));
  q.addQueryItem(QStringLiteral("period"), period);
  if (query.timeline) q.addQueryItem(QStringLiteral("timeline"), QStringLiteral("true"));
  if (organizationId) q.addQueryItem(QStringLiteral("organizationId"), *organizationId);
  if (query.hallId) q.addQueryItem(QStringLiteral("hallId"), *query.hallId);
  // A search of blanks alone is left out altogether; otherwise the trimmed text is sent.
  if (query.search && !query.search->trimmed().isEmpty()) {
    q.addQueryItem(QStringLiteral("search"), query.search->trimmed());
  }
  if (query.startDate) q.addQueryItem(QStringLiteral("startDate"), *query.startDate);
  if (query.endDate) q.addQueryItem(QStringLiteral("endDate"), *query.endDate);
  if (cursor) q.addQueryItem(QStringLiteral("cursor"), *cursor);
  // A "+" left as it is reads as a blank at the cloud: a phone search "+7 999" would lose its plus.
  return q.toString(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%2B"));
}

Json ReservationsRepository::seatBody(const sales::Check* check, const std::optional<QString>& checkTechnicalName,
                                      const QString& reservationId, const std::optional<QString>& staffId,
                                      const std::optional<QString>& tableId) {
  Json body = Json::object();
  body["reservationId"] = u8(reservationId);
  // `check` is always in the body, as an explicit null when there is none, while the three
  // optional keys below are left out when empty.
  body["check"] = check ? check->toJson() : Json(nullptr);
  if (tableId) body["tableId"] = u8(*tableId);
  if (checkTechnicalName) body["checkTechnicalName"] = u8(*checkTechnicalName);
  if (staffId) body["staffId"] = u8(*staffId);
  return body;
}

// Parameters are taken by value because the coroutine suspends while the request runs; a reference
// could outlive the caller's argument.
QCoro::Task<std::optional<ReservationsPage>> ReservationsRepository::loadReservationsByToken(
    QString host, bool archived, std::optional<QString> cursor, std::optional<QString> organizationId, QString period,
    ReservationsQuery query) {
  try {
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/reservation"));
    // The string is already percent-encoded and StrictMode takes it as such. DecodedMode would
    // encode it again, making `%2B` into `%252B`.
    url.setQuery(listQuery(archived, cursor, organizationId, period, query), QUrl::StrictMode);
    auto getting = _client->get(url, {}, timeoutMs);
    const cloud::HttpResponse answer = co_await getting;
    // A page has no field for an error, so a refusal such as 403 ends as none here, like a network
    // failure.
    if (answer.statusCode != 200) co_return std::nullopt;
    const std::optional<Json> reply = reservationReplyMap(answer);
    if (!reply || !reservationReplyIs200(*reply)) co_return std::nullopt;
    const auto list = reply->find("reservations");
    // A missing list is a failure, but an empty array is a good reply and gives a page without
    // reservations.
    if (list == reply->end() || !list->is_array()) co_return std::nullopt;
    ReservationsPage page;
    for (const Json& row : *list) page.reservations.push_back(reservationOfReply(row));
    const auto next = reply->find("nextCursor");
    // A null, absent or non-string cursor leaves `nextCursor` at none, which tells the caller that
    // this was the last page.
    if (next != reply->end() && next->is_string()) page.nextCursor = qs(next->get<std::string>());
    page.dateRanges = reply->value("dateRanges", Json());
    page.periodCounts = reply->value("periodCounts", Json());
    co_return page;
  } catch (...) {
    // An exception thrown by the request surfaces at the `co_await` above and is caught here too,
    // so the caller sees none and the reason goes only to the log.
    debugLog(QStringLiteral("Could not load reservations: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<SeatAnswer>> ReservationsRepository::seatReservation(
    QString host, std::shared_ptr<sales::Check> check, std::optional<QString> checkTechnicalName,
    QString reservationId, std::optional<QString> staffId, std::optional<QString> tableId) {
  try {
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/reservationSeat"));
    // `check` may be null; `seatBody` then writes null for it.
    const QByteArray bytes = jsonBytes(seatBody(check.get(), checkTechnicalName, reservationId, staffId, tableId));
    auto posting = _client->post(url, bytes, reservationJsonHeaders, timeoutMs);
    const cloud::HttpResponse answer = co_await posting;
    const std::optional<Json> reply = reservationReplyMap(answer);
    // Tested before the reply itself is required: a 403 with an unreadable body must still answer
    // a refusal with the own text, not none.
    if (isReservationRefusalStatus(answer.statusCode)) {
      co_return SeatAnswer{nullptr, reservationRefusalText(reply, "Не удалось посадить гостей."), answer.statusCode};
    }
    if (answer.statusCode != 200 || !reply || !reservationReplyIs200(*reply)) co_return std::nullopt;
    const auto seated = reply->find("check");
    // A 200 without a check object is treated as a failure, so the caller is not told of a seating
    // it has no check for.
    if (seated == reply->end() || !seated->is_object()) co_return std::nullopt;
    // `error` and `statusCode` stay empty on success; they are filled only for a refusal.
    SeatAnswer result;
    result.check = sales::Check::fromJson(*seated, json::optString(*seated, "_id"));
    co_return result;
  } catch (...) {
    debugLog(QStringLiteral("Could not seat a reservation: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<PreorderAnswer>> ReservationsRepository::updateReservationPreorder(QString host,
                                                                                            Json preorder,
                                                                                            QString reservationId) {
  try {
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/reservationPreorder"));
    Json body = Json::object();
    body["reservationId"] = u8(reservationId);
    body["preorder"] = std::move(preorder);
    const QByteArray bytes = jsonBytes(body);
    auto putting = _client->put(url, bytes, reservationJsonHeaders, timeoutMs);
    const cloud::HttpResponse answer = co_await putting;
    const std::optional<Json> reply = reservationReplyMap(answer);
    // Same order as in seating: the refusal comes first, so its text survives a body that is not a
    // JSON map.
    if (isReservationRefusalStatus(answer.statusCode)) {
      co_return PreorderAnswer{nullptr, reservationRefusalText(reply, "Не удалось сохранить предзаказ."), answer.statusCode};
    }
    // Any 200 reply that holds the reservation; its `statusCode` is not looked at.
    if (answer.statusCode != 200 || !reply) co_return std::nullopt;
    const auto updated = reply->find("reservation");
    if (updated == reply->end() || !updated->is_object()) co_return std::nullopt;
    PreorderAnswer result;
    result.reservation = reservationOfReply(*updated);
    co_return result;
  } catch (...) {
    debugLog(QStringLiteral("Could not save a reservation preorder: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

// Copies eleven chosen keys out of the full JSON form. The id is not among them; editing sends it
// beside this map.
Json ReservationsRepository::reservationBody(const sales::Reservation& reservation) {
  const Json full = reservation.toJson();
  Json body = Json::object();
  for (const char* key : {"reservationTechnicalName", "organizationId", "type", "startDateTime", "endDateTime",
                          "guestName", "guestPhone", "guestCount", "tableId", "comments", "preorder"}) {
    // `full` is const, so `operator[]` cannot add a missing key and requires it to exist. `toJson`
    // therefore has to write every key listed here, and a key added to the list must be one it
    // writes.
    body[key] = full[key];
  }
  return body;
}

// `ownText` is a bare pointer read after the suspension, so it must stay valid until the task
// ends; the callers pass string literals. `refuse404` decides what a 404 becomes: a refusal with
// text when on, none when off.
QCoro::Task<std::optional<ReservationAnswer>> ReservationsRepository::_saveReservation(QByteArray method, QString host,
                                                                                       Json body, bool refuse404,
                                                                                       const char* ownText) {
  try {
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/reservation"));
    const QByteArray bytes = jsonBytes(body);
    // Any method other than "POST" is sent as PUT.
    auto sending = method == "POST" ? _client->post(url, bytes, reservationJsonHeaders, timeoutMs)
                                    : _client->put(url, bytes, reservationJsonHeaders, timeoutMs);
    const cloud::HttpResponse answer = co_await std::move(sending);
    const std::optional<Json> reply = reservationReplyMap(answer);
    // With `refuse404` off, a 404 skips this branch and ends as none at the status test below.
    if (answer.statusCode == 400 || answer.statusCode == 403 || (refuse404 && answer.statusCode == 404)) {
      co_return ReservationAnswer{nullptr, reservationRefusalText(reply, ownText), answer.statusCode};
    }
    if (answer.statusCode != 200 || !reply || !reservationReplyIs200(*reply)) co_return std::nullopt;
    const auto saved = reply->find("reservation");
    if (saved == reply->end() || !saved->is_object()) co_return std::nullopt;
    ReservationAnswer result;
    result.reservation = reservationOfReply(*saved);
    co_return result;
  } catch (...) {
    debugLog(QStringLiteral("Could not save a reservation: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<ReservationAnswer>> ReservationsRepository::createReservation(
    QString host, std::shared_ptr<sales::Reservation> reservation) {
  // A null reservation answers none without a request.
  if (!reservation) co_return std::nullopt;
  Json body = Json::object();
  body["reservation"] = reservationBody(*reservation);
  // `false`: a creation names no existing reservation, so a 404 is handled as a plain failure and
  // not as a refusal.
  auto saving = _saveReservation("POST", host, std::move(body), false, "Не удалось создать бронирование.");
  co_return co_await std::move(saving);
}

QCoro::Task<std::optional<ReservationAnswer>> ReservationsRepository::updateReservation(
    QString host, std::shared_ptr<sales::Reservation> reservation) {
  if (!reservation) co_return std::nullopt;
  Json map = reservationBody(*reservation);
  // Editing does not carry the preorder, which is changed through `updateReservationPreorder`.
  map.erase("preorder");
  Json body = Json::object();
  // A reservation without an id is still sent, with `reservationId` as null.
  body["reservationId"] = reservation->id ? Json(u8(*reservation->id)) : Json(nullptr);
  body["reservation"] = std::move(map);
  auto saving = _saveReservation("PUT", host, std::move(body), true, "Не удалось сохранить бронирование.");
  co_return co_await std::move(saving);
}

// Success and refusal both come back as a JSON map, so the caller has to look inside: a success
// holds `statusCode` 200, a refusal holds `error` and 400, 403 or 404. None is left for failures.
QCoro::Task<std::optional<Json>> ReservationsRepository::changeReservationStatus(QString host, QString reservationId,
                                                                                QString status) {
  try {
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/reservationStatus"));
    Json body = Json::object();
    body["reservationId"] = u8(reservationId);
    body["status"] = u8(status);
    const QByteArray bytes = jsonBytes(body);
    auto putting = _client->put(url, bytes, reservationJsonHeaders, timeoutMs);
    const cloud::HttpResponse answer = co_await std::move(putting);
    const std::optional<Json> reply = reservationReplyMap(answer);
    if (isReservationRefusalStatus(answer.statusCode)) {
      // Each inner pair starts with a string, which makes nlohmann build an object and not an
      // array of arrays.
      co_return Json{{"error", u8(reservationRefusalText(reply, "Не удалось изменить статус бронирования."))},
                     {"statusCode", answer.statusCode}};
    }
    if (answer.statusCode != 200 || !reply || !reservationReplyIs200(*reply)) co_return std::nullopt;
    co_return *reply;
  } catch (...) {
    debugLog(QStringLiteral("Could not change a reservation status: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<ReservationAnswer>> ReservationsRepository::loadReservationById(QString host,
                                                                                         QString reservationId) {
  try {
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/reservationById"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("reservationId"), reservationId);
    url.setQuery(q);
    auto getting = _client->get(url, {}, timeoutMs);
    const cloud::HttpResponse answer = co_await std::move(getting);
    const std::optional<Json> reply = reservationReplyMap(answer);
    // A 404 keeps its own text: the cloud's message may name what the staff member may not see.
    if (answer.statusCode == 404) {
      co_return ReservationAnswer{nullptr, QStringLiteral("Бронирование не найдено или недоступно."), 404};
    }
    // 404 has already been answered above, so only these two statuses pass the cloud's message on.
    if (answer.statusCode == 400 || answer.statusCode == 403) {
      co_return ReservationAnswer{nullptr, reservationRefusalText(reply, "Бронирование недоступно."), answer.statusCode};
    }
    if (answer.statusCode != 200 || !reply || !reservationReplyIs200(*reply)) co_return std::nullopt;
    const auto found = reply->find("reservation");
    if (found == reply->end() || !found->is_object()) co_return std::nullopt;
    ReservationAnswer result;
    result.reservation = reservationOfReply(*found);
    co_return result;
  } catch (...) {
    debugLog(QStringLiteral("Could not load a reservation: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

// Only the HTTP status is tested here, not the `statusCode` in the body, and a refusal's text is
// not passed on: anything but 200 is none.
QCoro::Task<std::optional<Json>> ReservationsRepository::fetchReservationHistory(QString host, QString reservationId) {
  try {
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/reservationHistory"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("reservationId"), reservationId);
    q.addQueryItem(QStringLiteral("includeRelated"), QStringLiteral("true"));
    url.setQuery(q);
    auto getting = _client->get(url, {}, timeoutMs);
    const cloud::HttpResponse answer = co_await std::move(getting);
    if (answer.statusCode != 200) co_return std::nullopt;
    const std::optional<Json> reply = reservationReplyMap(answer);
    if (!reply) co_return std::nullopt;
    const auto list = reply->find("reservationOperations");
    // A filled optional holding JSON null: the call succeeded but brought no list of operations.
    // Callers must tell this apart from none, which means failure.
    if (list == reply->end() || !list->is_array()) co_return Json(nullptr);
    co_return *list;
  } catch (...) {
    debugLog(QStringLiteral("Could not load a reservation history: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

// The answer has the `statusCode` and `error` keys of a refused status change, so it can be read
// the same way. The result type is not optional, so a refusal is the only way to say no.
QCoro::Task<Json> ReservationsRepository::recordReservationPrinting(QString, QString, QString) {
  co_return Json{{"statusCode", 403}, {"error", "Печать доступна только на терминале."}};
}

// Completes without suspending; the arguments are unnamed because nothing reads them. The two
// prepayment calls below answer the same map.
QCoro::Task<Json> ReservationsRepository::createPrepaymentAttempt(QString, qint64, QString, Json, QString, QString) {
  co_return Json{{"statusCode", 403}, {"error", "Предоплата доступна только на терминале."}};
}

QCoro::Task<Json> ReservationsRepository::updatePrepaymentAttempt(QString, QString, QString, QString, QString,
                                                                  PrepaymentStepValues) {
  co_return Json{{"statusCode", 403}, {"error", "Предоплата доступна только на терминале."}};
}

QCoro::Task<Json> ReservationsRepository::printPrepaymentReceipt(QString, QString, QString, PrepaymentReceiptValues) {
  co_return Json{{"statusCode", 403}, {"error", "Предоплата доступна только на терминале."}};
}

}  // namespace zelmora::reservations
