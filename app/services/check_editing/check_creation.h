#pragma once
// The pure steps of creating a check: the electronic queue number, the data an
// online or kiosk order hands over to its check, and the facts the pricing
// engine needs to quote the order.

#include "records/number.h"
#include "records/sales_fwd.h"
#include "services/pricing/pricing_engine.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::check_editing {

// Electronic queue numbers run from 100 to 300.
inline constexpr int firstElectronicQueueNumber = 100;
inline constexpr int lastElectronicQueueNumber = 300;
// The number after the stored one: 100 when none is stored or the last was reached.
int nextElectronicQueueNumber(const std::optional<double>& stored);

// What a check of a kiosk order keeps in place of the kiosk's API key: the key
// is a secret of the kiosk client and must not travel with the check.
inline constexpr const char* kioskCheckMarker = "kiosk";

// The fields of an online or kiosk order that its new check takes over.
struct OrderForCheck {
  std::optional<QString> id;
  bool internal = false;
  std::optional<QString> kioskApiKey;
  std::optional<sales::Number> electronicQueueNumber;
  std::optional<QString> kioskRRN;
  std::optional<QString> kioskAuthCode;
  std::optional<bool> payInApp;
  std::optional<sales::Number> appliedBonus;
  qint64 appliedGiftCents = 0;
  std::optional<sales::Number> appliedPersonalDiscount;
  std::optional<QString> clientComments;
  std::optional<DateTime> makeUntilDateTime;
  std::optional<sales::Number> takeaway;
  std::optional<QString> selectedPromocodeId;
  std::optional<QString> selectedPromocodeName;
  std::optional<QString> foundDiscountId;
  std::optional<sales::Number> orderNumber;  // the check's `onlineOrderNumber`
  std::optional<QString> yandexEatsOrderId;
  std::optional<bool> thirdPartyOrder;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<QString> hallId;
  std::optional<QString> hallName;
  std::optional<QString> paymentId;
  std::shared_ptr<Json> constructorQuantityMap;  // copied with the order; null = absent
  std::optional<QString> clientId;
  std::optional<QString> clientName;
  std::optional<QString> clientPhone;
  std::optional<QString> clientAddress;
  // The delivery address as one text (empty when the order has none).
  QString deliveryAddressText;
  bool hasGiftCertificateLine = false;
  std::optional<double> totalCost;

  pricing::GuestOrderFacts quoteFacts() const;
};

// Where the order's table was found among the tables, when it was.
struct OrderTable {
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<QString> hallId;
};

// Copies the order's data into a new check. `table` is the order's table when
// known; `hallNameOf` answers the name of a hall by id (none when unknown).
void applyOrderToCheck(sales::Check& check, const OrderForCheck& order, const std::optional<qint64>& quoteCents,
                       const std::shared_ptr<sales::Discount>& foundDiscount, const std::optional<OrderTable>& table,
                       const std::optional<QString>& hallNameOfTable);

// Any trace of money taken for the check: a paid total, a fiscal receipt, a
// bank reference, a prepayment, an in-app payment.
bool checkRecordHasPaymentEvidence(const sales::Check& check);
// Money taken that no fiscal return has given back yet: of a group not returned
// in full a paid total, a tender, a paper certificate, a printed receipt, a
// fiscal sign or number, a bank reference or a used reservation prepayment; of
// a check not returned in full its paid total, an in-app or online payment.
bool hasUnreturnedPaymentEvidence(const sales::Check& check);

}  // namespace zelmora::check_editing
