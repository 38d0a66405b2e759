/*
 * Serves a staff attendance API from one process-wide state object: face identification by script,
 * photo upload keys, check-in and check-out records and their lists by period. The staff handlers
 * share one order: authorization, then recording the request, then an injected fault, then the
 * path's own checks and answer. Records made through the API join the same arrays that the lists
 * read. Tests steer the state through the free functions at the end or through the /standIn
 * routes, which call those functions; resetAttendance returns it to the seeded start.
 */
#include "cloud/attendance_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "common/presigned_url.h"

#include <QDateTime>
#include <QTimeZone>

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace zelmora::standin {

namespace attendance {

namespace {

using demo::Json;

constexpr qint64 presignedValiditySeconds = 15 * 60;

// The state behind the handlers. faults and posted are keyed by route path such as
// "/staffCheckin"; an invalid recordTime means the current time; made numbers new records. A field
// added here also needs resetting in resetAttendance.
struct AttendanceCloud {
  std::deque<Json> script;
  Json defaultReply;
  std::map<QString, AttendanceFault> faults;
  std::map<QString, std::vector<Json>> posted;
  Json checkins = Json::array();
  Json checkouts = Json::array();
  Json lates = Json::object();
  // The demo's lateness belongs to its late check-in: a period without it has none.
  std::optional<QDateTime> latesAt;
  QString storageOrigin;
  QDateTime recordTime;
  int made = 0;
};

// Ends in a literal Z, so the conversion to UTC has to come first; the lists read this text back
// with Qt::ISODateWithMs.
std::string utcIso(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString(); }

QString bucketOf(const std::string& prefix) { return QString::fromStdString(prefix) + QStringLiteral("-attendance"); }

// Two check-ins of the demo staff this morning, one of them late, with their
// photos on the object-storage stand-in (seeded by its program).
void seedDemo(AttendanceCloud& c) {
  const auto photo = [&](const char* name) {
    return objectPublicUrl(c.storageOrigin, bucketOf(demo::cloudPrefix), QString::fromLatin1(name)).toStdString();
  };
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QDate today = QDate::currentDate();
  // Keeps demo times out of the future: started at 08:30, both check-ins fall at 08:29 instead of
  // 08:55 and 09:17.
  const auto at = [&](int hour, int minute) {
    const QDateTime local(today, QTime(hour, minute));
    return utcIso(local < now ? local : now.addSecs(-60));
  };
  c.checkins = Json::array(
      {Json{{"_id", "demo-checkin-1"}, {"type", "checkin"}, {"cloudPrefix", demo::cloudPrefix},
            {"staffId", "demo-staff-cashier"}, {"name", "Анна Кассир"}, {"roleId", "demo-role-cashier"},
            {"imageLink", photo("demo-checkin-1.jpg")}, {"checkinDateTime", at(8, 55)}, {"organizationId", demo::organizationId}},
       Json{{"_id", "demo-checkin-2"}, {"type", "checkin"}, {"cloudPrefix", demo::cloudPrefix},
            {"staffId", "demo-staff-waiter"}, {"name", "Олег Официант"}, {"roleId", "demo-role-waiter"},
            {"imageLink", photo("demo-checkin-2.jpg")}, {"checkinDateTime", at(9, 17)}, {"organizationId", demo::organizationId}}});
  c.checkouts = Json::array();
  c.lates = Json{{"Олег Официант", Json{{"count", 1}, {"fine_amount", 300}}}};
  // Read back from the second row's own text, so it equals the late check-in's time exactly, even
  // when that time was moved.
  c.latesAt = QDateTime::fromString(QString::fromStdString(c.checkins[1]["checkinDateTime"].get<std::string>()), Qt::ISODateWithMs);
}

// The state is built on first use. The initialiser passes its local object to seedDemo instead of
// calling cloud(), because re-entering the initialisation of a function-local static is undefined
// behaviour.
AttendanceCloud& cloud() {
  static AttendanceCloud c = [] {
    AttendanceCloud a;
    a.storageOrigin = objectStorageOriginFromEnvironment();
    a.defaultReply = statusReply("unknown");
    seedDemo(a);
    return a;
  }();
  return c;
}

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

const AttendanceFault* faultOf(const QString& path) {
  const auto it = cloud().faults.find(path);
  return it == cloud().faults.end() ? nullptr : &it->second;
}

// The fault's answer when it replaces the path's own, else none.
std::optional<HttpAnswer> faultAnswer(const QString& path) {
  // A fault's fields are tried in order: HTTP status, then the body's statusCode, then an error
  // beside statusCode 200. A fault that only sets delayMs or withoutAttendanceId gives none here,
  // and the path's own answer goes on.
  const AttendanceFault* f = faultOf(path);
  if (!f) return std::nullopt;
  std::optional<HttpAnswer> a;
  if (f->status != 200) a = jsonAnswer(Json{{"statusCode", f->status}, {"error", "STAND_IN_FAULT"}}, f->status);
  else if (f->statusCode != 200) a = jsonAnswer(Json{{"statusCode", f->statusCode}, {"error", "STAND_IN_REFUSAL"}});
  else if (f->withError) a = jsonAnswer(Json{{"statusCode", 200}, {"error", "STAND_IN_ERROR"}});
  // neverAnswer combines with the choices above, or stands on an empty answer when none applied.
  if (f->neverAnswer) {
    if (!a) a = HttpAnswer{};
    a->neverAnswer = true;
  }
  if (a) a->delayMs = f->delayMs;
  return a;
}

// Adds the delay of a fault that did not replace the answer; faultAnswer sets its own.
HttpAnswer delayed(const QString& path, HttpAnswer a) {
  if (const AttendanceFault* f = faultOf(path)) a.delayMs = f->delayMs;
  return a;
}

// Records the body before anything but authorization is checked, so a request that ends in a fault
// or a 400 still shows among the posted ones.
Json bodyOf(const HttpRequest& r, const QString& path) {
  Json body = Json::parse(r.body.toStdString(), nullptr, false);
  cloud().posted[path].push_back(body);
  return body;
}

// The member inside a body: {"staffMember": "<its JSON text>"}; null when not of that form.
Json sentMember(const Json& body) {
  // The member is JSON text inside JSON, so it is parsed a second time; without a string _id it
  // counts as absent, which lets callers read _id unchecked.
  if (!body.is_object() || !body.contains("staffMember") || !body["staffMember"].is_string()) return Json();
  Json m = Json::parse(body["staffMember"].get<std::string>(), nullptr, false);
  return m.is_object() && m.contains("_id") && m["_id"].is_string() ? m : Json();
}

HttpAnswer identify(const HttpRequest& r) {
  const QString path = QStringLiteral("/staffFaceIdentify");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = bodyOf(r, path);
  if (auto f = faultAnswer(path)) return *f;
  if (!body.is_object() || !body.contains("image") || !body["image"].is_string())
    return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  // A script entry is used up only by a well-formed request that met no replacing fault; once the
  // script is empty the default reply serves.
  Json reply = cloud().defaultReply;
  if (!cloud().script.empty()) {
    reply = cloud().script.front();
    cloud().script.pop_front();
  }
  return delayed(path, jsonAnswer(reply));
}

HttpAnswer enroll(const HttpRequest& r) {
  const QString path = QStringLiteral("/staffFaceEnroll");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  bodyOf(r, path);
  if (auto f = faultAnswer(path)) return *f;
  return delayed(path, jsonAnswer(Json{{"statusCode", 200}}));
}

// The first of two steps: record expects an objectKey such as the one returned here.
HttpAnswer uploadKey(const HttpRequest& r, const QString& path, const char* kind) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json member = sentMember(bodyOf(r, path));
  if (auto f = faultAnswer(path)) return *f;
  if (member.is_null()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  const std::string prefix = member.value("cloudPrefix", std::string(demo::cloudPrefix));
  // The count includes the request just recorded, so the first check-in key for staff s1 is
  // checkin-s1-1.jpg and a repeat gets checkin-s1-2.jpg; names do not recur until a reset.
  const QString objectKey = QString::fromLatin1(kind) + u'-' + QString::fromStdString(member["_id"].get<std::string>()) +
                            u'-' + QString::number(cloud().posted[path].size()) + QStringLiteral(".jpg");
  const QString url = presignedPutUrl(cloud().storageOrigin, bucketOf(prefix), objectKey, "image/jpeg",
                                      QDateTime::currentSecsSinceEpoch() + presignedValiditySeconds);
  return delayed(path, jsonAnswer(Json{{"statusCode", 200}, {"presignedUrl", url.toStdString()},
                                       {"objectKey", objectKey.toStdString()}}));
}

HttpAnswer record(const HttpRequest& r, const QString& path, const char* kind) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  const Json body = bodyOf(r, path);
  if (auto f = faultAnswer(path)) return *f;
  const Json member = sentMember(body);
  if (member.is_null() || !body.contains("objectKey") || !body["objectKey"].is_string())
    return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  AttendanceCloud& c = cloud();
  const bool checkin = std::string(kind) == "checkin";
  // The staff fields come from the sent member, with "" for a missing name or role, and the time
  // from setRecordTime when one is set.
  Json row{{"_id", std::string("demo-") + kind + "-new-" + std::to_string(++c.made)},
           {"type", kind},
           {"cloudPrefix", member.value("cloudPrefix", std::string(demo::cloudPrefix))},
           {"staffId", member["_id"]},
           {"name", member.value("name", std::string())},
           {"roleId", member.value("roleId", std::string())},
           {"imageLink", objectPublicUrl(c.storageOrigin, bucketOf(demo::cloudPrefix),
                                         QString::fromStdString(body["objectKey"].get<std::string>()))
                             .toStdString()},
           {checkin ? "checkinDateTime" : "checkoutDateTime",
            utcIso(c.recordTime.isValid() ? c.recordTime : QDateTime::currentDateTimeUtc())},
           {"organizationId", demo::organizationId}};
  (checkin ? c.checkins : c.checkouts).push_back(row);
  Json answer{{"statusCode", 200}};
  // The record is stored even when the fault withholds its id, so a list still shows it.
  const AttendanceFault* f = faultOf(path);
  if (!f || !f->withoutAttendanceId) answer["attendanceId"] = row["_id"];
  return delayed(path, jsonAnswer(answer));
}

std::optional<QDateTime> periodBound(const HttpRequest& r, const char* name) {
  // Form-encoded: a blank came as "+".
  const QString text = r.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).replace(u'+', u' ');
  // Only the first 23 characters are read, up to the milliseconds: "2024-03-05 08:00:00.000 +0300"
  // loses its offset.
  QDateTime t = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!t.isValid()) return std::nullopt;
  // The parsed wall-clock time is reinterpreted in the device's zone, not converted: 08:00 stays
  // 08:00 there. An unknown zone leaves it in this machine's local time.
  const QTimeZone zone(r.query.queryItemValue(QStringLiteral("deviceTimezone"), QUrl::FullyDecoded).toUtf8());
  if (zone.isValid()) t.setTimeZone(zone);
  return t;
}

