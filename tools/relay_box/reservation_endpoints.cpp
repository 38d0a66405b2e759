// GET /reservationsSync of the relay box (no authentication), answered from its
// reservation book; received reservation operations change the book.

#include "relay_box/reservation_endpoints.h"

#include "cloud/demo_venue.h"
#include "common/stand_in_data.h"
#include "relay_box/operation_endpoints.h"

#include <memory>

namespace zelmora::standin {
namespace {

void installRelayBoxReservationEndpoints(RelayBoxStandIn& box) {
  auto book = std::make_shared<ReservationBook>();
  // The slot keeps the book as long as the program: the routes refer to it.
  standInDataSlot<ReservationBook>(box) = book;
  book->installSyncRoute(box.http());
  // Installed in name order: the operations' receiver is there already.
  if (auto receiver = relayBoxOperations(box)) {
    receiver->onReceived.push_back([book](const OperationReceiver::Json& op) { book->receiveOperation(op); });
  }
}

const RelayBoxRegistration reservationsRegistration("reservations", &installRelayBoxReservationEndpoints);

}  // namespace

ReservationBook& relayBoxReservations(RelayBoxStandIn& box) { return standInData<ReservationBook>(box); }

void holdDemoVenueReservations(RelayBoxStandIn& box) {
  ReservationBook& book = relayBoxReservations(box);
  for (const auto& row : ReservationBook::demoVenueToday(demo::cloudPrefix, demo::organizationId, demo::organizationName))
    book.put(row);
}

}  // namespace zelmora::standin
