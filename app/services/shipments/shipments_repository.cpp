/*
 * Reads and posts shipments at one cloud endpoint. Both loads send the same period query but treat
 * failure differently: the raw rows come back as none when the answer is unusable, so a look-up
 * can tell "no shipments" from "no answer", while the typed load gives an empty list or throws.
 * The save does not judge its answer; it passes the status and body on to the caller.
 */
#include "services/shipments/shipments_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/shifts/shifts_repository.h"

#include <QUrl>
#include <QUrlQuery>

namespace zelmora::stock {

namespace {

// A bare host gets https in front, and one that already names a scheme keeps it. The path is
// appended as it is, so the host should come without a trailing slash.
QUrl rxShipmentUrl(const QString& host) {
  QString origin = host;
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + QStringLiteral("/shipment"));
}

}  // namespace

ShipmentsRepository::ShipmentsRepository(cloud::InterceptorHttpClient::Options options)
    : ReferenceRepository(std::make_unique<cloud::InterceptorHttpClient>(options)) {}

// Runs before the base class is destroyed, so the client is still there to be closed.
ShipmentsRepository::~ShipmentsRepository() { client().close(); }

QCoro::Task<std::optional<Json>> ShipmentsRepository::loadShipmentRowsByToken(QString host, DateTime start,
                                                                             DateTime end) {
  QUrlQuery q;
  // Converted to local time because the query names the device's time zone: 12:00 UTC on a device
  // at UTC+3 goes out as 15:00.
  q.addQueryItem(QStringLiteral("startDate"), start.toLocal().toText());
  q.addQueryItem(QStringLiteral("endDate"), end.toLocal().toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
  QUrl url = rxShipmentUrl(host);
  url.setQuery(q);
  QCoro::Task<cloud::HttpResponse> getting = client().get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  if (answer.statusCode != 200) co_return std::nullopt;
  const std::optional<Json> body = tryParseJson(answer.body.toStdString());
  if (!body || !body->is_object()) co_return std::nullopt;
  const Json* code = json::member(*body, "statusCode");
  const Json* rows = json::member(*body, "shipments");
  // HTTP 200 is not enough, since the body carries a `statusCode` of its own. An empty list passes
  // and means that the period really has no shipments.
  if (!code || !code->is_number() || code->get<double>() != 200 || !rows || !rows->is_array()) co_return std::nullopt;
  co_return *rows;
}

QCoro::Task<ShipmentSaveAnswer> ShipmentsRepository::saveShipment(QString host, std::optional<QByteArray> imageString,
                                                                 Json shipment) {
  Json body = Json::object();
  body["shipment"] = std::move(shipment);
  // Without a photo the key is still sent, as null.
  body["imageString"] = imageString ? Json(imageString->toStdString()) : Json();
  body["deviceTimezone"] = u8(shifts::deviceTimezoneName());
  QCoro::Task<cloud::HttpResponse> posting = client().post(
      rxShipmentUrl(host), QByteArray::fromStdString(jsonText(body)),
      {{QByteArray("Content-Type"), QByteArray("application/json")}});
  const cloud::HttpResponse answer = co_await std::move(posting);
  ShipmentSaveAnswer out;
  out.httpStatus = answer.statusCode;
  // For any other status the body stays none, and the caller has to decide by `httpStatus`.
  if (answer.statusCode == 200) out.body = tryParseJson(answer.body.toStdString());
  co_return out;
}

QCoro::Task<ShipmentList> ShipmentsRepository::loadShipmentsByToken(QString host, DateTime end,
                                                                   std::optional<QString> staffId, DateTime start) {
  QUrlQuery q;
  // Plain local text without a zone: the cloud reads it in deviceTimezone.
  q.addQueryItem(QStringLiteral("startDate"), start.toLocal().toText());
  q.addQueryItem(QStringLiteral("endDate"), end.toLocal().toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
  // Left out rather than sent empty when not given, which asks for the shipments of all staff.
  if (staffId) q.addQueryItem(QStringLiteral("staffId"), *staffId);
  QUrl url = rxShipmentUrl(host);
  url.setQuery(q);
  QCoro::Task<cloud::HttpResponse> getting = client().get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  ShipmentList out;
  if (answer.statusCode != 200) co_return out;
  const Json body = parseJson(answer.body);  // a malformed body fails the load
  // A body that is valid JSON but not an object, such as a list, ends as an empty result instead
  // of an exception.
  const Json* code = body.is_object() ? json::member(body, "statusCode") : nullptr;
  if (!code || !code->is_number() || code->get<double>() != 200) co_return out;
  const Json* rows = json::member(body, "shipments");
  if (!rows || rows->is_null()) co_return out;
  // A missing or null list counted as empty above; a value of another type fails the load.
  if (!rows->is_array()) json::fail("shipments", "a list");
  out.reserve(rows->size());
  for (const Json& row : *rows) {
    // Entries that are not objects are skipped, so the result can be shorter than the cloud's
    // list.
    if (row.is_object()) out.push_back(Shipment::fromRow(row));
  }
  co_return out;
}

}  // namespace zelmora::stock
