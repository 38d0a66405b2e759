#pragma once
// One step of a reservation prepayment: a payment method asked for and its
// outcome, the advance receipt, a refund and its payouts. Pure: the caller
// passes now from its clock and stores what comes back.

#include "records/reservation_prepayment.h"
#include "utils/date_time.h"
#include "utils/json.h"

namespace zelmora::sales {

// Applies one operation map (`action`, `requestId`, ...). Answers the very
// same prepayment when the step was already applied, else a new one read back
// through the reader; a refused step throws ReservationFormatError with the
// cashier's text and leaves the prepayment as it was.
ReservationPrepaymentPtr applyAttemptOperation(const ReservationPrepaymentPtr& prepayment, const Json& operation,
                                               const DateTime& now);

}  // namespace zelmora::sales
