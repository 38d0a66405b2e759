#pragma once
// What a test makes a stand-in path do: answer late, with an error status,
// with a 200 whose `statusCode` refuses, or drop the link.

#include <nlohmann/json_fwd.hpp>

namespace zelmora::standin {

struct HttpAnswer;

struct StandInFault {
  int delayMs = 0;
  int status = 200;      // the HTTP status
  int statusCode = 200;  // the reply's `statusCode` under an HTTP 200
  bool dropConnection = false;
};

// The answer as `fault` makes it.
HttpAnswer faultedAnswer(const StandInFault& fault, HttpAnswer answer);
// The fault of a control body {"status", "statusCode", "delayMs", "dropConnection"}.
StandInFault faultOfControl(const nlohmann::ordered_json& body);

}  // namespace zelmora::standin
