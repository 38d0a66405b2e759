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

// The whole state of the EGAIS endpoints, held once by egaisCloud() and changed by the handlers
// and the setters at the end of the file. A field added here needs a line in resetEgais too, or
// its value survives a reset.
struct EgaisCloud {
  Json ttns = Json::array();
  Json writeoffs = Json::array();
  Json stock = Json::array();        // position maps, each with its `mark`
  // Kept apart from `writeoffs`, so that a mark can be looked up without walking the acts. Marks
  // are only added here until resetEgais builds the list anew.
  std::vector<std::string> writtenOff;  // marks filed in an act
  int nextWriteoff = 1;
  // Keyed by path. Where GET and POST share a path, the POST has its own key: "/egaisTtn" is the
  // list and "POST /egaisTtn" the saved mark, so a fault on one leaves the other alone.
  std::map<QString, EgaisFault> faults;
  // Request bodies under the same keys as the faults, in order of arrival.
  std::map<QString, std::vector<Json>> posted;
  std::string operationStatus = "Pending";
};

// Numbers run from 1 and are padded to three digits: ("DEMO-WINE-", 6) gives DEMO-WINE-001 to
// DEMO-WINE-006. Since a prefix always yields the same marks, a shorter call gives the first part
// of a longer one; demo-ttn-2 uses this to have 2 of its 60 marks validated.
Json marksOf(const std::string& prefix, int count) {
  Json out = Json::array();
  for (int i = 1; i <= count; ++i) {
    out.push_back(prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
  }
  return out;
}

// Squeezed with the oldest row (two hours ago) into the device's day: a day's list just after
// midnight still holds every waybill and act, in the same order.
std::string isoAgo(const QDateTime& now, int minutes) {
  // The 120 must stay the largest `minutes` passed in, now the shipping date of demo-ttn-2. A row
  // older than that would fall outside the range the squeeze is reckoned with.
  return now.addSecs(-demo::secondsAgoWithinDay(minutes, 120, now))
      .toUTC()
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
      .toStdString();
}

// The marks the acts filed before hold.
std::vector<std::string> marksOfActs(const Json& acts) {
  // The status of an act is not looked at, so the bottle of a rejected act counts too. Positions
  // without a text mark are skipped, and repeats are kept, since the list is only searched.
  std::vector<std::string> marks;
  for (const Json& act : acts)
    for (const Json& position : act.value("positions", Json::array()))
      if (position.is_object() && position.value("mark", Json()).is_string()) marks.push_back(position["mark"]);
  return marks;
}

// Built at the first call, so the dates of the demo rows count back from then and not from program
// start. The functions called inside must not call egaisCloud() themselves: entering the
// initialization of a local static again is undefined behaviour.
EgaisCloud& egaisCloud() {
  static EgaisCloud cloud = [] {
    EgaisCloud c;
    c.ttns = demoEgaisTtns();
    c.writeoffs = demoEgaisWriteoffs();
    c.stock = egaisStock();
    // Must follow the line that fills `writeoffs`, from which it is derived. It makes DEMO-WO-001
    // to DEMO-WO-004 written off from the start.
    c.writtenOff = marksOfActs(c.writeoffs);
    return c;
  }();
  return cloud;
}

// Handlers return this before they record the body or look up a fault, so a request without a demo
// token leaves no trace in `posted` and a fault does not alter its answer.
HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// The last step of an answer. Without a fault for the path the answer passes unchanged; with one,
// faultedAnswer gets it after the handler has done its work, unless refusedBefore has stopped the
// handler earlier.
HttpAnswer faulted(const QString& path, HttpAnswer answer) {
  const auto it = egaisCloud().faults.find(path);
  if (it == egaisCloud().faults.end()) return answer;
  return faultedAnswer(it->second, std::move(answer));
}

// A refusal of the fault that stops the request before it is applied.
bool refusedBefore(const QString& path) {
  // Either code other than 200 is enough: HTTP status 200 with statusCode 500 refuses as well. A
  // fault that leaves both at 200 lets the change happen and takes effect on the answer only. The
  // writing handlers ask this after recording the body and before touching any row.
  const auto it = egaisCloud().faults.find(path);
  return it != egaisCloud().faults.end() && (it->second.status != 200 || it->second.statusCode != 200);
}

// Reads one end of the asked period as a clock reading in the device's time zone. Nothing is
// returned when the parameter is missing or unreadable, which the lists answer with BAD_PERIOD.
std::optional<QDateTime> periodBound(const HttpRequest& r, const char* name) {
  const QString text = r.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
  // 23 characters is the exact length of the pattern, so whatever follows the milliseconds, such
  // as a zone marker, is ignored.
  QDateTime t = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!t.isValid()) return std::nullopt;
  const QTimeZone zone(r.query.queryItemValue(QStringLiteral("deviceTimezone"), QUrl::FullyDecoded).toUtf8());
  if (zone.isValid()) t.setTimeZone(zone);
  return t;
}

