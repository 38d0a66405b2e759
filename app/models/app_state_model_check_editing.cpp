/*
 * Gives check editing access to the full state object through an unchecked cast; sign-out has
 * nothing to empty here.
 */
#include "models/app_state_model_check_editing.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateCheckEditing::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateCheckEditing::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateCheckEditing::_clearCheckEditingOnSignOut() {}

}  // namespace zelmora