HttpAnswer list(const HttpRequest& r, const char* kind) {
  const QString path = QStringLiteral("/") + QString::fromLatin1(kind);
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  // A GET has no body, so its query is recorded in that place, in encoded form.
  cloud().posted[path].push_back(Json{{"query", r.url.query(QUrl::FullyEncoded).toStdString()}});
  if (auto f = faultAnswer(path)) return *f;
  const std::optional<QDateTime> start = periodBound(r, "startDate");
  const std::optional<QDateTime> end = periodBound(r, "endDate");
  // organizationId has to be present but may be empty, which turns its filter off below.
  if (!start || !end || !r.query.hasQueryItem(QStringLiteral("organizationId")))
    return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_QUERY"}}, 400);
  const std::string organization =
      r.query.queryItemValue(QStringLiteral("organizationId"), QUrl::FullyDecoded).toStdString();
  const bool checkin = std::string(kind) == "checkin";
  const char* dateKey = checkin ? "checkinDateTime" : "checkoutDateTime";
  Json rows = Json::array();
  for (const Json& row : checkin ? cloud().checkins : cloud().checkouts) {
    const Json when = row.value(dateKey, Json());
    if (when.is_string()) {
      const QDateTime t = QDateTime::fromString(QString::fromStdString(when.get<std::string>()), Qt::ISODateWithMs);
      // Both ends of the period are included. A row whose time is missing or unreadable is kept,
      // so rows set by tests need no date.
      if (t.isValid() && (t < *start || t > *end)) continue;
    }
    if (!organization.empty() && row.value("organizationId", std::string()) != organization) continue;
    Json out = row;
    // The organization serves the filter only; it is erased from the copy, so the stored row keeps
    // it.
    out.erase("organizationId");
    rows.push_back(std::move(out));
  }
  Json answer{{"statusCode", 200}, {checkin ? "checkins" : "checkouts", rows}};
  if (checkin) {
    const std::optional<QDateTime>& at = cloud().latesAt;
    // Lateness is a single table, not computed from the rows: it is sent when its moment lies in
    // the period, or for any period after setLates cleared that moment.
    answer["lates"] = !at || (*at >= *start && *at <= *end) ? cloud().lates : Json::object();
  }
  return delayed(path, jsonAnswer(answer));
}

