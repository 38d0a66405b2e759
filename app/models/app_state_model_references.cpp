/*
 * Links this area to the whole state object: self() casts down, which is valid because
 * AppStateModel derives from this class.
 */
#include "models/app_state_model_references.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateReferences::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateReferences::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateReferences::_clearReferencesOnSignOut() {}

}  // namespace zelmora
