/*
 * Reads, validates and writes one prepayment of a reservation and derives its amounts: received,
 * collected, held by open refunds, available and refundable per method. fromJson fills the fields,
 * settles the status from the per-method results and ends in _validate, which runs the checked
 * helpers on the outside cents and throws if a sum leaves 64 bits. The public amount methods use
 * the same helpers or plain arithmetic that relies on that check. Refunds stay raw JSON maps,
 * which the helpers read again when an amount is asked for.
 */
#include "records/reservation_prepayment.h"

#include "records/record_json.h"
#include "records/reservation.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>

namespace zelmora::sales {

namespace {

// _validate throws this one for a bad field or amounts that do not add up, and
// prepaymentStateError for a refund, payment result or fiscal state that does not agree with the
// rest.
const QString prepaymentDataError = QStringLiteral("Некорректные данные предоплаты.");
const QString prepaymentStateError = QStringLiteral("Некорректное состояние предоплаты.");

// Cents must be a JSON integer: 100.0 or "100" fails, and so does null or an absent key.
qint64 prepaymentReqCents(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  if (!v || !v->is_number_integer()) json::fail(k, "an integer");
  return v->get<qint64>();
}

qint64 prepaymentCentsOrZero(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  if (!v || v->is_null()) return 0;
  if (!v->is_number_integer()) json::fail(k, "an integer");
  return v->get<qint64>();
}

// The status text of a result map, or "" when there is none.
QString prepaymentStatusOf(const Json* result) {
  if (!result || !result->is_object()) return {};
  const auto it = result->find("status");
  return it != result->end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

const Json* prepaymentResultOf(const Json* results, const QString& method) {
  if (!results || !results->is_object()) return nullptr;
  const auto it = results->find(u8(method));
  return it == results->end() ? nullptr : &*it;
}

bool prepaymentFlagTrue(const Json& o, std::string_view k) {
  const auto it = o.find(k);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

qint64 prepaymentIntegerOr0(const Json& o, std::string_view k) {
  const auto it = o.find(k);
  return it != o.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// A refund entry's methods, as the derived amounts read them (a malformed
// entry counts nothing rather than failing a read that already passed).
CentsMap prepaymentRefundMethods(const Json& refund) {
  CentsMap m;
  const auto it = refund.find("paymentMethodsCents");
  if (it == refund.end() || !it->is_object()) return m;
  for (const auto& [k, v] : it->items())
    if (v.is_number_integer()) m.set(qs(k), v.get<qint64>());
  return m;
}

// No results means the refund is taken as done as a whole: checkedRefundPending gives 0,
// checkedRefundCollected its `amountCents`, and checkedRefundable takes off all its methods.
const Json* prepaymentRefundResults(const Json& refund) {
  const auto it = refund.find("paymentResults");
  return it == refund.end() || it->is_null() ? nullptr : &*it;
}

bool prepaymentIsOneOf(const QString& v, std::initializer_list<const char16_t*> values) {
  for (const char16_t* x : values)
    if (v == QStringView(x)) return true;
  return false;
}

// Cents from outside added up: none when the sum leaves 64 bits.
std::optional<qint64> prepaymentSumOf(const CentsMap& m) {
  std::optional<qint64> s = 0;
  for (const auto& [k, v] : m)
    if (s) s = money::checkedAdd(*s, v);
  return s;
}

std::optional<qint64> prepaymentAdd(std::optional<qint64> sum, qint64 cents) {
  return sum ? money::checkedAdd(*sum, cents) : std::nullopt;
}

std::optional<qint64> prepaymentSubtract(std::optional<qint64> sum, qint64 cents) {
  // The lowest 64-bit value has no positive counterpart, so negating it below would overflow.
  if (cents == std::numeric_limits<qint64>::min()) return std::nullopt;
  return prepaymentAdd(sum, -cents);
}

// Sums the methods still without a final answer. For 300 in cash confirmed and 200 by card with no
// result or an uncertain one, 200 is pending; a cancelled refund holds nothing back.
std::optional<qint64> checkedRefundPending(const Json& refund) {
  const Json* results = prepaymentRefundResults(refund);
  if (!results || prepaymentFlagTrue(refund, "cancelled")) return 0;
  std::optional<qint64> sum = 0;
  for (const auto& [method, cents] : prepaymentRefundMethods(refund)) {
    const QString s = prepaymentStatusOf(prepaymentResultOf(results, method));
    if (s != u"confirmed" && s != u"failed") sum = prepaymentAdd(sum, cents);
  }
  return sum;
}

std::optional<qint64> checkedRefundCollected(const Json& refund) {
  const Json* results = prepaymentRefundResults(refund);
  if (!results) return prepaymentIntegerOr0(refund, "amountCents");
  std::optional<qint64> sum = 0;
  for (const auto& [method, cents] : prepaymentRefundMethods(refund))
    if (prepaymentStatusOf(prepaymentResultOf(results, method)) == u"confirmed") sum = prepaymentAdd(sum, cents);
  return sum;
}

std::optional<qint64> checkedReservedRefund(const std::vector<Json>& refunds) {
  std::optional<qint64> sum = 0;
  for (const Json& refund : refunds) {
    const std::optional<qint64> pending = checkedRefundPending(refund);
    // One refund that overflows makes the whole sum none, and prepaymentAdd keeps it so for the
    // refunds that follow.
    sum = pending ? prepaymentAdd(sum, *pending) : std::nullopt;
  }
  return sum;
}

// What each method has left to refund: none when a method's rest leaves 64 bits.
std::optional<CentsMap> checkedRefundable(const CentsMap& paid, const std::vector<Json>& refunds) {
  CentsMap left = paid;
  for (const Json& refund : refunds) {
    const Json* results = prepaymentRefundResults(refund);
    const bool cancelled = prepaymentFlagTrue(refund, "cancelled");
    for (const auto& [method, cents] : prepaymentRefundMethods(refund)) {
      // A confirmed method is taken off even in a cancelled refund, a failed one is not, and an
      // open one is unless the refund is cancelled, so money on its way back is not offered again.
      // Paid 500, with refunds of 200 confirmed, 100 failed and 50 uncertain, leaves 250.
      if (results) {
        const QString s = prepaymentStatusOf(prepaymentResultOf(results, method));
        if (s != u"confirmed" && (cancelled || s == u"failed")) continue;
      }
      const qint64* had = left.find(method);
      const std::optional<qint64> rest = prepaymentSubtract(had ? *had : 0, cents);
      if (!rest) return std::nullopt;
      left.set(method, *rest);
    }
  }
  return left;
}

}  // namespace

// Stricter than prepaymentRefundMethods: an entry that is not an integer fails the read instead of
// being skipped. Absent or null gives an empty map.
CentsMap readCentsMap(const Json& o, std::string_view key) {
  CentsMap m;
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return m;
  if (!v->is_object()) json::fail(key, "a map");
  for (const auto& [k, cents] : v->items()) {
    if (!cents.is_number_integer()) json::fail(key, "a map of integers");
    m.set(qs(k), cents.get<qint64>());
  }
  return m;
}

Json centsMapJson(const CentsMap& map) {
  rj::ObjectWriter w(map.size());
  for (const auto& [k, v] : map) w.put(u8(k), Json(v));
  return w.take();
}

std::shared_ptr<ReservationPrepayment> ReservationPrepayment::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("prepayment", "a map");
  auto p = std::make_shared<ReservationPrepayment>();
  p->prepaymentTechnicalName = rj::reqText(json, "prepaymentTechnicalName");
  p->businessUnitId = rj::reqText(json, "businessUnitId");
  p->businessUnitInn = rj::reqText(json, "businessUnitInn");
  p->amountCents = prepaymentReqCents(json, "amountCents");
  p->currency = rj::reqText(json, "currency");
  p->status = rj::reqText(json, "status");
  p->createdDateTime = rj::reqDateTime(json, "createdDateTime").toUtc();
  p->paymentMethodsCents = readCentsMap(json, "paymentMethodsCents");
  p->refundedCents = prepaymentCentsOrZero(json, "refundedCents");
  p->appliedCents = prepaymentCentsOrZero(json, "appliedCents");
  p->appliedChecks = readCentsMap(json, "appliedChecks");
  if (const Json* refunds = json::optArray(json, "refunds")) {
    for (const Json& refund : *refunds) {
      if (!refund.is_object()) json::fail("refunds", "a list of maps");
      // Stored as it came, with just the map kind checked, so keys the helpers do not read are
      // still written back by toJson.
      p->refunds.push_back(refund);
    }
  }
  p->staffId = rj::optText(json, "staffId");
  p->staffName = rj::optText(json, "staffName");
  p->terminalId = rj::optText(json, "terminalId");
  p->fiscalization = rj::optFlag(json, "fiscalization");
  // Having this map, even an empty one, switches on the attempt checks in _validate and the four
  // attempt keys in toJson.
  if (const Json* results = json::optObject(json, "paymentResults")) p->paymentResults = std::make_shared<const Json>(*results);
  p->fiscalStatus = rj::optText(json, "fiscalStatus");
  if (const Json* result = json::optObject(json, "fiscalResult")) p->fiscalResult = std::make_shared<const Json>(*result);

  // Every method confirmed settles the status, whatever was stored.
  if (p->paymentResults && !p->paymentMethodsCents.empty()) {
    // An empty method map is kept out by the condition above, as `all` would stay true with no
    // method looked at.
    bool all = true;
    for (const auto& [method, cents] : p->paymentMethodsCents)
      all = all && prepaymentStatusOf(prepaymentResultOf(p->paymentResults.get(), method)) == u"confirmed";
    // _validate compares the status with attemptStatus, so a stored "pending" has to be corrected
    // before it runs.
    if (all) p->status = QStringLiteral("confirmed");
  }
  p->_validate();
  return p;
}

// Amounts and sums are tested first, and the later tests dereference values the earlier ones have
// proved present, so the order must stay. A prepayment without paymentResults is done after the
// first two throwing tests.
void ReservationPrepayment::_validate() const {
  static const std::array<const char16_t*, 7> currencies = {u"RUB", u"GBP", u"USD", u"TRY", u"KZT", u"AED", u"EUR"};
  bool knownCurrency = false;
  for (const char16_t* c : currencies) knownCurrency = knownCurrency || currency == QStringView(c);
  bool methodsOk = true;
  for (const auto& [method, cents] : paymentMethodsCents) methodsOk = methodsOk && !method.isEmpty() && cents > 0;
  const std::optional<qint64> methodsSum = prepaymentSumOf(paymentMethodsCents);
  // Every sum of these outside cents the record answers with must fit.
  bool sumsFit = methodsSum && checkedReservedRefund(refunds).has_value() &&
                 checkedRefundable(paymentMethodsCents, refunds).has_value();
  for (const Json& refund : refunds) sumsFit = sumsFit && checkedRefundCollected(refund).has_value();
  if (sumsFit) {
    const qint64 received = status == u"confirmed" ? amountCents : 0;
    // Subtracts in the same order as availableCents, so the steps in between are proved to fit
    // along with the result.
    const std::optional<qint64> left = prepaymentSubtract(
        prepaymentSubtract(prepaymentSubtract(received, refundedCents), appliedCents), *checkedReservedRefund(refunds));
    sumsFit = left.has_value();
  }
  const bool confirmed = status == u"confirmed";
  // The order of the terms counts. Negative amounts are refused before `amountCents -
  // appliedCents`, which therefore cannot overflow, as `refundedCents + appliedCents` could; of
  // 1000 paid with 700 applied, up to 300 may be refunded. `*methodsSum` is reached only when
  // sumsFit holds. A confirmed prepayment needs methods that add up to its amount, so an empty
  // method map is refused there.
  if (prepaymentTechnicalName.isEmpty() || businessUnitId.isEmpty() || businessUnitInn.isEmpty() || !knownCurrency ||
      !prepaymentIsOneOf(status, {u"pending", u"confirmed", u"failed", u"uncertain"}) || amountCents <= 0 || refundedCents < 0 ||
      appliedCents < 0 || refundedCents > amountCents - appliedCents || !methodsOk || !sumsFit ||
      (confirmed && *methodsSum != amountCents)) {
    throw ReservationFormatError(prepaymentDataError);
  }
  if (!confirmed && (refundedCents != 0 || appliedCents != 0)) throw ReservationFormatError(prepaymentStateError);
  if (!paymentResults) return;
  // With results the methods must add up to the amount even when unconfirmed. The last term ties
  // "not_required" to fiscalization being off: off with "pending" fails, and so does on with
  // "not_required".
  if (!fiscalization || paymentMethodsCents.empty() || *methodsSum != amountCents || !fiscalStatus ||
      !prepaymentIsOneOf(*fiscalStatus, {u"pending", u"confirmed", u"failed", u"uncertain", u"not_required"}) ||
      (*fiscalStatus == u"not_required") != !*fiscalization) {
    throw ReservationFormatError(prepaymentStateError);
  }
  // A method may lack a result while it is unanswered, but a result must belong to a known method,
  // and "pending" is not accepted as its status.
  for (const auto& [method, result] : paymentResults->items()) {
    if (!paymentMethodsCents.contains(qs(method)) || !result.is_object() ||
        !prepaymentIsOneOf(prepaymentStatusOf(&result), {u"confirmed", u"failed", u"uncertain"})) {
      throw ReservationFormatError(prepaymentStateError);
    }
    const auto id = result.find("requestId");
    if (id == result.end() || !id->is_string() || id->get<std::string>().empty()) throw ReservationFormatError(prepaymentStateError);
  }
  // Ties the status to the results: with one method confirmed and another unanswered it must be
  // "uncertain", and a stored "pending" is refused.
  if (status != attemptStatus(paymentMethodsCents, paymentResults.get())) throw ReservationFormatError(prepaymentStateError);
  if (fiscalResult && prepaymentStatusOf(fiscalResult.get()) != *fiscalStatus) throw ReservationFormatError(prepaymentStateError);
  // A fiscal status of "pending" or "not_required" may stand without a result; the others may not.
  if (prepaymentIsOneOf(*fiscalStatus, {u"confirmed", u"failed", u"uncertain"}) && !fiscalResult) throw ReservationFormatError(prepaymentStateError);
}

// The order of the tests decides mixed cases. Confirmed with failed gives "uncertain", as part of
// the money was taken; failed with unanswered gives "failed". An empty map would give "confirmed",
// as `all` starts true; _validate refuses one before it calls this.
QString ReservationPrepayment::attemptStatus(const CentsMap& methodsCents, const Json* results) {
  bool all = true, anyOpen = false, anyFailed = false;
  for (const auto& [method, cents] : methodsCents) {
    QString s = prepaymentStatusOf(prepaymentResultOf(results, method));
    if (s.isEmpty()) s = QStringLiteral("pending");
    all = all && s == u"confirmed";
    anyOpen = anyOpen || s == u"confirmed" || s == u"uncertain";
    anyFailed = anyFailed || s == u"failed";
  }
  if (all) return QStringLiteral("confirmed");
  if (anyOpen) return QStringLiteral("uncertain");
  if (anyFailed) return QStringLiteral("failed");
  return QStringLiteral("pending");
}

Json ReservationPrepayment::toJson() const {
  rj::ObjectWriter w(19);
  w.put("prepaymentTechnicalName", u8(prepaymentTechnicalName));
  w.put("businessUnitId", u8(businessUnitId));
  w.put("businessUnitInn", u8(businessUnitInn));
  w.put("amountCents", amountCents);
  w.put("currency", u8(currency));
  w.put("status", u8(status));
  w.put("createdDateTime", rj::dateIso(createdDateTime.toUtc()));
  w.put("paymentMethodsCents", centsMapJson(paymentMethodsCents));
  w.put("refundedCents", refundedCents);
  w.put("appliedCents", appliedCents);
  w.put("appliedChecks", centsMapJson(appliedChecks));
  if (!refunds.empty()) {
    Json list = Json::array();
    for (const Json& r : refunds) list.push_back(r);
    w.put("refunds", std::move(list));
  }
  w.put("staffId", rj::text(staffId));
  w.put("staffName", rj::text(staffName));
  w.put("terminalId", rj::text(terminalId));
  // These four keys go in together or not at all; fiscal fields held without payment results are
  // not written.
  if (paymentResults) {
    w.put("fiscalization", rj::flag(fiscalization));
    w.put("paymentResults", *paymentResults);
    w.put("fiscalStatus", rj::text(fiscalStatus));
    w.put("fiscalResult", fiscalResult ? *fiscalResult : Json(nullptr));
  }
  return w.take();
}

qint64 ReservationPrepayment::receivedCents() const { return status == u"confirmed" ? amountCents : 0; }

// Counts method by method, where receivedCents is all or nothing: with 600 confirmed and 400
// failed this gives 600 and receivedCents 0. The plain sum fits because _validate has checked the
// total and that the cents are positive.
qint64 ReservationPrepayment::collectedCents() const {
  if (!paymentResults) return receivedCents();
  qint64 sum = 0;
  for (const auto& [method, cents] : paymentMethodsCents)
    if (prepaymentStatusOf(prepaymentResultOf(paymentResults.get(), method)) == u"confirmed") sum += cents;
  return sum;
}

// A record read is refused when these leave 64 bits (see _validate).
qint64 ReservationPrepayment::refundPendingCents(const Json& refund) { return checkedRefundPending(refund).value_or(0); }

// Works on the refund handed in, which need not belong to a checked record; an overflow gives 0.
qint64 ReservationPrepayment::refundCollectedCents(const Json& refund) {
  return checkedRefundCollected(refund).value_or(0);
}

qint64 ReservationPrepayment::reservedRefundCents() const { return checkedReservedRefund(refunds).value_or(0); }

// With 1000 received, 100 refunded, 300 applied and 200 held by open refunds, 400 is available.
qint64 ReservationPrepayment::availableCents() const {
  return receivedCents() - refundedCents - appliedCents - reservedRefundCents();
}

CentsMap ReservationPrepayment::refundableMethodsCents() const {
  return checkedRefundable(paymentMethodsCents, refunds).value_or(CentsMap());
}

// Puts the collection first and then the refunds in their order. The collection uses the refunds'
// own keys, `paymentResults` and `paymentMethodsCents`, and leaves the first out when there are no
// results, so the entries can be read alike.
std::vector<Json> ReservationPrepayment::operations() const {
  std::vector<Json> list;
  Json collection = Json::object();
  if (paymentResults) collection["paymentResults"] = *paymentResults;
  collection["paymentMethodsCents"] = centsMapJson(paymentMethodsCents);
  list.push_back(std::move(collection));
  list.insert(list.end(), refunds.begin(), refunds.end());
  return list;
}

// Returns a copy of the list of pointers. Not loaded looks the same as empty here, so a caller who
// must tell them apart has to test `reservation.prepayments`.
std::vector<ReservationPrepaymentPtr> reservationPrepayments(const Reservation& reservation) {
  return reservation.prepayments.value_or(std::vector<ReservationPrepaymentPtr>());
}

}  // namespace zelmora::sales
