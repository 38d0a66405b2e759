#pragma once
// The halls of the floor plan: the cloud's list ("/hall", list "halls"), its
// copy under "hallsNew" of `dataBox`, and creating and deleting a hall.

#include "records/guest_hall.h"
#include "services/references/reference_repository.h"

namespace zelmora::floor_plan {

class HallsRepository final : public references::ReferenceListRepository<sales::GuestHall> {
 public:
  using HallList = Items;
  static constexpr auto storeKey = "hallsNew";

  HallsRepository();

  // GET /hall; a failed call or an unreadable row answers {"error": "CONNECTION_ERROR"}.
  QCoro::Task<references::ListAnswer<sales::GuestHall>> loadHallsWithToken(
      QString host, std::optional<qint64> deadlineMs = std::nullopt) {
    return _loadList(std::move(host), deadlineMs);
  }
  // Empty when there is no copy; an unreadable row raises.
  HallList loadHallsFromLocalStorage() const { return _loadStoredList(); }
  // Through the key's write lock; finishes when the list is on disk.
  QCoro::Task<void> saveHallsToLocalStorage(HallList halls) { return _saveList(std::move(halls)); }

  // POST /hall {name, organizationId}: the created hall's map, null or "CONNECTION_ERROR".
  QCoro::Task<Json> addHall(QString host, QString name, std::optional<QString> organizationId);
  // DELETE /hall {id}
  QCoro::Task<Json> deleteHall(QString host, QString hallId);
};

}  // namespace zelmora::floor_plan
