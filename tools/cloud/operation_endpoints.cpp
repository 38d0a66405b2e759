// The mobile API takes queued operations at POST /operation.

#include "cloud/cloud_stand_in.h"
#include "cloud/reservation_endpoints.h"
#include "common/operation_receiver.h"

namespace zelmora::standin {
namespace {

void installOperationEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  auto receiver = OperationReceiver::install(mobileApi.http());
  // Reservation operations change the reservation book, as the cloud applies them.
  CloudStandIn* api = &mobileApi;
  receiver->onReceived.push_back([api](const OperationReceiver::Json& op) { cloudReservations(*api).receiveOperation(op); });
}

const EndpointRegistration operationsRegistration("operations", &installOperationEndpoints);

}  // namespace
}  // namespace zelmora::standin
