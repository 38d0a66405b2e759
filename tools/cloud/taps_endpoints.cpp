// The taps of the stand-in cloud: saving, deleting and the history of a tap.

#include "cloud/taps_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "cloud/stock_endpoints.h"

#include <QDateTime>
#include <QTimeZone>

#include <map>

namespace zelmora::standin::taps {

namespace {

using demo::Json;

struct TapsCloud {
  std::map<QString, TapsFault> faults;
  std::map<QString, std::vector<Json>> posted;
  std::map<std::string, std::string> creations;  // creationId → tap id
  std::map<std::string, std::pair<Json, Json>> history;  // tap id → operations, kegs
  int version = 1;
};

// 120 operations of the venue's cider tap over two kegs, newest first.
std::pair<Json, Json> demoHistory() {
  Json ops = Json::array();
  const QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(18, 0), QTimeZone::utc());
  double remaining = 30;
  for (int i = 0; i < 120; ++i) {
    const std::string keg = i < 60 ? "demo-keg-h2" : "demo-keg-h1";
    Json op = Json::object();
    const int kind = i % 60;
    op["type"] = kind == 0 ? "finish" : kind == 59 ? "connect" : kind % 17 == 0 ? "LOSS" : "sale";
    op["createdDateTime"] = start.addSecs(-i * 1800).toString(Qt::ISODateWithMs).toStdString();
    op["quantityLitres"] = kind == 59 ? 30.0 : kind == 0 ? remaining : 0.5;
    remaining = 4 + (i % 60) * 0.43;
    op["remainingLitres"] = remaining;
    op["kegId"] = keg;
    if (op["type"] == "LOSS") {
      op["reason"] = "OTHER";
      op["comment"] = "Пена при замене";
    }
    if (op["type"] == "finish") op["reason"] = "EXPIRATION";
    op["actor"] = Json{{"staffName", i % 3 == 0 ? "Иван Петров" : "Мария Смирнова"}};
    ops.push_back(std::move(op));
  }
  Json kegs = Json::array({Json{{"_id", "demo-keg-h1"}, {"productName", "Сидр яблочный"}},
                           Json{{"_id", "demo-keg-h2"}, {"productName", "Сидр грушевый"}}});
  return {ops, kegs};
}

TapsCloud& tapsCloud() {
  static TapsCloud cloud = [] {
    TapsCloud c;
    c.history["demo-tap-6"] = demoHistory();
    return c;
  }();
  return cloud;
}

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }
HttpAnswer refusal(const char* code) { return jsonAnswer(Json{{"statusCode", 400}, {"error", code}}); }

// The fault of `path` spoils this answer (and counts one of its times).
bool faulted(const QString& path) {
  auto& faults = tapsCloud().faults;
  const auto it = faults.find(path);
  if (it == faults.end()) return false;
  if (it->second.times > 0 && --it->second.times == 0) {
    faults.erase(it);
    return true;
  }
  return it->second.times != 0;
}

HttpAnswer faultAnswer(const QString& path) {
  const int status = tapsCloud().faults.count(path) ? tapsCloud().faults[path].status : 500;
  return jsonAnswer(Json{{"statusCode", status}, {"error", "STAND_IN_FAULT"}}, status);
}

// Stores the taps and moves the hash the full pass compares.
void storeTaps(Json rows) {
  const std::string hash = "demo-taps-v" + std::to_string(++tapsCloud().version);
  stock::setStockList("taps", std::move(rows), hash.c_str());
}

