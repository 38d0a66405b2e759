#pragma once
// The staff checklists the cloud wants done before a shift opens or closes.
// Each query answers the decoded body of a 200 reply, or the text
// "CONNECTION_ERROR" for any other status, a time-out or any failure.

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::checklists {

class ChecklistsRepository final {
 public:
  ChecklistsRepository();
  ~ChecklistsRepository();
  ChecklistsRepository(const ChecklistsRepository&) = delete;
  ChecklistsRepository& operator=(const ChecklistsRepository&) = delete;

  static constexpr qint64 timeoutMs = 5000;

  QCoro::Task<Json> fetchOpenCheklistsForShiftOpeningByOrganizationId(QString host, QString organizationId);
  QCoro::Task<Json> fetchOpenCheklistsForShiftClosingByOrganizationId(QString host, QString organizationId);

  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  QCoro::Task<Json> _post(QString host, QString path, QString organizationId);

  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::checklists
