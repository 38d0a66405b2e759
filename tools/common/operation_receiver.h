#pragma once
// The receiving end of queued operations, shared by the relay-box and cloud
// stand-ins: POST /operation with {"operation": {...}} records the operation
// once by its operationTechnicalName and answers {"result": "success"}; a
// repeat is recognised and answered the same way with "duplicate": true.
// GET /operation/log answers what was received, in arrival order.
// POST /standIn/operationHold {"hold": true} answers every operation 503
// without recording it, as a relay box that cannot take them now, until
// {"hold": false}.
// Tests script other answers with http().queue("POST", "/operation", ...):
// a queued answer is given instead, and the operation is not recorded.

#include "common/http_stand_in.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace zelmora::standin {

class OperationReceiver {
 public:
  using Json = nlohmann::ordered_json;

  // Installs both routes on `http`; the receiver lives as long as the routes.
  static std::shared_ptr<OperationReceiver> install(HttpStandIn& http);

  HttpAnswer receive(const HttpRequest& request);
  Json log() const;

  // Runs for each first arrival, after it is recorded (a server applying it).
  std::vector<std::function<void(const Json&)>> onReceived;

  std::vector<Json> received;  // first arrivals, in order
  std::set<std::string> names;
  int duplicates = 0;
  bool hold = false;
};

}  // namespace zelmora::standin
