/*
 * Plays the cloud's refund endpoint with answers that tests can script. Each request is recorded,
 * takes its script from the queue or the default, and is then validated and answered. The handler
 * and the caller of the installer share one record through a shared pointer.
 */
#include "cloud/online_refund_endpoints.h"

namespace zelmora::standin {

namespace {

HttpAnswer answerOnlineRefund(OnlineRefundCloud& cloud, const HttpRequest& r) {
  const auto body = OnlineRefundCloud::Json::parse(r.body.toStdString(), nullptr, false);
  cloud.requests.push_back(body.is_discarded() ? OnlineRefundCloud::Json() : body);
  OnlineRefundCloud::Script script = cloud.script;
  // A queued script is used up even when the body then proves malformed; that 400 ignores the
  // script's delay and silence.
  if (!cloud.queued.empty()) {
    script = cloud.queued.front();
    cloud.queued.pop_front();
  }
  if (!body.is_object() || !body.contains("checkTechnicalName") || !body.contains("operationAmount") ||
      !body["operationAmount"].is_number()) {
    return jsonAnswer(OnlineRefundCloud::Json{{"error", "BAD_REQUEST"}}, 400);
  }
  HttpAnswer answer;
  if (script.status == 200) {
    // A body without a requestId can't be recognised as a repeat, so it counts as a new refund
    // each time.
    const auto id = body.value("requestId", std::string());
    bool seen = false;
    for (const auto& refund : cloud.refunds) {
      if (!id.empty() && refund.value("requestId", std::string()) == id) seen = true;
    }
    if (!seen) cloud.refunds.push_back(body);
    answer = jsonAnswer(OnlineRefundCloud::Json{{"success", true}});
  } else {
    answer = jsonAnswer(OnlineRefundCloud::Json{{"error", "REFUND_FAILED"}}, script.status);
  }
  answer.delayMs = script.delayMs;
  answer.neverAnswer = script.silence;
  return answer;
}

// The returned record is dropped here; the handler's captured pointer keeps it alive.
void installDemoOnlineRefunds(CloudStandIn& mobileApi, CloudStandIn&) { installOnlineRefundEndpoints(mobileApi); }

const EndpointRegistration onlineRefundRegistration("onlineRefunds", &installDemoOnlineRefunds);

}  // namespace

// Failed requests don't count, since only a 200 script adds to refunds.
double OnlineRefundCloud::refundedFor(const QString& checkTechnicalName) const {
  double sum = 0;
  for (const auto& refund : refunds) {
    if (refund.value("checkTechnicalName", std::string()) == checkTechnicalName.toStdString()) {
      sum += refund["operationAmount"].get<double>();
    }
  }
  return sum;
}

std::shared_ptr<OnlineRefundCloud> installOnlineRefundEndpoints(CloudStandIn& mobileApi) {
  auto cloud = std::make_shared<OnlineRefundCloud>();
  mobileApi.route("POST", QStringLiteral("/checkReturnOnlinePayment"),
                  [cloud](const HttpRequest& r) { return answerOnlineRefund(*cloud, r); });
  return cloud;
}

}  // namespace zelmora::standin
