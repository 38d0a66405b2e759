// The demo venue's transfers and realizations. A stored document carries
// `createdMinutesAgo` in the data file instead of a time; it becomes
// `createdDateTime` (UTC, "Z") when the data is read.

#include "cloud/stock_document_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>

namespace zelmora::standin {

namespace stock_documents {

namespace {

using demo::Json;

struct DocumentCloud {
  Json data;
  std::map<QString, StockDocumentFault> faults;
  std::map<QString, std::vector<Json>> posted;
  std::optional<bool> paidOnAccept;
};

std::string utcIso(const QDateTime& t) {
  return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

// The documents stay in the device's day, as the lists ask for a day.
Json datedRows(const Json& rows, const QDateTime& now = QDateTime::currentDateTime()) {
  Json out = Json::array();
  if (!rows.is_array()) return out;
  qint64 oldest = 0;
  for (const Json& row : rows)
    if (row.contains("createdMinutesAgo") && row["createdMinutesAgo"].is_number_integer())
      oldest = std::max(oldest, row["createdMinutesAgo"].get<qint64>());
  for (Json row : rows) {
    if (row.contains("createdMinutesAgo") && row["createdMinutesAgo"].is_number_integer()) {
      const qint64 ago = demo::secondsAgoWithinDay(row["createdMinutesAgo"].get<qint64>(), oldest, now);
      row["createdDateTime"] = utcIso(now.addSecs(-ago));
      row.erase("createdMinutesAgo");
    }
    row["cloudPrefix"] = demo::cloudPrefix;
    out.push_back(std::move(row));
  }
  return out;
}

Json readDocuments() {
  Json file = demo::readDataFile("stock_documents.json");
  Json data = Json::object();
  data["transfers"] = datedRows(file.is_object() ? file.value("transfers", Json::array()) : Json::array());
  data["realizations"] = datedRows(file.is_object() ? file.value("realizations", Json::array()) : Json::array());
  data["productionResults"] =
      datedRows(file.is_object() ? file.value("productionResults", Json::array()) : Json::array());
  return data;
}

DocumentCloud& documentCloud() {
  static DocumentCloud cloud = [] {
    DocumentCloud c;
    c.data = readDocuments();
    return c;
  }();
  return cloud;
}

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// The answer as the path's fault (if any) makes it.
HttpAnswer faulted(const QString& path, HttpAnswer answer) {
  const auto it = documentCloud().faults.find(path);
  if (it == documentCloud().faults.end()) return answer;
  return faultedAnswer(it->second, std::move(answer));
}

// A plain local date-time text ("2024-05-01 10:00:00.000") in the named zone.
std::optional<QDateTime> periodBound(const HttpRequest& r, const char* name) {
  const QString text = r.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
  QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!t.isValid()) return std::nullopt;
  const QByteArray zone = r.query.queryItemValue(QStringLiteral("deviceTimezone"), QUrl::FullyDecoded).toUtf8();
  const QTimeZone timeZone(zone);
  if (timeZone.isValid()) t.setTimeZone(timeZone);
  return t;
}

HttpHandler listRoute(QString path, const char* listName) {
  return [path, listName](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
    const std::optional<QDateTime> start = periodBound(r, "startDate");
    const std::optional<QDateTime> end = periodBound(r, "endDate");
    if (!start || !end) return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_PERIOD"}}, 400));
    Json rows = Json::array();
    for (const Json& row : documentCloud().data[listName]) {
      const QDateTime created =
          QDateTime::fromString(QString::fromStdString(row.value("createdDateTime", std::string())), Qt::ISODateWithMs);
      if (created.isValid() && created >= *start && created <= *end) rows.push_back(row);
    }
    return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {listName, rows}}));
  };
}

// The plain UTC text the terminal sends its decision times in.
std::string plainUtcNow() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

HttpHandler decisionRoute(QString path, const char* listName, const char* key, bool accept) {
  return [path, listName, key, accept](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    documentCloud().posted[path].push_back(body);
    const auto fault = documentCloud().faults.find(path);
    if (fault != documentCloud().faults.end() && (fault->second.status != 200 || fault->second.statusCode != 200 ||
                                                  fault->second.dropConnection)) {
      return faulted(path, HttpAnswer{});
    }
    if (!body.is_object() || !body.contains(key) || !body[key].is_object()) {
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    }
    const Json& sent = body[key];
    const std::string id = sent.value("_id", std::string());
    for (Json& row : documentCloud().data[listName]) {
      if (row.value("_id", std::string()) != id) continue;
      if (row.value("status", std::string()) != "initiated") {
        return faulted(path, jsonAnswer(Json{{"statusCode", 409}, {"error", "ALREADY_DECIDED"}}, 409));
      }
      const char* prefix = accept ? "accepted" : "rejected";
      row["status"] = prefix;
      row[std::string(prefix) + "StaffId"] = sent.value(std::string(prefix) + "StaffId", Json());
      row[std::string(prefix) + "StaffName"] = sent.value(std::string(prefix) + "StaffName", Json());
      row[std::string(prefix) + "DateTime"] = plainUtcNow();
      Json answer{{"statusCode", 200}};
      if (accept && std::string(listName) == "realizations") {
        if (documentCloud().paidOnAccept) row["paid"] = *documentCloud().paidOnAccept;
        answer["paid"] = row.value("paid", false);
      }
      return faulted(path, jsonAnswer(answer));
    }
    return faulted(path, jsonAnswer(Json{{"statusCode", 404}, {"error", "NOT_FOUND"}}, 404));
  };
}

