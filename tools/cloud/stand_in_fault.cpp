#include "cloud/stand_in_fault.h"

#include "common/http_stand_in.h"

#include <nlohmann/json.hpp>

namespace zelmora::standin {

HttpAnswer faultedAnswer(const StandInFault& fault, HttpAnswer answer) {
  using Json = nlohmann::ordered_json;
  if (fault.status != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.status}, {"error", "STAND_IN_FAULT"}}, fault.status);
  } else if (fault.statusCode != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.statusCode}, {"error", "STAND_IN_REFUSAL"}});
  }
  answer.delayMs = fault.delayMs;
  answer.dropConnection = fault.dropConnection;
  return answer;
}

StandInFault faultOfControl(const nlohmann::ordered_json& body) {
  StandInFault fault;
  fault.delayMs = body.value("delayMs", 0);
  fault.status = body.value("status", 200);
  fault.statusCode = body.value("statusCode", 200);
  fault.dropConnection = body.value("dropConnection", false);
  return fault;
}

}  // namespace zelmora::standin
