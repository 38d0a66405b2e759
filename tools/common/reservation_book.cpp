/*
 * Keeps reservations in memory, grouped by cloud prefix and organization, and serves them over the
 * reservation routes. Changes come in two ways: as direct HTTP calls, and as operations from a
 * terminal that carry either a finished reservation or a check. Both ways end in the same record
 * lists, write to the same history and share the map of seated checks, so a check seated by one
 * can be read back through the other. Lookups hand out pointers into the lists, and these must not
 * be used after a record is added to or moved between lists.
 */
#include "common/reservation_book.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace zelmora::standin {

namespace {

using Json = ReservationBook::Json;

// Reads a field as text whether it was sent as a string or as an integer, so 101 and "101" compare
// equal. A missing field, null, a boolean, a fraction or a map that is not an object gives an
// empty text.
std::string textOf(const Json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  if (it == map.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

// Stricter than textOf: an integer does not count here, only a non-empty string does.
bool hasText(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() && !it->get<std::string>().empty();
}

// The status is written twice, as the HTTP status and as statusCode in the body, so a client may
// read either.
HttpAnswer refusal(int status, const char* message) {
  return jsonAnswer(Json{{"statusCode", status}, {"message", message}}, status);
}

HttpAnswer reservationOk(const Json& record) { return jsonAnswer(Json{{"statusCode", 200}, {"reservation", record}}); }

// The body as a JSON map, or null.
Json bodyMap(const QByteArray& body) {
  // Malformed JSON does not throw here: it gives a discarded value, which is no object and so
  // becomes null like an array or a bare number.
  Json map = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  return map.is_object() ? map : Json();
}

// A missing or unreadable time gives an invalid QDateTime, so callers test isValid before they
// compare.
QDateTime instantOf(const Json& record, const char* key) {
  return QDateTime::fromString(QString::fromStdString(textOf(record, key)), Qt::ISODateWithMs);
}

QString isoUtc(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// These statuses form the archive in list; a record with another status belongs to the current
// view.
bool isFinished(const std::string& status) {
  return status == "completed" || status == "cancelled" || status == "no_show";
}

// The gate shared by update, changeStatus and updatePreorder. Once a check is linked the
// reservation follows that check, so these calls refuse it even while the status still reads
// confirmed.
bool isOpenForChanges(const Json& record) {
  const std::string status = textOf(record, "status");
  return (status == "draft" || status == "confirmed") && !hasText(record, "checkTechnicalName");
}

// The list's period test: a list holds what starts within the bounds, a
// timeline what overlaps them.
bool inPeriod(const Json& record, bool timeline, const QDateTime& from, const QDateTime& to) {
  const QDateTime start = instantOf(record, "startDateTime");
  const QDateTime end = instantOf(record, "endDateTime");
  // Without a start there is nothing to place in time, so such a record falls in no period, not
  // even one open at both ends.
  if (!start.isValid()) return false;
  if (from.isValid()) {
    // A reservation from 23:00 to 01:00 shows on the timelines of both days, but in the list of
    // the first day only. With no valid end the timeline falls back to the start test.
    if (!timeline || !end.isValid()) {
      if (start < from) return false;
    } else if (end <= from) {
      return false;
    }
  }
  // The upper bound is exclusive: a start at exactly midnight belongs to the next day, so adjacent
  // days do not share it in a list.
  return !to.isValid() || start < to;
}

QString digitsOf(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') out.append(c);
  return out;
}

// Expects the needle trimmed and in lower case, as list prepares it, because only the record's
// side is lowered here.
bool matchesSearch(const Json& record, const QString& needle) {
  if (needle.isEmpty()) return true;
  auto part = [&](const char* key) { return QString::fromStdString(textOf(record, key)); };
  // The spaces keep a needle without spaces from matching across the end of one field and the
  // start of the next.
  const QString haystack = (part("guestName") + u' ' + part("guestPhone") + u' ' + part("tableName") + u' ' +
                            part("reservationNumber"))
                               .toLower();
  if (haystack.contains(needle)) return true;
  // Lets a phone be found however it is punctuated: "999-000" becomes 999000, which is part of the
  // digits of +7 999 000 11 22. A needle without digits must stop here, since every text contains
  // the empty one.
  const QString digits = digitsOf(needle);
  return !digits.isEmpty() && digitsOf(part("guestPhone")).contains(digits);
}

struct Bounds {
  QDateTime from, to;  // invalid: open
};

}  // namespace

// Gives the UTC instant at which a venue's day begins: in Europe/Moscow, three hours ahead, that
// is 21:00 UTC of the day before.
QDateTime ReservationBook::venueMidnight(const QDate& date, const QString& zone) {
  const QTimeZone tz = zone.isEmpty() ? QTimeZone::utc() : QTimeZone(zone.toUtf8());
  // An unknown zone name counts as UTC, because a date and time built on an invalid zone would be
  // invalid too and would open the period bound.
  const QTimeZone use = tz.isValid() ? tz : QTimeZone::utc();
  QDateTime midnight(date, QTime(0, 0), use);
  // A clock change at midnight: the day starts at the first minute that exists.
  if (!midnight.isValid()) midnight = QDateTime(date, QTime(1, 0), use);
  return midnight.toUTC();
}

// The replaceable clock: day bounds and time stamps of the book go through here, so a test that
// sets now moves them together.
QDateTime ReservationBook::nowUtc() const { return now ? now().toUTC() : QDateTime::currentDateTimeUtc(); }

// Creates an empty list for a venue seen for the first time, so even a read through here can leave
// a venue with no records. That is why list skips empty venues when it collects date ranges.
std::vector<Json>& ReservationBook::records(const std::string& cloudPrefix, const std::string& organizationId) {
  return _records[{cloudPrefix, organizationId}];
}

// Returns copies, so changing them does not touch the book. An empty prefix takes in the records
// of all clouds.
std::vector<Json> ReservationBook::allRecords(const std::string& cloudPrefix) const {
  std::vector<Json> out;
  for (const auto& [scope, list] : _records)
    if (cloudPrefix.empty() || scope.first == cloudPrefix) out.insert(out.end(), list.begin(), list.end());
  return out;
}

// Searches all organizations of one cloud, since callers know the id but not the venue. The
// pointer goes into a vector: a later push_back, erase or rehome on that list can leave it
// dangling. Null means no such record.
Json* ReservationBook::find(const std::string& cloudPrefix, const std::string& id) {
  for (auto& [scope, list] : _records) {
    if (scope.first != cloudPrefix) continue;
    for (Json& record : list)
      if (textOf(record, "_id") == id) return &record;
  }
  return nullptr;
}

// Replaces the record with the same id or appends a new one. A cloud prefix inside the record wins
// over the argument. The reference returned holds only until its list changes.
Json& ReservationBook::put(Json record, const std::string& cloudPrefix) {
  const std::string prefix = hasText(record, "cloudPrefix") ? textOf(record, "cloudPrefix") : cloudPrefix;
  const std::string id = textOf(record, "_id");
  // The prefix and id were copied out above because the record is moved from in either branch. The
  // new content may name another organization, hence the rehome instead of returning the stored
  // place.
  if (Json* stored = find(prefix, id)) {
    *stored = std::move(record);
    return rehome(prefix, id);
  }
  auto& list = records(prefix, textOf(record, "organizationId"));
  list.push_back(std::move(record));
  return list.back();
}

// Puts a record back under the organization it now names, after its content was overwritten in
// place. A record that is already in the right list keeps its position; a moved one goes to the
// end of its new list.
Json& ReservationBook::rehome(const std::string& cloudPrefix, const std::string& id) {
  for (auto& [scope, list] : _records) {
    if (scope.first != cloudPrefix) continue;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (textOf(*it, "_id") != id) continue;
      const std::string organization = textOf(*it, "organizationId");
      if (organization == scope.second) return *it;
      // The record has to be taken out before the erase, which destroys the element and
      // invalidates the loop's iterator. The function then returns without stepping the loop
      // again.
      Json moved = std::move(*it);
      list.erase(it);
      auto& target = records(cloudPrefix, organization);
      target.push_back(std::move(moved));
      return target.back();
    }
  }
  // Reached only when the id is not found. Both callers in this file have just found the record,
  // so they do not get this shared null value.
  static Json none;
  return none;
}

// Empties the data but leaves the settings, such as time zones and page sizes, and also the
// operations held back by lag, which can still be applied afterwards.
void ReservationBook::clear() {
  _records.clear();
  _history.clear();
  seatedChecks.clear();
}

// A zone configured for the organization comes first, then the first record of the venue that
// names one, then UTC. The order of records therefore matters only while no zone is configured.
QString ReservationBook::zoneOf(const std::string& cloudPrefix, const std::string& organizationId) const {
  const auto named = timezones.find(organizationId);
  if (named != timezones.end()) return QString::fromStdString(named->second);
  const auto list = _records.find({cloudPrefix, organizationId});
  if (list != _records.end())
    for (const Json& record : list->second)
      if (hasText(record, "timezone")) return QString::fromStdString(textOf(record, "timezone"));
  return QStringLiteral("UTC");
}

// Numbers run separately for each venue and continue from the highest one in use. With 101, 104
// and "A7" stored the next is 105, as a number that does not parse is skipped; an empty venue
// starts at 101.
std::string ReservationBook::nextNumber(const std::string& cloudPrefix, const std::string& organizationId) const {
  long long highest = 100;
  const auto list = _records.find({cloudPrefix, organizationId});
  if (list != _records.end())
    for (const Json& record : list->second) {
      bool ok = false;
      const long long n = QString::fromStdString(textOf(record, "reservationNumber")).toLongLong(&ok);
      if (ok) highest = std::max(highest, n);
    }
  return std::to_string(highest + 1);
}

// Makes 24 hex digits, 8 from a random seed and 16 from a counter, and the buffer has one more
// place for the closing zero. Seed 1a2b3c4d with the counter at 5 gives 1a2b3c4d0000000000000005.
std::string ReservationBook::newId() {
  char id[25];
  // Zero marks a seed not drawn yet. Setting the lowest bit keeps a drawn seed from being zero, so
  // one book keeps one prefix for its ids.
  if (_idSeed == 0) _idSeed = QRandomGenerator::global()->generate() | 1u;
  std::snprintf(id, sizeof id, "%08x%016llx", unsigned(_idSeed), static_cast<unsigned long long>(++_idCounter));
  return id;
}

// Returns a copy in the order of recording, oldest first; an id without entries gives an empty
// list.
std::vector<Json> ReservationBook::history(const std::string& cloudPrefix, const std::string& reservationId) const {
  const auto it = _history.find({cloudPrefix, reservationId});
  return it == _history.end() ? std::vector<Json>() : it->second;
}

// Adds one entry with copies of the record before and after, so later edits do not change what the
// history shows. Callers must therefore copy the old record before they modify it.
void ReservationBook::recordOperation(const std::string& cloudPrefix, const std::string& type, const Json& before,
                                      const Json& after, const Json& operationData) {
  // A creation passes null as before. The id and number are read from after whenever that is an
  // object.
  const Json& record = after.is_object() ? after : before;
  const std::string id = textOf(record, "_id");
  const std::string number = textOf(record, "reservationNumber");
  const QString at = isoUtc(nowUtc());
  Json entry{{"type", type},
             {"reservationId", id},
             {"historyLabel", number.empty() ? Json(nullptr) : Json("Бронь " + number)},
             {"historyDateTime", at.toStdString()},
             {"createdDateTime", at.toStdString()},
             {"operationData", operationData},
             {"before", before.is_object() ? before : Json(nullptr)},
             {"after", after}};
  // The key has no organization in it, so a reservation keeps its history when it moves to another
  // venue.
  _history[{cloudPrefix, id}].push_back(std::move(entry));
}

// Works in stages: filter by venue, status, hall and text, then by period while counting, then
// sort, cut out one page and describe the date range of each venue. The counts cover all filtered
// records, not just the page.
HttpAnswer ReservationBook::list(const std::string& cloudPrefix, const QUrlQuery& q) {
  const QString period = q.queryItemValue(QStringLiteral("period"));
  const bool archived = q.queryItemValue(QStringLiteral("archived")) == u"true";
  const bool timeline = q.queryItemValue(QStringLiteral("timeline")) == u"true";
  const std::string organization = q.queryItemValue(QStringLiteral("organizationId")).toStdString();
  const std::string hall = q.queryItemValue(QStringLiteral("hallId"), QUrl::FullyDecoded).toStdString();
  const QString needle = q.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed().toLower();
  const QDate startDate = QDate::fromString(q.queryItemValue(QStringLiteral("startDate")), Qt::ISODate);
  const QDate endDate = QDate::fromString(q.queryItemValue(QStringLiteral("endDate")), Qt::ISODate);

  // Each venue's day runs from its own midnight to the next one.
  std::map<std::string, QDate> venueToday;
  // The venue's date is worked out once per answer, so a clock that passes midnight during the
  // call cannot put rows of one venue on different days.
  auto todayOf = [&](const std::string& org) {
    auto it = venueToday.find(org);
    if (it != venueToday.end()) return it->second;
    const QString zone = zoneOf(cloudPrefix, org);
    const QTimeZone tz(zone.toUtf8());
    const QDate date = nowUtc().toTimeZone(tz.isValid() ? tz : QTimeZone::utc()).date();
    return venueToday[org] = date;
  };
  // Steps by calendar days and converts each midnight anew. Adding 24 hours instead would miss the
  // bound on days when the clocks change.
  auto midnight = [&](const std::string& org, int days) {
    return venueMidnight(todayOf(org).addDays(days), zoneOf(cloudPrefix, org));
  };
  // Bounds are made per organization because one answer can mix venues in different zones. A
  // missing or unknown period falls through to today.
  auto periodBounds = [&](const std::string& org) {
    if (period == u"tomorrow") return Bounds{midnight(org, 1), midnight(org, 2)};
    // Future begins after tomorrow, so in a list the three counted periods do not overlap.
    if (period == u"future") return Bounds{midnight(org, 2), {}};
    if (period == u"yesterday") return Bounds{midnight(org, -1), midnight(org, 0)};
    if (period == u"range") {
      const QString zone = zoneOf(cloudPrefix, org);
      // The last day of a range is included: the same startDate and endDate cover that whole day,
      // up to the midnight after it. A date that does not parse leaves its side open.
      return Bounds{startDate.isValid() ? venueMidnight(startDate, zone) : QDateTime(),
                    endDate.isValid() ? venueMidnight(endDate.addDays(1), zone) : QDateTime()};
    }
    return Bounds{midnight(org, 0), midnight(org, 1)};
  };

  std::vector<const Json*> kept;
  for (const auto& [scope, list] : _records) {
    // Without an organizationId the answer covers all venues of the cloud.
    if (scope.first != cloudPrefix || (!organization.empty() && scope.second != organization)) continue;
    for (const Json& record : list) {
      // An archived request keeps finished records and any other keeps unfinished ones. With
      // filterByPeriod off both kinds pass.
      if (filterByPeriod && isFinished(textOf(record, "status")) != archived) continue;
      // Records of type order pass whatever hall is asked for; other types must match its id.
      if (!hall.empty() && textOf(record, "type") != "order" && textOf(record, "hallId") != hall) continue;
      if (!matchesSearch(record, needle)) continue;
      kept.push_back(&record);
    }
  }
  std::vector<const Json*> matching;
  int today = 0, tomorrow = 0, future = 0;
  // The three counters ignore the requested period, so a client showing tomorrow still learns the
  // count for today. On a timeline a record that spans midnight counts for both days.
  for (const Json* record : kept) {
    const std::string org = textOf(*record, "organizationId");
    const Bounds bounds = periodBounds(org);
    if (!filterByPeriod || inPeriod(*record, timeline, bounds.from, bounds.to)) matching.push_back(record);
    if (inPeriod(*record, timeline, midnight(org, 0), midnight(org, 1))) ++today;
    if (inPeriod(*record, timeline, midnight(org, 1), midnight(org, 2))) ++tomorrow;
    if (inPeriod(*record, timeline, midnight(org, 2), {})) ++future;
  }
  if (filterByPeriod) {
    // Equal starts keep their stored order, which keeps page borders steady between calls. The
    // archive runs newest first. Records without a valid start were dropped by the period test, so
    // the comparison has valid times only.
    std::stable_sort(matching.begin(), matching.end(), [&](const Json* a, const Json* b) {
      const QDateTime sa = instantOf(*a, "startDateTime"), sb = instantOf(*b, "startDateTime");
      return archived ? sb < sa : sa < sb;
    });
  }

  bool ok = true;
  const QString cursorText = q.queryItemValue(QStringLiteral("cursor"));
  // The cursor is a plain offset into the result, which is built again for each call. With 5
  // matches and a page size of 2 the cursors are "2", "4" and then null. Text that is no number,
  // or a negative one, is refused.
  const long long from = cursorText.isEmpty() ? 0 : cursorText.toLongLong(&ok);
  if (!ok || from < 0) return refusal(400, "Некорректный курсор.");
  // At least one record per page, since a size of zero would hand out the same cursor forever.
  const long long size = std::max(1, pageSize);
  Json page = Json::array();
  for (long long i = from; i < (long long)matching.size() && i < from + size; ++i) page.push_back(*matching[size_t(i)]);
  const bool more = from + size < (long long)matching.size();

  Json dateRanges = Json::object();
  std::set<std::string> organizations;
  // An organization asked for by name gets its date range even when it has no records; otherwise
  // only venues with records are described.
  if (!organization.empty()) organizations.insert(organization);
  for (const auto& [scope, list] : _records)
    if (scope.first == cloudPrefix && organization.empty() && !list.empty()) organizations.insert(scope.second);
  for (const std::string& org : organizations) {
    const Bounds bounds = periodBounds(org);
    const QTimeZone tz(zoneOf(cloudPrefix, org).toUtf8());
    // The bounds as the venue's dates; the end is the exclusive one.
    auto dateText = [&](const QDateTime& t) -> Json {
      if (!t.isValid()) return nullptr;
      return t.toTimeZone(tz.isValid() ? tz : QTimeZone::utc()).date().toString(Qt::ISODate).toStdString();
    };
    dateRanges[org] = Json{{"startDate", dateText(bounds.from)}, {"endDate", dateText(bounds.to)}};
  }
  Json reply{{"statusCode", 200},
             {"reservations", std::move(page)},
             {"nextCursor", more ? Json(std::to_string(from + size)) : Json(nullptr)},
             {"dateRanges", std::move(dateRanges)}};
  // The archive answer leaves the counts out, as they would count finished records as upcoming
  // ones.
  if (!archived) reply["periodCounts"] = Json{{"today", today}, {"tomorrow", tomorrow}, {"future", future}};
  return jsonAnswer(reply);
}

// Loses the answer to a create that has already taken effect, as many times as the counter says. A
// client that retries with the same reservationTechnicalName then gets the stored record, unless
// the counter drops that answer as well.
HttpAnswer ReservationBook::droppedOr(HttpAnswer answer) {
  if (dropCreateAnswers <= 0) return answer;
  --dropCreateAnswers;
  HttpAnswer dropped;
  dropped.dropConnection = true;
  return dropped;
}

HttpAnswer ReservationBook::create(const std::string& cloudPrefix, const QByteArray& bytes) {
  const Json body = bodyMap(bytes);
  const Json given = body.is_object() ? body.value("reservation", Json()) : Json();
  // A venue and a readable start are the minimum, because the lists and the period bounds cannot
  // place a record without them.
  if (!given.is_object() || !hasText(given, "organizationId") || !instantOf(given, "startDateTime").isValid()) {
    return refusal(400, "Некорректное бронирование.");
  }
  const std::string organization = textOf(given, "organizationId");
  const std::string technicalName = textOf(given, "reservationTechnicalName");
  // Makes creation repeatable: the same technical name in the same venue answers with the record
  // as it stands now and adds neither a record nor a history entry. Without a name each call
  // creates a new one.
  if (!technicalName.empty()) {
    for (const Json& record : records(cloudPrefix, organization))
      if (textOf(record, "reservationTechnicalName") == technicalName) return droppedOr(reservationOk(record));
  }
  Json record = Json::object();
  record["_id"] = newId();
  record["cloudPrefix"] = cloudPrefix;
  record["reservationNumber"] = nextNumber(cloudPrefix, organization);
  record["status"] = "confirmed";
  // The order decides who wins. The id, number and status set above are defaults that the request
  // may replace, while the check link, prepayments, applied operations and creation time set below
  // override whatever it sent.
  for (const auto& item : given.items()) record[item.key()] = item.value();
  record["type"] = given.value("type", Json("reservation"));
  record["checkTechnicalName"] = nullptr;
  record["prepayments"] = Json::array();
  record["appliedOperations"] = Json::array();
  record["createdDateTime"] = isoUtc(nowUtc()).toStdString();
  auto& list = records(cloudPrefix, organization);
  list.push_back(record);
  // The local record is used here and in the answer, so nothing depends on the place of the copy
  // just added to the list.
  recordOperation(cloudPrefix, "CREATE_RESERVATION", Json(), record, body);
  return droppedOr(reservationOk(record));
}

// Merges the given fields into the stored record: a field not sent keeps its value, and one sent
// as null becomes null.
HttpAnswer ReservationBook::update(const std::string& cloudPrefix, const QByteArray& bytes) {
  const Json body = bodyMap(bytes);
  if (!body.is_object() || !hasText(body, "reservationId") || !body.value("reservation", Json()).is_object()) {
    return refusal(400, "Некорректное бронирование.");
  }
  const std::string id = textOf(body, "reservationId");
  Json* stored = find(cloudPrefix, id);
  if (!stored) return refusal(404, "Бронирование не найдено.");
  if (!isOpenForChanges(*stored)) return refusal(400, "Бронирование уже изменено.");
  // A full copy, because the loop below edits the record in place and the history needs the old
  // state.
  const Json before = *stored;
  for (const auto& item : body["reservation"].items()) {
    // The preorder has a route of its own, and the id must stay the same for the rehome below to
    // find the record.
    if (item.key() == "preorder" || item.key() == "_id") continue;
    (*stored)[item.key()] = item.value();
  }
  // The merge may have changed organizationId and so the list the record belongs in. From here on
  // the old pointer may dangle, so only the returned reference is used.
  Json& moved = rehome(cloudPrefix, id);
  recordOperation(cloudPrefix, "UPDATE_RESERVATION", before, moved, body);
  return reservationOk(moved);
}

HttpAnswer ReservationBook::changeStatus(const std::string& cloudPrefix, const QByteArray& bytes) {
  const Json body = bodyMap(bytes);
  if (!body.is_object() || !hasText(body, "reservationId") || !hasText(body, "status")) {
    return refusal(400, "Некорректный статус.");
  }
  Json* stored = find(cloudPrefix, textOf(body, "reservationId"));
  if (!stored) return refusal(404, "Бронирование не найдено.");
  const std::string status = textOf(body, "status");
  // Accepts only the two ways to call a reservation off. Both are finished statuses, so a second
  // change through this route is refused with the same message as an unsupported status.
  if (!isOpenForChanges(*stored) || (status != "cancelled" && status != "no_show")) {
    return refusal(400, "Статус бронирования уже изменён.");
  }
  const Json before = *stored;
  (*stored)["status"] = status;
  (*stored)["statusChangedDateTime"] = isoUtc(nowUtc()).toStdString();
  // The pointer is still good here: writing the history does not touch the record lists.
  recordOperation(cloudPrefix, "CHANGE_RESERVATION_STATUS", before, *stored, body);
  return reservationOk(*stored);
}

// The preorder is replaced as a whole, so items missing from the request are gone from the record.
HttpAnswer ReservationBook::updatePreorder(const std::string& cloudPrefix, const QByteArray& bytes) {
  const Json body = bodyMap(bytes);
  if (!body.is_object() || !hasText(body, "reservationId") || !body.value("preorder", Json()).is_object()) {
    return refusal(400, "Некорректный предзаказ.");
  }
  Json* stored = find(cloudPrefix, textOf(body, "reservationId"));
  if (!stored) return refusal(404, "Бронирование не найдено.");
  if (!isOpenForChanges(*stored)) return refusal(400, "Предзаказ уже недоступен для изменения.");
  const Json before = *stored;
  (*stored)["preorder"] = body["preorder"];
  recordOperation(cloudPrefix, "UPDATE_RESERVATION_PREORDER", before, *stored, body);
  return reservationOk(*stored);
}

HttpAnswer ReservationBook::byId(const std::string& cloudPrefix, const QUrlQuery& query) {
  const std::string id = query.queryItemValue(QStringLiteral("reservationId")).toStdString();
  if (id.empty()) return refusal(400, "Не указано бронирование.");
  const Json* stored = find(cloudPrefix, id);
  if (!stored) return refusal(404, "Бронирование не найдено.");
  return reservationOk(*stored);
}

// Links a check to a reservation and marks it seated. The linked case is tested before the
// request's check is looked at, so a repeated call succeeds even without one.
HttpAnswer ReservationBook::seat(const std::string& cloudPrefix, const QByteArray& bytes) {
  const Json body = bodyMap(bytes);
  if (!body.is_object() || !hasText(body, "reservationId")) return refusal(400, "Не указано бронирование.");
  Json* row = find(cloudPrefix, textOf(body, "reservationId"));
  if (!row) return refusal(404, "Бронирование не найдено.");
  const std::string status = textOf(*row, "status");
  const std::string linked = textOf(*row, "checkTechnicalName");
  // A seated reservation, or one with its check: the linked check again.
  if (status == "seated" || !linked.empty()) {
    // A repeat gets the check as stored, which may have moved on since, and not the one just sent.
    // A link to a check the book does not hold gives 404.
    const auto it = seatedChecks.find(linked);
    if (it == seatedChecks.end()) return refusal(404, "Связанный чек не найден.");
    return jsonAnswer(Json{{"statusCode", 200}, {"check", it->second}});
  }
  if (status != "draft" && status != "confirmed") return refusal(400, "Бронирование уже завершено.");
  const auto check = body.find("check");
  if (check == body.end() || !check->is_object()) return refusal(400, "Не передан чек.");
  const std::string name = textOf(*check, "checkTechnicalName");
  if (name.empty()) return refusal(400, "Не передан чек.");
  const Json before = *row;
  Json seated = *check;
  // Stored under its technical name, which is also written to the record as the link; a repeated
  // call follows that name back to this entry.
  seatedChecks[name] = seated;
  (*row)["status"] = "seated";
  (*row)["checkTechnicalName"] = name;
  (*row)["checkHumanName"] = seated.value("checkHumanName", Json());
  // The table follows the check only if the check names one; otherwise the reserved table stays.
  if (seated.contains("tableId")) (*row)["tableId"] = seated["tableId"];
  recordOperation(cloudPrefix, "SEAT_RESERVATION", before, *row, body);
  return jsonAnswer(Json{{"statusCode", 200}, {"check", std::move(seated)}});
}

HttpAnswer ReservationBook::historyAnswer(const std::string& cloudPrefix, const QUrlQuery& query) {
  const std::string id = query.queryItemValue(QStringLiteral("reservationId")).toStdString();
  if (id.empty()) return refusal(400, "Не указано бронирование.");
  // Separates an unknown reservation, answered 404, from a known one with no entries, answered
  // with an empty array.
  if (!find(cloudPrefix, id)) return refusal(404, "Бронирование не найдено.");
  Json operations = Json::array();
  const std::vector<Json> log = history(cloudPrefix, id);
  for (auto it = log.rbegin(); it != log.rend(); ++it) operations.push_back(*it);  // newest first
  return jsonAnswer(Json{{"statusCode", 200}, {"reservationOperations", std::move(operations)}});
}

// The handlers keep a bare pointer to this book, so it must outlive their use by the server. The
// authorized function is called without a test and has to be set.
void ReservationBook::installCloudRoutes(HttpStandIn& http, std::function<bool(const HttpRequest&)> authorized) {
  auto prefixOf = [](const HttpRequest& r) {
    // A request that names no target cloud works on the cloud called demo.
    const std::string prefix = r.query.queryItemValue(QStringLiteral("targetCloudPrefix")).toStdString();
    return prefix.empty() ? std::string("demo") : prefix;
  };
  using Call = HttpAnswer (ReservationBook::*)(const std::string&, const QByteArray&);
  using Read = HttpAnswer (ReservationBook::*)(const std::string&, const QUrlQuery&);
  // The two wrappers differ only in what they pass on, the body for writes or the query for reads.
  // The authorization test sits in them, so a call is not entered before it passes.
  auto body = [this, authorized, prefixOf](Call call) {
    return [this, authorized, prefixOf, call](const HttpRequest& r) {
      if (!authorized(r)) return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
      return (this->*call)(prefixOf(r), r.body);
    };
  };
  auto read = [this, authorized, prefixOf](Read call) {
    return [this, authorized, prefixOf, call](const HttpRequest& r) {
      if (!authorized(r)) return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
      return (this->*call)(prefixOf(r), r.query);
    };
  };
  http.on("GET", QStringLiteral("/reservation"), HttpHandler(read(&ReservationBook::list)));
  http.on("POST", QStringLiteral("/reservation"), HttpHandler(body(&ReservationBook::create)));
  http.on("PUT", QStringLiteral("/reservation"), HttpHandler(body(&ReservationBook::update)));
  http.on("PUT", QStringLiteral("/reservationStatus"), HttpHandler(body(&ReservationBook::changeStatus)));
  http.on("PUT", QStringLiteral("/reservationPreorder"), HttpHandler(body(&ReservationBook::updatePreorder)));
  http.on("GET", QStringLiteral("/reservationById"), HttpHandler(read(&ReservationBook::byId)));
  http.on("POST", QStringLiteral("/reservationSeat"), HttpHandler(body(&ReservationBook::seat)));
  http.on("GET", QStringLiteral("/reservationHistory"), HttpHandler(read(&ReservationBook::historyAnswer)));
}

// Builds one kind of bad answer for a test to script. Only the two refusals use the status
// argument.
HttpAnswer ReservationBook::failure(Failure kind, int status, const char* message) {
  switch (kind) {
    case Failure::refusalWithMessage:
      return jsonAnswer(Json{{"statusCode", status}, {"message", message}}, status);
    case Failure::refusalWithoutMessage:
      return jsonAnswer(Json{{"statusCode", status}}, status);
    case Failure::statusCodeNot200:
      // The HTTP status stays 200 while the body says 500, which catches a client that looks at
      // the HTTP status alone.
      return jsonAnswer(Json{{"statusCode", 500}, {"message", message}});
    case Failure::notJson:
      return HttpAnswer::text("<html><body>Bad gateway</body></html>");
    case Failure::silence: {
      HttpAnswer silent;
      silent.neverAnswer = true;
      return silent;
    }
  }
  return {};
}

namespace {

// Sorts operations into those that carry a whole reservation and those about a check.
// CREATE_RESERVATION is known by its ending; names with the word in the middle, such as
// CHANGE_RESERVATION_STATUS, have to be listed. A new one of that form must be added here or it is
// handled as a check operation.
bool isReservationOperation(const std::string& type) {
  static const std::set<std::string> others = {"CHANGE_RESERVATION_STATUS",   "PRINT_RESERVATION_PREORDER",
                                               "PRINT_RESERVATION_PRECHECK",  "UPDATE_RESERVATION_PREORDER",
                                               "CREATE_RESERVATION_PREPAYMENT", "UPDATE_RESERVATION_PREPAYMENT"};
  const std::string suffix = "_RESERVATION";
  return (type.size() > suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0) ||
         others.count(type) > 0;
}

// The check's operation number an operation carries: the operation's, else its check's, else 0.
Json checkOperationNumberOf(const Json& operation, const Json& check) {
  // A field that is present but not a number is passed over, so null on the operation still lets
  // the check's own number be used.
  for (const Json* from : {&operation, &check}) {
    const auto it = from->find("checkOperationNumber");
    if (it != from->end() && it->is_number()) return *it;
  }
  return 0;
}

// A prepayment's money is in: its status, or every method's result confirmed (as the record reads it).
bool prepaymentConfirmed(const Json& prepayment) {
  if (textOf(prepayment, "status") == "confirmed") return true;
  const Json methods = prepayment.value("paymentMethodsCents", Json());
  const Json results = prepayment.value("paymentResults", Json());
  // No methods at all means not confirmed; without this test the loop below would have nothing to
  // reject and would answer yes.
  if (!methods.is_object() || methods.empty() || !results.is_object()) return false;
  // A method whose result is missing reads as an empty status and so blocks the confirmation like
  // a failed one.
  for (const auto& item : methods.items())
    if (textOf(results.value(item.key(), Json()), "status") != "confirmed") return false;
  return true;
}

}  // namespace

// While lag is set, operations wait in arrival order and the records stay as they were, as with a
// server that is behind.
void ReservationBook::receiveOperation(const Json& operation) {
  if (lag) {
    heldOperations.push_back(operation);
    return;
  }
  applyOperation(operation);
}

void ReservationBook::applyHeldOperations() {
  std::vector<Json> held;
  // The list is emptied before anything is applied, so a second call does not apply the same
  // operations again.
  held.swap(heldOperations);
  for (const Json& operation : held) applyOperation(operation);
}

// Takes one of two paths by type. A reservation operation brings the complete resulting record,
// which replaces the stored one. Anything else is searched for a check, and the reservations tied
// to it are adjusted. Input lacking the needed fields is ignored without an answer.
void ReservationBook::applyOperation(const Json& operation) {
  if (!operation.is_object()) return;
  const std::string type = textOf(operation, "type");
  const std::string name = textOf(operation, "operationTechnicalName");
  const Json data = operation.value("operationData", Json());
  if (isReservationOperation(type)) {
    const Json result = data.is_object() ? data.value("resultReservation", Json()) : Json();
    if (!result.is_object() || !hasText(result, "_id") || !hasText(result, "organizationId")) return;
    const std::string prefix = hasText(data, "cloudPrefix") ? textOf(data, "cloudPrefix") : textOf(result, "cloudPrefix");
    const std::string id = textOf(result, "_id");
    Json* stored = find(prefix, id);
    // Copied now because put overwrites or moves the record that the pointer refers to.
    const Json before = stored ? *stored : Json();
    Json record = result;
    record.erase("_pendingOperations");
    record["cloudPrefix"] = prefix;
    // Joins what the stored record has already seen with what the terminal reports, then adds this
    // operation. Stored a, b with a result listing b, c and the operation d gives a, b, c, d.
    // Replacing the list instead would forget operations from other terminals.
    Json applied = stored && stored->contains("appliedOperations") && (*stored)["appliedOperations"].is_array()
                       ? (*stored)["appliedOperations"]
                       : Json::array();
    if (result.contains("appliedOperations") && result["appliedOperations"].is_array())
      for (const Json& n : result["appliedOperations"])
        if (std::find(applied.begin(), applied.end(), n) == applied.end()) applied.push_back(n);
    if (std::find(applied.begin(), applied.end(), Json(name)) == applied.end()) applied.push_back(name);
    record["appliedOperations"] = std::move(applied);
    // The server numbers reservations; a terminal's record has none until it comes back.
    if (record.value("reservationNumber", Json()).is_null()) {
      // A number already given out is kept, so a terminal that still sends null cannot cause a
      // renumbering. Only a record without one takes the next free number of its venue.
      record["reservationNumber"] = stored && !stored->value("reservationNumber", Json()).is_null()
                                        ? (*stored)["reservationNumber"]
                                        : Json(nextNumber(prefix, textOf(result, "organizationId")));
    }
    // What only the server writes stays with its record.
    if (stored) {
      // Copied only where the incoming record lacks the key. Losing them would break the return of
      // a deleted check and the test for outdated check operations.
      for (const char* key : {"previousCheckTechnicalName", "lastCheckOperationNumber"})
        if (stored->contains(key) && !record.contains(key)) record[key] = (*stored)[key];
    }
    if (type == "SEAT_RESERVATION" && data.contains("check") && data["check"].is_object()) {
      seatedChecks[textOf(data["check"], "checkTechnicalName")] = data["check"];
      // The number stamped for an earlier check says nothing of the one seated now.
      record["lastCheckOperationNumber"] = checkOperationNumberOf(operation, data["check"]);
    }
    // The stored pointer is not used past this call; the history takes the new state from the
    // returned reference.
    const Json& after = put(std::move(record), prefix);
    recordOperation(prefix, type, before, after, data);
    return;
  }
  // A check operation: the reservation linked to its check follows the check.
  const Json check = type == "CREATE_NEW_CHECK" ? data : (data.is_object() ? data.value("check", Json()) : Json());
  if (!check.is_object()) return;
  const std::string checkName = textOf(check, "checkTechnicalName");
  if (checkName.empty()) return;
  const std::string prefix = textOf(check, "cloudPrefix");
  const Json number = checkOperationNumberOf(operation, check);
  // All records are visited, since the check may be tied to one by the current link, by the link
  // before a deletion or by its reservationId. A check without a cloud prefix is tried against all
  // clouds.
  for (auto& [scope, list] : _records) {
    if (!prefix.empty() && scope.first != prefix) continue;
    for (Json& record : list) {
      // Taken before both steps, so an entry written for a status event also shows the prepayments
      // used by the same operation.
      const Json before = record;
      const bool used = applyCheckPrepayments(record, check);
      const char* event = followCheck(record, check, number);
      if (event) recordOperation(scope.first, event, before, record, Json::object());
      // Keeps the newest copy of the check for a repeated seat call, including when only its
      // content changed. Prepayment use on its own updates the record but writes no history entry.
      if (event || used || textOf(record, "checkTechnicalName") == checkName) seatedChecks[checkName] = check;
    }
  }
}

// Carries the state of a check over to the reservation and returns the event for the history. Null
// does not mean untouched: an ordinary edit of an open check refreshes the name and the number
// stamp without an event.
const char* ReservationBook::followCheck(Json& record, const Json& check, const Json& number) {
  const std::string checkName = textOf(check, "checkTechnicalName");
  const std::string status = textOf(record, "status");
  const bool current = textOf(record, "checkTechnicalName") == checkName;
  // A reservation whose check was deleted follows that check again when it comes back.
  const bool previous = !hasText(record, "checkTechnicalName") && status == "confirmed" &&
                        textOf(record, "previousCheckTechnicalName") == checkName;
  if (!current && !previous) return nullptr;
  // A check moved off this reservation is no longer its.
  if (hasText(check, "reservationId") && textOf(check, "reservationId") != textOf(record, "_id")) return nullptr;
  // An operation older than what the record already reflects changes nothing, but a deletion is final.
  const Json stamped = record.value("lastCheckOperationNumber", Json(0));
  // Equal numbers are not older. With 7 stamped, an operation numbered 6 is skipped and another 7
  // is applied. An operation without a number counts as 0, so it is outdated once any positive
  // number is stamped.
  const bool older = number.is_number() && stamped.is_number() && number.get<double>() < stamped.get<double>();
  const char* event = nullptr;
  if (check.value("deleted", Json(false)) == Json(true)) {
    // Deleting a check that is only remembered as the previous one has nothing left to undo.
    if (!current) return nullptr;
    record["status"] = "confirmed";
    // Remembering the name is what lets the same check be linked again if a later operation brings
    // it back undeleted.
    record["previousCheckTechnicalName"] = checkName;
    record["checkTechnicalName"] = nullptr;
    record["checkHumanName"] = nullptr;
    event = "RESERVATION_CHECK_DELETED";
  } else if (!older && (status == "seated" || status == "completed" || previous)) {
    const bool closed = !check.value("closedDateTime", Json()).is_null();
    // A restored check reports the restoration even if it comes back closed; the status below
    // still becomes completed in that case.
    if (previous) event = "RESERVATION_CHECK_RESTORED";
    else if (closed && status != "completed") event = "RESERVATION_CHECK_COMPLETED";
    // Works in both directions: a completed reservation whose check is open again returns to
    // seated, with no event of its own.
    record["status"] = closed ? "completed" : "seated";
    record["checkTechnicalName"] = checkName;
    record["checkHumanName"] = check.value("checkHumanName", Json());
  } else {
    return nullptr;
  }
  // A late deletion takes effect but must not lower the stamp, or operations already outdated
  // would be accepted again.
  if (!older) record["lastCheckOperationNumber"] = number;
  return event;
}

// Books the prepayment money a check uses onto its reservation and tells whether anything changed.
// The check must name this reservation, and a reservation linked to a different check is left
// alone.
bool ReservationBook::applyCheckPrepayments(Json& record, const Json& check) {
  const std::string checkName = textOf(check, "checkTechnicalName");
  if (textOf(check, "reservationId") != textOf(record, "_id") || textOf(record, "_id").empty()) return false;
  if (hasText(record, "checkTechnicalName") && textOf(record, "checkTechnicalName") != checkName) return false;
  const auto prepayments = record.find("prepayments");
  if (prepayments == record.end() || !prepayments->is_array()) return false;
  const Json groups = check.value("fiscalGroups", Json());
  // The changes are made on a copy, so a refusal halfway through drops those already made to
  // earlier prepayments too.
  Json changed = *prepayments;
  bool used = false;
  for (Json& p : changed) {
    if (!p.is_object()) continue;
    const std::string name = textOf(p, "prepaymentTechnicalName");
    long long sum = 0;
    if (groups.is_array())
      for (const Json& g : groups) {
        // A fiscal group can use a prepayment only when both business unit fields agree. Two
        // missing values read as empty text and agree as well.
        if (!g.is_object() || textOf(g, "businessUnitId") != textOf(p, "businessUnitId") ||
            textOf(g, "businessUnitInn") != textOf(p, "businessUnitInn")) {
          continue;
        }
        const Json taken = g.value("reservationPrepayments", Json());
        if (!taken.is_object()) continue;
        const auto cents = taken.find(name);
        // One prepayment can be spread over several groups of the check, so their shares are added
        // up.
        if (cents != taken.end() && cents->is_number_integer()) sum += cents->get<long long>();
      }
    const Json checks = p.value("appliedChecks", Json());
    const long long before = checks.is_object() && checks.value(checkName, Json()).is_number_integer()
                                 ? checks[checkName].get<long long>()
                                 : 0;
    // The sum is the check's total so far, not an increment. With 3000 booked earlier and 5000
    // now, 2000 is added; the same check arriving again adds nothing, and a smaller sum does not
    // give money back.
    if (!prepaymentConfirmed(p) || sum <= before) continue;
    const long long applied = p.value("appliedCents", Json(0)).is_number_integer() ? p["appliedCents"].get<long long>() : 0;
    const long long refunded =
        p.value("refundedCents", Json(0)).is_number_integer() ? p["refundedCents"].get<long long>() : 0;
    // Money used and money refunded share one limit. For an amount of 10000 with 3000 applied,
    // 6000 refunded and 2000 more wanted, the total of 11000 is over it and the whole check is
    // turned down.
    const long long amount = p.value("amountCents", Json(0)).is_number_integer() ? p["amountCents"].get<long long>() : 0;
    // A use beyond the prepayment is refused whole: the record stays as it was.
    if (applied + (sum - before) + refunded > amount) return false;
    p["appliedCents"] = applied + (sum - before);
    Json grown = checks.is_object() ? checks : Json::object();
    // Holds the check's full sum, which the next operation for this check subtracts to find what
    // is new.
    grown[checkName] = sum;
    p["appliedChecks"] = std::move(grown);
    used = true;
  }
  if (used) *prepayments = std::move(changed);
  return used;
}

// Hands out the records of one venue in stored order, finished ones included, with the same offset
// cursor as list. A venue not seen before gives an empty page and no error.
HttpAnswer ReservationBook::syncPage(const QUrlQuery& q) {
  const std::string prefix = q.queryItemValue(QStringLiteral("cloudPrefix")).toStdString();
  const std::string organization = q.queryItemValue(QStringLiteral("organizationId")).toStdString();
  if (prefix.empty() || organization.empty()) return refusal(400, "Не указано заведение.");
  // The switch is looked at after the venue check, so a request without a venue is refused even
  // while syncing is off.
  if (doNotSyncAtAll) {
    return jsonAnswer(Json{{"statusCode", 200}, {"doNotSyncAtAll", true}, {"reservations", Json::array()},
                           {"nextCursor", nullptr}});
  }
  bool ok = true;
  const QString cursorText = q.queryItemValue(QStringLiteral("cursor"));
  const long long from = cursorText.isEmpty() ? 0 : cursorText.toLongLong(&ok);
  if (!ok || from < 0) return refusal(400, "Некорректный курсор.");
  const std::vector<Json>& list = records(prefix, organization);
  const long long size = std::max(1, syncPageSize);
  Json page = Json::array();
  for (long long i = from; i < (long long)list.size() && i < from + size; ++i) {
    // The missing fields are filled in on a copy, so reading a page does not alter the book.
    Json record = list[size_t(i)];
    if (!record.contains("cloudPrefix")) record["cloudPrefix"] = prefix;
    if (!record.contains("appliedOperations")) record["appliedOperations"] = Json::array();
    page.push_back(std::move(record));
  }
  const bool more = from + size < (long long)list.size();
  return jsonAnswer(Json{{"statusCode", 200},
                         {"doNotSyncAtAll", false},
                         {"reservations", std::move(page)},
                         {"nextCursor", more ? Json(std::to_string(from + size)) : Json(nullptr)}});
}

void ReservationBook::installSyncRoute(HttpStandIn& http, std::function<bool(const HttpRequest&)> authorized) {
  http.on("GET", QStringLiteral("/reservationsSync"), HttpHandler([this, authorized](const HttpRequest& r) {
            // Unlike the cloud routes, an unset authorized function is allowed here and lets the
            // request through.
            if (authorized && !authorized(r)) return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
            return syncPage(r.query);
          }));
}

// Builds four sample reservations around the given clock, so the venue's current day has something
// due, something later, a draft and an order. It only returns the rows.
Json ReservationBook::demoVenueToday(const std::string& cloudPrefix, const std::string& organizationId,
                                     const std::string& organizationName, const QDateTime& clockNow) {
  const QTimeZone zone("Europe/Moscow");
  const QDateTime now = clockNow.toTimeZone(zone);
  const QDateTime midnight(now.date(), QTime(0, 0), zone);
  auto at = [](const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs).toStdString(); };
  // A null table makes the row an order, without table or hall. Otherwise the table's number is
  // what follows the 11 characters of "demo-table-", so "demo-table-2" gives "2".
  auto row = [&](const char* id, const char* number, const char* status, const QDateTime& start,
                 std::optional<QDateTime> end, const char* tableId, const char* guest, int guests) {
    return Json{{"_id", id}, {"type", tableId ? "reservation" : "order"}, {"reservationNumber", number},
                {"cloudPrefix", cloudPrefix}, {"organizationId", organizationId},
                {"organizationName", organizationName}, {"timezone", "Europe/Moscow"},
                {"startDateTime", at(start)}, {"endDateTime", end ? Json(at(*end)) : Json(nullptr)},
                {"guestName", guest}, {"guestPhone", "+79990001122"}, {"guestCount", guests},
                {"tableId", tableId ? Json(tableId) : Json(nullptr)},
                // "demo-table-N" is table "N" of the main hall.
                {"tableName", tableId ? Json(std::string(tableId).substr(11)) : Json(nullptr)},
                {"hallName", tableId ? Json("Основной зал") : Json(nullptr)}, {"status", status},
                {"checkTechnicalName", nullptr}, {"comments", nullptr}, {"preorder", nullptr},
                {"appliedOperations", Json::array()}};
  };
  // Every row starts within the venue's day (a start past midnight is tomorrow's): the due one and the order
  // have started, the confirmed and the draft are still to come, late in the evening the gaps shrink.
  const QDateTime nextMidnight(now.date().addDays(1), QTime(0, 0), zone);
  // Ten minutes ago, but not before midnight: at 00:05 the row starts at 00:00 and not on the day
  // before.
  const QDateTime dueStart = std::max(now.addSecs(-600), midnight);
  // Normally 22:00. Once that is near or past, it is a minute from now, or a third of the time
  // left if that is shorter: at 23:59:30 the 30 seconds left give 23:59:40.
  const QDateTime lateStart =
      std::max(midnight.addSecs(22 * 3600), now.addSecs(std::min<qint64>(60, now.secsTo(nextMidnight) / 3)));
  // Half an hour later, or half of what remains: continuing from 23:59:40 the draft starts at
  // 23:59:50, still before midnight. At 15:00 the two starts are simply 22:00 and 22:30.
  const QDateTime draftStart = lateStart.addSecs(std::min<qint64>(1800, lateStart.secsTo(nextMidnight) / 2));
  // The due one ends before the draft starts, so the draft can join table 1's check at any hour of the day.
  const QDateTime dueEnd =
      std::min(now.addSecs(3600), draftStart.addSecs(-std::min<qint64>(60, now.secsTo(draftStart) / 2)));
  const QDateTime orderStart = std::max(now.addSecs(-300), midnight);
  // Only the starts are kept within the day; the end of the two later rows, 90 minutes after the
  // first of them starts, may pass midnight. The order has no end at all.
  return Json::array({row("demo-res-due", "101", "confirmed", dueStart, dueEnd, "demo-table-1", "Пётр", 4),
                      row("demo-res-confirmed", "102", "confirmed", lateStart, lateStart.addSecs(5400), "demo-table-2",
                          "Светлана", 2),
                      row("demo-res-draft", "103", "draft", draftStart, lateStart.addSecs(5400), "demo-table-3",
                          "Алексей", 3),
                      row("demo-res-order", "104", "confirmed", orderStart, std::nullopt, nullptr, "Ирина", 1)});
}

}  // namespace zelmora::standin