// Filters the waybills by creation time with both ends included, in stored order. Date-times
// compare as instants, so bounds in the device's zone can be set against rows in UTC.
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
    // A row whose createdDate is absent or unreadable is left out of any period. This matters for
    // rows given through setEgaisTtns.
    if (created.isValid() && created >= *start && created <= *end) rows.push_back(row);
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"egaisTtns", rows}}));
}

// Points into the shared list, so what a caller writes through it changes the stored waybill. The
// pointer must not be kept past a call that replaces the list, such as setEgaisTtns or resetEgais.
// An id that is not text finds nothing.
Json* findTtn(const Json& id) {
  for (Json& row : egaisCloud().ttns)
    if (id.is_string() && row.value("_id", std::string()) == id.get<std::string>()) return &row;
  return nullptr;
}

// Marks one bottle of a waybill as scanned: finds the waybill, then the position by its number,
// then the mark among that position's own marks. The status of the waybill plays no part, so an
// accepted one with marks left to scan takes them too.
HttpAnswer saveMark(const HttpRequest& r) {
  const QString path = QStringLiteral("/egaisTtn");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  // Recorded before the fault is looked at, so a test can see what the terminal sent even when the
  // request is refused.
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
    // Both sides are compared as text: a stored 2 becomes "2" and meets the "2" of the request. A
    // number sent as a JSON number matches no position, and the request ends in
    // MARK_NOT_IN_WAYBILL.
    if (!number.is_string() || ownText != number.get<std::string>()) continue;
    Json& f2 = position["informF2"];
    // A position without informF2, such as the bulk beer of demo-ttn-1, has no marks to validate.
    // The position has been found, so the search stops and the mark is refused.
    if (!f2.is_object()) break;
    const Json& marks = f2.value("marks", Json::array());
    // The mark has to belong to the position named: DEMO-WINE-003 is taken for position "1" of
    // demo-ttn-1 and refused for position "2".
    if (std::find(marks.begin(), marks.end(), body["mark"]) == marks.end()) break;
    Json& validated = f2["validatedMarks"];
    // A waybill may come without the list, as demo-ttn-3 does; its first scan creates it.
    if (!validated.is_array()) validated = Json::array();
    // Scanning the same mark again answers 200 but adds nothing, so a request repeated after a
    // lost answer does not raise the number of validated marks.
    if (std::find(validated.begin(), validated.end(), body["mark"]) == validated.end()) validated.push_back(body["mark"]);
    return faulted(faultPath, jsonAnswer(Json{{"statusCode", 200}}));
  }
  (void)path;
  return faulted(faultPath, jsonAnswer(Json{{"statusCode", 400}, {"error", "MARK_NOT_IN_WAYBILL"}}));
}

// Applies the terminal's decision to a waybill, provided its present status allows that decision.
// The new status comes from `operationStatus` and not from the operation, so a test chooses what
// the terminal sees next.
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
  // Two separate paths: the supplier's demo answers need a waybill that is both Pending_Supplier
  // and marked `demo`, the three ordinary operations need one that is Created. With the default
  // "Pending" as the new status, sending an operation twice gives 200 and then 409.
  const bool allowed = demoAnswer ? status == "Pending_Supplier" && ttn->value("demo", false)
                                  : status == "Created" && (type == "accept" || type == "acceptWithDifferences" ||
                                                            type == "reject");
  if (!allowed) return faulted(path, jsonAnswer(Json{{"statusCode", 409}, {"error", "WRONG_STATUS"}}));
  (*ttn)["status"] = egaisCloud().operationStatus;
  (*ttn)["operationType"] = type;
  // Without a note in the body, the one stored earlier stays.
  if (body.contains("note")) (*ttn)["acceptanceNote"] = body["note"];
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}}));
}

