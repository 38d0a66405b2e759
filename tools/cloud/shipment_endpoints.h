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

// POST /shipment {"shipment", "imageString", "deviceTimezone"}: a shipment
// without a document number is refused with `noDocumentNumber`; one whose
// number and date (the day in deviceTimezone) a stored shipment has is
// refused with `existsInShipments`; else it is stored with a new `_id` and
// listed from then on. A scripted reply replaces the next answers in turn;
// with `store` the shipment is stored first (an answer lost on the way).
struct ShipmentPostReply {
  int status = 200;
  nlohmann::ordered_json body;  // null: the cloud's own answer
  bool dropConnection = false;
  bool store = false;
  int delayMs = 0;
};
void scriptShipmentPostReplies(std::vector<ShipmentPostReply> replies);
// The bodies posted to /shipment, oldest first.
std::vector<nlohmann::ordered_json> postedShipments();
void setShipments(nlohmann::ordered_json rows);
// The queries of the GET /shipment requests, oldest first ("startDate", "endDate", "deviceTimezone", "staffId").
std::vector<nlohmann::ordered_json> shipmentQueries();
// The file's shipments again, dated before `now` (the present when none), no fault, no queries,
// nothing posted or scripted.
void resetShipments(std::optional<QDateTime> now = std::nullopt);

}  // namespace zelmora::standin::shipments
