#pragma once
// The values of the shipment form and the rules on them: the delivery spread,
// the VAT sum, validity, the completed date-time, the shipment as saved and
// the cloud's replies. The page's fields and editors write here; nothing here
// draws, reads the catalog or keeps a clock.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace zelmora::shipments {

class ShipmentForm {
 public:
  // The texts of the form's fields, as typed.
  QString documentNumber;
  QString shipmentNds;
  QString deliveryCost;
  QString hour;
  QString minute;
  bool deliveryIncludedInTotal = true;
  QString organizationId;
  std::optional<QString> warehouseId;
  QString businessUnitId;
  std::optional<QString> counteragentId;
  std::optional<QString> counteragentName;
  QString shipmentCategoryId;
  bool paidFromKassa = false;
  Json shipmentItems = Json::array();
  DateTime shipmentDate = DateTime::local(1970);

  // The delivery field read as a number ("12,5" is 12.5); 0 when empty or unreadable.
  double shipmentDeliveryCost() const;
  // With the delivery shares when they count into the total.
  double getTotalCost() const;
  // The VAT field from the visible lines' `tax`: "0" without any, else the
  // sum in cents ("60.0", "0.3").
  void recalculateShipmentNds();

  // The reactions of the form, each followed by the spread it needs.
  void setDeliveryText(const QString& text);
  void replaceLine(std::size_t index, Json line);
  void removeLine(std::size_t index);
  void addShipmentItemStub();

  // The hour and minute fields as whole numbers in 0–23 and 0–59; none otherwise.
  std::optional<int> hourValue() const;
  std::optional<int> minuteValue() const;
  // The day of `shipmentDate` at the typed hour and minute, on the date's own
  // basis (local, or UTC for a UTC value); none while the time is not in range.
  std::optional<DateTime> completedShipmentDate() const;
  // Not later than `now` and not more than 365 days before it.
  static bool isDateInRange(const DateTime& at, const DateTime& now);
  // Whether the date warning shows: the completed date when the time is
  // readable, else the day chosen, out of range.
  bool showsDateWarning(const DateTime& now) const;
  bool isShipmentValid(const DateTime& now) const;

  // What the saved shipment takes from outside the form.
  struct SaveContext {
    QString cloudPrefix;
    std::optional<QString> warehouseId;  // resolved in the organization
    std::optional<QString> staffId;
    std::optional<QString> staffName;
    std::optional<QString> recognitionResultId;
    std::optional<QString> recognitionOperationNumber;
  };
  // The shipment's JSON (the record's form) with the visible lines.
  Json buildShipment(const SaveContext& context, const DateTime& completed) const;
  // After a save: empty fields and lines, the date at 1 January 1970 with the
  // saved time; the warehouse and the supplier's name stay.
  void clearAfterSave(const DateTime& completed);
};

enum class ShipmentSaveReply {
  Saved,             // `statusCode` 200
  Duplicate,         // 400 with `existsInShipments`
  NoDocumentNumber,  // 400 with `noDocumentNumber`
  Incomplete,        // any other 400
  Failed,            // no usable body, or any other `statusCode`
};
// The decoded body of an HTTP 200 answer; none for anything else.
ShipmentSaveReply classifyShipmentSaveReply(const std::optional<Json>& body);
// The Russian text of an error reply (empty for Saved).
QString shipmentSaveErrorText(ShipmentSaveReply reply);

// Whether a listed shipment is the one sent: same document number, supplier,
// date (to the minute) and total (to the cent).
bool sameShipment(const Json& listed, const Json& sent);

}  // namespace zelmora::shipments
