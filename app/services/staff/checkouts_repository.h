#pragma once
// GET /checkout: the check-outs of a period; any failure answers an empty list.

#include "services/staff/attendance_journal.h"
#include "utils/task_fwd.h"

#include <memory>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::staff {

class CheckoutsRepository final {
 public:
  CheckoutsRepository();
  ~CheckoutsRepository();
  CheckoutsRepository(const CheckoutsRepository&) = delete;
  CheckoutsRepository& operator=(const CheckoutsRepository&) = delete;

  QCoro::Task<CheckoutsAnswer> loadCheckoutsByToken(QString host, DateTime start, DateTime end,
                                                    std::optional<QString> organizationId);

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::staff
