#pragma once
// The relay box's reservations: the book behind GET /reservationsSync, which
// the reservation operations the box receives at /operation change.

#include "common/reservation_book.h"
#include "relay_box/relay_box_stand_in.h"

namespace zelmora::standin {

// The book of a started relay-box stand-in.
ReservationBook& relayBoxReservations(RelayBoxStandIn& box);
// Puts the demo venue's reservations of today in the box's book, as the cloud
// stand-in holds them (the program does; a test fixture may).
void holdDemoVenueReservations(RelayBoxStandIn& box);

}  // namespace zelmora::standin
