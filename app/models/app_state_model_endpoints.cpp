/*
 * Gives the endpoints area access to the full state object through an unchecked cast; sign-out
 * clears nothing here.
 */
#include "models/app_state_model_endpoints.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateEndpoints::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateEndpoints::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateEndpoints::_clearEndpointsOnSignOut() {}

}  // namespace zelmora
