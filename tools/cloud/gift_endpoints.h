#pragma once
// The cloud's gift-certificate payment requests as the stand-in keeps them:
// POST /giftCheckPayment with {"checkTechnicalName", "fiscalGroupNumber",
// "requestId", "action"}. "declined" and "cancel" of a request answer
// {"result": "success"}; once a request is cancelled, both answer 400 with
// {"error": "GIFT_PAYMENT_CANCELLED"}. "reserve" answers {"state": ...}: the
// next of `reserveStates` ("settled", "collecting", …), then "reserved".
// Other actions answer success.
// Scripted answers (HttpStandIn::queue) come first and change nothing.

#include "cloud/cloud_stand_in.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zelmora::standin {

struct GiftPayments {
  using Json = nlohmann::ordered_json;

  std::vector<Json> requests;       // every request body that reached the store, in order
  std::set<std::string> cancelled;  // request ids
  std::deque<std::string> reserveStates;  // scripted states of the next "reserve" answers

  HttpAnswer answer(const HttpRequest& request);
};

// Installs the route on `mobileApi`; the store lives as long as the route.
std::shared_ptr<GiftPayments> installGiftEndpoints(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
