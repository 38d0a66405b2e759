#pragma once
// The cloud's staff: the full list (pickers, schedule, kitchen filter) from
// "/staff" with its copy under "staffMembers" of `dataBox`, and the
// terminal's PIN list.

#include "records/staff_member.h"
#include "services/references/reference_repository.h"

namespace zelmora::references {

class StaffRepository final : public ReferenceListRepository<sales::StaffMember> {
 public:
  static constexpr qint64 staffForTerminalTimeoutMs = 7000;

  StaffRepository()
      : ReferenceListRepository(QStringLiteral("/staff"), "staffMembers", &sales::StaffMember::fromJson,
                                &sales::StaffMember::fromJson) {}

  QCoro::Task<ListAnswer<sales::StaffMember>> loadStaffByToken(QString host, std::optional<qint64> deadlineMs) {
    return _loadList(std::move(host), deadlineMs);
  }
  // GET "/staffForTerminal" (7 s): {"staffDataForTerminal": [entries]}. An
  // answer without a list there is a failure ({"error": "CONNECTION_ERROR"}):
  // it must not pass for an empty list that ends offline PIN sign-in.
  QCoro::Task<Json> loadStaffDataForTerminal(QString host, std::optional<qint64> deadlineMs);
  QCoro::Task<void> saveStaffMembersToLocalStorage(Items items) { return _saveList(std::move(items)); }
  Items loadStaffMembersFromLocalStorage() const { return _loadStoredList(); }
};

}  // namespace zelmora::references