HttpAnswer control(const HttpRequest& r, const std::function<Json(const Json&)>& run) {
  return jsonAnswer(run(Json::parse(r.body.toStdString(), nullptr, false)));
}

void installAttendanceEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("POST", QStringLiteral("/staffFaceIdentify"), &identify);
  mobileApi.route("POST", QStringLiteral("/staffFaceEnroll"), &enroll);
  mobileApi.route("POST", QStringLiteral("/staffCheckinPhotoGetUploadKey"), [](const HttpRequest& r) {
    return uploadKey(r, QStringLiteral("/staffCheckinPhotoGetUploadKey"), "checkin");
  });
  mobileApi.route("POST", QStringLiteral("/staffCheckoutPhotoGetUploadKey"), [](const HttpRequest& r) {
    return uploadKey(r, QStringLiteral("/staffCheckoutPhotoGetUploadKey"), "checkout");
  });
  mobileApi.route("POST", QStringLiteral("/staffCheckin"),
                  [](const HttpRequest& r) { return record(r, QStringLiteral("/staffCheckin"), "checkin"); });
  mobileApi.route("POST", QStringLiteral("/staffCheckout"),
                  [](const HttpRequest& r) { return record(r, QStringLiteral("/staffCheckout"), "checkout"); });
  mobileApi.route("GET", QStringLiteral("/checkin"), [](const HttpRequest& r) { return list(r, "checkin"); });
  mobileApi.route("GET", QStringLiteral("/checkout"), [](const HttpRequest& r) { return list(r, "checkout"); });
  // Test controls: {"replies": [...]} scripts identify; {"path", "status", ...} sets a fault.
  mobileApi.route("POST", QStringLiteral("/standIn/staffFaceScript"), [](const HttpRequest& r) {
    return control(r, [](const Json& b) {
      std::vector<Json> replies;
      for (const Json& reply : b.value("replies", Json::array())) replies.push_back(reply);
      // Replaces what is left of an earlier script; the default stays unless the request names
      // one.
      scriptIdentify(std::move(replies));
      if (b.contains("defaultReply")) setDefaultIdentifyReply(b["defaultReply"]);
      return Json{{"statusCode", 200}};
    });
  });
  mobileApi.route("POST", QStringLiteral("/standIn/attendanceFault"), [](const HttpRequest& r) {
    return control(r, [](const Json& b) {
      AttendanceFault fault;
      // Defaults are the values that change nothing, so posting only a path clears that path's
      // fault.
      fault.status = b.value("status", 200);
      fault.statusCode = b.value("statusCode", 200);
      fault.delayMs = b.value("delayMs", 0);
      fault.withError = b.value("withError", false);
      fault.withoutAttendanceId = b.value("withoutAttendanceId", false);
      fault.neverAnswer = b.value("neverAnswer", false);
      setAttendanceFault(QString::fromStdString(b.value("path", std::string())), fault);
      return Json{{"statusCode", 200}};
    });
  });
  mobileApi.route("GET", QStringLiteral("/standIn/attendancePosted"), [](const HttpRequest& r) {
    Json bodies = Json::array();
    for (const Json& b : postedAttendanceBodies(r.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded)))
      bodies.push_back(b);
    return jsonAnswer(Json{{"bodies", bodies}});
  });
  mobileApi.route("POST", QStringLiteral("/standIn/attendanceReset"), [](const HttpRequest&) {
    resetAttendance();
    return jsonAnswer(Json{{"statusCode", 200}});
  });
}

