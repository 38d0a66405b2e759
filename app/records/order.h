#pragma once
// An online or delivery order as the cloud sends it. The reader takes the
// order's keys and nothing else and fails on a malformed order (a line that
// cannot be read included), so an order never becomes a check with lines
// missing. The writer sends the order's keys in a fixed order.

#include "records/ordered_map.h"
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

  // The largest amount due, in cents.
  static constexpr qint64 maxAmountDueCents = 1000000000000LL;

  using FinishMap = OrderedMap<std::optional<DateTime>>;

  // Not keys of the order: digests of what the poll's merge compares and no
  // one changes on a listed order (its name, the finish times, the lines'
  // cooking places with the Yandex discriminator), taken by the poll's
  // reading off the UI thread, so that the merge of thousands of orders reads
  // one small block of each instead of their strings and lines. A copy (by
  // value, assigned or `makeCopy`) carries none: its fields may change.
  struct Digest {
    quint64 high = 0;
    quint64 low = 0;
    bool operator==(const Digest&) const = default;
  };
  struct PollMarks {
    Digest name;  // of orderTechnicalName; meaningless when !named
    Digest finishTimes;
    Digest linesAndDiscriminator;
    bool named = false;
  };
  class PollMarksSlot {
   public:
    PollMarksSlot() = default;
    PollMarksSlot(const PollMarksSlot&) {}
    PollMarksSlot& operator=(const PollMarksSlot&) {
      _kept = false;
      return *this;
    }
    const PollMarks* get() const { return _kept ? &_marks : nullptr; }
    void set(const PollMarks& marks) {
      _marks = marks;
      _kept = true;
    }
    void reset() { _kept = false; }

   private:
    PollMarks _marks;
    bool _kept = false;
  };

  // What the poll's merge and count read of every order, side by side: a list
  // of thousands does not stay in the cache, and a few reads bring them all.
  Number version = Number(1);
  PollMarksSlot pollMarks;
  QString orderState;
  std::optional<QString> spot;
  std::optional<DateTime> makeUntilDateTime;

  std::optional<QString> id;  // "_id"
  std::optional<QString> orderTechnicalName;
  QString cloudPrefix;
  QString clientPhone;
  QString clientName;
  std::optional<QString> clientId;
  std::optional<QString> clientAdditionalPhone;
  std::optional<QString> fcmToken;
  Number takeaway;  // 0 on site, 1 takeaway, 2 delivery
  bool payInApp = false;
  bool paid = false;  // read only, never written
  std::optional<QString> clientAddress;
  std::optional<QString> clientAddressLatitude;
  std::optional<QString> clientAddressLongitude;
  std::optional<QString> clientAddressFlat;
  std::optional<QString> clientAddressEntrance;
  std::optional<QString> clientAddressFloor;
  std::optional<QString> clientAddressIntercom;
  std::optional<QString> clientCity;
  std::optional<QString> clientCityLatitude;
  std::optional<QString> clientCityLongitude;
  std::optional<QString> clientComments;
  bool hiddenByClient = false;
  Number orderNumber;
  double totalCost = 0;
  std::optional<Number> deliveryCost;
  std::optional<Number> deliveryEstimatedRange;
  std::optional<Number> deliveryEstimatedTime;
  std::optional<DateTime> createdDateTime;
  std::optional<DateTime> acceptedDateTime;
  std::optional<DateTime> finishedDateTime;
  // Cooking-place id → when it finished its part (none: not yet).
  FinishMap cookingPlacesFinishDateTimeMap;
  std::optional<DateTime> courierAppliedDateTime;
  std::optional<DateTime> courierDeliveredDateTime;
  ProductList productsOrdered;
  JsonPtr courierApplied;  // {"name", "id"}; none when absent
  std::optional<Number> appliedBonus;
  qint64 appliedGiftCents = 0;
  std::optional<Number> appliedPersonalDiscount;
  JsonPtr upsaleBindings;  // a list, carried unchanged
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<QString> hallId;
  std::optional<QString> hallName;
  bool cutleryNeeded = false;
  std::optional<Number> cutleryAmount;
  JsonPtr constructorQuantityMap;  // none when absent
  bool freeDelivery = false;
  std::optional<QString> acceptedSpot;
  bool canceledByClient = false;
  std::optional<QString> paymentId;
  bool hardGuest = false;  // read only, never written
  bool blacklist = false;  // read only, never written
  bool internal = false;
  bool unusualOrder = false;
  bool terminalLocalCheckCreated = false;
  bool webOrder = false;
  bool orderedViaAssistant = false;
  bool thirdPartyOrder = false;
  std::optional<QString> selectedPromocodeId;
  std::optional<QString> selectedPromocodeName;
  std::optional<QString> foundDiscountId;
  std::optional<QString> foundDiscountName;
  std::optional<QString> yandexEatsOrderId;
  std::optional<QString> yandexEatsPlatform;
  std::optional<QString> yandexEatsDiscriminator;
  std::optional<Number> electronicQueueNumber;
  std::optional<QString> kioskApiKey;
  std::optional<QString> kioskRRN;
  std::optional<QString> kioskAuthCode;

  // Fails with JsonReadError on a wrong kind, a missing required key, a
  // date-time that does not parse or a line that cannot be read.
  static std::shared_ptr<Order> fromJson(const Json& json);
  // The order's keys in their fixed order. Top-level date-times go out as
  // local wall time, the finish times as UTC wall time, both without a zone.
  Json toJson() const;
  // A copy whose maps, lists and lines are its own.
  std::shared_ptr<Order> makeCopy() const;
  // Diagnostic form.
  QString toString() const;

  // What the guest still owes, in currency units: the total in cents less
  // the gift certificates, never below 0 nor above the cap.
  double amountDue() const;
  int takeawayKind() const { return int(takeaway.toInt()); }
  bool waitsForAcceptance() const { return orderState == stateCreated || orderState == statePaid; }
};

using OrderPtr = std::shared_ptr<Order>;
using OrderList = std::vector<OrderPtr>;

}  // namespace zelmora::sales