QString trimmedName(const Json& tap) {
  const auto it = tap.find("name");
  return it != tap.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

HttpAnswer saveTap(const HttpRequest& r) {
  const QString path = QStringLiteral("POST /tap");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  tapsCloud().posted[path].push_back(body);
  if (faulted(path)) return faultAnswer(path);
  const Json tap = body.is_object() ? body.value("tap", Json()) : Json();
  if (!tap.is_object()) return refusal("INVALID_TAP");
  const QString name = trimmedName(tap);
  if (name.isEmpty() || name.size() > 120) return refusal("INVALID_TAP_NAME");
  Json rows = stock::stockList("taps");
  if (tap.contains("creationId")) {
    const std::string creation = tap.value("creationId", std::string());
    const auto known = tapsCloud().creations.find(creation);
    if (known != tapsCloud().creations.end()) {
      for (const Json& row : rows)
        if (row.value("_id", std::string()) == known->second) return jsonAnswer(Json{{"statusCode", 200}, {"tap", row}});
    }
    const std::string id = "tap-" + creation;
    Json row{{"_id", id},
             {"organizationId", tap.value("organizationId", std::string())},
             {"name", name.toStdString()},
             {"hasKegHistory", false},
             {"currentKeg", nullptr}};
    rows.push_back(row);
    tapsCloud().creations[creation] = id;
    storeTaps(std::move(rows));
    row["cloudPrefix"] = demo::cloudPrefix;
    return jsonAnswer(Json{{"statusCode", 200}, {"tap", row}});
  }
  const std::string id = tap.value("_id", std::string());
  for (Json& row : rows) {
    if (row.value("_id", std::string()) != id) continue;
    row["name"] = name.toStdString();
    Json answer = row;
    storeTaps(std::move(rows));
    answer["cloudPrefix"] = demo::cloudPrefix;
    return jsonAnswer(Json{{"statusCode", 200}, {"tap", answer}});
  }
  return refusal("INVALID_TAP");
}

HttpAnswer deleteTap(const HttpRequest& r) {
  const QString path = QStringLiteral("DELETE /tap");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  tapsCloud().posted[path].push_back(body);
  if (faulted(path)) return faultAnswer(path);
  const Json tap = body.is_object() ? body.value("tap", Json()) : Json();
  const std::string id = tap.is_object() ? tap.value("_id", std::string()) : std::string();
  Json rows = stock::stockList("taps");
  Json kept = Json::array();
  bool found = false;
  for (const Json& row : rows) {
    if (row.value("_id", std::string()) != id) {
      kept.push_back(row);
      continue;
    }
    found = true;
    const bool history = row.value("hasKegHistory", false) || !row.value("currentKeg", Json()).is_null() ||
                         tapsCloud().history.count(id);
    if (history) return refusal("TAP_HAS_KEG_HISTORY");
  }
  if (!found) return refusal("INVALID_TAP");
  storeTaps(std::move(kept));
  return jsonAnswer(Json{{"statusCode", 200}});
}

HttpAnswer tapHistory(const HttpRequest& r) {
  const QString path = QStringLiteral("/tapHistory");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  if (faulted(path)) return faultAnswer(path);
  const std::string id = r.query.queryItemValue(QStringLiteral("tapId"), QUrl::FullyDecoded).toStdString();
  bool pageOk = false;
  bool limitOk = false;
  const int page = r.query.queryItemValue(QStringLiteral("page")).toInt(&pageOk);
  const int limit = r.query.queryItemValue(QStringLiteral("pageLimit")).toInt(&limitOk);
  if (!pageOk || !limitOk || page < 0 || limit <= 0) return refusal("INVALID_PAGE");
  const auto it = tapsCloud().history.find(id);
  const Json all = it == tapsCloud().history.end() ? Json::array() : it->second.first;
  const Json kegs = it == tapsCloud().history.end() ? Json::array() : it->second.second;
  Json slice = Json::array();
  for (int i = page * limit; i < int(all.size()) && i < (page + 1) * limit; ++i) slice.push_back(all[std::size_t(i)]);
  return jsonAnswer(Json{{"statusCode", 200}, {"operations", slice}, {"kegs", kegs}, {"count", all.size()}});
}

void installTapsEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("POST", QStringLiteral("/tap"), [](const HttpRequest& r) { return saveTap(r); });
  mobileApi.route("DELETE", QStringLiteral("/tap"), [](const HttpRequest& r) { return deleteTap(r); });
  mobileApi.route("GET", QStringLiteral("/tapHistory"), [](const HttpRequest& r) { return tapHistory(r); });
  mobileApi.route("POST", QStringLiteral("/standIn/tapsFault"), [](const HttpRequest& r) {
    const Json b = Json::parse(r.body.toStdString(), nullptr, false);
    if (!b.is_object()) return jsonAnswer(Json{{"statusCode", 400}}, 400);
    setTapsFault(QString::fromStdString(b.value("path", std::string())), {b.value("status", 500), b.value("times", -1)});
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  mobileApi.route("GET", QStringLiteral("/standIn/tapsPosted"), [](const HttpRequest& r) {
    Json bodies = Json::array();
    for (const Json& b : postedTapBodies(r.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded)))
      bodies.push_back(b);
    return jsonAnswer(Json{{"bodies", bodies}});
  });
  mobileApi.route("POST", QStringLiteral("/standIn/tapsReset"), [](const HttpRequest&) {
    resetTaps();
    return jsonAnswer(Json{{"statusCode", 200}});
  });
}

const EndpointRegistration tapsRegistration("taps", &installTapsEndpoints);

}  // namespace

void setTapsFault(const QString& path, TapsFault fault) { tapsCloud().faults[path] = fault; }

std::vector<Json> postedTapBodies(const QString& path) {
  const auto it = tapsCloud().posted.find(path);
  return it == tapsCloud().posted.end() ? std::vector<Json>{} : it->second;
}

void setTapHistory(const QString& tapId, Json operations, Json kegs) {
  tapsCloud().history[tapId.toStdString()] = {std::move(operations), std::move(kegs)};
}

void resetTaps() {
  TapsCloud& c = tapsCloud();
  c.faults.clear();
  c.posted.clear();
  c.creations.clear();
  c.history.clear();
  c.history["demo-tap-6"] = demoHistory();
  c.version = 1;
}

}  // namespace zelmora::standin::taps
