// The inventory checklists' list load and who may run a checklist.

#include "state/stock/app_state_model_stock.h"

#include "records/cooking_place.h"
#include "records/staff_member.h"
#include "services/stock/inventories_repository.h"
#include "state/app_state_model.h"
#include "state/list_load_slot_task.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

QCoro::Task<ListLoad<stock::InventoryChecklistList>> AppStateStock::loadInventoryChecklists() {
  AppStateModel& s = self();
  QCoro::Task<stock::InventoryChecklistList> request = _inventoriesRepository->loadInventories(s.mobileApiHost());
  QCoro::Task<ListLoad<stock::InventoryChecklistList>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), stock::InventoryChecklistList{});
  co_return co_await std::move(load);
}

bool AppStateStock::staffHasAccessToThisInventoryCheklist(const stock::InventoryChecklist& checklist) const {
  const AppStateModel& s = self();
  const auto& staff = s.getAuthenticatedStaffMember();
  if (!staff || staff->roleId.isEmpty()) return false;
  for (const auto& place : s.getCookingPlaces()) {
    if (!place || place->id != checklist.cookingPlaceId || !place->roles || !place->roles->is_array()) continue;
    for (const Json& role : *place->roles) {
      if (role.is_string() && qs(role.get<std::string>()) == staff->roleId) return true;
    }
  }
  return false;
}

}  // namespace zelmora
