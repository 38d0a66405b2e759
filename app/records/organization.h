#pragma once
// A venue of the cloud with its contact data, switches, delivery prices and
// the ids of its business units, in the organization's order.

#include "records/record_types.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmora::sales {

class Organization {
 public:
  QString id;  // `_id`
  QString cloudPrefix;
  QString spotName;
  std::optional<QString> cookingPlaceDefaultId;
  std::optional<QString> organizationPhone;
  std::optional<QString> address;
  std::optional<Number> addressLatitude;
  std::optional<Number> addressLongitude;
  std::optional<bool> bankTerminalsIntegration;
  std::optional<Number> acquiringComission;
  std::optional<bool> tipsNetmonet;
  std::optional<bool> tipsSber;
  std::optional<QString> color;
  QStringList businessUnits;
  std::optional<bool> timingControl;
  std::optional<bool> reservationsEnabled;
  bool draftDrinksEnabled = false;
  std::optional<bool> allowGuestCreation;
  std::optional<Number> deliveryMinimum;
  std::optional<Number> freeDeliveryMinimum;
  bool deliveryFixedPriceEnabledForClient = false;
  bool deliveryPricePerKmEnabledForClient = false;
  std::optional<Number> deliveryFixedPriceForClient;
  std::optional<Number> deliveryPricePerKmForClient;
  std::optional<Number> deliveryMinimumKmForClient;
  std::optional<Number> deliveryMaximumKmForClient;
  std::optional<Number> deliveryMinimumForCourier;
  std::optional<Number> deliverySalaryHighForCourier;
  std::optional<Number> deliverySalaryLowForCourier;
  std::optional<bool> paymentChangeForbidden;
  std::optional<bool> allowMultipleDiscounts;
  std::optional<bool> acceptOrdersAutomatically;
  bool checklistPhotosRequired = false;
  std::optional<Number> percentOfBonusesInCheck;
  std::optional<QString> timezone;
  JsonPtr startHours;  // a map, or null when absent
  JsonPtr endHours;

  // Fails with JsonReadError on a missing required text or a wrong kind.
  static std::shared_ptr<Organization> fromJson(const Json& json);
  // All 37 keys in field order, absent values as null.
  Json toJson() const;
  std::shared_ptr<Organization> makeCopy() const;
  QString toString() const;
};

}  // namespace zelmora::sales
