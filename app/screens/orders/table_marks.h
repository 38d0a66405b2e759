#pragma once
// The reservation mark of a table tile: the table's next reservation of the
// day, due or not.

#include "records/sales_fwd.h"
#include "screens/orders/table_tile_facts.h"
#include "state/app_state_model_fwd.h"

#include <optional>

namespace zelmora::ui {

std::optional<ReservationMark> tableReservationMark(AppStateModel& model, const sales::GuestTable& table);

}  // namespace zelmora::ui
