#pragma once
// The cloud's incoming shipments of a period and the save of a new one, on a
// cloud client of its own.

#include "records/shipment.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_repository.h"
#include "utils/date_time.h"

#include <optional>

namespace zelmora::stock {

// The answer to a save: the HTTP status and the decoded body of a 200 (none
// for another status or a body that is not JSON).
struct ShipmentSaveAnswer {
  int httpStatus = 0;
  std::optional<Json> body;
};

class ShipmentsRepository final : public references::ReferenceRepository {
 public:
  ShipmentsRepository() = default;
  // A client of other options (the save's single attempt).
  explicit ShipmentsRepository(cloud::InterceptorHttpClient::Options options);
  ~ShipmentsRepository();

  // GET /shipment with the period as plain local text, deviceTimezone and,
  // when given, staffId. An answer but HTTP 200 with a `statusCode` of 200
  // gives an empty list (so an unreachable cloud reads as no shipments); a
  // 200 body that cannot be decoded or a shipment that cannot be read fails
  // the whole load with JsonReadError.
  QCoro::Task<ShipmentList> loadShipmentsByToken(QString host, DateTime end, std::optional<QString> staffId,
                                                 DateTime start);
  // The same GET for every staff member as the cloud's rows; none when the
  // answer is not a readable list (an unknown outcome is then not settled).
  QCoro::Task<std::optional<Json>> loadShipmentRowsByToken(QString host, DateTime start, DateTime end);
  // POST /shipment {"shipment", "imageString", "deviceTimezone"}.
  QCoro::Task<ShipmentSaveAnswer> saveShipment(QString host, std::optional<QByteArray> imageString, Json shipment);
};

}  // namespace zelmora::stock
