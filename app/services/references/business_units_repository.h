#pragma once
// The cloud's business units (legal entities); 7 s at most.

#include "services/references/reference_repository.h"

namespace zelmora::references {

class BusinessUnitsRepository final : public ReferenceRepository {
 public:
  static constexpr qint64 timeoutMs = 7000;

  // GET "/businessUnit" on `host`: the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadBusinessUnitsWithToken(QString host, std::optional<qint64> deadlineMs = std::nullopt) {
    return _getJson(std::move(host), QStringLiteral("/businessUnit"), earlierBound(deadlineMs, timeoutMs));
  }
};

}  // namespace zelmora::references
