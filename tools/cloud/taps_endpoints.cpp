// The taps of the stand-in cloud: saving, deleting and the history of a tap,
// the marking system's kegs, connecting a keg and keg operations.

#include "cloud/taps_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "cloud/stock_endpoints.h"

#include <QDateTime>
#include <QTimeZone>

#include <map>
#include <optional>

namespace zelmora::standin::taps {

namespace {

using demo::Json;

// State the tap routes share beyond the tap rows themselves, which live in the stock data and are
// reached through `stock::stockList` and `stock::setStockList`. A write route checks the token,
// records the body in `posted`, lets a fault spoil the answer, and only then validates and changes
// anything. The remaining maps let repeated requests be recognised and keep each tap's operations.
struct TapsCloud {
  std::map<QString, TapsFault> faults;
  // Holds the bodies of spoiled and refused requests too, as recording comes before faults and
  // validation. Only requests without a valid token are left out.
  std::map<QString, std::vector<Json>> posted;
  std::map<std::string, std::string> creations;  // creationId → tap id
  std::map<std::string, std::pair<Json, Json>> history;  // tap id → operations, kegs
  std::map<std::string, Json> operations;                // operationId → the first successful answer
  // Counts up before use, so the first stored change publishes "demo-taps-v2".
  int version = 1;
};

// 120 operations of the venue's cider tap over two kegs, newest first.
std::pair<Json, Json> demoHistory() {
  Json ops = Json::array();
  const QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(18, 0), QTimeZone::utc());
  double remaining = 30;
  // Each keg gets 60 operations. `kind` 0 is its newest entry, the finish, and 59 its oldest, the
  // connect; 17, 34 and 51 are losses. With half an hour between entries the list runs from 18:00
  // on 5 March back to 06:30 on 3 March.
  for (int i = 0; i < 120; ++i) {
    const std::string keg = i < 60 ? "demo-keg-h2" : "demo-keg-h1";
    Json op = Json::object();
    const int kind = i % 60;
    op["type"] = kind == 0 ? "finish" : kind == 59 ? "connect" : kind % 17 == 0 ? "LOSS" : "sale";
    op["createdDateTime"] = start.addSecs(-i * 1800).toString(Qt::ISODateWithMs).toStdString();
    // `remaining` is read here before the next statement changes it, so a finish takes the value
    // of the previous pass: 30 for i = 0, and 4 + 59 × 0.43 = 29.37 for i = 60.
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
    // This tap has history from the start, so `deleteTap` refuses to remove it even if its row
    // shows no keg.
    c.history["demo-tap-6"] = demoHistory();
    return c;
  }();
  return cloud;
}

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }
// The 400 stands only in the body's `statusCode`; the HTTP status stays at the default of
// `jsonAnswer`, unlike `unauthorized`, which sets both.
HttpAnswer refusal(const char* code) { return jsonAnswer(Json{{"statusCode", 400}, {"error", code}}); }

// The fault of `path` spoils this answer (and counts one of its times).
bool faulted(const QString& path) {
  auto& faults = tapsCloud().faults;
  const auto it = faults.find(path);
  if (it == faults.end()) return false;
  // A fault with `times` 2 spoils two answers: the first call leaves 1, the second reaches 0,
  // erases the fault and still returns true. A negative count never runs down and lasts until it
  // is replaced or reset, and a count of 0 spoils nothing.
  if (it->second.times > 0 && --it->second.times == 0) {
    faults.erase(it);
    return true;
  }
  return it->second.times != 0;
}

// Read before `faulted` counts the answer down (it may erase the fault).
struct FaultShape {
  int status = 500;
  std::string error;
};
FaultShape faultShape(const QString& path) {
  const auto it = tapsCloud().faults.find(path);
  return it == tapsCloud().faults.end() ? FaultShape{} : FaultShape{it->second.status, it->second.error};
}

HttpAnswer faultAnswer(const FaultShape& shape) {
  // An error code takes precedence over the status: the answer is then a refusal in the body,
  // shaped like those of `refusal`. Without one the request fails with the HTTP status itself.
  if (!shape.error.empty()) return jsonAnswer(Json{{"statusCode", 400}, {"error", shape.error}});
  return jsonAnswer(Json{{"statusCode", shape.status}, {"error", "STAND_IN_FAULT"}}, shape.status);
}

