// POST /shiftInformation and the latest closed shifts of the cloud stand-in.

#include "cloud/shift_report_endpoints.h"

#include "cloud/reservation_endpoints.h"
#include "cloud/shift_endpoints.h"

#include "common/stand_in_data.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace zelmora::standin {

namespace {

using Json = CloudShiftReports::Json;

// A value that is no object, a missing key and a value that is no string all give an empty text,
// so callers need only one test for "not there".
std::string shiftReportText(const Json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A shift date text ("yyyy-MM-dd HH:mm:ss.zzz", UTC without a zone letter).
std::optional<QDateTime> shiftReportInstant(std::string text) {
  // This check also keeps back() below from being called on an empty string.
  if (text.empty()) return std::nullopt;
  for (char& c : text)
    if (c == ' ') c = 'T';
  // Marks the text as UTC, since Qt would otherwise read it as local time: "18:30:00.000" becomes
  // "18:30:00.000Z".
  if (text.back() != 'Z') text += 'Z';
  const QDateTime at = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return at;
}

// A check can be split into fiscal groups of different shifts. One group of this shift is enough,
// and the check then counts as a whole.
bool checkOfShiftReport(const Json& check, const std::string& shift) {
  const auto groups = check.find("fiscalGroups");
  if (groups == check.end() || !groups->is_array()) return false;
  for (const Json& group : *groups)
    if (shiftReportText(group, "shiftTechnicalName") == shift) return true;
  return false;
}

// `paymentResults` is an object keyed by tender, so its values are searched and the keys ignored.
// Used for prepayments and their refunds alike, as both carry this field.
bool resultsOfShiftReport(const Json& operation, const std::string& shift) {
  const auto results = operation.find("paymentResults");
  if (results == operation.end() || !results->is_object()) return false;
  for (const auto& [tender, result] : results->items())
    if (shiftReportText(result, "shiftTechnicalName") == shift) return true;
  return false;
}

// Looks at each prepayment's own results and then at those of its refunds. A reservation prepaid
// in one shift and refunded in another therefore belongs to the reports of both.
bool reservationOfShiftReport(const Json& reservation, const std::string& shift) {
  const auto prepayments = reservation.find("prepayments");
  if (prepayments == reservation.end() || !prepayments->is_array()) return false;
  for (const Json& prepayment : *prepayments) {
    if (resultsOfShiftReport(prepayment, shift)) return true;
    const auto refunds = prepayment.find("refunds");
    // A prepayment without refunds only ends its own turn; a later one may still match.
    if (refunds == prepayment.end() || !refunds->is_array()) continue;
    for (const Json& refund : *refunds)
      if (resultsOfShiftReport(refund, shift)) return true;
  }
  return false;
}

void installCloudShiftReportEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  auto store = std::make_shared<CloudShiftReports>();
  standInDataSlot<CloudShiftReports>(mobileApi) = store;
  CloudStandIn* api = &mobileApi;
  mobileApi.route("POST", QStringLiteral("/shiftInformation"), [store, api](const HttpRequest& r) {
    if (!r.header("Authorization").startsWith("Bearer ")) {
      return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
    }
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    // Kept before the body is checked, so requests answered with 400 or 404 are recorded as well.
    store->informationRequests.push_back(body);
    const std::string name = shiftReportText(body, "shiftTechnicalName");
    // Also catches a body that is not JSON or no object, because shiftReportText gives an empty
    // name for it. Below this line `body` is known to be an object.
    if (name.empty()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    const Json* shift = nullptr;
    // The search runs to the end, so of several shifts with the same name the last one is used.
    // The pointer refers into the stored list and is only used within this request.
    for (const Json& s : cloudShifts(*api).shifts)
      if (shiftReportText(s, "shiftTechnicalName") == name) shift = &s;
    if (!shift) return jsonAnswer(Json{{"statusCode", 404}, {"error", "NOT_FOUND"}}, 404);
    // The shift goes out whole, and the totals listed below are repeated beside it. A total the
    // shift does not have is left out, not sent as 0.
    Json reply = {{"statusCode", 200}, {"shift", *shift}};
    // The shift's current totals, as the finances tab's card reads them.
    for (const char* key : {"totalCheckSum", "totalCashPlan", "totalAppliedCertificate", "nonFiscalRevenue", "totalPrepayments",
                            "totalPrepaymentRefunds", "totalAppliedPrepayment", "totalTransactionsIn", "totalTransactionsOut",
                            "income"})
      if (const auto it = shift->find(key); it != shift->end()) reply[key] = *it;
    const auto include = body.find("includeReportData");
    // Only the JSON value true counts; "true" as a text or 1 does not. Without it the reply has no
    // `checks` or `reservations` at all, while with it they are present even when empty.
    if (include != body.end() && include->is_boolean() && include->get<bool>()) {
      Json checks = Json::array();
      for (const Json& check : store->checks)
        if (checkOfShiftReport(check, name)) checks.push_back(check);
      Json reservations = Json::array();
      for (const Json& reservation : cloudReservations(*api).allRecords())
        if (reservationOfShiftReport(reservation, name)) reservations.push_back(reservation);
      reply["checks"] = std::move(checks);
      reply["reservations"] = std::move(reservations);
    }
    return jsonAnswer(reply);
  });
}

const EndpointRegistration cloudShiftReportsRegistration("shiftReports", &installCloudShiftReportEndpoints);

}  // namespace

// Keeps the shift closed last for each combination of cloud prefix, organization and business
// unit. With unit A closed at 10:00, B at 11:00 and A again at 12:00, the answer is A's 12:00
// shift, then B's.
HttpAnswer latestClosedShiftsAnswer(const std::vector<Json>& shifts) {
  using Unit = std::tuple<std::string, std::string, std::string>;
  // Points at the elements of `shifts`, which stays unchanged while the list is built, so no
  // record is copied before the answer.
  std::map<Unit, std::pair<QDateTime, const Json*>> latest;
  // The map sorts by unit, so the order in which units first appear is kept separately and used
  // for the answer.
  std::vector<Unit> order;
  for (const Json& shift : shifts) {
    const auto closed = shiftReportInstant(shiftReportText(shift, "closedDateTime"));
    // Open shifts, and those whose closing time cannot be read, take no part.
    if (!closed) continue;
    // A missing field counts as an empty text, so shifts lacking the same field fall into one
    // unit.
    const Unit unit{shiftReportText(shift, "cloudPrefix"), shiftReportText(shift, "organizationId"),
                    shiftReportText(shift, "businessUnitId")};
    auto it = latest.find(unit);
    if (it == latest.end()) {
      latest.emplace(unit, std::make_pair(*closed, &shift));
      order.push_back(unit);
    } else if (it->second.first < *closed) {
      // Only a later closing replaces the entry; with equal times the earlier one in the list
      // stays. The unit keeps its place in `order`.
      it->second = {*closed, &shift};
    }
  }
  Json list = Json::array();
  for (const Unit& unit : order) list.push_back(*latest[unit].second);
  return jsonAnswer(Json{{"statusCode", 200}, {"shifts", std::move(list)}});
}

CloudShiftReports& cloudShiftReports(CloudStandIn& mobileApi) {
  return standInData<CloudShiftReports>(mobileApi);
}

}  // namespace zelmora::standin
