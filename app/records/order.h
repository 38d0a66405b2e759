#pragma once
// An online or delivery order as the cloud sends it. The fields the terminal
// reads are typed; every other key is kept as read, so an order sent back to
// the cloud loses nothing. Date-times with a zone designator read as UTC.

#include "records/product.h"
#include "records/record_types.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class Order {
 public:
  // Order states as the cloud names them.
  static inline const QString stateCreated = QStringLiteral("Создан");
  static inline const QString statePaid = QStringLiteral("Оплачен");
  static inline const QString stateCooking = QStringLiteral("Готовится");
  static inline const QString stateWithCourier = QStringLiteral("Отдан курьеру");
  static inline const QString stateDone = QStringLiteral("Выполнен");
  static inline const QString stateDeclined = QStringLiteral("Отклонён");

  std::optional<QString> id;  // "_id"
  std::optional<QString> orderTechnicalName;
  std::optional<Number> version;
  std::optional<QString> orderState;
  std::optional<QString> spot;
  std::optional<Number> takeaway;  // 0 in the hall, 1 takeaway, 2 delivery
  std::optional<DateTime> makeUntilDateTime;
  std::optional<DateTime> createdDateTime;
  JsonPtr cookingPlacesFinishDateTimeMap;  // null = absent
  std::optional<ProductList> productsOrdered;  // none = absent
  JsonPtr yandexEatsDiscriminator;  // any value as read; null = absent
  std::optional<QString> yandexEatsOrderId;
  bool thirdPartyOrder = false;
  bool internal = false;
  bool unusualOrder = false;
  bool freeDelivery = false;
  std::optional<Number> deliveryCost;
  std::optional<Number> appliedBonus;
  JsonPtr constructorQuantityMap;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<QString> hallId;
  std::optional<QString> hallName;
  std::optional<QString> clientCity;
  std::optional<QString> clientAddress;
  std::optional<QString> clientAddressFlat;
  std::optional<QString> clientAddressEntrance;
  std::optional<QString> clientAddressFloor;
  std::optional<QString> clientAddressIntercom;
  // The whole map as read (the keys above included, in the cloud's order).
  std::shared_ptr<const Json> asRead;

  // Fails with JsonReadError on a wrong kind.
  static std::shared_ptr<Order> fromJson(const Json& json);
  // The map as read with the typed fields written over it (new keys at the end).
  Json toJson() const;
  std::shared_ptr<Order> makeCopy() const;

  // Any other key as read (null when absent).
  const Json& extra(std::string_view key) const;
  int takeawayKind() const { return takeaway ? int(takeaway->toInt()) : 0; }
  bool waitsForAcceptance() const { return orderState == stateCreated || orderState == statePaid; }
};

using OrderPtr = std::shared_ptr<Order>;
using OrderList = std::vector<OrderPtr>;

}  // namespace zelmora::sales
