/*
 * Plays the gift payment route over a store shared by the route handler and whoever installed it.
 * A request is sorted by its action: balance questions are passed on and not recorded, while
 * well-formed payment requests are recorded and then answered from the scripted states and the
 * cancelled ids.
 */
#include "cloud/gift_endpoints.h"

#include "cloud/gift_balance_endpoints.h"

namespace zelmora::standin {

HttpAnswer GiftPayments::answer(const HttpRequest& request) {
  const Json body = Json::parse(request.body.toStdString(), nullptr, false);
  // A balance asks about a guest, not a payment request.
  if (body.is_object() && body.contains("action") && body["action"] == "balance") return giftBalanceAnswer(body);
  if (!body.is_object() || !body.contains("requestId") || !body["requestId"].is_string() ||
      !body.contains("action") || !body["action"].is_string()) {
    return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
  }
  requests.push_back(body);
  const std::string id = body["requestId"].get<std::string>();
  const std::string action = body["action"].get<std::string>();
  if (action == "reserve") {
    std::string state = "reserved";
    // Each scripted state is used once: with "settled" queued, the first reserve answers "settled"
    // and the second "reserved".
    if (!reserveStates.empty()) {
      state = reserveStates.front();
      reserveStates.pop_front();
    }
    Json answer = Json::object();
    answer["state"] = state;
    return HttpAnswer::json(QByteArray::fromStdString(answer.dump()));
  }
  if (action == "cancel" || action == "declined") {
    // Only "cancel" records the id. Declining twice therefore succeeds twice, while a second
    // cancel, or a decline after a cancel, gets 400.
    if (cancelled.count(id)) return HttpAnswer::json(R"({"error":"GIFT_PAYMENT_CANCELLED"})", 400);
    if (action == "cancel") cancelled.insert(id);
  }
  return HttpAnswer::json(R"({"result":"success"})");
}

std::shared_ptr<GiftPayments> installGiftEndpoints(CloudStandIn& mobileApi) {
  auto store = std::make_shared<GiftPayments>();
  mobileApi.route("POST", QStringLiteral("/giftCheckPayment"), [store](const HttpRequest& r) { return store->answer(r); });
  return store;
}

namespace {
// The returned pointer can be dropped, as the route's lambda holds the store.
void installRegistered(CloudStandIn& mobileApi, CloudStandIn&) { installGiftEndpoints(mobileApi); }
const EndpointRegistration giftRegistration("gift payments", &installRegistered);
}  // namespace

}  // namespace zelmora::standin
