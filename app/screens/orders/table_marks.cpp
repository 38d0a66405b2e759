/*
 * Turns the next reservation the model reports for a table into the small value a tile paints: an
 * id, a wall-clock time and a kind. A table without one gives no mark.
 */
#include "screens/orders/table_marks.h"

#include "records/guest_table.h"
#include "records/reservation.h"
#include "state/app_state_model.h"

#include <QDateTime>
#include <QTimeZone>

namespace zelmora::ui {

std::optional<ReservationMark> tableReservationMark(AppStateModel& model, const sales::GuestTable& table) {
  const auto reservation = model.getNextReservationForTable(table);
  if (!reservation) return std::nullopt;
  ReservationMark mark;
  mark.reservationId = reservation->id.value_or(QString());
  // The venue's wall clock, the one "today" is read on (the terminal's without a zone).
  const qint64 startMs = reservation->startDateTime.millisecondsSinceEpoch();
  // An unknown zone id makes an invalid QTimeZone, so it falls back to the terminal's local time
  // just as an absent zone does.
  const auto zone = model.venueTimeZone(reservation->organizationId);
  const QTimeZone venue = zone ? QTimeZone(zone->toUtf8()) : QTimeZone();
  const QDateTime start = venue.isValid() ? QDateTime::fromMSecsSinceEpoch(startMs, venue)
                                          : QDateTime::fromMSecsSinceEpoch(startMs);
  mark.time = start.toString(QStringLiteral("HH:mm"));
  // Due is tested first, so a confirmed reservation that is due shows as due. A status other than
  // "confirmed" ends as draft.
  if (model.reservationIsDue(*reservation)) mark.kind = ReservationMarkKind::due;
  else if (reservation->status == QLatin1String("confirmed")) mark.kind = ReservationMarkKind::confirmed;
  else mark.kind = ReservationMarkKind::draft;
  return mark;
}

}  // namespace zelmora::ui