// Selects acts by writeoffDate as listTtns selects waybills, both ends included. The result keeps
// the stored order and is not sorted by date.
HttpAnswer listWriteoffs(const HttpRequest& r) {
  const QString path = QStringLiteral("/egaisWriteoff");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const auto start = periodBound(r, "startDate");
  const auto end = periodBound(r, "endDate");
  if (!start || !end) return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_PERIOD"}}, 400));
  Json rows = Json::array();
  for (const Json& row : egaisCloud().writeoffs) {
    const QDateTime date =
        QDateTime::fromString(QString::fromStdString(row.value("writeoffDate", std::string())), Qt::ISODateWithMs);
    if (date.isValid() && date >= *start && date <= *end) rows.push_back(row);
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"egaisWriteoffs", rows}}));
}

// Covers the marks of the demo acts and of acts filed since, as both end up in the same list.
bool writtenOffBefore(const std::string& mark) {
  const auto& done = egaisCloud().writtenOff;
  return std::find(done.begin(), done.end(), mark) != done.end();
}

// Answers what the cloud knows of one bottle and changes nothing but `posted`. The checks run from
// the most specific refusal to the general one, so the order decides which error the terminal
// shows.
HttpAnswer markInfo(const HttpRequest& r) {
  const QString path = QStringLiteral("/egaisGetMarkInfo");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  egaisCloud().posted[path].push_back(body);
  if (refusedBefore(path)) return faulted(path, HttpAnswer{});
  const std::string mark = body.is_object() ? body.value("mark", std::string()) : std::string();
  // Any mark beginning with "BAD-" is refused as malformed, which lets a test provoke this error
  // without preparing data.
  if (mark.rfind("BAD-", 0) == 0)
    return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "MARK_FORMAT_INVALID"}}));
  // Must come before the search of the stock: filing an act removes its marks from there, so a
  // bottle already written off would otherwise be answered with NO_MARK_EXISTS.
  if (writtenOffBefore(mark))
    return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "WRITEOFF_ALREADY_DONE"}}));
  const std::string organization = body.is_object() ? body.value("organizationId", std::string()) : std::string();
  for (const Json& position : egaisCloud().stock) {
    if (position.value("mark", std::string()) != mark) continue;
    // A bottle held by another organization is answered like an unknown one. The search can stop,
    // since a mark stands in the stock once.
    if (position.value("organizationId", std::string()) != organization) break;
    Json shown = position;
    // Erased from the copy only; the stored position keeps its organization for the next request.
    shown.erase("organizationId");
    return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"position", shown}}));
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "NO_MARK_EXISTS"}}));
}

// Files a write-off act and takes its bottles out of the stock. The marks are stored as sent,
// without a look at the stock, so one it never held also counts as written off afterwards.
HttpAnswer fileWriteoff(const HttpRequest& r) {
  const QString path = QStringLiteral("POST /egaisWriteoff");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  egaisCloud().posted[path].push_back(body);
  if (refusedBefore(path)) return faulted(path, HttpAnswer{});
  // Only the organization and the reason are required. Other fields missing from the body are
  // stored as null, and missing positions as an empty list.
  if (!body.is_object() || !body.value("organizationId", Json()).is_string() || !body.value("reason", Json()).is_string())
    return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}));
  EgaisCloud& c = egaisCloud();
  // The number is used up only after the checks, so refused requests leave no gap: the first act
  // filed is writeoff-1.
  const std::string id = "writeoff-" + std::to_string(c.nextWriteoff++);
  Json act{{"_id", id},
           {"cloudPrefix", demo::cloudPrefix},
           {"organizationId", body["organizationId"]},
           {"status", "Pending"},
           {"reason", body["reason"]},
           {"comments", body.value("comments", Json())},
           {"writeoffDate", body.value("writeoffDate", Json())},
           {"type", body.value("type", Json())},
           {"positions", body.value("positions", Json::array())}};
  // Only an act of type "unmarked" gets the product fields; in others the keys are absent, not
  // null.
  if (body.value("type", std::string()) == "unmarked") {
    act["lightAlcoholProductId"] = body.value("lightAlcoholProductId", Json());
    act["lightAlcoholProductName"] = body.value("lightAlcoholProductName", Json());
    act["quantity"] = body.value("quantity", Json());
  }
  // Must run before the stock is filtered, because writtenOffBefore reads the list filled here.
  // Filing DEMO-STOCK-003 on the untouched stock leaves 11 of its 12 bottles.
  for (const Json& position : act["positions"])
    if (position.is_object() && position.value("mark", Json()).is_string())
      c.writtenOff.push_back(position["mark"].get<std::string>());
  // The stock loses the marks filed.
  Json kept = Json::array();
  for (const Json& position : c.stock)
    if (!writtenOffBefore(position.value("mark", std::string()))) kept.push_back(position);
  c.stock = std::move(kept);
  // Put in front, so the act filed last is listed first.
  c.writeoffs.insert(c.writeoffs.begin(), act);
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"_id", id}}));
}

