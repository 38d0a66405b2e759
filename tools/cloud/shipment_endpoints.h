#pragma once
// The demo venue's incoming shipments (data/shipments.json): GET /shipment
// for a period, one shipment in each payment state, the delivery inside and
// outside the total, recognised lines with their hints. A stored shipment
// carries minutes before the stand-in's start instead of its times
// (`shipmentMinutesAgo`, `paymentMinutesAgo`, `updatedMinutesAgo`); one
// without a shipment date is listed in every period. A test can make the
// answer late, an error status, a 200 whose `statusCode` refuses, a body that
// is not JSON, or drop the link.

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>

#include <vector>

namespace zelmora::standin::shipments {

struct ShipmentsFault {
  int delayMs = 0;
  int status = 200;
  int statusCode = 200;
  bool malformed = false;  // a 200 whose body is cut short
  bool dropConnection = false;
};

void setShipmentsFault(ShipmentsFault fault);
void setShipments(nlohmann::ordered_json rows);
// The queries of the GET /shipment requests, oldest first ("startDate", "endDate", "deviceTimezone", "staffId").
std::vector<nlohmann::ordered_json> shipmentQueries();
// The file's shipments again, dated before `now` (the present when none), no fault, no queries.
void resetShipments(std::optional<QDateTime> now = std::nullopt);

}  // namespace zelmora::standin::shipments
