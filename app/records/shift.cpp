/*
 * Converts a cash shift to and from its JSON form and builds the record for a shift being opened.
 * Dates pass through one pair of functions that drop the zone letter on writing and put it back on
 * reading, so both sides must agree that the text is UTC. The shift number is read leniently
 * through its text form, but only from the cloud or from a map carrying the cloud mark that toJson
 * writes.
 */
#include "records/shift.h"

#include "records/payment_method.h"
#include "records/record_json.h"
#include "utils/technical_name.h"

#include <cmath>
#include <stdexcept>

namespace zelmora::sales {

namespace {

// Both toJson and fromJson use this mark; if its text changed, numbers in maps already stored
// would no longer be read.
const QString cloudSource = QStringLiteral("cloud");

// An absent date is nullopt, but a text that is present and unreadable throws, naming the key, so
// a damaged date is not taken for a shift that has none.
std::optional<DateTime> shiftDate(const Json& o, std::string_view k) {
  const auto text = json::optString(o, k);
  if (!text) return std::nullopt;
  auto parsed = Shift::parseShiftDateText(*text);
  if (!parsed) throw JsonReadError("'" + std::string(k) + "' is not a shift date-time: " + u8(*text));
  return parsed;
}

Json shiftDateJson(const std::optional<DateTime>& v) { return v ? Json(u8(Shift::shiftDateText(*v))) : Json(nullptr); }

// An absent total counts as 0, unlike the optional sums such as closedCash, which stay unset.
Number totalOr0(const Json& o, std::string_view k) { return rj::optNumber(o, k).value_or(Number(0)); }

}  // namespace

QString Shift::shiftDateText(const DateTime& value) {
  // Conversion to UTC comes first, since the text will no longer tell the zone: 15:00 at three
  // hours ahead of UTC is written as 12:00.
  QString text = value.toUtc().toText();
  if (text.endsWith(u'Z')) text.chop(1);
  return text;
}

std::optional<DateTime> Shift::parseShiftDateText(const QString& text) {
  // A text that parses on its own as UTC carried a zone of its own.
  const auto bare = DateTime::tryParse(text);
  if (!bare || bare->isUtc()) return std::nullopt;
  // With the letter added, the parser takes the digits as UTC instead of local time: "2024-03-05
  // 12:00:00.000" is 12:00 UTC on any terminal.
  return DateTime::tryParse(text + u'Z');
}

std::optional<Number> Shift::numberThroughText(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (json::isNum(value)) {
    const Number n = Number::fromJson(value);
    // Infinity and NaN have no JSON number form, so they count as no number.
    if (!std::isfinite(n.toDouble())) return std::nullopt;
    return n;
  }
  // Text is trimmed, so " 7 " reads as 7. Other kinds go through their JSON text; true becomes
  // "true", parses as neither number form and ends as nullopt.
  const QString text = value.is_string() ? qs(value.get<std::string>()).trimmed() : qs(jsonText(value));
  bool ok = false;
  // The whole-number form is tried first so that "7" stays an integer. "7.0" fails here and
  // becomes the real 7.0 below, as do digits too large for 64 bits, which may lose precision.
  const qint64 whole = text.toLongLong(&ok);
  if (ok) return Number(whole);
  const double real = text.toDouble(&ok);
  if (ok && std::isfinite(real)) return Number(real);
  return std::nullopt;
}

std::shared_ptr<Shift> Shift::fromJson(const Json& json, const std::optional<QString>& id, bool fromCloud) {
  if (!json.is_object()) json::fail("shift", "a map");
  auto s = std::make_shared<Shift>();
  s->id = id;
  s->cloudPrefix = rj::reqText(json, "cloudPrefix");
  s->organizationId = rj::reqText(json, "organizationId");
  s->shiftTechnicalName = rj::reqText(json, "shiftTechnicalName");
  s->terminalId = rj::optText(json, "terminalId");
  s->businessUnitId = rj::optText(json, "businessUnitId");
  s->businessUnitName = rj::optText(json, "businessUnitName");
  s->businessUnitInn = rj::optText(json, "businessUnitInn");
  s->startedBy = rj::optText(json, "startedBy");
  s->startedByFiscalName = rj::optText(json, "startedByFiscalName");
  s->startedByInn = rj::optText(json, "startedByInn");
  s->closedBy = rj::optText(json, "closedBy");
  // For a map not from the cloud, {"shiftNumber": 7} leaves the number unset, while the same map
  // with "shiftNumberSource": "cloud" gives 7. An unreadable number is left unset too and does not
  // fail the shift.
  if (fromCloud || rj::optText(json, "shiftNumberSource") == cloudSource) {
    if (const Json* n = json::member(json, "shiftNumber")) s->shiftNumber = numberThroughText(*n);
  }
  s->startedCash = rj::optNumber(json, "startedCash");
  s->closedCash = rj::optNumber(json, "closedCash");
  s->closedCard = rj::optNumber(json, "closedCard");
  s->openCloseDifference = rj::optNumber(json, "openCloseDifference");
  s->totalGuests = rj::optNumber(json, "totalGuests");
  s->totalCheckSum = totalOr0(json, "totalCheckSum");
  s->totalCashPlan = totalOr0(json, "totalCashPlan");
  s->totalTransactionsIn = totalOr0(json, "totalTransactionsIn");
  s->totalTransactionsOut = totalOr0(json, "totalTransactionsOut");
  s->totalAppliedCertificate = totalOr0(json, "totalAppliedCertificate");
  s->nonFiscalRevenue = totalOr0(json, "nonFiscalRevenue");
  s->totalPrepayments = totalOr0(json, "totalPrepayments");
  s->totalPrepaymentRefunds = totalOr0(json, "totalPrepaymentRefunds");
  s->totalAppliedPrepayment = totalOr0(json, "totalAppliedPrepayment");
  // Without an income object the pointer stays null, which toJson writes as null; an empty object
  // gives an empty map instead. Code using a shift's income has to check the pointer.
  if (json::optObject(json, "income")) s->income = std::make_shared<IncomeMap>(rj::numberMap(json, "income"));
  s->startedDateTime = shiftDate(json, "startedDateTime");
  s->closedDateTime = shiftDate(json, "closedDateTime");
  return s;
}

Json Shift::toJson() const {
  rj::ObjectWriter w(31);
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("shiftNumber", rj::number(shiftNumber));
  // The mark depends only on a number being present. A number taken from an unmarked cloud map is
  // thus marked when written, and the next read from the store keeps it.
  w.put("shiftNumberSource", shiftNumber ? Json(u8(cloudSource)) : Json(nullptr));
  w.put("shiftTechnicalName", u8(shiftTechnicalName));
  w.put("terminalId", rj::text(terminalId));
  w.put("businessUnitId", rj::text(businessUnitId));
  w.put("businessUnitName", rj::text(businessUnitName));
  w.put("businessUnitInn", rj::text(businessUnitInn));
  w.put("organizationId", u8(organizationId));
  w.put("startedBy", rj::text(startedBy));
  w.put("startedByFiscalName", rj::text(startedByFiscalName));
  w.put("startedByInn", rj::text(startedByInn));
  w.put("closedBy", rj::text(closedBy));
  w.put("startedCash", rj::number(startedCash));
  w.put("closedCash", rj::number(closedCash));
  w.put("closedCard", rj::number(closedCard));
  w.put("income", income ? rj::numberMapJson(*income) : Json(nullptr));
  w.put("totalCheckSum", totalCheckSum.toJson());
  w.put("totalCashPlan", totalCashPlan.toJson());
  w.put("totalTransactionsIn", totalTransactionsIn.toJson());
  w.put("totalTransactionsOut", totalTransactionsOut.toJson());
  w.put("totalAppliedCertificate", totalAppliedCertificate.toJson());
  w.put("nonFiscalRevenue", nonFiscalRevenue.toJson());
  w.put("totalPrepayments", totalPrepayments.toJson());
  w.put("totalPrepaymentRefunds", totalPrepaymentRefunds.toJson());
  w.put("totalAppliedPrepayment", totalAppliedPrepayment.toJson());
  w.put("startedDateTime", shiftDateJson(startedDateTime));
  w.put("closedDateTime", shiftDateJson(closedDateTime));
  w.put("openCloseDifference", rj::number(openCloseDifference));
  w.put("totalGuests", rj::number(totalGuests));
  return w.take();
}

// A shortened text for people, which fromJson cannot read: it leaves out the prepayment totals and
// the cloud prefix, among others, and shortens the transaction totals to totalIn and totalOut.
QString Shift::toString() const {
  const QString incomeText = income ? qs(jsonText(rj::numberMapJson(*income))) : QStringLiteral("null");
  return u"{id: " + rj::show(id) + u", businessUnitId: " + rj::show(businessUnitId) + u", terminalId: " +
         rj::show(terminalId) + u", shiftTechnicalName: " + shiftTechnicalName + u", startedCash: " +
         rj::show(startedCash) + u", closedCash: " + rj::show(closedCash) + u", totalCashPlan: " +
         totalCashPlan.toString() + u", totalCheckSum: " + totalCheckSum.toString() + u", nonFiscalRevenue: " +
         nonFiscalRevenue.toString() + u", totalIn: " + totalTransactionsIn.toString() + u", totalOut: " +
         totalTransactionsOut.toString() + u", shiftNumber: " + rj::show(shiftNumber) + u", income: " + incomeText +
         u", startedDateTime: " + rj::show(startedDateTime) + u", startedBy: " + rj::show(startedBy) +
         u", startedByFiscalName: " + rj::show(startedByFiscalName) + u", startedByInn: " + rj::show(startedByInn) +
         u", closedDateTime: " + rj::show(closedDateTime) + u'}';
}

std::shared_ptr<Shift> Shift::generateNewShift(const NewShift& args) {
  // Only presence is checked for these two, before anything is built; an empty text passes. The
  // remaining optional arguments may be absent and are copied as they are.
  if (!args.cloudPrefix) throw std::invalid_argument("a new shift needs the cloud prefix");
  if (!args.organizationId) throw std::invalid_argument("a new shift needs the organization");
  auto s = std::make_shared<Shift>();
  // The id and shift number stay unset, so this generated name is what identifies the shift until
  // they are filled in.
  s->shiftTechnicalName = newTechnicalName();
  s->income = std::make_shared<IncomeMap>();
  // Each payment method starts with an explicit 0, so it appears in the income even without a
  // sale. Null entries in the list are skipped.
  for (const auto& method : args.paymentMethods)
    if (method) s->income->set(method->technicalName, Number(0));
  s->cloudPrefix = *args.cloudPrefix;
  s->organizationId = *args.organizationId;
  s->businessUnitId = args.businessUnitId;
  s->businessUnitName = args.businessUnitName;
  s->businessUnitInn = args.businessUnitInn;
  s->startedBy = args.startedBy;
  s->startedByFiscalName = args.startedByFiscalName;
  s->startedByInn = args.startedByInn;
  s->startedDateTime = args.startedDateTime;
  // Opening cash is set to 0, not left unset, so it is written as a number instead of null.
  s->startedCash = Number(0);
  return s;
}

}  // namespace zelmora::sales
