#pragma once
// The cloud's reservations: the reservation book behind the reservation
// endpoints of the mobile API, with the demo venue's today at installation.
// Tests change the book directly after the endpoints are installed; scripted
// answers (route queue) come first.

#include "cloud/cloud_stand_in.h"
#include "common/reservation_book.h"

namespace zelmora::standin {

// The reservation book of a stand-in whose endpoints were installed (the mobile API).
ReservationBook& cloudReservations(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