// The answer of a spoiled request, or none.
std::optional<HttpAnswer> spoiled(const QString& path) {
  // The shape is copied first because the last counted use erases the fault it comes from. Call
  // this once per request, as each call uses up one of the fault's times.
  const FaultShape shape = faultShape(path);
  if (!faulted(path)) return std::nullopt;
  return faultAnswer(shape);
}

// Stores the taps and moves the hash the full pass compares.
void storeTaps(Json rows) {
  // Every store makes a new hash, even when the rows are unchanged; `storeTapList` relies on that.
  const std::string hash = "demo-taps-v" + std::to_string(++tapsCloud().version);
  stock::setStockList("taps", std::move(rows), hash.c_str());
}

// A missing name, one that is not a string and one made only of spaces all come back empty, so
// `saveTap` needs a single test to refuse them.
QString trimmedName(const Json& tap) {
  const auto it = tap.find("name");
  return it != tap.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

HttpAnswer saveTap(const HttpRequest& r) {
  const QString path = QStringLiteral("POST /tap");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  tapsCloud().posted[path].push_back(body);
  if (auto answer = spoiled(path)) return *answer;
  const Json tap = body.is_object() ? body.value("tap", Json()) : Json();
  if (!tap.is_object()) return refusal("INVALID_TAP");
  const QString name = trimmedName(tap);
  if (name.isEmpty() || name.size() > 120) return refusal("INVALID_TAP_NAME");
  Json rows = stock::stockList("taps");
  // The presence of `creationId` separates creating from renaming. Without it the tap must name an
  // existing `_id`.
  if (tap.contains("creationId")) {
    const std::string creation = tap.value("creationId", std::string());
    const auto known = tapsCloud().creations.find(creation);
    // A repeated creation answers with the tap as it now stands and stores nothing, so a client
    // may retry after losing the first answer. If that tap has been deleted since, the code goes
    // on and creates it again under the same id.
    if (known != tapsCloud().creations.end()) {
      for (const Json& row : rows)
        if (row.value("_id", std::string()) == known->second) return jsonAnswer(Json{{"statusCode", 200}, {"tap", row}});
    }
    // The id follows from the creation id: "a1" gives "tap-a1".
    const std::string id = "tap-" + creation;
    Json row{{"_id", id},
             {"organizationId", tap.value("organizationId", std::string())},
             {"name", name.toStdString()},
             {"hasKegHistory", false},
             {"currentKeg", nullptr}};
    // The row is stored before the prefix is added, because the stock routes add the prefix to
    // stored rows when they answer.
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
    // Copied before `rows` is moved away, since `row` refers to an element inside it. Only the
    // name changes; the other fields of the posted tap are ignored.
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
  if (auto answer = spoiled(path)) return *answer;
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
    // Returns before anything is stored, so a refused delete leaves both the list and its hash
    // untouched. A keg on the tap, the row's own flag or an entry in `history` is each enough to
    // refuse.
    if (history) return refusal("TAP_HAS_KEG_HISTORY");
  }
  if (!found) return refusal("INVALID_TAP");
  storeTaps(std::move(kept));
  return jsonAnswer(Json{{"statusCode", 200}});
}

HttpAnswer tapHistory(const HttpRequest& r) {
  const QString path = QStringLiteral("/tapHistory");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  if (auto answer = spoiled(path)) return *answer;
  const std::string id = r.query.queryItemValue(QStringLiteral("tapId"), QUrl::FullyDecoded).toStdString();
  bool pageOk = false;
  bool limitOk = false;
  const int page = r.query.queryItemValue(QStringLiteral("page")).toInt(&pageOk);
  const int limit = r.query.queryItemValue(QStringLiteral("pageLimit")).toInt(&limitOk);
  // Pages count from 0. A missing or non-numeric parameter fails the conversion and is refused
  // here too.
  if (!pageOk || !limitOk || page < 0 || limit <= 0) return refusal("INVALID_PAGE");
  // Looked up with `find` rather than by index, because indexing would create an entry, and the
  // mere presence of one stops `deleteTap` from removing the tap.
  const auto it = tapsCloud().history.find(id);
  const Json all = it == tapsCloud().history.end() ? Json::array() : it->second.first;
  const Json kegs = it == tapsCloud().history.end() ? Json::array() : it->second.second;
  Json slice = Json::array();
  // With 120 operations and a limit of 50, page 2 holds items 100 to 119 and page 3 is empty.
  // `count` still reports all 120, and the kegs are sent whole with each page.
  for (int i = page * limit; i < int(all.size()) && i < (page + 1) * limit; ++i) slice.push_back(all[std::size_t(i)]);
  return jsonAnswer(Json{{"statusCode", 200}, {"operations", slice}, {"kegs", kegs}, {"count", all.size()}});
}

// The demo cloud keeps taps of its own.
bool demoCloud(const HttpRequest& r) {
  return r.query.queryItemValue(QStringLiteral("targetCloudPrefix")) == QStringLiteral("zm2");
}
const char* tapListName(const HttpRequest& r) { return demoCloud(r) ? "zm2Taps" : "taps"; }

void storeTapList(const HttpRequest& r, Json rows) {
  if (!demoCloud(r)) {
    storeTaps(std::move(rows));
    return;
  }
  stock::setStockList("zm2Taps", std::move(rows), nullptr);
  // Writes the same rows back just to get a new hash, since "zm2Taps" has no hash field of its own
  // in the stock data.
  storeTaps(stock::stockList("taps"));  // the hash moves for every cloud alike
}

std::string nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }

