/*
 * Answers code checks with JSON chosen in a fixed order: a whole reply scripted for the code, else
 * the usual reply around a scripted verdict, else around the good verdict. The constructor routes
 * the POST to check, which reads the scripts at request time, so a change applies from the next
 * request.
 */
#include "marking_service/marking_service_stand_in.h"

namespace zelmora::standin {

// The handler holds this, so the object must stay at its address while the server can call it.
MarkingServiceStandIn::MarkingServiceStandIn(QString apiKey) : _apiKey(std::move(apiKey)) {
  _server.route("POST", QStringLiteral("/api/v4/true-api/codes/check"),
                [this](const HttpRequest& r) { return check(r); });
}

MarkingServiceStandIn::Json MarkingServiceStandIn::goodVerdict(const QString& code) {
  return Json{{"cis", code.toStdString()}, {"valid", true},     {"found", true},
              {"utilised", true},          {"verified", true},  {"realizable", true},
              {"grayZone", false},         {"sold", false},     {"isBlocked", false},
              {"expireDate", "2099-12-31T00:00:00.000Z"},       {"productionDate", "2024-01-10T00:00:00.000Z"}};
}

HttpAnswer MarkingServiceStandIn::check(const HttpRequest& r) {
  if (QString::fromUtf8(r.header("X-API-KEY")) != _apiKey)
    return HttpAnswer::json(R"({"code":401,"description":"Неверный ключ доступа"})", 401);
  // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
  // ends in the 400 below.
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("codes") || !body["codes"].is_array() || body["codes"].empty() ||
      !body["codes"][0].is_string())
    return HttpAnswer::json(R"({"code":400,"description":"Нет кодов для проверки"})", 400);
  const QString code = QString::fromStdString(body["codes"][0].get<std::string>());
  // Recorded only after both refusals, and before the reply is built, because the count numbers
  // it: the first check gets req-1 and a timestamp ending in 001.
  _checked.push_back(code);
  const auto scripted = _replies.find(code);
  if (scripted != _replies.end()) return HttpAnswer::json(QByteArray::fromStdString(scripted->second.dump()));
  const auto verdict = _verdicts.find(code);
  Json reply{{"code", 0},
             {"description", "ok"},
             {"codes", Json::array({verdict != _verdicts.end() ? verdict->second : goodVerdict(code)})},
             {"reqId", "req-" + std::to_string(_checked.size())},
             {"reqTimestamp", 1709629200000 + std::int64_t(_checked.size())}};
  if (_offline) reply["isCheckedOffline"] = true;
  return HttpAnswer::json(QByteArray::fromStdString(reply.dump()));
}

}  // namespace zelmora::standin
