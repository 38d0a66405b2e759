#pragma once
// The draught taps of the cloud (GET /tap), through a cloud client of its own.

#include "records/draft_tap.h"
#include "services/references/reference_repository.h"

#include <stdexcept>

namespace zelmora::stock {

// The cloud refused the taps: the reply's error code, or "REQUEST_FAILED".
class TapsRequestError : public std::runtime_error {
 public:
  explicit TapsRequestError(const std::string& code) : std::runtime_error(code) {}
};

class TapsRepository final : public references::ReferenceRepository {
 public:
  TapsRepository() = default;

  // GET /tap, with `organizationId` when given. Raises TapsRequestError unless
  // the answer is 200 with a `statusCode` of 200; an unreadable tap raises JsonReadError.
  QCoro::Task<sales::DraftTapList> loadTaps(QString host, std::optional<QString> organizationId);
};

}  // namespace zelmora::stock
