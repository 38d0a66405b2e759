// The EGAIS waybills of the stand-in cloud.

#include "cloud/egais_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrlQuery>

#include <map>

namespace zelmora::standin::egais {

namespace {

using demo::Json;

struct EgaisCloud {
  Json ttns = Json::array();
  std::map<QString, EgaisFault> faults;
  std::map<QString, std::vector<Json>> posted;
  std::string operationStatus = "Pending";
};

Json marksOf(const std::string& prefix, int count) {
  Json out = Json::array();
  for (int i = 1; i <= count; ++i) {
    out.push_back(prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
  }
  return out;
}

std::string isoAgo(const QDateTime& now, int minutes) {
  return now.addSecs(-60 * minutes).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

EgaisCloud& egaisCloud() {
  static EgaisCloud cloud = [] {
    EgaisCloud c;
    c.ttns = demoEgaisTtns();
    return c;
  }();
  return cloud;
}

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

HttpAnswer faulted(const QString& path, HttpAnswer answer) {
  const auto it = egaisCloud().faults.find(path);
  if (it == egaisCloud().faults.end()) return answer;
  const EgaisFault& fault = it->second;
  if (fault.status != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.status}, {"error", "STAND_IN_FAULT"}}, fault.status);
  } else if (fault.statusCode != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.statusCode}, {"error", "STAND_IN_REFUSAL"}});
  }
  answer.delayMs = fault.delayMs;
  answer.dropConnection = fault.dropConnection;
  return answer;
}

// A refusal of the fault that stops the request before it is applied.
bool refusedBefore(const QString& path) {
  const auto it = egaisCloud().faults.find(path);
  return it != egaisCloud().faults.end() && (it->second.status != 200 || it->second.statusCode != 200);
}

std::optional<QDateTime> periodBound(const HttpRequest& r, const char* name) {
  const QString text = r.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
  QDateTime t = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!t.isValid()) return std::nullopt;
  const QTimeZone zone(r.query.queryItemValue(QStringLiteral("deviceTimezone"), QUrl::FullyDecoded).toUtf8());
  if (zone.isValid()) t.setTimeZone(zone);
  return t;
}

HttpAnswer listTtns(const HttpRequest& r) {
  const QString path = QStringLiteral("/egaisTtn");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const auto start = periodBound(r, "startDate");
  const auto end = periodBound(r, "endDate");
  if (!start || !end) return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_PERIOD"}}, 400));
  Json rows = Json::array();
  for (const Json& row : egaisCloud().ttns) {
    const QDateTime created =
        QDateTime::fromString(QString::fromStdString(row.value("createdDate", std::string())), Qt::ISODateWithMs);
    if (created.isValid() && created >= *start && created <= *end) rows.push_back(row);
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"egaisTtns", rows}}));
}

Json* findTtn(const Json& id) {
  for (Json& row : egaisCloud().ttns)
    if (id.is_string() && row.value("_id", std::string()) == id.get<std::string>()) return &row;
  return nullptr;
}

HttpAnswer saveMark(const HttpRequest& r) {
  const QString path = QStringLiteral("/egaisTtn");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  egaisCloud().posted[QStringLiteral("POST /egaisTtn")].push_back(body);
  const QString faultPath = QStringLiteral("POST /egaisTtn");
  if (refusedBefore(faultPath)) return faulted(faultPath, HttpAnswer{});
  Json* ttn = body.is_object() ? findTtn(body.value("egaisTtnId", Json())) : nullptr;
  if (!ttn || !body["mark"].is_string()) return faulted(faultPath, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}));
  const Json number = body.value("positionNumber", Json());
  for (Json& position : (*ttn)["positions"]) {
    const Json& own = position.value("positionNumber", Json());
    // The terminal sends the number as text; the cloud may keep it as a number.
    const std::string ownText = own.is_string() ? own.get<std::string>() : own.dump();
    if (!number.is_string() || ownText != number.get<std::string>()) continue;
    Json& f2 = position["informF2"];
    if (!f2.is_object()) break;
    const Json& marks = f2.value("marks", Json::array());
    if (std::find(marks.begin(), marks.end(), body["mark"]) == marks.end()) break;
    Json& validated = f2["validatedMarks"];
    if (!validated.is_array()) validated = Json::array();
    if (std::find(validated.begin(), validated.end(), body["mark"]) == validated.end()) validated.push_back(body["mark"]);
    return faulted(faultPath, jsonAnswer(Json{{"statusCode", 200}}));
  }
  (void)path;
  return faulted(faultPath, jsonAnswer(Json{{"statusCode", 400}, {"error", "MARK_NOT_IN_WAYBILL"}}));
}

