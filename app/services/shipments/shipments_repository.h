#pragma once
// The cloud's incoming shipments of a period, on a cloud client of its own.

#include "records/shipment.h"
#include "services/references/reference_repository.h"
#include "utils/date_time.h"

namespace zelmora::stock {

class ShipmentsRepository final : public references::ReferenceRepository {
 public:
  ShipmentsRepository() = default;
  ~ShipmentsRepository();

  // GET /shipment with the period as plain local text, deviceTimezone and,
  // when given, staffId. An answer but HTTP 200 with a `statusCode` of 200
  // gives an empty list (so an unreachable cloud reads as no shipments); a
  // 200 body that cannot be decoded or a shipment that cannot be read fails
  // the whole load with JsonReadError.
  QCoro::Task<ShipmentList> loadShipmentsByToken(QString host, DateTime end, std::optional<QString> staffId,
                                                 DateTime start);
};

}  // namespace zelmora::stock