void addHistory(const std::string& tapId, Json operation, const Json& keg) {
  // Indexing creates an entry of two nulls for a tap without history, which the next two
  // statements turn into arrays. From then on the tap counts as having history.
  auto& [operations, kegs] = tapsCloud().history[tapId];
  if (!operations.is_array()) operations = Json::array();
  if (!kegs.is_array()) kegs = Json::array();
  // Inserted at the front to keep the newest operation first, the order that `demoHistory` builds
  // and `tapHistory` pages through.
  operations.insert(operations.begin(), std::move(operation));
  // A keg already listed is not added again, so its connect, sales and finish share one keg entry.
  for (const Json& k : kegs)
    if (k.value("_id", std::string()) == keg.value("_id", std::string())) return;
  kegs.push_back(Json{{"_id", keg.value("_id", std::string())}, {"productName", keg.value("productName", std::string())}});
}

// The identification part of a marking code: no symbology prefix, nothing from the first GS on.
std::string codeWithoutTail(std::string code) {
  // Strips a scanner's prefix so that a scanned code and a stored one compare equal. "]C1"
  // followed by "0104607000000133215KEG0002", a GS and "91EE10" comes out as
  // "0104607000000133215KEG0002".
  for (const char* prefix : {"]d2", "]Q3", "]C1"})
    if (code.rfind(prefix, 0) == 0) code = code.substr(3);
  while (!code.empty() && code[0] == '\x1d') code.erase(0, 1);
  // Leading separators are already gone by now; otherwise the first match would be at position 0
  // and the result empty.
  const auto gs = code.find('\x1d');
  return gs == std::string::npos ? code : code.substr(0, gs);
}

bool kegConnected(const std::string& cis) {
  // Looks through both clouds' taps, so a keg connected in either one is taken. Codes are compared
  // without their tails, so connecting one of "cz-keg-5" and "cz-keg-6" hides both from `tapKegs`.
  for (const char* list : {"taps", "zm2Taps"})
    for (const Json& tap : stock::stockList(list)) {
      const Json keg = tap.value("currentKeg", Json());
      if (keg.is_object() && codeWithoutTail(keg.value("cis", std::string())) == codeWithoutTail(cis)) return true;
    }
  return false;
}

Json actor() { return Json{{"staffName", "Мария Управляющая"}}; }

