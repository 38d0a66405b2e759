#pragma once
// The one GET that every reference repository makes: the decoded body of a
// 200 answer, or {"error": "CONNECTION_ERROR"} for any other status, a body
// that is not JSON, a time-out or any failure. Never raises.

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::references {

QCoro::Task<Json> getReferenceJson(cloud::InterceptorHttpClient& client, QString host, QString path,
                                   std::optional<qint64> deadlineMs);
Json connectionError();
bool hasError(const Json& answer);
// The earlier of two optional bounds.
std::optional<qint64> earlierBound(std::optional<qint64> a, std::optional<qint64> b);

}  // namespace zelmora::references

namespace zelmora::store {
class Box;
}

namespace zelmora::references {

// The app store's open boxes; BoxError when the box is not open.
store::Box& appDataBox();
store::Box& appCloudInformationBox();

}  // namespace zelmora::references
