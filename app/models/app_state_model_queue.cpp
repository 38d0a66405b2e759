#include "models/app_state_model_queue.h"

#include "models/app_state_model.h"

namespace zelmora {

AppStateModel& AppStateQueue::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateQueue::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateQueue::_clearQueueOnSignOut() {}

}  // namespace zelmora