HttpAnswer tapKegs(const HttpRequest& r) {
  const QString path = QStringLiteral("/tapKegs");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  if (auto answer = spoiled(path)) return *answer;
  const QString tapId = r.query.queryItemValue(QStringLiteral("tapId"), QUrl::FullyDecoded);
  const QString unit = r.query.queryItemValue(QStringLiteral("businessUnitId"), QUrl::FullyDecoded);
  // `tapId` has to be present but does not influence which kegs are offered; that depends on the
  // business unit and on what is already connected.
  if (tapId.isEmpty() || unit.isEmpty()) return refusal("INVALID_BUSINESS_UNIT");
  Json kegs = Json::array();
  // Any other unit gets a successful answer with an empty list.
  if (unit == QStringLiteral("demo-bu-1"))
    for (const Json& keg : markingSystemKegs())
      if (!kegConnected(keg.value("cis", std::string()))) kegs.push_back(keg);
  return jsonAnswer(Json{{"statusCode", 200}, {"kegs", kegs}});
}

HttpAnswer connectKeg(const HttpRequest& r) {
  const QString path = QStringLiteral("/tapKegConnect");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  tapsCloud().posted[path].push_back(body);
  if (auto answer = spoiled(path)) return *answer;
  if (!body.is_object() || !body.value("operationId", Json()).is_string()) return refusal("INVALID_KEG");
  const std::string operationId = body["operationId"].get<std::string>();
  // A repeated operation id gets the stored answer and changes nothing, so a retry does not
  // connect twice. Only successes are stored; a refused request is judged afresh. `kegOperation`
  // shares this map, so ids must be unique across both routes.
  if (const auto done = tapsCloud().operations.find(operationId); done != tapsCloud().operations.end())
    return jsonAnswer(done->second);
  const Json keg = body.value("keg", Json());
  if (!keg.is_object() || !keg.value("cis", Json()).is_string()) return refusal("INVALID_KEG");
  // A capacity that is missing or not a number becomes 0 and is refused by the next test.
  const double capacity = keg.value("capacityLitres", Json()).is_number() ? keg["capacityLitres"].get<double>() : 0;
  if (!(capacity > 0)) return refusal("INVALID_KEG_CAPACITY");
  if (keg.value("ingredientId", std::string()).empty() || keg.value("productName", std::string()).empty())
    return refusal("INVALID_INGREDIENT");
  if (keg.value("businessUnitId", std::string()).empty()) return refusal("INVALID_BUSINESS_UNIT");
  const std::string cis = keg["cis"].get<std::string>();
  // Kegs for the demo cloud need not be in the marking system's list and are not tested for being
  // connected elsewhere.
  if (!demoCloud(r)) {
    bool offered = false;
    for (const Json& k : markingSystemKegs())
      if (k.value("cis", std::string()) == cis) offered = true;
    // The code must equal an offered one in full, tail included, whereas `kegConnected` below
    // ignores the tail.
    if (!offered || keg.value("businessUnitId", std::string()) != "demo-bu-1") return refusal("KEG_NOT_AVAILABLE");
    if (kegConnected(cis)) return refusal("KEG_ALREADY_CONNECTED");
  }
  const std::string tapId = body.value("tapId", std::string());
  Json rows = stock::stockList(tapListName(r));
  for (Json& row : rows) {
    if (row.value("_id", std::string()) != tapId) continue;
    // A tap takes one keg at a time; the current one has to be finished first.
    if (!row.value("currentKeg", Json()).is_null()) return refusal("TAP_OCCUPIED");
    // The keg id comes from the operation id ("op1" gives "keg-op1"), and the keg starts full.
    // Later operations must send this id as `kegId`.
    Json connected{{"_id", "keg-" + operationId},
                   {"productName", keg["productName"]},
                   {"cis", cis},
                   {"gtin", keg.value("gtin", Json())},
                   {"ingredientId", keg["ingredientId"]},
                   {"businessUnitId", keg["businessUnitId"]},
                   {"capacityLitres", capacity},
                   {"remainingLitres", capacity},
                   {"connectedDateTime", nowText()},
                   {"expiresDateTime", keg.value("expiresDateTime", Json())}};
    row["currentKeg"] = connected;
    row["hasKegHistory"] = true;
    // Taken before `rows` is moved, as `row` refers into it; the same copy goes into the answer.
    const Json tap = row;
    storeTapList(r, std::move(rows));
    addHistory(tapId,
               Json{{"type", "connect"},
                    {"createdDateTime", nowText()},
                    {"quantityLitres", capacity},
                    {"remainingLitres", capacity},
                    {"kegId", connected["_id"]},
                    {"actor", actor()}},
               connected);
    const Json answer{{"statusCode", 200}, {"tap", tap}};
    // Remembered after the tap and its history are stored, so a replayed answer always describes a
    // change that took place.
    tapsCloud().operations[operationId] = answer;
    return jsonAnswer(answer);
  }
  return refusal("INVALID_TAP");
}

