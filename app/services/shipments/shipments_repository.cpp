#include "services/shipments/shipments_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/shifts/shifts_repository.h"

#include <QUrl>
#include <QUrlQuery>

namespace zelmora::stock {

ShipmentsRepository::~ShipmentsRepository() { client().close(); }

QCoro::Task<ShipmentList> ShipmentsRepository::loadShipmentsByToken(QString host, DateTime end,
                                                                   std::optional<QString> staffId, DateTime start) {
  QUrlQuery q;
  // Plain local text without a zone: the cloud reads it in deviceTimezone.
  q.addQueryItem(QStringLiteral("startDate"), start.toLocal().toText());
  q.addQueryItem(QStringLiteral("endDate"), end.toLocal().toText());
  q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
  if (staffId) q.addQueryItem(QStringLiteral("staffId"), *staffId);
  QString origin = host;
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  QUrl url(origin + QStringLiteral("/shipment"));
  url.setQuery(q);
  QCoro::Task<cloud::HttpResponse> getting = client().get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  ShipmentList out;
  if (answer.statusCode != 200) co_return out;
  const Json body = parseJson(answer.body);  // a malformed body fails the load
  const Json* code = body.is_object() ? json::member(body, "statusCode") : nullptr;
  if (!code || !code->is_number() || code->get<double>() != 200) co_return out;
  const Json* rows = json::member(body, "shipments");
  if (!rows || rows->is_null()) co_return out;
  if (!rows->is_array()) json::fail("shipments", "a list");
  out.reserve(rows->size());
  for (const Json& row : *rows) {
    if (row.is_object()) out.push_back(Shipment::fromRow(row));
  }
  co_return out;
}

}  // namespace zelmora::stock
