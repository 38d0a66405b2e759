// The cloud's reservation endpoints: GET /reservation (paged by a cursor),
// POST /reservationSeat and PUT /reservationPreorder.

#include "cloud/reservation_endpoints.h"

#include "cloud/demo_venue.h"

#include "common/stand_in_data.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace zelmora::standin {

namespace {

using Json = CloudReservations::Json;

HttpAnswer reservationsUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }
bool reservationBearer(const HttpRequest& r) { return demo::isDemoAuthorization(r.header("Authorization")); }
HttpAnswer reservationRefusal(int status, const char* message) {
  return jsonAnswer(Json{{"statusCode", status}, {"message", message}}, status);
}

std::string reservationText(const Json& row, const char* key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The row's start date in its venue's zone (UTC without one), "yyyy-MM-dd".
QString reservationVenueDate(const Json& row) {
  const QDateTime start = QDateTime::fromString(QString::fromStdString(reservationText(row, "startDateTime")), Qt::ISODateWithMs);
  if (!start.isValid()) return {};
  const std::string zone = reservationText(row, "timezone");
  const QTimeZone tz = zone.empty() ? QTimeZone::utc() : QTimeZone(QByteArray::fromStdString(zone));
  return start.toTimeZone(tz.isValid() ? tz : QTimeZone::utc()).date().toString(Qt::ISODate);
}

QString reservationVenueToday(const Json& row) {
  const std::string zone = reservationText(row, "timezone");
  const QTimeZone tz = zone.empty() ? QTimeZone::utc() : QTimeZone(QByteArray::fromStdString(zone));
  return QDateTime::currentDateTimeUtc().toTimeZone(tz.isValid() ? tz : QTimeZone::utc()).date().toString(Qt::ISODate);
}

bool reservationInPeriod(const CloudReservations& store, const Json& row, const QString& period, bool archived) {
  if (!store.filterByRealToday) return true;
  const std::string status = reservationText(row, "status");
  const bool finished = status == "completed" || status == "cancelled" || status == "no_show";
  if (archived != finished && period != u"today") return false;
  if (period == u"today") return reservationVenueDate(row) == reservationVenueToday(row);
  return true;
}

Json* reservationById(CloudReservations& store, const std::string& id) {
  for (Json& row : store.reservations)
    if (reservationText(row, "_id") == id) return &row;
  return nullptr;
}

HttpAnswer reservationList(CloudReservations& store, const HttpRequest& r) {
  const QUrlQuery& q = r.query;
  const QString period = q.queryItemValue(QStringLiteral("period"));
  const bool archived = q.queryItemValue(QStringLiteral("archived")) == u"true";
  const QString organization = q.queryItemValue(QStringLiteral("organizationId"));
  std::vector<const Json*> matching;
  for (const Json& row : store.reservations) {
    if (!organization.isEmpty() && reservationText(row, "organizationId") != organization.toStdString()) continue;
    if (!reservationInPeriod(store, row, period, archived)) continue;
    matching.push_back(&row);
  }
  bool ok = true;
  const QString cursorText = q.queryItemValue(QStringLiteral("cursor"));
  const long long from = cursorText.isEmpty() ? 0 : cursorText.toLongLong(&ok);
  if (!ok || from < 0) return reservationRefusal(400, "Некорректный курсор.");
  const long long size = std::max(1, store.pageSize);
  Json page = Json::array();
  for (long long i = from; i < (long long)matching.size() && i < from + size; ++i) page.push_back(*matching[size_t(i)]);
  const bool more = from + size < (long long)matching.size();
  return jsonAnswer(Json{{"statusCode", 200},
                         {"reservations", std::move(page)},
                         {"nextCursor", more ? Json(std::to_string(from + size)) : Json(nullptr)},
                         {"dateRanges", Json::object()},
                         {"periodCounts", Json{{"today", matching.size()}, {"tomorrow", 0}, {"future", 0}}}});
}

HttpAnswer reservationSeat(CloudReservations& store, const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("reservationId") || !body["reservationId"].is_string()) {
    return reservationRefusal(400, "Не указано бронирование.");
  }
  Json* row = reservationById(store, body["reservationId"].get<std::string>());
  if (!row) return reservationRefusal(404, "Бронирование не найдено.");
  const std::string status = reservationText(*row, "status");
  const std::string linked = reservationText(*row, "checkTechnicalName");
  // A seated reservation, or one with its check: the linked check again.
  if (status == "seated" || !linked.empty()) {
    const auto it = store.seatedChecks.find(linked);
    if (it == store.seatedChecks.end()) return reservationRefusal(404, "Связанный чек не найден.");
    return jsonAnswer(Json{{"statusCode", 200}, {"check", it->second}});
  }
  if (status != "draft" && status != "confirmed") return reservationRefusal(400, "Бронирование уже завершено.");
  const auto check = body.find("check");
  if (check == body.end() || !check->is_object()) return reservationRefusal(400, "Не передан чек.");
  const std::string name = reservationText(*check, "checkTechnicalName");
  if (name.empty()) return reservationRefusal(400, "Не передан чек.");
  Json seated = *check;
  store.seatedChecks[name] = seated;
  (*row)["status"] = "seated";
  (*row)["checkTechnicalName"] = name;
  (*row)["checkHumanName"] = seated.value("checkHumanName", Json());
  if (seated.contains("tableId")) (*row)["tableId"] = seated["tableId"];
  return jsonAnswer(Json{{"statusCode", 200}, {"check", std::move(seated)}});
}

HttpAnswer reservationPreorder(CloudReservations& store, const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("reservationId") || !body["reservationId"].is_string() ||
      !body.contains("preorder") || !body["preorder"].is_object()) {
    return reservationRefusal(400, "Некорректный предзаказ.");
  }
  Json* row = reservationById(store, body["reservationId"].get<std::string>());
  if (!row) return reservationRefusal(404, "Бронирование не найдено.");
  const std::string status = reservationText(*row, "status");
  if ((status != "draft" && status != "confirmed") || !reservationText(*row, "checkTechnicalName").empty()) {
    return reservationRefusal(400, "Предзаказ уже недоступен для изменения.");
  }
  (*row)["preorder"] = body["preorder"];
  return jsonAnswer(Json{{"statusCode", 200}, {"reservation", *row}});
}

void installCloudReservationEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  auto store = std::make_shared<CloudReservations>();
  for (const Json& row : demo::rows("reservations")) store->reservations.push_back(row);
  standInDataSlot<CloudReservations>(mobileApi) = store;

  mobileApi.route("GET", QStringLiteral("/reservation"), [store](const HttpRequest& r) {
    if (!reservationBearer(r)) return reservationsUnauthorized();
    return reservationList(*store, r);
  });
  mobileApi.route("POST", QStringLiteral("/reservationSeat"), [store](const HttpRequest& r) {
    if (!reservationBearer(r)) return reservationsUnauthorized();
    return reservationSeat(*store, r);
  });
  mobileApi.route("PUT", QStringLiteral("/reservationPreorder"), [store](const HttpRequest& r) {
    if (!reservationBearer(r)) return reservationsUnauthorized();
    return reservationPreorder(*store, r);
  });
}

const EndpointRegistration cloudReservationsRegistration("reservations", &installCloudReservationEndpoints);

}  // namespace

CloudReservations& cloudReservations(CloudStandIn& mobileApi) {
  return standInData<CloudReservations>(mobileApi);
}

}  // namespace zelmora::standin
