/*
 * Answers the list, photo key and make requests from one in-memory state, built from the data file
 * on first use and shared with the control routes and the functions that tests call. The two photo
 * and make handlers first keep the posted body, then check it, and pass their answer through the
 * path's fault. That order matters because a fault may count the kept bodies, the current one
 * included. A made write-off joins the same rows the list filters, so it can appear in the next
 * list. The state has no lock, so its users have to stay on one thread.
 */
#include "cloud/writeoff_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "common/presigned_url.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <optional>

namespace zelmora::standin {

namespace writeoffs {

namespace {

using demo::Json;

// Added to the current epoch seconds in uploadKey, so an address handed out at second 1000 carries
// 1900.
constexpr qint64 presignedValiditySeconds = 15 * 60;

struct WriteoffCloud {
  // Rows in the form the list sends them, with `createdDateTime` as UTC text; setWriteoffs puts
  // its rows here unconverted.
  Json rows = Json::array();
  std::map<QString, WriteoffFault> faults;
  // By path, with refused and unreadable bodies kept too; the size of a list drives `passFirst`
  // and numbers the object keys.
  std::map<QString, std::vector<Json>> posted;
  std::map<std::string, Json> answered;  // by technical name: the first answer
  // Read whenever a link is built, so a change leaves the links already in the rows as they were.
  QString storageOrigin;
  int made = 0;
};

QString bucketOf(const std::string& cloudPrefix) { return QString::fromStdString(cloudPrefix) + QStringLiteral("-writeoffs"); }

// The Z in the format is plain text, so the conversion to UTC has to come first for it to be true.
std::string utcIso(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString(); }

Json readRows(const QString& origin) {
  const Json file = demo::readDataFile("writeoffs.json");
  const Json rows = file.is_object() ? file.value("writeoffs", Json::array()) : Json::array();
  Json out = Json::array();
  // Taken once, so all rows count back from the same instant and keep their distances.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // The list asks for a day: the write-offs stay in the device's day.
  qint64 oldest = 0;
  // The greatest age has to be known before any row is converted, hence a pass of its own.
  for (const Json& row : rows)
    if (row.contains("createdMinutesAgo")) oldest = std::max(oldest, row["createdMinutesAgo"].get<qint64>());
  for (Json row : rows) {
    if (row.contains("createdMinutesAgo")) {
      row["createdDateTime"] =
          utcIso(now.addSecs(-demo::secondsAgoWithinDay(row["createdMinutesAgo"].get<qint64>(), oldest, now)));
      row.erase("createdMinutesAgo");
    }
    // A row without `photo` keeps whatever `imageLink` the file gives it.
    if (row.contains("photo")) {
      row["imageLink"] = objectPublicUrl(origin, bucketOf(demo::cloudPrefix),
                                         QString::fromStdString(row["photo"].get<std::string>()))
                             .toStdString();
      row.erase("photo");
    }
    row["cloudPrefix"] = demo::cloudPrefix;
    out.push_back(std::move(row));
  }
  return out;
}

// Built at the first call, which is the moment `createdMinutesAgo` counts back from until
// resetWriteoffs reads the file again. Callers get a reference and change the state in place.
WriteoffCloud& writeoffCloud() {
  static WriteoffCloud cloud = [] {
    WriteoffCloud c;
    c.storageOrigin = objectStorageOriginFromEnvironment();
    c.rows = readRows(c.storageOrigin);
    return c;
  }();
  return cloud;
}

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// The answer as the path's fault (if any) makes it; `applied` tells whether a fault replaced it.
HttpAnswer faulted(const QString& path, HttpAnswer answer, bool* replaced = nullptr) {
  const auto it = writeoffCloud().faults.find(path);
  if (replaced) *replaced = false;
  if (it == writeoffCloud().faults.end()) return answer;
  const WriteoffFault& fault = it->second;
  // The count includes the body being answered: with `passFirst` 2, bodies one and two pass and
  // the third meets the fault. A path without posted bodies, such as the list, meets it at once.
  if (fault.passFirst > 0) {
    const auto posted = writeoffCloud().posted.find(path);
    if (posted != writeoffCloud().posted.end() && int(posted->second.size()) <= fault.passFirst) return answer;
  }
  // A delay alone does not count as replacing, so makeWriteoff still stores the write-off and
  // merely answers late.
  const bool replaces = fault.status != 200 || fault.statusCode != 200 || fault.withError || fault.dropConnection;
  // One replacement at most: the HTTP status wins over `statusCode`, which wins over `withError`.
  if (fault.status != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.status}, {"error", "STAND_IN_FAULT"}}, fault.status);
  } else if (fault.statusCode != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.statusCode}, {"error", "STAND_IN_REFUSAL"}});
  } else if (fault.withError) {
    answer = jsonAnswer(Json{{"statusCode", 200}, {"error", "STAND_IN_ERROR"}});
  }
  // Set on replaced and untouched answers alike, so an error can also come late.
  answer.delayMs = fault.delayMs;
  answer.dropConnection = fault.dropConnection;
  if (replaced) *replaced = replaces;
  return answer;
}

