// The staff schedule of the stand-in cloud: the demo month, saving changed cells, the cooking-place icons.

#include "cloud/schedule_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <optional>

namespace zelmora::standin::schedule {

namespace {

using demo::Json;

// One process-wide state shared by the routes and the functions the header declares. `days` stays
// empty until a read or a save needs it. `fault` holds at most one fault, so setting another
// replaces it.
struct ScheduleCloud {
  std::optional<Json> days;  // none: the demo month of the day asked
  std::optional<ScheduleFault> fault;
  // Kept in order of arrival, with saves that were then refused or malformed among them; saves
  // without a demo token are not.
  std::vector<Json> posted;
};

ScheduleCloud& scheduleCloud() {
  static ScheduleCloud cloud;
  return cloud;
}

// A null `cookingPlace` becomes a JSON null, so the key is still present. An end earlier than the
// start means the shift runs past midnight: the waiter's 22:00 to 6:00 is stored as 22 and 6.
Json shift(const char* organization, int startHour, int startMinute, int endHour, int endMinute,
           const char* cookingPlace = nullptr, bool leader = false) {
  return Json{{"cookingPlaceId", cookingPlace ? Json(cookingPlace) : Json()},
              {"startHour", startHour},
              {"startMinute", startMinute},
              {"endHour", endHour},
              {"endMinute", endMinute},
              {"organizationId", organization},
              {"vacation", false},
              {"leader", leader}};
}

// Has the same eight keys as a shift, with the times and places null. `vacation` is true, so
// applyCell does not take such an entry for a cleared cell.
Json leave() {
  return Json{{"cookingPlaceId", nullptr}, {"startHour", nullptr}, {"startMinute", nullptr}, {"endHour", nullptr},
              {"endMinute", nullptr},      {"organizationId", nullptr}, {"vacation", true}, {"leader", false}};
}

// ---- PNG of a cooking place's icon ----

void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
  // A PNG chunk is length, type, data and CRC, with both numbers big-endian. The length counts the
  // data alone, while the CRC covers type and data, which is why those two are joined in `body`
  // first.
  QByteArray length(4, '\0');
  qToBigEndian<quint32>(quint32(data.size()), length.data());
  png += length;
  QByteArray body = QByteArray(type, 4) + data;
  png += body;
  QByteArray crc(4, '\0');
  qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                        crc.data());
  png += crc;
}

