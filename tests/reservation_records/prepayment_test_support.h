#pragma once
// Prepayment maps and steps of the reservation record tests.

#include "records/prepayment_attempt.h"
#include "records/reservation_prepayment.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <string>

namespace zelmora::sales::testing {

inline Json parsed(const char* text) { return parseJson(std::string_view(text)); }

// Base fields of a prepayment of 3000 for one legal entity; `extra` overrides keys.
inline Json prepaymentMap(const Json& extra) {
  Json j = parsed(R"({"prepaymentTechnicalName":"pp1","businessUnitId":"bu1","businessUnitInn":"7701",
    "amountCents":3000,"currency":"RUB","status":"pending","createdDateTime":"2024-03-05T10:00:00.000Z",
    "paymentMethodsCents":{"cash":1000,"card":2000}})");
  for (const auto& [k, v] : extra.items()) j[k] = v;
  return j;
}

// A tracked attempt as the store creates it: pending, no results, a receipt due.
inline ReservationPrepaymentPtr trackedPrepayment() {
  return ReservationPrepayment::fromJson(
      prepaymentMap(parsed(R"({"paymentResults":{},"fiscalization":true,"fiscalStatus":"pending"})")));
}

// A confirmed prepayment of 3000 recorded without attempt tracking, cash only.
inline ReservationPrepaymentPtr confirmedPrepayment(qint64 appliedCents = 0) {
  Json j = prepaymentMap(parsed(R"({"status":"confirmed","paymentMethodsCents":{"cash":3000}})"));
  if (appliedCents) {
    j["appliedCents"] = appliedCents;
    j["appliedChecks"] = Json{{"c1", appliedCents}};
  }
  return ReservationPrepayment::fromJson(j);
}

inline DateTime stepNow() { return DateTime::utc(2024, 3, 5, 12); }

inline ReservationPrepaymentPtr step(const ReservationPrepaymentPtr& p, const char* op) {
  return applyAttemptOperation(p, parsed(op), stepNow());
}

// The refusal text of a step, or "" when it was accepted.
inline QString refusalOf(const ReservationPrepaymentPtr& p, const char* op) {
  try {
    step(p, op);
  } catch (const ReservationFormatError& e) {
    return e.message();
  }
  return {};
}

inline QString readRefusal(const Json& j) {
  try {
    ReservationPrepayment::fromJson(j);
  } catch (const ReservationFormatError& e) {
    return e.message();
  }
  return {};
}

}  // namespace zelmora::sales::testing
