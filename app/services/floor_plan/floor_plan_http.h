#pragma once
// The floor plan's create, change and delete calls: the decoded reply of a
// 200 answer, null for any other status, and the text "CONNECTION_ERROR" when
// the request fails or the reply is not JSON. Never raises.

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zelmora::cloud {
class AbortTrigger;
class InterceptorHttpClient;
}

namespace zelmora::floor_plan {

// `abort`, when given, abandons the request and its retries (answered as failed).
QCoro::Task<Json> sendFloorPlanChange(cloud::InterceptorHttpClient& client, QByteArray method, QString host,
                                      QString path, Json body, std::shared_ptr<cloud::AbortTrigger> abort = nullptr);

// The answer of a failed request.
Json floorPlanConnectionError();
// True for the reply map of a 200 answer (not null, not the error text).
bool isFloorPlanReply(const Json& answer);

}  // namespace zelmora::floor_plan