HttpAnswer operation(const HttpRequest& r) {
  const QString path = QStringLiteral("/egaisTtnOperation");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  egaisCloud().posted[path].push_back(body);
  if (refusedBefore(path)) return faulted(path, HttpAnswer{});
  Json* ttn = body.is_object() ? findTtn(body.value("egaisTtnId", Json())) : nullptr;
  if (!ttn) return faulted(path, jsonAnswer(Json{{"statusCode", 404}, {"error", "NOT_FOUND"}}));
  const std::string type = body.value("operationType", std::string());
  const std::string status = ttn->value("status", std::string());
  const bool demoAnswer = type == "demoConfirm" || type == "demoReject";
  const bool allowed = demoAnswer ? status == "Pending_Supplier" && ttn->value("demo", false)
                                  : status == "Created" && (type == "accept" || type == "acceptWithDifferences" ||
                                                            type == "reject");
  if (!allowed) return faulted(path, jsonAnswer(Json{{"statusCode", 409}, {"error", "WRONG_STATUS"}}));
  (*ttn)["status"] = egaisCloud().operationStatus;
  (*ttn)["operationType"] = type;
  if (body.contains("note")) (*ttn)["acceptanceNote"] = body["note"];
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}}));
}

HttpAnswer control(const HttpRequest& r, const std::function<Json(const Json&)>& run) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  return jsonAnswer(run(body));
}

void installEgaisEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/egaisTtn"), [](const HttpRequest& r) { return listTtns(r); });
  mobileApi.route("POST", QStringLiteral("/egaisTtn"), [](const HttpRequest& r) { return saveMark(r); });
  mobileApi.route("POST", QStringLiteral("/egaisTtnOperation"), [](const HttpRequest& r) { return operation(r); });
  mobileApi.route("POST", QStringLiteral("/standIn/egaisFault"), [](const HttpRequest& r) {
    return control(r, [](const Json& b) {
      EgaisFault fault;
      fault.status = b.value("status", 200);
      fault.statusCode = b.value("statusCode", 200);
      fault.delayMs = b.value("delayMs", 0);
      fault.dropConnection = b.value("dropConnection", false);
      setEgaisFault(QString::fromStdString(b.value("path", std::string())), fault);
      return Json{{"statusCode", 200}};
    });
  });
  mobileApi.route("POST", QStringLiteral("/standIn/egaisOperationStatus"), [](const HttpRequest& r) {
    return control(r, [](const Json& b) {
      setOperationStatus(QString::fromStdString(b.value("status", std::string("Pending"))));
      return Json{{"statusCode", 200}};
    });
  });
  mobileApi.route("GET", QStringLiteral("/standIn/egaisPosted"), [](const HttpRequest& r) {
    Json bodies = Json::array();
    for (const Json& b : postedEgaisBodies(r.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded)))
      bodies.push_back(b);
    return jsonAnswer(Json{{"bodies", bodies}});
  });
  mobileApi.route("GET", QStringLiteral("/standIn/egaisTtns"),
                  [](const HttpRequest&) { return jsonAnswer(Json{{"egaisTtns", egaisTtns()}}); });
  mobileApi.route("POST", QStringLiteral("/standIn/egaisReset"), [](const HttpRequest&) {
    resetEgais();
    return jsonAnswer(Json{{"statusCode", 200}});
  });
}

const EndpointRegistration egaisRegistration("egais", &installEgaisEndpoints);

}  // namespace

