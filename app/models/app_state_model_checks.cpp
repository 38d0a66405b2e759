#include "models/app_state_model_checks.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateChecks::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateChecks::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateChecks::_clearChecksOnSignOut() {}

}  // namespace zelmora
