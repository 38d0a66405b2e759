#pragma once
// The guest grades (cashback levels): the cloud's list ("/grade", list
// "guestGrades") and its copy under "guestGrades" of `dataBox`.

#include "records/guest_grade.h"
#include "services/references/reference_repository.h"

namespace zelmora::guests {

class GuestGradesRepository final : public references::ReferenceListRepository<sales::GuestGrade> {
 public:
  using GradeList = Items;
  static constexpr auto storeKey = "guestGrades";

  GuestGradesRepository();

  // GET /grade; any failure, a missing list, an unreadable grade or the
  // deadline passing (the request is then aborted) answers
  // {"error": "CONNECTION_ERROR"}. Never raises.
  QCoro::Task<references::ListAnswer<sales::GuestGrade>> loadGuestGrades(
      QString host, std::optional<qint64> deadlineMs = std::nullopt) {
    return _loadList(std::move(host), deadlineMs);
  }
  // Through the key's write lock; finishes when the list is on disk.
  QCoro::Task<void> saveGuestGradesToLocalStorage(GradeList grades) { return _saveList(std::move(grades)); }
  // Empty when there is no copy; a stored grade without a name raises.
  GradeList loadGuestGradesFromLocalStorage() const { return _loadStoredList(); }
};

}  // namespace zelmora::guests
