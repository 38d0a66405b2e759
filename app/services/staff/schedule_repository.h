#pragma once
// The cloud's staff schedule: GET /schedule (every day the cloud keeps) and
// POST /schedule with the changed cells. Neither raises: a failed load is an
// empty day list, a failed save no answer. Sent through the cloud client,
// which adds the session headers, the cloud-prefix query and its retries
// (a repeated save writes the same cells again).

#include "records/schedule_item.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::staff {

class ScheduleRepository final {
 public:
  ScheduleRepository();
  explicit ScheduleRepository(std::unique_ptr<cloud::InterceptorHttpClient> client);
  ~ScheduleRepository();
  ScheduleRepository(const ScheduleRepository&) = delete;
  ScheduleRepository& operator=(const ScheduleRepository&) = delete;

  // The days in the cloud's order; any failure, or one day that does not
  // read, gives an empty list.
  QCoro::Task<ScheduleList> loadScheduleByToken(QString host);
  // {"changedData": [cells in order]}: the decoded body of a 200 answer,
  // else nothing.
  QCoro::Task<std::optional<Json>> saveChangedScheduleByToken(QString host, std::vector<ScheduleChangedCell> changedData);

  // Whether a save's answer means the cells were kept: a 200 body whose
  // `statusCode`, when it has one, is 200.
  static bool saveSucceeded(const std::optional<Json>& answer);

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::staff
