#include "screens/orders/table_marks.h"

#include "records/guest_table.h"
#include "records/reservation.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

std::optional<ReservationMark> tableReservationMark(AppStateModel& model, const sales::GuestTable& table) {
  const auto reservation = model.getNextReservationForTable(table);
  if (!reservation) return std::nullopt;
  ReservationMark mark;
  mark.reservationId = reservation->id.value_or(QString());
  const DateTime& start = reservation->startDateTime;
  mark.time = QString::asprintf("%02d:%02d", start.hour(), start.minute());
  if (model.reservationIsDue(*reservation)) mark.kind = ReservationMarkKind::due;
  else if (reservation->status == QLatin1String("confirmed")) mark.kind = ReservationMarkKind::confirmed;
  else mark.kind = ReservationMarkKind::draft;
  return mark;
}

}  // namespace zelmora::ui