HttpAnswer control(const HttpRequest& r, const std::function<Json(const Json&)>& run) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  return jsonAnswer(run(body));
}

void installEgaisEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/egaisTtn"), [](const HttpRequest& r) { return listTtns(r); });
  mobileApi.route("POST", QStringLiteral("/egaisTtn"), [](const HttpRequest& r) { return saveMark(r); });
  mobileApi.route("POST", QStringLiteral("/egaisTtnOperation"), [](const HttpRequest& r) { return operation(r); });
  mobileApi.route("GET", QStringLiteral("/egaisWriteoff"), [](const HttpRequest& r) { return listWriteoffs(r); });
  mobileApi.route("POST", QStringLiteral("/egaisWriteoff"), [](const HttpRequest& r) { return fileWriteoff(r); });
  mobileApi.route("POST", QStringLiteral("/egaisGetMarkInfo"), [](const HttpRequest& r) { return markInfo(r); });
  mobileApi.route("GET", QStringLiteral("/standIn/egaisWriteoffs"),
                  [](const HttpRequest&) { return jsonAnswer(Json{{"egaisWriteoffs", egaisWriteoffs()}}); });
  mobileApi.route("POST", QStringLiteral("/standIn/egaisFault"), [](const HttpRequest& r) {
    return control(r, [](const Json& b) {
      // The path given has to be the handler's own key, "POST /egaisWriteoff" for filing an act
      // but plain "/egaisTtnOperation" for an operation. Under another key the fault is stored and
      // has no effect.
      setEgaisFault(QString::fromStdString(b.value("path", std::string())), faultOfControl(b));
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
    // Takes the same keys as the faults; without the parameter the list is empty as nothing is
    // recorded under an empty path.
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

// Builds the rows anew at each call, with dates counted back from one shared `now`, so they keep
// their order among themselves. positionNumber is a number in demo-ttn-1 and text in the other
// rows, which gives saveMark both forms to compare.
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

QString demoStockMark(int number) {
  return QStringLiteral("DEMO-STOCK-%1").arg(number, 3, 10, QLatin1Char('0'));
}

// Twelve single bottles: 1 to 6 are wine under position "1", 7 to 12 cognac under position "2".
// The position number is shared within a product, so only the mark tells bottles apart. Bottle 7
// is DEMO-STOCK-007 with FB-00000107 and FA-00000207.
Json egaisStock() {
  Json stock = Json::array();
  const std::string org = demo::organizationId;
  for (int i = 1; i <= 12; ++i) {
    const bool wine = i <= 6;
    stock.push_back(Json{{"positionNumber", std::to_string(wine ? 1 : 2)},
                         {"fullName", wine ? "Вино красное сухое «Долина», 0,75 л" : "Коньяк «Старый мост», 0,5 л"},
                         {"quantity", 1},
                         {"mark", demoStockMark(i).toStdString()},
                         {"informF2RegId", "FB-00000" + std::to_string(100 + i)},
                         {"FARegId", "FA-00000" + std::to_string(200 + i)},
                         {"price", wine ? 850 : 1500},
                         {"saleProductName", Json()},
                         {"organizationId", org}});
  }
  return stock;
}

Json demoEgaisWriteoffs() {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const std::string org = demo::organizationId;
  // One bottle of an act. Both register ids are derived from the mark, so DEMO-WO-001 gets
  // FB-DEMO-WO-001 and FA-DEMO-WO-001, and a unique mark keeps them unique too.
  auto bottle = [](const char* number, const char* name, const std::string& mark, Json price, Json sale) {
    return Json{{"positionNumber", number}, {"fullName", name}, {"quantity", 1},        {"mark", mark},
                {"informF2RegId", "FB-" + mark}, {"FARegId", "FA-" + mark}, {"price", price}, {"saleProductName", sale}};
  };
  Json rows = Json::array();
  // Marked sale, accepted: two names that differ only in case count once.
  rows.push_back(Json{{"_id", "demo-wo-1"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Accepted"}, {"transportId", "EGAIS-OP-7781"}, {"reason", "Реализация"},
                      {"comments", "Продажа в зале"}, {"writeoffDate", isoAgo(now, 40)}, {"type", "marked"},
                      {"acceptedDate", isoAgo(now, 30)}, {"rejectedDate", isoAgo(now, 25)},
                      {"positions", Json::array({bottle("1", "Вино красное «Долина»", "DEMO-WO-001", 850, "Бокал вина"),
                                                 bottle("1", "ВИНО КРАСНОЕ «ДОЛИНА»", "DEMO-WO-002", 850, Json()),
                                                 bottle("2", "Коньяк «Старый мост»", "DEMO-WO-003", 1500, Json())})}});
  // Marked, rejected, one bottle.
  rows.push_back(Json{{"_id", "demo-wo-2"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Rejected"}, {"reason", "Порча"}, {"writeoffDate", isoAgo(now, 60)},
                      {"type", "marked"}, {"rejectedDate", isoAgo(now, 50)}, {"error", "Марка не числится на остатках"},
                      {"positions", Json::array({bottle("1", "Водка «Озёрная», 0,5 л", "DEMO-WO-004", 420, Json())})}});
  // Unmarked beer sale: two allocations of 3.333 make 6.67.
  rows.push_back(Json{{"_id", "demo-wo-3"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Created"}, {"reason", "Реализация"}, {"writeoffDate", isoAgo(now, 20)},
                      {"type", "unmarked"}, {"lightAlcoholProductId", "prod-27"},
                      {"lightAlcoholProductName", "Пиво светлое 0,5"}, {"quantity", 2},
                      {"allocatedPositions", Json::array({Json{{"sumSale", 3.333}}, Json{{"sumSale", 3.333}}})},
                      {"estimatedSumSale", 7}});
  // Unmarked, the type absent: one allocation without a sum, so the estimate counts.
  rows.push_back(Json{{"_id", "demo-wo-4"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Pending_EGAIS"}, {"reason", "Реализация"}, {"writeoffDate", isoAgo(now, 15)},
                      {"lightAlcoholProductId", "prod-27"}, {"lightAlcoholProductName", "Пиво светлое 0,5"},
                      {"quantity", 4}, {"allocatedPositions", Json::array({Json{{"sumSale", 640}}, Json{{"note", "—"}}})},
                      {"estimatedSumSale", 1280}, {"transportId", "EGAIS-OP-7790"}});
  // Unmarked shortage: no sums shown whatever the estimate.
  rows.push_back(Json{{"_id", "demo-wo-5"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Pending"}, {"reason", "Недостача"}, {"writeoffDate", isoAgo(now, 10)},
                      {"type", "unmarked"}, {"lightAlcoholProductId", "prod-27"},
                      {"lightAlcoholProductName", "Пиво светлое 0,5"}, {"quantity", 0}, {"estimatedSumSale", 90}});
  // Neither bottles nor a product: the reason is the title.
  rows.push_back(Json{{"_id", "demo-wo-6"}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", org},
                      {"status", "Pending"}, {"reason", "Иные цели"}, {"writeoffDate", isoAgo(now, 5)},
                      {"type", "marked"}, {"positions", Json::array()}});
  return rows;
}

// Returns a copy, so a caller may change it without touching the cloud.
Json egaisWriteoffs() { return egaisCloud().writeoffs; }
// Replaces the acts alone. The written-off marks and the stock are not worked out again: marks in
// the new rows do not count as written off, while those of the replaced acts still do.
void setEgaisWriteoffs(Json rows) { egaisCloud().writeoffs = std::move(rows); }

// Replaces an earlier fault of the same path. The entry stays until it is replaced or resetEgais
// clears it.
void setEgaisFault(const QString& path, EgaisFault fault) { egaisCloud().faults[path] = fault; }
// Applies to operations still to come; waybills already answered keep the status they got.
void setOperationStatus(const QString& status) { egaisCloud().operationStatus = status.toStdString(); }
Json egaisTtns() { return egaisCloud().ttns; }
void setEgaisTtns(Json rows) { egaisCloud().ttns = std::move(rows); }
// Searches with find and not with the index operator, so asking for a path never posted to gives
// an empty list without adding an entry.
std::vector<Json> postedEgaisBodies(const QString& path) {
  const auto it = egaisCloud().posted.find(path);
  return it == egaisCloud().posted.end() ? std::vector<Json>{} : it->second;
}
void resetEgais() {
  EgaisCloud& c = egaisCloud();
  c.ttns = demoEgaisTtns();
  c.writeoffs = demoEgaisWriteoffs();
  c.stock = egaisStock();
  c.writtenOff = marksOfActs(c.writeoffs);
  c.nextWriteoff = 1;
  c.faults.clear();
  c.posted.clear();
  c.operationStatus = "Pending";
}

}  // namespace zelmora::standin::egais