// A round badge of `rgb` with a white bar across (a pot's lid) or a glass (the bar), 40 × 40.
QByteArray iconPng(quint32 rgb, bool glass) {
  constexpr int side = 40;
  QByteArray raw;
  // Each row is one filter byte and 40 RGBA pixels: 40 × (160 + 1) = 6440 bytes.
  raw.reserve(side * (side * 4 + 1));
  for (int y = 0; y < side; ++y) {
    // Filter type 0: the row's bytes are stored as they are. A decoder expects this byte before
    // every row.
    raw.append('\0');
    for (int x = 0; x < side; ++x) {
      // Measured from the pixel's centre, so columns 19 and 20 get -0.5 and 0.5 and the drawing is
      // symmetric.
      const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      // The one-pixel rim between radius 18.5 and 19.5 fades out to smooth the edge: at r = 19.0
      // alpha is int(255 × 0.5) = 127.
      const int alpha = r > 19.5 ? 0 : r > 18.5 ? int(255 * (19.5 - r)) : 255;
      bool white = false;
      // The bowl narrows downwards, from a half-width of 8.6 at row 10 to 2 at row 22. Below it
      // come a stem two pixels wide and a foot twelve pixels wide.
      if (glass) white = (y >= 10 && y <= 22 && std::abs(dx) <= (22 - y) * 0.55 + 2) || (y > 22 && y < 30 && std::abs(dx) < 1.5) ||
                         (y >= 29 && y <= 31 && std::abs(dx) < 6);
      else white = (y >= 17 && y <= 28 && std::abs(dx) < 11) || (y >= 13 && y <= 15 && std::abs(dx) < 13) ||
                   (y >= 10 && y <= 12 && std::abs(dx) < 3);
      const quint32 c = white ? 0xFFFFFF : rgb;
      raw.append(char((c >> 16) & 0xFF)).append(char((c >> 8) & 0xFF)).append(char(c & 0xFF)).append(char(alpha));
    }
  }
  // compress() reads `packedSize` as the room available and writes back the bytes used, so the
  // buffer starts at the worst-case size and is cut to the real one afterwards.
  uLongf packedSize = compressBound(uLong(raw.size()));
  QByteArray packed(int(packedSize), '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
           uLong(raw.size()));
  packed.resize(int(packedSize));
  // IHDR is 13 bytes: width, height, then five single bytes. The last three (compression, filter
  // and interlace method) keep the 0 they were filled with.
  QByteArray header(13, '\0');
  qToBigEndian<quint32>(side, header.data());
  qToBigEndian<quint32>(side, header.data() + 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  // The length is given because the signature is a fixed eight bytes, not text to be measured.
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", packed);
  appendChunk(png, "IEND", {});
  return png;
}

// ---- Saving ----

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

HttpAnswer withDelay(HttpAnswer answer, int delayMs) {
  answer.delayMs = delayMs;
  return answer;
}

// Writes one changed cell into the day with the same `_id`. The entry is rebuilt from the eight
// known keys, so it replaces the old one whole: a key the cell leaves out becomes null and other
// keys are dropped. A cell whose day is not found changes nothing.
void applyCell(Json& days, const Json& cell) {
  if (!cell.is_object() || !cell.contains("_id") || !cell.contains("staffId")) return;
  const std::string staffId = cell["staffId"].is_string() ? cell["staffId"].get<std::string>() : std::string();
  bool cleared = true;
  Json entry = Json::object();
  for (const char* key : {"cookingPlaceId", "startHour", "startMinute", "endHour", "endMinute", "organizationId",
                          "vacation", "leader"}) {
    entry[key] = cell.value(key, Json());
    // Only a cell with all eight values null or missing clears the entry. `leader: false` alone is
    // a value and keeps it.
    if (!entry[key].is_null()) cleared = false;
  }
  for (Json& day : days) {
    if (day.value("_id", Json()) != cell["_id"]) continue;
    // A day without shifts carries null here, which has to become an object before a staff id can
    // be set or erased in it.
    if (!day["staffShiftsMap"].is_object()) day["staffShiftsMap"] = Json::object();
    if (cleared) day["staffShiftsMap"].erase(staffId);
    else day["staffShiftsMap"][staffId] = entry;
  }
}

// The order matters: authorization, recording the body, the fault, validation, then the change. A
// save spoiled by a fault is therefore recorded but leaves the days untouched.
HttpAnswer saveSchedule(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  ScheduleCloud& c = scheduleCloud();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  c.posted.push_back(body);
  int delay = 0;
  if (c.fault) {
    // A copy, because the countdown below may remove the stored fault while this save still needs
    // its values. With `times` 2, two saves are spoiled; the second brings the count to 0 and
    // drops the fault, and the third goes through. A negative count never runs down.
    const ScheduleFault f = *c.fault;
    delay = f.delayMs;
    if (f.times > 0 && --c.fault->times == 0) c.fault.reset();
    // With `times` 0 the fault spoils nothing and stays set, so it only adds its delay.
    const bool spoils = f.times != 0;
    if (spoils && f.refuse) return withDelay(jsonAnswer(Json{{"statusCode", 400}, {"error", "SCHEDULE_REFUSED"}}), delay);
    if (spoils && f.status != 200)
      return withDelay(jsonAnswer(Json{{"statusCode", f.status}, {"error", "FAILED"}}, f.status), delay);
  }
  // The object check has to come first, since value() throws on any other JSON type.
  if (!body.is_object() || !body.value("changedData", Json()).is_array())
    return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  // The first save fixes the demo month, so the change has days to land in and later reads show
  // it.
  if (!c.days) c.days = demoScheduleDays(QDate::currentDate());
  for (const Json& cell : body["changedData"]) applyCell(*c.days, cell);
  // `changed` is the number of cells sent, including those applyCell passed over.
  return withDelay(jsonAnswer(Json{{"statusCode", 200}, {"changed", body["changedData"].size()}}), delay);
}

void installScheduleEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/schedule"), [](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
    return jsonAnswer(Json{{"statusCode", 200}, {"schedules", scheduleDays()}});
  });
  mobileApi.route("POST", QStringLiteral("/schedule"), [](const HttpRequest& r) { return saveSchedule(r); });
  for (const char* name : {"kitchen", "bar"}) {
    const QString n = QString::fromLatin1(name);
    // `n` is captured by value because the route outlives the loop. The icon is drawn anew for
    // each request and needs no authorization.
    mobileApi.route("GET", u"/images/cookingPlace/" + n + u".png", [n](const HttpRequest&) {
      HttpAnswer a;
      a.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
      a.body = cookingPlaceIcon(n);
      return a;
    });
  }
  mobileApi.route("POST", QStringLiteral("/standIn/scheduleFault"), [](const HttpRequest& r) {
    const Json b = Json::parse(r.body.toStdString(), nullptr, false);
    if (!b.is_object()) return jsonAnswer(Json{{"statusCode", 400}}, 400);
    // The values follow the field order of ScheduleFault. As `status` defaults to 500, {"delayMs":
    // 800} both delays and fails the save; {"status": 200, "delayMs": 800} only slows it.
    setScheduleFault({b.value("status", 500), b.value("refuse", false), b.value("times", -1), b.value("delayMs", 0)});
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  mobileApi.route("GET", QStringLiteral("/standIn/schedulePosted"), [](const HttpRequest&) {
    Json bodies = Json::array();
    for (const Json& b : postedScheduleBodies()) bodies.push_back(b);
    return jsonAnswer(Json{{"bodies", bodies}});
  });
  mobileApi.route("POST", QStringLiteral("/standIn/scheduleReset"), [](const HttpRequest&) {
    resetSchedule();
    return jsonAnswer(Json{{"statusCode", 200}});
  });
}

const EndpointRegistration scheduleRegistration("schedule", &installScheduleEndpoints);

}  // namespace

