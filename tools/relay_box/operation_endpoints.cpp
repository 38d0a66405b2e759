// The relay box takes queued operations at POST /operation (no authentication).

#include "common/operation_receiver.h"
#include "relay_box/relay_box_stand_in.h"

namespace zelmora::standin {
namespace {

void installOperationEndpoints(RelayBoxStandIn& box) { OperationReceiver::install(box.http()); }

const RelayBoxRegistration operationsRegistration("operations", &installOperationEndpoints);

}  // namespace
}  // namespace zelmora::standin
