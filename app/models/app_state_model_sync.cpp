#include "models/app_state_model_sync.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateSync::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateSync::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateSync::_clearSyncOnSignOut() {}

}  // namespace zelmora
