#pragma once
// The cloud's bank-operation upload as the stand-in keeps it:
// POST /bankOperationSync {"bankOperations": [...]} answers {"statusCode": 200,
// "acknowledged": [{"sessionId", "sourceRevision"}], "closures": [...]}.
// Every operation received is acknowledged unless `acknowledge` says
// otherwise; `closures` go with the next answer and are then dropped.
// Failures and stalls are scripted with HttpStandIn::queue.

#include "cloud/cloud_stand_in.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmora::standin {

struct BankOperationUploads {
  using Json = nlohmann::ordered_json;
  std::vector<Json> bodies;  // every request body, in order
  std::function<bool(const Json& operation)> acknowledge;  // empty: acknowledge all
  Json closures = Json::array();

  HttpAnswer answer(const HttpRequest& request);
};

std::shared_ptr<BankOperationUploads> installBankOperationEndpoints(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
