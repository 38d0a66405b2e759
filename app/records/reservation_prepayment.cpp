#include "records/reservation_prepayment.h"

#include "records/record_json.h"

#include <nlohmann/json.hpp>

namespace zelmora::sales {

std::shared_ptr<ReservationPrepayment> ReservationPrepayment::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("prepayment", "a map");
  auto p = std::make_shared<ReservationPrepayment>();
  p->prepaymentTechnicalName = rj::reqText(json, "prepaymentTechnicalName");
  if (p->prepaymentTechnicalName.isEmpty()) json::fail("prepaymentTechnicalName", "a text that is not empty");
  p->businessUnitId = rj::optText(json, "businessUnitId");
  p->fiscalization = rj::optFlag(json, "fiscalization");
  if (const Json* refunds = json::optArray(json, "refunds")) {
    for (const Json& refund : *refunds) {
      if (!refund.is_object()) json::fail("refunds", "a list of maps");
      p->refunds.push_back(refund);
    }
  }
  if (const Json* results = json::member(json, "paymentResults"); results && !results->is_null() && !results->is_object()) {
    json::fail("paymentResults", "a map");
  }
  if (const Json* cents = json::member(json, "paymentMethodsCents"); cents && !cents->is_null() && !cents->is_object()) {
    json::fail("paymentMethodsCents", "a map");
  }
  p->json = std::make_shared<const Json>(json);
  return p;
}

Json ReservationPrepayment::toJson() const { return json ? *json : Json::object(); }

std::vector<Json> ReservationPrepayment::operations() const {
  std::vector<Json> list;
  Json collection = Json::object();
  if (json && json->is_object()) {
    if (const Json* results = json::member(*json, "paymentResults")) collection["paymentResults"] = *results;
    if (const Json* cents = json::member(*json, "paymentMethodsCents")) collection["paymentMethodsCents"] = *cents;
  }
  list.push_back(std::move(collection));
  list.insert(list.end(), refunds.begin(), refunds.end());
  return list;
}

std::vector<ReservationPrepaymentPtr> reservationPrepayments(const Reservation& reservation) {
  std::vector<ReservationPrepaymentPtr> list;
  if (!reservation.otherKeys || !reservation.otherKeys->is_object()) return list;
  const Json* prepayments = json::member(*reservation.otherKeys, "prepayments");
  if (!prepayments || prepayments->is_null()) return list;
  if (!prepayments->is_array()) json::fail("prepayments", "a list");
  for (const Json& element : *prepayments) list.push_back(ReservationPrepayment::fromJson(element));
  return list;
}

}  // namespace zelmora::sales
