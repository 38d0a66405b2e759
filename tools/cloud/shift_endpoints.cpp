// The cloud's cash-shift endpoints: /shift (numbers and date ranges),
// /shiftFallback, /transaction, /transactionFallback, /transactionCategory and
// the checklist gates of shift opening and closing.

#include "cloud/shift_endpoints.h"

#include "cloud/demo_venue.h"
#include "cloud/shift_report_endpoints.h"

#include "common/stand_in_data.h"

#include <QDateTime>
#include <QTimeZone>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zelmora::standin {

namespace {

using Json = CloudShifts::Json;

// Anything but a string gives an empty text, which shiftInstantOf turns into "no instant". A
// missing or null date therefore needs no check of its own.
QString cloudShiftText(const Json& v) {
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

HttpAnswer shiftsUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }
bool shiftBearer(const HttpRequest& r) { return r.header("Authorization").startsWith("Bearer "); }

// A date text of a request or a record: "yyyy-MM-dd HH:mm:ss.zzz" (or with
// "T"), local time unless it ends in "Z" or `utc` says so.
std::optional<QDateTime> shiftInstantOf(QString text, bool utc) {
  if (text.isEmpty()) return std::nullopt;
  text.replace(u' ', u'T');
  // Without a zone letter Qt reads the text as local time. With `utc`, "09:00:00.000" is read as
  // "09:00:00.000Z"; a text that already ends in "Z" is left alone.
  if (utc && !text.endsWith(u'Z')) text += u'Z';
  const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return at;
}

// Both ends are inclusive, and an end that is missing or could not be read leaves that side open.
// A record without a readable date is never in range, even when neither end is given.
bool shiftWithinRange(const std::optional<QDateTime>& at, const std::optional<QDateTime>& begin,
            const std::optional<QDateTime>& end) {
  if (!at) return false;
  if (begin && *at < *begin) return false;
  if (end && *at > *end) return false;
  return true;
}

// Answers three kinds of question, tried in this order: the latest closed shifts, the numbers of
// named shifts, and otherwise the shifts started within a date range.
HttpAnswer shiftListAnswer(CloudShifts& store, const HttpRequest& r) {
  const QUrlQuery& q = r.query;
  if (q.queryItemValue(QStringLiteral("latestClosed")) == u"true") return latestClosedShiftsAnswer(store.shifts);
  if (q.queryItemValue(QStringLiteral("numbersOnly")) == u"true") {
    // Counted before this request is stored, so the first one is 1. With `failNumbersRequestsFrom`
    // at 3, two requests are answered and the third and later ones fail.
    const int ordinal = int(store.numberRequests.size()) + 1;
    const Json names =
        Json::parse(q.queryItemValue(QStringLiteral("shiftTechnicalNames"), QUrl::FullyDecoded).toStdString(), nullptr,
                    false);
    std::vector<std::string> asked;
    if (names.is_array()) {
      for (const Json& n : names) {
        if (n.is_string()) asked.push_back(n.get<std::string>());
      }
    }
    // Recorded before the failure and the format check, so failed requests count towards the
    // ordinal too. A parameter that is not an array is recorded as an empty list.
    store.numberRequests.push_back(asked);
    // Fails before the loop below, so a failed request issues no numbers and a retry gets the ones
    // it would have had.
    if (store.failNumbersRequestsFrom > 0 && ordinal >= store.failNumbersRequestsFrom) return jsonAnswer(Json{{"error", "INTERNAL"}}, 500);
    if (!names.is_array()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    Json list = Json::array();
    for (const std::string& name : asked) {
      // A number once issued stays with its name. From `nextNumber` 1, asking for a, b, a answers
      // 1, 2, 1 and leaves `nextNumber` at 3. With `issueNumbers` off, an unknown name is left out
      // of the answer.
      auto it = store.numbers.find(name);
      if (it == store.numbers.end() && store.issueNumbers) it = store.numbers.emplace(name, store.nextNumber++).first;
      if (it != store.numbers.end()) list.push_back(Json{{"shiftTechnicalName", name}, {"shiftNumber", it->second}});
    }
    return jsonAnswer(Json{{"statusCode", 200}, {"shiftNumbers", std::move(list)}});
  }
  const auto begin = shiftInstantOf(q.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded), false);
  const auto end = shiftInstantOf(q.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded), false);
  Json list = Json::array();
  for (const Json& shift : store.shifts) {
    // The record's time is read as UTC and the request's bounds as local time unless they end in
    // "Z". QDateTime compares the instants, so the two kinds can be mixed.
    if (shiftWithinRange(shiftInstantOf(cloudShiftText(shift.value("startedDateTime", Json())), true), begin, end)) {
      list.push_back(shift);
    }
  }
  return jsonAnswer(Json{{"statusCode", 200}, {"shifts", std::move(list)}});
}

void installCloudShiftEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  // The routes and the slot share this one object, so what a test changes through cloudShifts()
  // shows in the next answer.
  auto store = std::make_shared<CloudShifts>();
  for (const Json& row : demo::rows("transactionCategories")) store->categories.push_back(row);
  standInDataSlot<CloudShifts>(mobileApi) = store;

  mobileApi.route("GET", QStringLiteral("/shift"), [store](const HttpRequest& r) {
    if (!shiftBearer(r)) return shiftsUnauthorized();
    return shiftListAnswer(*store, r);
  });

  mobileApi.route("GET", QStringLiteral("/shiftFallback"), [store](const HttpRequest& r) {
    if (!shiftBearer(r)) return shiftsUnauthorized();
    Json list = Json::array();
    for (const Json& shift : store->shifts) {
      // contains() has to come first: reading a missing key with [] on a const JSON object is not
      // allowed. A shift counts as open when the key is missing or null.
      if (!shift.contains("closedDateTime") || shift["closedDateTime"].is_null()) list.push_back(shift);
    }
    return jsonAnswer(Json{{"statusCode", 200}, {"shifts", std::move(list)}});
  });

  mobileApi.route("POST", QStringLiteral("/transaction"), [store](const HttpRequest& r) {
    if (!shiftBearer(r)) return shiftsUnauthorized();
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    // Here the bounds come in the JSON body. They and `createdDateTime` are read as local time
    // unless marked "Z", unlike the `startedDateTime` of shifts, which is taken as UTC.
    const auto begin = shiftInstantOf(cloudShiftText(body.value("startDate", Json())), false);
    const auto end = shiftInstantOf(cloudShiftText(body.value("endDate", Json())), false);
    Json list = Json::array();
    for (const Json& t : store->transactions) {
      if (shiftWithinRange(shiftInstantOf(cloudShiftText(t.value("createdDateTime", Json())), false), begin, end)) list.push_back(t);
    }
    return jsonAnswer(Json{{"statusCode", 200}, {"transactions", std::move(list)}});
  });

  mobileApi.route("POST", QStringLiteral("/transactionFallback"), [store](const HttpRequest& r) {
    if (!shiftBearer(r)) return shiftsUnauthorized();
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    // An empty array passes and gives an empty list; a missing or differently typed one answers
    // 400.
    if (!body.is_object() || !body.contains("shiftTechnicalNames") || !body["shiftTechnicalNames"].is_array()) {
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    }
    // A set, so a name sent twice does not list its transactions twice. The answer keeps the order
    // of the store, not that of the names.
    std::set<std::string> names;
    for (const Json& n : body["shiftTechnicalNames"]) {
      if (n.is_string()) names.insert(n.get<std::string>());
    }
    Json list = Json::array();
    for (const Json& t : store->transactions) {
      // A transaction without a shift name gives null here and is passed over.
      const Json name = t.value("shiftTechnicalName", Json());
      if (name.is_string() && names.count(name.get<std::string>())) list.push_back(t);
    }
    return jsonAnswer(Json{{"statusCode", 200}, {"transactions", std::move(list)}});
  });

  mobileApi.route("GET", QStringLiteral("/transactionCategory"), [store](const HttpRequest& r) {
    if (!shiftBearer(r)) return shiftsUnauthorized();
    Json list = Json::array();
    for (const Json& c : store->categories) list.push_back(c);
    return jsonAnswer(Json{{"statusCode", 200}, {"transactionCategories", std::move(list)}});
  });

  // Makes the handler for either gate; both differ only in the counter they report. The counter is
  // read at each request, so a test can change it between two calls. `organizationId` must be a
  // string but does not affect the amount.
  auto checklistGate = [store](bool opening) {
    return [store, opening](const HttpRequest& r) {
      if (!shiftBearer(r)) return shiftsUnauthorized();
      const Json body = Json::parse(r.body.toStdString(), nullptr, false);
      if (!body.is_object() || !body.contains("organizationId") || !body["organizationId"].is_string()) {
        return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
      }
      // The gate itself only reports: the status is 200 also when checklists are open, and the
      // caller has to look at the amount.
      const int open = opening ? store->openChecklistsBeforeOpening : store->openChecklistsBeforeClosing;
      return jsonAnswer(Json{{"statusCode", 200}, {"openChecklistsAmount", open}});
    };
  };
  mobileApi.route("POST", QStringLiteral("/openChecklistsBeforeShiftOpening"), checklistGate(true));
  mobileApi.route("POST", QStringLiteral("/openChecklistsBeforeShiftClosing"), checklistGate(false));
}

const EndpointRegistration cloudShiftsRegistration("shifts", &installCloudShiftEndpoints);

}  // namespace

CloudShifts& cloudShifts(CloudStandIn& mobileApi) {
  return standInData<CloudShifts>(mobileApi);
}

}  // namespace zelmora::standin
