/*
 * Records well-formed bank-operation uploads, acknowledges their operations by session id and
 * revision, and hands out pending closures. The route's lambda shares ownership of the store with
 * the caller, so what the caller scripts or reads is the state the route uses.
 */
#include "cloud/bank_operation_endpoints.h"

namespace zelmora::standin {

HttpAnswer BankOperationUploads::answer(const HttpRequest& request) {
  const Json body = Json::parse(request.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("bankOperations") || !body["bankOperations"].is_array()) {
    return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
  }
  bodies.push_back(body);
  Json acknowledged = Json::array();
  for (const Json& op : body["bankOperations"]) {
    if (!op.is_object() || (acknowledge && !acknowledge(op))) continue;
    acknowledged.push_back(Json{{"sessionId", op.value("sessionId", Json())}, {"sourceRevision", op.value("sourceRevision", Json())}});
  }
  Json reply{{"statusCode", 200}, {"acknowledged", acknowledged}, {"closures", closures}};
  // Cleared after the reply has copied them, so each set goes out once; a request refused with 400
  // returns earlier and leaves them pending.
  closures = Json::array();
  return jsonAnswer(reply);
}

std::shared_ptr<BankOperationUploads> installBankOperationEndpoints(CloudStandIn& mobileApi) {
  auto store = std::make_shared<BankOperationUploads>();
  mobileApi.route("POST", QStringLiteral("/bankOperationSync"),
                  [store](const HttpRequest& r) { return store->answer(r); });
  return store;
}

namespace {
void installBankOperationsRegistered(CloudStandIn& mobileApi, CloudStandIn&) { installBankOperationEndpoints(mobileApi); }
const EndpointRegistration bankOperationsRegistration("bank operations", &installBankOperationsRegistered);
}  // namespace

}  // namespace zelmora::standin
