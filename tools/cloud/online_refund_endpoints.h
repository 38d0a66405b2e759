#pragma once
// The cloud's refund of a check's online payment, POST
// /checkReturnOnlinePayment {checkTechnicalName, operationAmount, requestId}:
// every request is recorded; the answer is 200 {"success": true} unless a
// test scripts another status or a delay. A request id seen before is
// answered as before and refunds nothing more.

#include "cloud/cloud_stand_in.h"

#include <deque>
#include <memory>
#include <vector>

namespace zelmora::standin {

struct OnlineRefundCloud {
  using Json = nlohmann::ordered_json;

  struct Script {
    int status = 200;
    int delayMs = 0;
    bool silence = false;
  };
  Script script;                // when nothing is queued
  std::deque<Script> queued;    // one per request, first come first
  std::vector<Json> requests;   // every body, in order
  std::vector<Json> refunds;    // the refunds made (one per request id)

  // The sum refunded for a check.
  double refundedFor(const QString& checkTechnicalName) const;
};

// Installs the endpoint on `mobileApi` (again: replaces it) and answers its record.
std::shared_ptr<OnlineRefundCloud> installOnlineRefundEndpoints(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
