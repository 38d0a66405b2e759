// The relay box's local marking module: POST /checkProductMarkWithTspiot with
// {"code": Base64 of the code} answers {"codesResponse": [answer]}. A code
// scripted in the box's RelayBoxMarking gets its answer; otherwise a code
// beginning with "SOLD" is reported sold, one beginning with "BLOCK" blocked,
// and every other code passes (checked offline when it begins with "OFF").

#include "relay_box/marking_endpoints.h"

#include "common/stand_in_data.h"

#include <memory>

namespace zelmora::standin {

namespace {

using Json = nlohmann::ordered_json;

HttpAnswer checkMark(RelayBoxMarking& store, const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("code") || !body["code"].is_string())
    return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
  const QByteArray code = QByteArray::fromBase64(QByteArray::fromStdString(body["code"].get<std::string>()));
  store.checked.push_back(code);
  const auto scripted = store.answers.find(code);
  if (scripted != store.answers.end()) {
    Json reply{{"codesResponse", Json::array({scripted->second})}};
    return HttpAnswer::json(QByteArray::fromStdString(reply.dump()));
  }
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
  Json answer{{"code", 0},
              {"description", "ok"},
              {"codes", Json::array({result})},
              {"reqId", "tspiot-" + std::to_string(store.checked.size())},
              {"reqTimestamp", 1709629200000 + std::int64_t(store.checked.size())}};
  if (offline) answer["isCheckedOffline"] = true;
  Json reply{{"codesResponse", Json::array({answer})}};
  return HttpAnswer::json(QByteArray::fromStdString(reply.dump()));
}

void installMarkingEndpoints(RelayBoxStandIn& box) {
  auto store = std::make_shared<RelayBoxMarking>();
  standInDataSlot<RelayBoxMarking>(box) = store;
  box.http().on("POST", QStringLiteral("/checkProductMarkWithTspiot"),
                [store](const HttpRequest& r) { return checkMark(*store, r); });
}

const RelayBoxRegistration markingRegistration("marking", &installMarkingEndpoints);

}  // namespace

RelayBoxMarking& relayBoxMarking(RelayBoxStandIn& box) {
  return standInData<RelayBoxMarking>(box);
}

}  // namespace zelmora::standin
