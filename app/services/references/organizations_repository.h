#pragma once
// The cloud's organizations (venues).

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

class OrganizationsRepository final {
 public:
  OrganizationsRepository();
  ~OrganizationsRepository();
  OrganizationsRepository(const OrganizationsRepository&) = delete;
  OrganizationsRepository& operator=(const OrganizationsRepository&) = delete;

  // GET "/organization" on `host`: the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadOrganizationsWithToken(QString host, std::optional<qint64> deadlineMs = std::nullopt);

  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::references
