#pragma once
// The reservation mark of a table tile: the table's next reservation of the
// day, due or not.

#include "screens/orders/table_tile_facts.h"

#include <optional>

namespace zelmora {
class AppStateModel;
}
namespace zelmora::sales {
class GuestTable;
}

namespace zelmora::ui {

std::optional<ReservationMark> tableReservationMark(AppStateModel& model, const sales::GuestTable& table);

}  // namespace zelmora::ui
