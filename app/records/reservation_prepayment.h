#pragma once
// One advance payment of a reservation, as far as the shift reports read it:
// its legal entity, whether it is fiscalized, and its operations (the
// collection itself, then its refunds) with their per-tender results. The map
// it was read from is kept, so nothing of it is lost.

#include "records/reservation.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class ReservationPrepayment {
 public:
  QString prepaymentTechnicalName;
  std::optional<QString> businessUnitId;
  std::optional<bool> fiscalization;
  // The refund entries, oldest first, each a map as it came.
  std::vector<Json> refunds;
  // The prepayment's own map as it came (never null).
  std::shared_ptr<const Json> json = std::make_shared<const Json>();

  // Fails with JsonReadError on a wrong kind or an empty technical name.
  static std::shared_ptr<ReservationPrepayment> fromJson(const Json& json);
  Json toJson() const;

  // The operations of the prepayment: the collection (its "paymentResults"
  // and "paymentMethodsCents", without a request id), then the refunds.
  std::vector<Json> operations() const;
};

using ReservationPrepaymentPtr = std::shared_ptr<ReservationPrepayment>;

// The reservation's `prepayments` (empty when absent or not loaded); fails
// with JsonReadError on an element that is not a prepayment.
std::vector<ReservationPrepaymentPtr> reservationPrepayments(const Reservation& reservation);

}  // namespace zelmora::sales
