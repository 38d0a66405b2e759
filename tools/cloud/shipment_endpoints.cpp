#include "cloud/shipment_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrlQuery>

namespace zelmora::standin {

namespace shipments {

namespace {

using demo::Json;

struct ShipmentCloud {
  Json rows;
  ShipmentsFault fault;
  std::vector<Json> queries;
};

std::string plainUtc(const QDateTime& t) {
  return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzzZ")).toStdString();
}

std::string isoUtc(const QDateTime& t) {
  return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

// Minutes before now become the cloud's date texts.
Json datedRows(const Json& rows, const QDateTime& now = QDateTime::currentDateTimeUtc()) {
  Json out = Json::array();
  if (!rows.is_array()) return out;
  const auto minutes = [](const Json& row, const char* key) { return row[key].get<qint64>() * 60; };
  for (Json row : rows) {
    if (row.contains("shipmentMinutesAgo")) {
      row["shipmentDate"] = isoUtc(now.addSecs(-minutes(row, "shipmentMinutesAgo")));
      row.erase("shipmentMinutesAgo");
    }
    if (row.contains("paymentMinutesAgo")) {
      row["paymentDate"] = isoUtc(now.addSecs(-minutes(row, "paymentMinutesAgo")));
      row.erase("paymentMinutesAgo");
    }
    if (row.contains("updatedMinutesAgo")) {
      row["updatedDate"] = plainUtc(now.addSecs(-minutes(row, "updatedMinutesAgo")));
      row.erase("updatedMinutesAgo");
    }
    row.erase("createdMinutesAgo");
    row["cloudPrefix"] = demo::cloudPrefix;
    out.push_back(std::move(row));
  }
  return out;
}

Json readShipments(const QDateTime& now = QDateTime::currentDateTimeUtc()) {
  const Json file = demo::readDataFile("shipments.json");
  return datedRows(file.is_object() ? file.value("shipments", Json::array()) : Json::array(), now);
}

ShipmentCloud& shipmentCloud() {
  static ShipmentCloud cloud = [] {
    ShipmentCloud c;
    c.rows = readShipments();
    return c;
  }();
  return cloud;
}

std::optional<QDateTime> bound(const QUrlQuery& query, const char* name) {
  const QString text = query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
  QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!t.isValid()) return std::nullopt;
  const QTimeZone zone(query.queryItemValue(QStringLiteral("deviceTimezone"), QUrl::FullyDecoded).toUtf8());
  if (zone.isValid()) t.setTimeZone(zone);
  return t;
}

HttpAnswer listShipments(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) {
    return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
  }
  ShipmentCloud& cloud = shipmentCloud();
  Json asked = Json::object();
  for (const char* key : {"startDate", "endDate", "deviceTimezone", "staffId"}) {
    if (r.query.hasQueryItem(QString::fromLatin1(key))) {
      asked[key] = r.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toStdString();
    }
  }
  cloud.queries.push_back(asked);
  const ShipmentsFault& fault = cloud.fault;
  HttpAnswer answer;
  const std::optional<QDateTime> start = bound(r.query, "startDate");
  const std::optional<QDateTime> end = bound(r.query, "endDate");
  if (fault.status != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.status}, {"error", "STAND_IN_FAULT"}}, fault.status);
  } else if (fault.statusCode != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.statusCode}, {"error", "STAND_IN_REFUSAL"}});
  } else if (!start || !end) {
    answer = jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_PERIOD"}}, 400);
  } else {
    Json rows = Json::array();
    for (const Json& row : cloud.rows) {
      const Json date = row.value("shipmentDate", Json());
      if (date.is_string()) {
        const QDateTime at = QDateTime::fromString(QString::fromStdString(date.get<std::string>()), Qt::ISODateWithMs);
        if (!at.isValid() || at < *start || at > *end) continue;
      }
      rows.push_back(row);
    }
    answer = jsonAnswer(Json{{"statusCode", 200}, {"shipments", rows}});
    if (fault.malformed) answer.body.chop(answer.body.size() / 2);
  }
  answer.delayMs = fault.delayMs;
  answer.dropConnection = fault.dropConnection;
  return answer;
}

void installShipmentEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/shipment"), &listShipments);
}

const EndpointRegistration shipmentRegistration("shipments", &installShipmentEndpoints);

}  // namespace

void setShipmentsFault(ShipmentsFault fault) { shipmentCloud().fault = fault; }
void setShipments(nlohmann::ordered_json rows) { shipmentCloud().rows = datedRows(rows); }
std::vector<nlohmann::ordered_json> shipmentQueries() { return shipmentCloud().queries; }

void resetShipments(std::optional<QDateTime> now) {
  ShipmentCloud& cloud = shipmentCloud();
  cloud.rows = readShipments(now.value_or(QDateTime::currentDateTimeUtc()));
  cloud.fault = {};
  cloud.queries.clear();
}

}  // namespace shipments

}  // namespace zelmora::standin
