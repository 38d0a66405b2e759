// The mobile API takes queued operations at POST /operation.

#include "cloud/cloud_stand_in.h"
#include "common/operation_receiver.h"

namespace zelmora::standin {
namespace {

void installOperationEndpoints(CloudStandIn& mobileApi, CloudStandIn&) { OperationReceiver::install(mobileApi.http()); }

const EndpointRegistration operationsRegistration("operations", &installOperationEndpoints);

}  // namespace
}  // namespace zelmora::standin
