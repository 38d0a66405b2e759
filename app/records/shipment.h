#pragma once
// An incoming shipment: a supplier's delivery into a warehouse of one of the
// account's organizations, with its lines (the shipment line maps, kept as the
// cloud sent them), totals and the payment state the cloud keeps. The payment
// flags the cloud sets (`sentToBank`, `doNotSendTo1C`, `overdue`) and
// `staffCreatedName` are read but never written back.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class Shipment {
 public:
  QString id;  // "_id", handed in separately
  QString cloudPrefix;
  std::optional<QString> documentNumber;
  std::optional<QString> paymentNumber;
  QString organizationId;
  std::optional<QString> warehouseId;
  QString businessUnitId;
  QString counteragentId;
  QString shipmentCategoryId;
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  std::optional<DateTime> shipmentDate;
  std::optional<DateTime> updatedDate;
  Json ingredients = Json::array();  // the line maps
  Json shipmentTotal;                // a number or null, as sent
  Json shipmentNds;
  Json shipmentDeliveryCost;
  bool shipmentDeliveryIncludedInTotal = true;
  std::optional<QString> recognitionResultId;
  std::optional<QString> recognitionOperationNumber;
  bool paidFromKassa = false;
  bool paid = false;
  bool sentToBank = false;
  bool doNotSendTo1C = false;
  bool overdue = false;
  std::optional<DateTime> paymentDate;
  std::optional<QString> staffCreatedName;

  // Fails with JsonReadError on a wrong kind, without a text "cloudPrefix" or
  // "organizationId", on a malformed "shipmentDate" or "updatedDate", and on
  // lines or amounts of a wrong kind. A malformed "paymentDate" reads as none.
  static std::shared_ptr<Shipment> fromJson(const Json& json, QString id);
  // A cloud row, read with its own "_id".
  static std::shared_ptr<Shipment> fromRow(const Json& row);
  // The keys in reading order without the four read-only ones; the two
  // plain date-times as text ("null" when unset); `paymentDate` only when set.
  Json toJson() const;
  std::shared_ptr<Shipment> makeCopy() const { return std::make_shared<Shipment>(*this); }

  // The total to cents, with the delivery when it is inside the total.
  double documentTotal() const;
  // "Оплата просрочена", "Оплачена из кассы", "Оплачена", "В банке" or "Создана".
  QString statusLabel() const;
  // For logs only.
  QString toString() const;
};

using ShipmentList = std::vector<std::shared_ptr<Shipment>>;

}  // namespace zelmora::stock
