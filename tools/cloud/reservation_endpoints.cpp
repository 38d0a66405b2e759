// The cloud's reservation endpoints, answered from its reservation book.

#include "cloud/reservation_endpoints.h"

#include "cloud/demo_venue.h"

#include "common/stand_in_data.h"

#include <memory>

namespace zelmora::standin {

namespace {

void installCloudReservationEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  auto book = std::make_shared<ReservationBook>();
  for (const auto& row : demo::rows("reservations")) book->put(row, demo::cloudPrefix);
  // The slot keeps the book as long as the program: the routes refer to it.
  standInDataSlot<ReservationBook>(mobileApi) = book;
  auto authorized = [](const HttpRequest& r) { return demo::isDemoAuthorization(r.header("Authorization")); };
  book->installCloudRoutes(mobileApi.http(), authorized);
  book->installSyncRoute(mobileApi.http(), authorized);
}

const EndpointRegistration cloudReservationsRegistration("reservations", &installCloudReservationEndpoints);

}  // namespace

ReservationBook& cloudReservations(CloudStandIn& mobileApi) { return standInData<ReservationBook>(mobileApi); }

}  // namespace zelmora::standin
