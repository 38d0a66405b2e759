#pragma once
// The cloud's staff: the full list (pickers, schedule, kitchen filter) with
// its local copy, and the terminal's PIN list.

#include "records/staff_member.h"
#include "services/references/list_answer.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::references {

class StaffRepository final {
 public:
  static constexpr qint64 staffForTerminalTimeoutMs = 7000;

  StaffRepository();
  ~StaffRepository();

  // GET "/staff": the body's "staffMembers" read as records.
  QCoro::Task<ListAnswer<sales::StaffMember>> loadStaffByToken(QString host, std::optional<qint64> deadlineMs);
  // GET "/staffForTerminal" (7 s): {"staffDataForTerminal": [entries]}. An
  // answer without a list there is a failure ({"error": "CONNECTION_ERROR"}):
  // it must not pass for an empty list that ends offline PIN sign-in.
  QCoro::Task<Json> loadStaffDataForTerminal(QString host, std::optional<qint64> deadlineMs);
  // Writes the list under "staffMembers" of `dataBox`; finishes when it is on disk.
  QCoro::Task<void> saveStaffMembersToLocalStorage(std::vector<std::shared_ptr<sales::StaffMember>> items);
  // The stored list; empty when absent; a row that cannot be read raises.
  std::vector<std::shared_ptr<sales::StaffMember>> loadStaffMembersFromLocalStorage() const;

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::references
