#include "common/operation_receiver.h"

namespace zelmora::standin {

// Each handler captures the shared pointer by value, which keeps the receiver alive after the
// caller drops the returned one.
std::shared_ptr<OperationReceiver> OperationReceiver::install(HttpStandIn& http) {
  auto receiver = std::make_shared<OperationReceiver>();
  http.on("POST", QStringLiteral("/operation"), [receiver](const HttpRequest& r) { return receiver->receive(r); });
  http.on("GET", QStringLiteral("/operation/log"), [receiver](const HttpRequest&) {
    return HttpAnswer::json(QByteArray::fromStdString(receiver->log().dump()));
  });
  http.on("POST", QStringLiteral("/standIn/operationHold"), [receiver](const HttpRequest& r) {
    // Parsing without exceptions turns a malformed body into a non-object, which switches the hold
    // off.
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    receiver->hold = body.is_object() && body.value("hold", false);
    return HttpAnswer::json(R"({"result":"success"})");
  });
  return receiver;
}

HttpAnswer OperationReceiver::receive(const HttpRequest& request) {
  if (hold) return HttpAnswer::json(R"({"error":"HELD"})", 503);
  const Json body = Json::parse(request.body.toStdString(), nullptr, false);
  const Json* op = nullptr;
  if (body.is_object() && body.contains("operation") && body["operation"].is_object()) op = &body["operation"];
  if (!op || !op->contains("operationTechnicalName") || !(*op)["operationTechnicalName"].is_string() ||
      !op->contains("type") || !(*op)["type"].is_string()) {
    return HttpAnswer::json(R"({"error":"BAD_OPERATION"})", 400);
  }
  const std::string name = (*op)["operationTechnicalName"].get<std::string>();
  // The name alone decides: a repeat with different content is still a duplicate and leaves the
  // first record as it was.
  if (!names.insert(name).second) {
    ++duplicates;
    return HttpAnswer::json(R"({"result":"success","duplicate":true})");
  }
  received.push_back(*op);
  for (const auto& apply : onReceived) apply(received.back());
  return HttpAnswer::json(R"({"result":"success"})");
}

OperationReceiver::Json OperationReceiver::log() const {
  Json list = Json::array();
  for (const Json& op : received) {
    Json entry = Json::object();
    for (const char* key : {"operationTechnicalName", "terminalId", "type", "localCreatedDateTime", "checkTechnicalName"}) {
      // A field the operation lacks is written as null, so log entries share the same five keys.
      entry[key] = op.contains(key) ? op[key] : Json();
    }
    list.push_back(std::move(entry));
  }
  Json out = Json::object();
  out["received"] = std::move(list);
  out["duplicates"] = duplicates;
  return out;
}

}  // namespace zelmora::standin