// Index 0 is 15 days before `today`, 15 is today and 30 is 15 days after. The pattern depends on
// the index and, for the manager, the weekday. Index 16 gives the cashier a leader's shift (16 % 4
// = 0, 16 % 8 = 0) and the waiter nothing.
Json demoScheduleDays(const QDate& today) {
  Json days = Json::array();
  const QDate first = today.addDays(-15);
  for (int i = 0; i < 31; ++i) {
    const QDate date = first.addDays(i);
    Json map = Json::object();
    const int weekday = date.dayOfWeek();
    // The manager leads the café's day shift on weekdays, and takes a week of leave at the month's start.
    if (i < 5) map[demo::manager.id] = leave();
    else if (weekday <= 5) map[demo::manager.id] = shift("demo-org-1", 9, 0, 18, 30, "cp-kitchen", true);
    // The cashier works the bar two days on, two off, at the bar counter.
    if (i % 4 < 2) map[demo::cashier.id] = shift("demo-org-2", 16, 0, 23, 45, "cp-bar", i % 8 == 0);
    // The waiter's night shifts; a few at the summer terrace, a venue the list does not have.
    if (i % 3 == 0) map[demo::waiter.id] = shift(i % 6 == 0 ? "demo-org-terrace" : "demo-org-1", 22, 0, 6, 0);
    else if (i == 20) map[demo::waiter.id] = leave();
    // A day nobody works, such as index 7 when it falls on a weekend, gets a null map instead of
    // an empty object.
    days.push_back(Json{{"_id", "demo-schedule-" + date.toString(Qt::ISODate).toStdString()},
                        {"cloudPrefix", demo::cloudPrefix},
                        {"date", date.toString(Qt::ISODate).toStdString() + "T00:00:00.000Z"},
                        {"staffShiftsMap", map.empty() ? Json() : map}});
  }
  return days;
}

QByteArray cookingPlaceIcon(const QString& name) {
  if (name == u"kitchen") return iconPng(0xE64A19, false);
  if (name == u"bar") return iconPng(0x5E35B1, true);
  return {};
}

void setScheduleFault(ScheduleFault fault) { scheduleCloud().fault = fault; }
void clearScheduleFault() { scheduleCloud().fault.reset(); }
std::vector<Json> postedScheduleBodies() { return scheduleCloud().posted; }

// Returns a copy. The demo month is made on first use and then kept, so it does not move with the
// date until resetSchedule() or setScheduleDays().
Json scheduleDays() {
  ScheduleCloud& c = scheduleCloud();
  if (!c.days) c.days = demoScheduleDays(QDate::currentDate());
  return *c.days;
}

void setScheduleDays(Json days) { scheduleCloud().days = std::move(days); }

// Also forgets the posted bodies. The next read or save builds a fresh demo month.
void resetSchedule() {
  ScheduleCloud& c = scheduleCloud();
  c.days.reset();
  c.fault.reset();
  c.posted.clear();
}

}  // namespace zelmora::standin::schedule
