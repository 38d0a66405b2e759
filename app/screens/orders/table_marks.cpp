#include "screens/orders/table_marks.h"

#include "records/guest_table.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

std::optional<ReservationMark> tableReservationMark(AppStateModel& model, const sales::GuestTable& table) {
  (void)model;
  (void)table;
  return std::nullopt;
}

}  // namespace zelmora::ui