// Reads a bound as wall-clock time in the device's zone: 2024-03-01 00:00 with Europe/Moscow is
// 21:00 UTC of the day before. Without a valid zone it stays in local time; text that does not
// parse gives no value.
std::optional<QDateTime> periodBound(const HttpRequest& r, const char* name) {
  const QString text = r.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
  // The pattern is 23 characters long; anything after that is cut off, as it would make the parse
  // fail.
  QDateTime t = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!t.isValid()) return std::nullopt;
  const QTimeZone zone(r.query.queryItemValue(QStringLiteral("deviceTimezone"), QUrl::FullyDecoded).toUtf8());
  if (zone.isValid()) t.setTimeZone(zone);
  return t;
}

// A missing key, a null or a text counts as 0, so one odd item does not stop the sums.
double numberOr0(const Json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Per item name: the amount, its unit, the losses at cost and, where the
// items carry a retail price, at retail prices.
Json grouped(const Json& rows) {
  Json out = Json::object();
  for (const Json& row : rows) {
    const Json items = row.value("items", Json::array());
    if (!items.is_array()) continue;
    for (const Json& item : items) {
      if (!item.is_object() || !item.contains("itemName") || !item["itemName"].is_string()) continue;
      const std::string name = item["itemName"].get<std::string>();
      // Creates a null entry for a new name, which the next check turns into an object; the unit
      // therefore comes from the first item of that name.
      Json& entry = out[name];
      if (!entry.is_object()) {
        entry = Json{{"count", 0}, {"measurementItemName", item.value("measurementItemName", std::string("шт"))},
                     {"losses", 0}};
      }
      const double amount = numberOr0(item, "amount");
      const auto add = [&entry](const char* key, double v) {
        const double sum = (entry.contains(key) ? entry[key].get<double>() : 0.0) + v;
        // Whole sums are stored as integers: 1.5 and 1.5 give 3 rather than 3.0, while 2.5 stays a
        // fraction.
        if (sum == double(qint64(sum))) entry[key] = qint64(sum); else entry[key] = sum;
      };
      add("count", amount);
      // The row's losses stand in only when the item has no such key; an item's null adds 0.
      add("losses", item.contains("losses") ? numberOr0(item, "losses") : numberOr0(row, "losses"));
      // The key appears only if some item of that name has a retail price: amount 2 at 150 adds
      // 300.
      if (item.contains("retailPrice")) add("retailLosses", amount * numberOr0(item, "retailPrice"));
    }
  }
  return out;
}

HttpAnswer listWriteoffs(const HttpRequest& r) {
  const QString path = QStringLiteral("/writeoff");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const std::optional<QDateTime> start = periodBound(r, "startDate");
  const std::optional<QDateTime> end = periodBound(r, "endDate");
  // `organizationId` has to be present but may be empty, which selects all organizations. This
  // refusal passes through the fault, unlike the one for authorization.
  if (!start || !end || !r.query.hasQueryItem(QStringLiteral("organizationId"))) {
    return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_QUERY"}}, 400));
  }
  const std::string organization =
      r.query.queryItemValue(QStringLiteral("organizationId"), QUrl::FullyDecoded).toStdString();
  Json rows = Json::array();
  for (const Json& row : writeoffCloud().rows) {
    const QDateTime created =
        QDateTime::fromString(QString::fromStdString(row.value("createdDateTime", std::string())), Qt::ISODateWithMs);
    // Both bounds are inclusive; a row whose time cannot be read is left out.
    if (!created.isValid() || created < *start || created > *end) continue;
    if (!organization.empty() && row.value("organizationId", std::string()) != organization) continue;
    rows.push_back(row);
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"writeoffs", rows}, {"writeoffsGrouped", grouped(rows)}}));
}