Json demoEgaisTtns() {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const std::string org = demo::organizationId;
  const Json shipper{{"shortName", "ООО «Винный двор»"}, {"fullName", "Общество с ограниченной ответственностью «Винный двор»"}};
  Json rows = Json::array();
  // Created: marked pieces, bulk beer, unmarked cider with a vCode.
  rows.push_back(Json{
      {"_id", "demo-ttn-1"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org}, {"status", "Created"},
      {"ttnId", "TTN-0001"}, {"ttnNumber", "ВД-101"}, {"wbRegId", "WB-000101"},
      {"createdDate", isoAgo(now, 30)}, {"shippingDate", isoAgo(now, 60)}, {"shipper", shipper},
      {"consignee", Json{{"shortName", demo::organizationName}}}, {"transport", Json::object()},
      {"positions", Json::array({
           Json{{"positionNumber", 1}, {"shortName", "Вино красное"}, {"fullName", "Вино красное сухое «Долина», 0,75 л"},
                {"quantity", "6"}, {"price", "850.00"}, {"alcVolume", "12.5"}, {"capacity", "0.75"}, {"unitType", "packed"},
                {"vCode", "403"}, {"informF2", Json{{"marks", marksOf("DEMO-WINE-", 6)}, {"validatedMarks", Json::array()}}}},
           Json{{"positionNumber", 2}, {"shortName", "Пиво светлое"}, {"fullName", "Пиво светлое нефильтрованное, кег"},
                {"quantity", "1.5"}, {"price", "1200"}, {"alcVolume", "4.7"}, {"unitType", "Unpacked"}, {"vCode", "261"}},
           Json{{"positionNumber", 3}, {"shortName", "Сидр"}, {"fullName", "Сидр яблочный, 0,5 л"}, {"quantity", "4"},
                {"price", "150"}, {"alcVolume", "5"}, {"capacity", "0.5"}, {"unitType", "packed"}, {"vCode", "262"}},
       })}});
  // Accepted with marks left to scan.
  rows.push_back(Json{
      {"_id", "demo-ttn-2"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org}, {"status", "Accepted"},
      {"operationType", "accept"}, {"ttnNumber", "ВД-098"}, {"wbRegId", "WB-000098"}, {"egaisFixNumber", "FIX-98-0042"},
      {"createdDate", isoAgo(now, 50)}, {"shippingDate", isoAgo(now, 120)}, {"shipper", shipper},
      {"positions", Json::array({Json{{"positionNumber", "1"}, {"fullName", "Коньяк «Старый мост», 0,5 л"},
                                      {"quantity", "60"}, {"acceptedQuantity", "60"}, {"price", "1500"},
                                      {"alcVolume", "40"}, {"capacity", "0.5"}, {"vCode", "229"},
                                      {"informF2", Json{{"marks", marksOf("DEMO-COGNAC-", 60)},
                                                        {"validatedMarks", marksOf("DEMO-COGNAC-", 2)},
                                                        {"acceptedMarks", marksOf("DEMO-COGNAC-", 60)}}}}})}});
  // Rejected.
  rows.push_back(Json{
      {"_id", "demo-ttn-3"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org}, {"status", "Rejected"},
      {"operationType", "reject"}, {"ttnNumber", "ВД-097"}, {"wbRegId", "WB-000097"}, {"createdDate", isoAgo(now, 70)},
      {"shipper", Json{{"fullName", "ООО «Северные напитки»"}}}, {"error", "Поставщик отозвал накладную"},
      {"positions", Json::array({Json{{"positionNumber", "1"}, {"fullName", "Водка «Озёрная», 0,5 л"}, {"quantity", "3"},
                                      {"price", "420"}, {"vCode", "200"},
                                      {"informF2", Json{{"marks", marksOf("DEMO-VODKA-", 3)}}}}})}});
  // Accepted beer written off by quantity.
  rows.push_back(Json{
      {"_id", "demo-ttn-4"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org}, {"status", "Accepted"},
      {"operationType", "acceptWithDifferences"}, {"ttnNumber", "ВД-095"}, {"createdDate", isoAgo(now, 90)},
      {"shipper", Json{{"shortName", "ИП Пивоваров"}}}, {"acceptanceNote", "Две банки помяты"},
      {"positions", Json::array({Json{{"positionNumber", "1"}, {"fullName", "Пиво тёмное, банка 0,45 л"},
                                      {"quantity", "10"}, {"acceptedQuantity", "8"}, {"price", "95.5"}, {"vCode", ""},
                                      {"writtenOffQuantity", 3}}})}});
  // Pending EGAIS.
  rows.push_back(Json{{"_id", "demo-ttn-5"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Pending_EGAIS"}, {"ttnNumber", "ВД-102"}, {"createdDate", isoAgo(now, 20)},
                      {"shipper", shipper},
                      {"positions", Json::array({Json{{"positionNumber", "1"}, {"fullName", "Игристое брют, 0,75 л"},
                                                      {"quantity", "2"}, {"price", "990"}}})}});
  // A demo waybill of this cloud waiting for the supplier: no demo answers here.
  rows.push_back(Json{{"_id", "demo-ttn-6"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Pending_Supplier"}, {"demo", true}, {"ttnNumber", "ВД-103"},
                      {"createdDate", isoAgo(now, 15)}, {"shipper", shipper},
                      {"positions", Json::array({Json{{"positionNumber", "1"}, {"fullName", "Ликёр, 0,5 л"},
                                                      {"quantity", "1"}, {"price", "700"}}})}});
  // The demo cloud "zm2": its demo waybill offers the supplier's answers.
  rows.push_back(Json{{"_id", "zm2-ttn-1"}, {"cloudPrefix", "zm2"}, {"organizationId", org},
                      {"status", "Pending_Supplier"}, {"demo", true}, {"ttnNumber", "ZM2-001"},
                      {"createdDate", isoAgo(now, 10)}, {"shipper", Json{{"shortName", "Демо-поставщик"}}},
                      {"positions", Json::array({Json{{"positionNumber", "1"}, {"fullName", "Демо-вино, 0,75 л"},
                                                      {"quantity", "2"}, {"price", "500"},
                                                      {"informF2", Json{{"marks", marksOf("ZM2-DEMO-", 2)}}}}})}});
  return rows;
}

void setEgaisFault(const QString& path, EgaisFault fault) { egaisCloud().faults[path] = fault; }
void setOperationStatus(const QString& status) { egaisCloud().operationStatus = status.toStdString(); }
Json egaisTtns() { return egaisCloud().ttns; }
void setEgaisTtns(Json rows) { egaisCloud().ttns = std::move(rows); }
std::vector<Json> postedEgaisBodies(const QString& path) {
  const auto it = egaisCloud().posted.find(path);
  return it == egaisCloud().posted.end() ? std::vector<Json>{} : it->second;
}
void resetEgais() {
  EgaisCloud& c = egaisCloud();
  c.ttns = demoEgaisTtns();
  c.faults.clear();
  c.posted.clear();
  c.operationStatus = "Pending";
}

}  // namespace zelmora::standin::egais
