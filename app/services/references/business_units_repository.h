#pragma once
// The cloud's business units (legal entities); 7 s at most.

#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::references {

class BusinessUnitsRepository final {
 public:
  BusinessUnitsRepository();
  ~BusinessUnitsRepository();
  BusinessUnitsRepository(const BusinessUnitsRepository&) = delete;
  BusinessUnitsRepository& operator=(const BusinessUnitsRepository&) = delete;

  // GET "/businessUnit" on `host`: the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadBusinessUnitsWithToken(QString host, std::optional<qint64> deadlineMs = std::nullopt);

  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::references