// The write-off inside a body: {"writeoff": "<its JSON text>"}; null when the body is not of that form.
Json sentWriteoff(const Json& body) {
  // The write-off is JSON text inside JSON and so is parsed a second time, without exceptions. A
  // result that is not null has a string `writeoffTechnicalName`, which both callers read
  // unchecked.
  if (!body.is_object() || !body.contains("writeoff") || !body["writeoff"].is_string()) return Json();
  Json w = Json::parse(body["writeoff"].get<std::string>(), nullptr, false);
  return w.is_object() && w.contains("writeoffTechnicalName") && w["writeoffTechnicalName"].is_string() ? w : Json();
}

HttpAnswer uploadKey(const HttpRequest& r) {
  const QString path = QStringLiteral("/writeoffPhotoGetUploadKey");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  // Kept before the check: the fault's count and the object key's number below both rely on this
  // body being in the list.
  writeoffCloud().posted[path].push_back(body);
  const Json w = sentWriteoff(body);
  if (w.is_null()) return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400));
  // makeWriteoff chooses the bucket from the same field with the same default; if the two
  // differed, `imageLink` would name another bucket than the upload.
  const std::string prefix = w.value("cloudPrefix", std::string(demo::cloudPrefix));
  // The number counts the bodies posted to this path for all write-offs: a first request for "a"
  // gives "a-1.jpg" and its repeat "a-2.jpg", so a second photo gets its own key.
  const QString objectKey = QString::fromStdString(w["writeoffTechnicalName"].get<std::string>()) + u'-' +
                            QString::number(writeoffCloud().posted[path].size()) + QStringLiteral(".jpg");
  const QString url = presignedPutUrl(writeoffCloud().storageOrigin, bucketOf(prefix), objectKey, "image/jpeg",
                                      QDateTime::currentSecsSinceEpoch() + presignedValiditySeconds);
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"presignedUrl", url.toStdString()},
                                       {"objectKey", objectKey.toStdString()}}));
}

