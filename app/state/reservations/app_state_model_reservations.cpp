#include "state/reservations/app_state_model_reservations.h"

#include "records/check.h"
#include "state/app_state_model.h"
#include "state/reservations/terminal_reservations_repository.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

AppStateModel& AppStateReservations::self() { return static_cast<AppStateModel&>(*this); }

QCoro::Task<void> AppStateReservations::applyCheckPrepayments(std::shared_ptr<sales::Check> check) {
  if (!check || !check->reservationId) co_return;
  auto store = std::make_shared<reservations::TerminalReservationsRepository>(self());
  // The check is stored already: a use its reservation refuses is logged, never
  // a failed check write.
  try {
    auto applying = store->applyCheckPrepayments(std::move(check));
    co_await std::move(applying);
  } catch (...) {
    debugLog(QStringLiteral("Could not record a check's prepayments: ") + errorText(std::current_exception()));
  }
}

}  // namespace zelmora
