/*
 * Sends one floor plan request and folds each outcome into a single Json value, so callers need no
 * exception handling and can test the result with isFloorPlanReply.
 */
#include "services/floor_plan/floor_plan_http.h"

#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>

namespace zelmora::floor_plan {

Json floorPlanConnectionError() { return Json("CONNECTION_ERROR"); }

// A 200 answer whose JSON is a list or plain text is not a reply map either.
bool isFloorPlanReply(const Json& answer) { return answer.is_object(); }

QCoro::Task<Json> sendFloorPlanChange(cloud::InterceptorHttpClient& client, QByteArray method, QString host,
                                      QString path, Json body, std::shared_ptr<cloud::AbortTrigger> abort) {
  try {
    cloud::HttpRequest request = cloud::cloudJsonRequest(std::move(method), host, path, jsonBytes(body));
    request.abortTrigger = std::move(abort);
    QCoro::Task<cloud::HttpResponse> sending = client.fetch(std::move(request));
    const cloud::HttpResponse answer = co_await sending;
    // The client's own answer for a request that never got through.
    if (answer.statusCode == 599 && answer.body == cloud::connectionErrorBody()) co_return floorPlanConnectionError();
    // Must follow the 599 check, or a lost connection would come back as null, like a refusal by
    // the cloud.
    if (answer.statusCode != 200) co_return Json();
    co_return parseJson(answer.body);
  } catch (...) {
    co_return floorPlanConnectionError();
  }
}

}  // namespace zelmora::floor_plan