HttpAnswer makeWriteoff(const HttpRequest& r) {
  const QString path = QStringLiteral("/writeoffMake");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  writeoffCloud().posted[path].push_back(body);
  bool replaced = false;
  // Asked with an empty answer just to learn whether the fault replaces it. A fault that only
  // delays lets the work go on and is applied to the real answer further down.
  HttpAnswer fault = faulted(path, HttpAnswer{}, &replaced);
  if (replaced) return fault;  // refused before anything is stored
  const Json w = sentWriteoff(body);
  if (w.is_null()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  const std::string name = w["writeoffTechnicalName"].get<std::string>();
  WriteoffCloud& cloud = writeoffCloud();
  // Only the name is compared, so a repeat with other contents still gets the first `_id` and
  // changes nothing.
  if (const auto it = cloud.answered.find(name); it != cloud.answered.end()) return faulted(path, jsonAnswer(it->second));
  Json row = w;
  row["_id"] = "wo-new-" + std::to_string(++cloud.made);
  // Overwrites any link the client sent, so the key is there and null when no photo was uploaded.
  row["imageLink"] = nullptr;
  if (body.contains("objectKey") && body["objectKey"].is_string()) {
    row["imageLink"] = objectPublicUrl(cloud.storageOrigin, bucketOf(w.value("cloudPrefix", std::string(demo::cloudPrefix))),
                                       QString::fromStdString(body["objectKey"].get<std::string>()))
                           .toStdString();
  }
  // Stored with the fields as sent: the list shows it only if it has a `createdDateTime` in ISO
  // form within the period.
  cloud.rows.push_back(row);
  const Json answer{{"statusCode", 200}, {"error", nullptr}, {"_id", row["_id"]}};
  // Remembered before the answer goes out and without any fault, so a client that retries during a
  // delay gets the same result.
  cloud.answered[name] = answer;
  return faulted(path, jsonAnswer(answer));
}

void installWriteoffEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/writeoff"), &listWriteoffs);
  mobileApi.route("POST", QStringLiteral("/writeoffPhotoGetUploadKey"), &uploadKey);
  mobileApi.route("POST", QStringLiteral("/writeoffMake"), &makeWriteoff);
  // Control of the tests that drive the stand-in program from outside.
  mobileApi.route("POST", QStringLiteral("/standIn/writeoffFault"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string()) {
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    }
    const QString path = QString::fromStdString(body["path"].get<std::string>());
    if (body.value("clear", false)) {
      writeoffCloud().faults.erase(path);
    } else {
      // Starts from the defaults and replaces the path's earlier fault whole; fields left out are
      // not carried over.
      WriteoffFault fault;
      fault.delayMs = body.value("delayMs", 0);
      fault.status = body.value("status", 200);
      fault.statusCode = body.value("statusCode", 200);
      fault.withError = body.value("withError", false);
      fault.dropConnection = body.value("dropConnection", false);
      fault.passFirst = body.value("passFirst", 0);
      writeoffCloud().faults[path] = fault;
    }
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  // The stored write-offs and the bodies posted to each path.
  mobileApi.route("GET", QStringLiteral("/standIn/writeoffs"), [](const HttpRequest&) {
    Json posted = Json::object();
    for (const auto& [path, bodies] : writeoffCloud().posted) posted[path.toStdString()] = bodies;
    return jsonAnswer(Json{{"statusCode", 200}, {"writeoffs", writeoffCloud().rows}, {"posted", posted}});
  });
}

const EndpointRegistration writeoffRegistration("writeoffs", &installWriteoffEndpoints);

}  // namespace

// Bodies posted earlier count towards `passFirst`: after two posts, a fault with `passFirst` 2
// already meets the next one.
void setWriteoffFault(const QString& path, WriteoffFault fault) { writeoffCloud().faults[path] = fault; }
void setObjectStorageOrigin(const QString& origin) { writeoffCloud().storageOrigin = origin; }
// The remembered answers stay, so repeating an earlier name still answers its old `_id` and adds
// no row.
void setWriteoffs(nlohmann::ordered_json rows) { writeoffCloud().rows = std::move(rows); }
nlohmann::ordered_json writeoffs() { return writeoffCloud().rows; }
std::vector<nlohmann::ordered_json> postedWriteoffBodies(const QString& path) {
  // Uses find, as indexing would add an empty entry that the control route would then list.
  const auto it = writeoffCloud().posted.find(path);
  return it == writeoffCloud().posted.end() ? std::vector<Json>{} : it->second;
}

void resetWriteoffs() {
  WriteoffCloud& cloud = writeoffCloud();
  // The origin comes first because readRows builds the image links from it.
  cloud.storageOrigin = objectStorageOriginFromEnvironment();
  cloud.rows = readRows(cloud.storageOrigin);
  cloud.faults.clear();
  cloud.posted.clear();
  cloud.answered.clear();
  cloud.made = 0;
}

}  // namespace writeoffs

}  // namespace zelmora::standin
