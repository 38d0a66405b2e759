#pragma once
// The guest check: everything the terminal knows about one sale. Stored,
// queued and exchanged with the relay box and the cloud as the JSON map below.

#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/number.h"
#include "records/product.h"
#include "records/product_date_times_object.h"
#include "records/record_types.h"
#include "records/serving.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

// The state lists show for a check, derived from its fields.
enum class CheckState { deleted, closed, billPrinted, open, inKitchen };

// Russian form of the state text ("Удалён", "Закрыт", "Выбит пречек", "Открыт", "На кухне").
QString checkStateText(CheckState state);

class Check {
 public:
  std::optional<QString> id;  // "_id"
  QString checkHumanName;
  QString checkTechnicalName;
  QString cloudPrefix;
  std::optional<QString> terminalId;
  std::optional<QString> openedBy;
  std::optional<QString> openedById;
  std::optional<QString> organizationId;
  // Creation, bill and closing times are local; the send-to-kitchen time UTC;
  // received values keep the zone they arrived in.
  std::optional<DateTime> localCreatedDateTime;
  std::optional<DateTime> createdDateTime;
  std::optional<DateTime> makeUntilDateTime;  // written as local wall-clock time
  std::optional<DateTime> precheckPrintedDateTime;
  std::optional<DateTime> sentToKitchenDateTime;
  std::optional<DateTime> kitchenSortDateTime;
  std::optional<DateTime> closedDateTime;
  std::optional<Number> checkPaidTotal;  // absent until a payment is committed
  std::optional<Number> discountTotal;
  ProductList productsOrdered;
  std::optional<bool> online;
  std::optional<Number> takeaway;  // 0 or absent: hall, 1 takeaway, 2 delivery
  std::optional<bool> payInApp;
  std::optional<QString> comments;
  std::optional<QString> badgeString;
  std::optional<QString> clientAddress;
  std::optional<QString> clientId;
  std::optional<QString> clientPhone;
  std::optional<QString> clientName;
  std::optional<QString> clientEmail;
  std::optional<QString> yookassaPaymentId;
  std::optional<QString> reservationId;
  std::optional<QString> reservationNumber;
  std::optional<QString> onlineOrderId;
  std::optional<qint64> onlineOrderTotalCents;
  std::optional<Number> onlineOrderNumber;
  std::optional<QString> yandexEatsOrderId;
  std::optional<bool> thirdPartyOrder;
  std::optional<QString> kioskApiKey;
  std::optional<Number> appliedBonus;
  qint64 appliedGiftCents = 0;
  std::optional<Number> appliedCertificate;
  std::optional<Number> appliedPersonalDiscount;  // percent
  std::shared_ptr<Discount> appliedDiscount;
  std::optional<DiscountList> appliedDiscounts;
  std::optional<QString> discountCalculationMode;  // absent, or "stack_original_v1"
  std::optional<QString> selectedPromocodeId;
  std::optional<QString> selectedPromocodeName;
  std::optional<QString> foundDiscountId;
  std::optional<bool> deleted;
  std::optional<bool> sendFiscalSMS;
  std::optional<bool> sendFiscalEmail;
  std::optional<bool> correctionCheck;
  std::optional<QString> tableId;
  std::optional<QString> hallId;
  std::optional<QString> tableName;
  std::optional<QString> hallName;
  ServingList servings;
  FiscalGroupList fiscalGroups;
  std::optional<Number> fiscalReturnAmount;
  JsonPtr constructorQuantityMap;  // constructor id → number ordered; null = absent
  ProductDateTimesList productsDateTimes;
  std::optional<Number> checkOperationNumber;
  std::optional<Number> electronicQueueNumber;
  std::optional<Number> schemaVersion;
  std::optional<bool> current;

  static constexpr int currentSchemaVersion = 3;
  static constexpr const char* stackedDiscountMode = "stack_original_v1";

  // `id` is the map's own "_id", taken by the caller; the reader never reads it.
  static std::shared_ptr<Check> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  // An independent copy: lines, discounts, fiscal groups, servings (with their
  // person lists), kitchen-timing records and the constructor map are all new,
  // so editing the copy never changes this check.
  std::shared_ptr<Check> makeCopy() const;

  static std::shared_ptr<Check> generateNewCheck(const QString& cloudPrefix, FiscalGroupList fiscalGroups,
                                                 const std::optional<QString>& openedBy,
                                                 const std::optional<QString>& openedById,
                                                 const std::optional<QString>& organizationId,
                                                 const std::optional<QString>& terminalId);

  CheckState state() const;
  QString stateText() const { return checkStateText(state()); }
  qint64 electronicCertificateCents() const;
  double certificatePaymentTotal() const;
  bool isStackedDiscountMode() const { return discountCalculationMode == QLatin1String(stackedDiscountMode); }
  Json toItemMap() const;
  QString toString() const;
};

}  // namespace zelmora::sales
