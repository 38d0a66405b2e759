#pragma once
// GET /checkin: the check-ins of a period with the lateness of each staff
// member; any failure answers both empty (a reply is taken whole or not at all).

#include "services/staff/attendance_journal.h"
#include "utils/task_fwd.h"

#include <memory>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::staff {

class CheckinsRepository final {
 public:
  CheckinsRepository();
  ~CheckinsRepository();
  CheckinsRepository(const CheckinsRepository&) = delete;
  CheckinsRepository& operator=(const CheckinsRepository&) = delete;

  QCoro::Task<CheckinsAnswer> loadCheckinsAndLatesByToken(QString host, DateTime start, DateTime end,
                                                          std::optional<QString> organizationId);

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::staff
