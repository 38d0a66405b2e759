#include "models/app_state_model_catalog.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateCatalog::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateCatalog::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateCatalog::_clearCatalogOnSignOut() {}

}  // namespace zelmora
