/*
 * Links the session area to the whole state object: self() casts down, which needs AppStateModel's
 * full definition included here.
 */
#include "models/app_state_model_session.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateSession::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateSession::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateSession::_clearSessionOnSignOut() {}

}  // namespace zelmora
