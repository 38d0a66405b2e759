// The floor plan's halls as the list-page bars read them.

#include "state/app_state_model.h"
#include "state/check_editing/app_state_model_check_editing.h"

namespace zelmora {

std::vector<AppStateCheckEditing::HallRef> AppStateCheckEditing::getHalls(bool allowAllOrganizations) const {
  // Until the floor plan loads halls there are none.
  std::vector<HallRef> all = _floorPlanSeam.halls ? _floorPlanSeam.halls() : std::vector<HallRef>();
  if (allowAllOrganizations || !self().getTerminalToken()) return all;
  const std::optional<QString> organization = self().getTerminalOrganization();
  std::vector<HallRef> own;
  for (HallRef& hall : all) {
    if (organization && hall.organizationId == organization) own.push_back(std::move(hall));
  }
  return own;
}

std::optional<AppStateCheckEditing::HallRef> AppStateCheckEditing::getHallById(const QString& id) const {
  std::optional<HallRef> found;
  if (!_floorPlanSeam.halls) return found;
  for (HallRef& hall : _floorPlanSeam.halls()) {
    if (hall.id == id) found = std::move(hall);
  }
  return found;
}

}  // namespace zelmora
