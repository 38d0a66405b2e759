// The relay box's local marking module: POST /checkProductMarkWithTspiot with
// {"code": Base64 of the code} answers {"codesResponse": [answer]}. A code
// beginning with "SOLD" is reported sold, one beginning with "BLOCK" blocked;
// every other code passes (checked offline when it begins with "OFF").

#include "relay_box/relay_box_stand_in.h"

namespace zelmora::standin {

namespace {

using Json = nlohmann::ordered_json;

HttpAnswer checkMark(const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("code") || !body["code"].is_string())
    return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
  const QByteArray code = QByteArray::fromBase64(QByteArray::fromStdString(body["code"].get<std::string>()));
  const bool sold = code.startsWith("SOLD");
  const bool blocked = code.startsWith("BLOCK");
  const bool offline = code.startsWith("OFF");
  Json result{{"cis", code.toStdString()},
              {"valid", true},
              {"found", true},
              {"utilised", true},
              {"verified", true},
              {"realizable", true},
              {"grayZone", false},
              {"sold", sold},
              {"isBlocked", blocked},
              {"expireDate", "2099-12-31T00:00:00.000Z"}};
  if (sold) result["message"] = "Код уже выведен из оборота";
  Json answer{{"code", 0}, {"description", "ok"}, {"codes", Json::array({result})}};
  if (offline) answer["isCheckedOffline"] = true;
  Json reply{{"codesResponse", Json::array({answer})}};
  return HttpAnswer::json(QByteArray::fromStdString(reply.dump()));
}

void installMarkingEndpoints(RelayBoxStandIn& box) {
  box.http().on("POST", QStringLiteral("/checkProductMarkWithTspiot"), HttpHandler(&checkMark));
}

const RelayBoxRegistration markingRegistration("marking", &installMarkingEndpoints);

}  // namespace

}  // namespace zelmora::standin