HttpAnswer kegOperation(const HttpRequest& r) {
  const QString path = QStringLiteral("/tapKegOperation");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  tapsCloud().posted[path].push_back(body);
  if (auto answer = spoiled(path)) return *answer;
  if (!body.is_object() || !body.value("operationId", Json()).is_string()) return refusal("INVALID_KEG");
  const std::string operationId = body["operationId"].get<std::string>();
  if (const auto done = tapsCloud().operations.find(operationId); done != tapsCloud().operations.end())
    return jsonAnswer(done->second);
  const std::string type = body.value("type", std::string());
  if (type != "sale" && type != "finish") return refusal("INVALID_TAP");
  const Json quantity = body.value("quantityLitres", Json());
  // Zero passes here because an empty keg may be finished with 0 litres; a sale of 0 is refused
  // further down.
  if (!quantity.is_number() || quantity.get<double>() < 0) return refusal("INVALID_QUANTITY");
  const double q = quantity.get<double>();
  const std::string tapId = body.value("tapId", std::string());
  Json rows = stock::stockList(tapListName(r));
  for (Json& row : rows) {
    if (row.value("_id", std::string()) != tapId) continue;
    // A copy, so the keg's id and name are still at hand for the history once a finish has cleared
    // it from the row.
    Json keg = row.value("currentKeg", Json());
    // The request must name the keg now on the tap. An operation meant for an earlier keg is
    // refused instead of being charged to its successor.
    if (!keg.is_object() || keg.value("_id", std::string()) != body.value("kegId", std::string()))
      return refusal("KEG_NOT_CONNECTED");
    const double remaining = keg.value("remainingLitres", 0.0);
    const std::string reason = body.value("reason", std::string());
    if (type == "sale") {
      // Searching only at position 0 makes this a test for the start of the code. Sales are taken
      // just for kegs with these codes; any keg can be finished.
      if (keg.value("cis", std::string()).rfind("ZM2-DEMO-KEG-", 0) != 0) return refusal("CZ_NOT_CONNECTED");
      // The small margin absorbs rounding. After selling 0.9 of 1 litre a double holds slightly
      // less than 0.1, and a sale of the last 0.1 must still pass.
      if (q <= 0 || q > remaining + 1e-9) return refusal("INSUFFICIENT_KEG_VOLUME");
      keg["remainingLitres"] = remaining - q;
      row["currentKeg"] = keg;
    } else {
      // A reason is needed only while litres are left; a keg at zero is finished without one.
      if (remaining > 0 && reason.empty()) return refusal("LOSS_REASON_REQUIRED");
      // Clearing the keg frees the tap for the next connect. `hasKegHistory` stays true, so the
      // tap still cannot be deleted.
      row["currentKeg"] = nullptr;
    }
    const Json tap = row;
    storeTapList(r, std::move(rows));
    Json entry{{"type", type},
               {"createdDateTime", nowText()},
               {"quantityLitres", q},
               {"remainingLitres", type == "sale" ? remaining - q : 0.0},
               {"kegId", keg["_id"]},
               {"reason", reason},
               {"comment", body.value("comment", std::string())},
               {"actor", actor()}};
    addHistory(tapId, std::move(entry), keg);
    const Json answer{{"statusCode", 200}, {"tap", tap}};
    tapsCloud().operations[operationId] = answer;
    return jsonAnswer(answer);
  }
  return refusal("INVALID_TAP");
}

void installTapsEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("POST", QStringLiteral("/tap"), [](const HttpRequest& r) { return saveTap(r); });
  mobileApi.route("DELETE", QStringLiteral("/tap"), [](const HttpRequest& r) { return deleteTap(r); });
  mobileApi.route("GET", QStringLiteral("/tapHistory"), [](const HttpRequest& r) { return tapHistory(r); });
  mobileApi.route("GET", QStringLiteral("/tapKegs"), [](const HttpRequest& r) { return tapKegs(r); });
  mobileApi.route("POST", QStringLiteral("/tapKegConnect"), [](const HttpRequest& r) { return connectKeg(r); });
  mobileApi.route("POST", QStringLiteral("/tapKegOperation"), [](const HttpRequest& r) { return kegOperation(r); });
  // Lets a test in another process set faults. Omitted fields mean status 500, no error code and a
  // count of -1, which lasts until replaced or reset. Saving and deleting share a URL, so their
  // keys are "POST /tap" and "DELETE /tap"; the other routes use the bare path.
  mobileApi.route("POST", QStringLiteral("/standIn/tapsFault"), [](const HttpRequest& r) {
    const Json b = Json::parse(r.body.toStdString(), nullptr, false);
    if (!b.is_object()) return jsonAnswer(Json{{"statusCode", 400}}, 400);
    setTapsFault(QString::fromStdString(b.value("path", std::string())),
                 {b.value("status", 500), b.value("times", -1), b.value("error", std::string())});
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  // Takes the same path keys as the faults do, and a path that received nothing gives an empty
  // list.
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

Json markingSystemKegs() {
  // Kept as a string of its own: written inside a literal, the hex escape would swallow the digits
  // that follow it, such as the 91 of the next part.
  const std::string gs(1, '\x1d');
  auto keg = [](const char* id, const char* name, std::string cis, const char* gtin, Json capacityMl, Json expires) {
    Json k{{"_id", id}, {"cis", cis}, {"gtin", gtin}, {"productName", name}};
    // An unknown capacity leaves the key out, while an unknown expiry is sent as null. Capacities
    // here are in millilitres, but `connectKeg` expects litres, so 30000 is posted as 30.
    if (!capacityMl.is_null()) k["capacityMl"] = capacityMl;
    k["expirationDate"] = expires;
    return k;
  };
  return Json::array({
      keg("cz-keg-1", "Пиво светлое «Жигулёвское»", "0104607000000126215KEG0001", "4607000000126", 30000,
          "2031-06-30"),
      keg("cz-keg-2", "Пиво тёмное «Бархатное»", "0104607000000133215KEG0002" + gs + "91EE10" + gs + "92dGFwLWtlZy0y",
          "04607000000133", 50000, "2031-03-31T21:00:00.000Z"),
      keg("cz-keg-3", "Сидр «Яблочный»", "0104607000000140215KEG0003", "4607000000140", 20000, "2024-01-31"),
      keg("cz-keg-4", "Пиво пшеничное", "0104607000000157215KEG0004", "4607000000157", nullptr, nullptr),
      keg("cz-keg-5", "Лагер «Двойной»", "0104607000000164215KEG0005", "4607000000164", 30000, "2031-09-30"),
      keg("cz-keg-6", "Лагер «Двойной»", "0104607000000164215KEG0005" + gs + "91EE10" + gs + "92ZG91YmxlLWtlZw==",
          "4607000000164", 30000, "2031-09-30"),
  });
}

// Overwrites an earlier fault of the path together with its remaining count.
void setTapsFault(const QString& path, TapsFault fault) { tapsCloud().faults[path] = fault; }

std::vector<Json> postedTapBodies(const QString& path) {
  const auto it = tapsCloud().posted.find(path);
  return it == tapsCloud().posted.end() ? std::vector<Json>{} : it->second;
}

void setTapHistory(const QString& tapId, Json operations, Json kegs) {
  // Replaces the tap's whole history. Pass the operations newest first, as they are paged in the
  // order given; even two empty arrays make the tap undeletable.
  tapsCloud().history[tapId.toStdString()] = {std::move(operations), std::move(kegs)};
}

void resetTaps() {
  // Leaves the tap rows as they are, since the stock data holds them; `stock::resetStockData`
  // restores those.
  TapsCloud& c = tapsCloud();
  c.faults.clear();
  c.posted.clear();
  c.creations.clear();
  c.history.clear();
  // Seeded again after the clear, to match what `tapsCloud` sets up on first use.
  c.history["demo-tap-6"] = demoHistory();
  c.operations.clear();
  c.version = 1;
}

}  // namespace zelmora::standin::taps