const EndpointRegistration attendanceRegistration("attendance", &installAttendanceEndpoints);

}  // namespace

nlohmann::ordered_json matchedReply(const char* staffId) {
  return Json{{"statusCode", 200}, {"status", "matched"}, {"staff", Json{{"_id", staffId}}}};
}
nlohmann::ordered_json statusReply(const char* status) { return Json{{"statusCode", 200}, {"status", status}}; }
void scriptIdentify(std::vector<nlohmann::ordered_json> replies) {
  cloud().script.assign(replies.begin(), replies.end());
}
void setDefaultIdentifyReply(nlohmann::ordered_json reply) { cloud().defaultReply = std::move(reply); }
// One fault per path: a new one replaces the old whole, and it stays until replaced or reset.
void setAttendanceFault(const QString& path, AttendanceFault fault) { cloud().faults[path] = fault; }
void setObjectStorageOrigin(const QString& origin) {
  // The demo rows' photo links name the new origin.
  cloud().storageOrigin = origin;
  // Seeding again discards rows and lates set earlier, so call this before setAttendances or
  // setLates.
  seedDemo(cloud());
}
void setRecordTime(const QDateTime& time) { cloud().recordTime = time; }
void setAttendances(const char* kind, nlohmann::ordered_json rows) {
  (std::string(kind) == "checkin" ? cloud().checkins : cloud().checkouts) = std::move(rows);
}
nlohmann::ordered_json attendances(const char* kind) {
  return std::string(kind) == "checkin" ? cloud().checkins : cloud().checkouts;
}
void setLates(nlohmann::ordered_json lates) {
  cloud().lates = std::move(lates);
  cloud().latesAt.reset();
}
std::vector<nlohmann::ordered_json> postedAttendanceBodies(const QString& path) {
  // find keeps a question about an unused path from adding an entry; the result is a copy,
  // unaffected by later requests.
  const auto it = cloud().posted.find(path);
  return it == cloud().posted.end() ? std::vector<Json>{} : it->second;
}
// Restores the state cloud() starts with; the origin is set before seedDemo, which builds the
// photo links from it.
void resetAttendance() {
  AttendanceCloud& c = cloud();
  c.script.clear();
  c.defaultReply = statusReply("unknown");
  c.faults.clear();
  c.posted.clear();
  c.storageOrigin = objectStorageOriginFromEnvironment();
  c.made = 0;
  c.recordTime = QDateTime();
  seedDemo(c);
}

}  // namespace attendance

}  // namespace zelmora::standin
