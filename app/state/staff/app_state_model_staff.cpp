#include "state/staff/app_state_model_staff.h"

#include "state/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateStaff::self() { return static_cast<AppStateModel&>(*this); }

}  // namespace zelmora
