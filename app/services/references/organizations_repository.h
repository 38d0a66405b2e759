#pragma once
// The cloud's organizations (venues).

#include "services/references/reference_repository.h"

namespace zelmora::references {

class OrganizationsRepository final : public ReferenceRepository {
 public:
  // GET "/organization" on `host`: the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadOrganizationsWithToken(QString host, std::optional<qint64> deadlineMs = std::nullopt) {
    return _getJson(std::move(host), QStringLiteral("/organization"), deadlineMs);
  }
};

}  // namespace zelmora::references
