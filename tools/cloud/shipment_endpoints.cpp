#include "cloud/shipment_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "cloud/recognition_endpoints.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>

namespace zelmora::standin {

namespace shipments {

namespace {

using demo::Json;

struct ShipmentCloud {
  Json rows;
  ShipmentsFault fault;
  std::vector<Json> queries;
  std::vector<Json> posted;
  std::vector<ShipmentPostReply> script;
  int made = 0;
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
  // The list asks for a day by the shipment date: those stay in the device's day.
  qint64 oldest = 0;
  for (const Json& row : rows)
    if (row.contains("shipmentMinutesAgo")) oldest = std::max(oldest, row["shipmentMinutesAgo"].get<qint64>());
  for (Json row : rows) {
    if (row.contains("shipmentMinutesAgo")) {
      row["shipmentDate"] =
          isoUtc(now.addSecs(-demo::secondsAgoWithinDay(row["shipmentMinutesAgo"].get<qint64>(), oldest, now)));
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

// A sent date-time: plain local text in the device's zone, or ISO with a zone.
QDateTime sentDate(const Json& value, const QTimeZone& zone) {
  if (!value.is_string()) return {};
  const QString text = QString::fromStdString(value.get<std::string>());
  QDateTime t = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (t.isValid() && !text.contains(u'Z')) {
    if (zone.isValid()) t.setTimeZone(zone);
    return t;
  }
  return QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODateWithMs);
}

HttpAnswer postShipment(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) {
    return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
  }
  ShipmentCloud& cloud = shipmentCloud();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  cloud.posted.push_back(body);
  std::optional<ShipmentPostReply> scripted;
  if (!cloud.script.empty()) {
    scripted = cloud.script.front();
    cloud.script.erase(cloud.script.begin());
  }
  const auto answerOf = [&](HttpAnswer answer) {
    if (!scripted) return answer;
    answer.delayMs = scripted->delayMs;
    answer.dropConnection = scripted->dropConnection;
    return answer;
  };
  if (scripted && !scripted->store) {
    if (scripted->body.is_null()) return answerOf(HttpAnswer::json(QByteArray(), scripted->status));
    return answerOf(jsonAnswer(scripted->body, scripted->status));
  }
  if (!body.is_object() || !body.value("shipment", Json()).is_object()) {
    return answerOf(jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}));
  }
  Json shipment = body["shipment"];
  const QTimeZone zone(QByteArray::fromStdString(body.value("deviceTimezone", std::string())));
  const Json number = shipment.value("documentNumber", Json());
  if (!number.is_string() || QString::fromStdString(number.get<std::string>()).trimmed().isEmpty()) {
    return answerOf(jsonAnswer(Json{{"statusCode", 400}, {"noDocumentNumber", true}, {"existsInShipments", false}}));
  }
  const QDateTime at = sentDate(shipment.value("shipmentDate", Json()), zone);
  const auto dayOf = [&zone](const QDateTime& t) { return zone.isValid() ? t.toTimeZone(zone).date() : t.date(); };
  for (const Json& row : cloud.rows) {
    if (row.value("documentNumber", Json()) != number) continue;
    const QDateTime other = sentDate(row.value("shipmentDate", Json()), zone);
    if (at.isValid() && other.isValid() && dayOf(at) == dayOf(other)) {
      return answerOf(jsonAnswer(Json{{"statusCode", 400}, {"existsInShipments", true}, {"noDocumentNumber", false}}));
    }
  }
  shipment["_id"] = "sh-new-" + std::to_string(++cloud.made);
  if (at.isValid()) shipment["shipmentDate"] = isoUtc(at);
  shipment["updatedDate"] = plainUtc(QDateTime::currentDateTimeUtc());
  cloud.rows.push_back(shipment);
  recognition::recognitionShipmentSaved(shipment.value("recognitionResultId", Json()));
  if (scripted && scripted->store) {
    HttpAnswer lost = jsonAnswer(Json{{"statusCode", 500}, {"error", "STAND_IN_FAULT"}}, scripted->status);
    if (!scripted->body.is_null()) lost = jsonAnswer(scripted->body, scripted->status);
    return answerOf(lost);
  }
  return jsonAnswer(Json{{"statusCode", 200}, {"error", nullptr}, {"_id", shipment["_id"]}});
}

void installShipmentEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/shipment"), &listShipments);
  mobileApi.route("POST", QStringLiteral("/shipment"), &postShipment);
  // For the assembled runs: what was posted and is stored, and scripted answers.
  mobileApi.route("GET", QStringLiteral("/standIn/shipments"), [](const HttpRequest&) {
    Json posted = Json::array();
    for (const Json& b : shipmentCloud().posted) posted.push_back(b);
    return jsonAnswer(Json{{"statusCode", 200}, {"shipments", shipmentCloud().rows}, {"posted", posted}});
  });
  mobileApi.route("POST", QStringLiteral("/standIn/shipmentPostReplies"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    std::vector<ShipmentPostReply> replies;
    for (const Json& e : body.value("replies", Json::array())) {
      ShipmentPostReply reply;
      reply.status = e.value("status", 200);
      reply.body = e.value("body", Json());
      reply.dropConnection = e.value("dropConnection", false);
      reply.store = e.value("store", false);
      replies.push_back(std::move(reply));
    }
    shipmentCloud().script = std::move(replies);
    return jsonAnswer(Json{{"statusCode", 200}});
  });
}

const EndpointRegistration shipmentRegistration("shipments", &installShipmentEndpoints);

}  // namespace

void setShipmentsFault(ShipmentsFault fault) { shipmentCloud().fault = fault; }
void setShipments(nlohmann::ordered_json rows) { shipmentCloud().rows = datedRows(rows); }
std::vector<nlohmann::ordered_json> shipmentQueries() { return shipmentCloud().queries; }
void scriptShipmentPostReplies(std::vector<ShipmentPostReply> replies) { shipmentCloud().script = std::move(replies); }
std::vector<nlohmann::ordered_json> postedShipments() { return shipmentCloud().posted; }

void resetShipments(std::optional<QDateTime> now) {
  ShipmentCloud& cloud = shipmentCloud();
  cloud.rows = readShipments(now.value_or(QDateTime::currentDateTimeUtc()));
  cloud.fault = {};
  cloud.queries.clear();
  cloud.posted.clear();
  cloud.script.clear();
  cloud.made = 0;
}

}  // namespace shipments

}  // namespace zelmora::standin