// A production document has no status of its own.
HttpHandler createRoute(QString path, const char* listName, const char* key, bool initiated = true) {
  // Its faults are set under "POST " + path, apart from the list's GET.
  const QString faultKey = QStringLiteral("POST ") + path;
  return [path, faultKey, listName, key, initiated](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    documentCloud().posted[path].push_back(body);
    if (!body.is_object() || !body.contains(key) || !body[key].is_object()) {
      return faulted(faultKey, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400));
    }
    // A refusal and a failure store nothing; a dropped link and a late answer come after the store.
    const auto fault = documentCloud().faults.find(faultKey);
    if (fault != documentCloud().faults.end() && (fault->second.status != 200 || fault->second.statusCode != 200)) {
      return faulted(faultKey, HttpAnswer{});
    }
    Json row = body[key];
    Json& list = documentCloud().data[listName];
    row["_id"] = std::string(listName).substr(0, 4) + "-new-" + std::to_string(list.size() + 1);
    if (initiated) row["status"] = "initiated";
    list.push_back(row);
    return faulted(faultKey, jsonAnswer(Json{{"statusCode", 200}, {"_id", row["_id"]}}));
  };
}

void installStockDocumentEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/transfer"), listRoute(QStringLiteral("/transfer"), "transfers"));
  mobileApi.route("GET", QStringLiteral("/realization"), listRoute(QStringLiteral("/realization"), "realizations"));
  mobileApi.route("POST", QStringLiteral("/transfer"), createRoute(QStringLiteral("/transfer"), "transfers", "transfer"));
  mobileApi.route("POST", QStringLiteral("/realization"),
                  createRoute(QStringLiteral("/realization"), "realizations", "realization"));
  mobileApi.route("GET", QStringLiteral("/production"), listRoute(QStringLiteral("/production"), "productionResults"));
  mobileApi.route("POST", QStringLiteral("/production"),
                  createRoute(QStringLiteral("/production"), "productionResults", "production", false));
  // Control of the tests that drive the stand-in program from outside.
  mobileApi.route("POST", QStringLiteral("/standIn/stockDocumentFault"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string()) {
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    }
    const QString path = QString::fromStdString(body["path"].get<std::string>());
    if (body.value("clear", false)) {
      documentCloud().faults.erase(path);
    } else {
      documentCloud().faults[path] = faultOfControl(body);
    }
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  mobileApi.route("GET", QStringLiteral("/standIn/stockDocuments"), [](const HttpRequest& r) {
    const std::string list = r.query.queryItemValue(QStringLiteral("list")).toStdString();
    static const std::map<std::string, QString> paths = {{"transfers", QStringLiteral("/transfer")},
                                                         {"realizations", QStringLiteral("/realization")},
                                                         {"productionResults", QStringLiteral("/production")}};
    const auto path = paths.find(list);
    if (path == paths.end()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_LIST"}}, 400);
    Json posted = Json::array();
    for (const Json& b : postedBodies(path->second)) posted.push_back(b);
    return jsonAnswer(Json{{"statusCode", 200}, {"documents", documentCloud().data[list]}, {"posted", posted}});
  });
  mobileApi.route("POST", QStringLiteral("/transferAccept"),
                  decisionRoute(QStringLiteral("/transferAccept"), "transfers", "transfer", true));
  mobileApi.route("POST", QStringLiteral("/transferReject"),
                  decisionRoute(QStringLiteral("/transferReject"), "transfers", "transfer", false));
  mobileApi.route("POST", QStringLiteral("/realizationAccept"),
                  decisionRoute(QStringLiteral("/realizationAccept"), "realizations", "realization", true));
  mobileApi.route("POST", QStringLiteral("/realizationReject"),
                  decisionRoute(QStringLiteral("/realizationReject"), "realizations", "realization", false));
}

const EndpointRegistration stockDocumentRegistration("stock documents", &installStockDocumentEndpoints);

}  // namespace

void setStockDocumentFault(const QString& path, StockDocumentFault fault) { documentCloud().faults[path] = fault; }
void setRealizationPaidOnAccept(std::optional<bool> paid) { documentCloud().paidOnAccept = paid; }
void setStockDocuments(const char* listName, nlohmann::ordered_json rows) {
  documentCloud().data[listName] = std::move(rows);
}
nlohmann::ordered_json stockDocuments(const char* listName) { return documentCloud().data[listName]; }
std::vector<nlohmann::ordered_json> postedBodies(const QString& path) {
  const auto it = documentCloud().posted.find(path);
  return it == documentCloud().posted.end() ? std::vector<Json>{} : it->second;
}

void resetStockDocuments() {
  DocumentCloud& cloud = documentCloud();
  cloud.data = readDocuments();
  cloud.faults.clear();
  cloud.posted.clear();
  cloud.paidOnAccept.reset();
}

Json datedDocuments(const Json& rows, const QDateTime& now) { return datedRows(rows, now); }

}  // namespace stock_documents

}  // namespace zelmora::standin
