// The relay box takes queued operations at POST /operation (no authentication).

#include "relay_box/operation_endpoints.h"

#include "common/stand_in_data.h"

#include <map>

namespace zelmora::standin {
namespace {

void installOperationEndpoints(RelayBoxStandIn& box) {
  standInDataSlot<OperationReceiver>(box) = OperationReceiver::install(box.http());
}

const RelayBoxRegistration operationsRegistration("operations", &installOperationEndpoints);

}  // namespace

std::shared_ptr<OperationReceiver> relayBoxOperations(RelayBoxStandIn& box) {
  return standInDataSlot<OperationReceiver>(box);  // null until installed
}

}  // namespace zelmora::standin
