#pragma once
// The time rules and the guest check of today's reservations. Pure: "now" and
// the venue's time zone come in, so the rules read the same on a terminal in
// any zone.

#include "records/sales_fwd.h"
#include "utils/date_time.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::reservations {

// "draft" or "confirmed": the reservation still waits for its guests.
bool isAwaitingGuests(const sales::Reservation& reservation);
// Not "completed", "cancelled" or "no_show".
bool isActiveStatus(const sales::Reservation& reservation);

// Its start, read in the venue's zone, falls on the venue's date of `now`.
bool startsToday(const sales::Reservation& reservation, const DateTime& now, const std::optional<QString>& venueZone);
// Instants compared: the start is not after now.
bool hasStarted(const sales::Reservation& reservation, const DateTime& now);
// Instants compared: it has an end, after now.
bool hasNotEnded(const sales::Reservation& reservation, const DateTime& now);

// Waiting for its guests now: an order from its start on (whatever day), a
// table reservation with an end while today's period runs.
bool reservationIsDue(const sales::Reservation& reservation, const DateTime& now,
                      const std::optional<QString>& venueZone);

// The table the guests are seated at, as the check records it.
struct SeatingTable {
  QString id;
  QString name;
  std::optional<QString> hallId;
  std::optional<QString> hallName;
};

// Fills `check` (a copy of the check given, or a new unsaved one) from the
// reservation and its preorder: reservation id and number; for a new check
// the table, the guest and the comments; the preorder's servings and lines,
// numbered after the check's own servings. `givenCheck`: the guests join a
// check that is already open. `table`: none for an order or without a table.
void fillSeatingCheck(sales::Check& check, const sales::Reservation& reservation, bool givenCheck,
                      const std::optional<SeatingTable>& table);

}  // namespace zelmora::reservations
