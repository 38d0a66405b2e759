#pragma once
// The part of a check that belongs to one business unit (legal entity) and is
// fiscalized on its register: tenders, paid total, prepayment and
// gift-certificate shares, fiscal receipt data, bank references, returns.

#include "records/record_types.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

using TenderMap = OrderedMap<Number>;  // tender technical name → amount in currency units
using CentsMap = OrderedMap<qint64>;   // prepayment technical name → cents

class FiscalGroup {
 public:
  Number fiscalGroupNumber;
  std::optional<QString> shiftTechnicalName;
  std::optional<Number> shiftNumber;
  std::optional<QString> businessUnitId;
  std::optional<QString> businessUnitInn;
  std::optional<Number> businessUnitTaxationType;
  std::optional<Number> businessUnitNds;
  std::optional<bool> fiscalization;  // absent: not decided yet (readers that need one take true)
  std::optional<qint64> fiscalCalculationVersion;
  std::optional<TenderMap> paymentMethods;  // the reader always gives a map
  std::optional<Number> paidTotal;          // absent: not paid (committed) yet
  qint64 giftCertificateCents = 0;
  std::optional<QString> giftRedemptionRequestId;
  bool giftBankPending = false;
  bool giftCancellationPending = false;
  std::optional<TenderMap> giftPendingPaymentMethods;
  std::optional<Number> appliedCertificate;
  std::optional<CentsMap> reservationPrepayments;
  std::optional<Number> fiscalReturnAmount;
  std::optional<bool> fiscalPrinted;
  std::optional<QString> fiscalNumber;
  std::optional<QString> fiscalSign;
  std::optional<QString> kktSerialNumber;
  std::optional<QString> fnSerialNumber;
  std::optional<QString> ofd;
  std::optional<QString> bankPaymentRRN;
  std::optional<QString> bankPaymentAuthCode;
  std::optional<Number> bankReturnAmount;

  static std::shared_ptr<FiscalGroup> generateNewFiscalGroup(const std::optional<QString>& businessUnitId,
                                                             const std::optional<QString>& businessUnitInn,
                                                             const std::optional<Number>& businessUnitNds,
                                                             const std::optional<Number>& businessUnitTaxationType,
                                                             Number fiscalGroupNumber,
                                                             const std::optional<Number>& shiftNumber,
                                                             const std::optional<QString>& shiftTechnicalName);
  static std::shared_ptr<FiscalGroup> fromJson(const Json& json);
  Json toJson() const;
  // An independent copy: the maps are values, so they are copied with the group.
  std::shared_ptr<FiscalGroup> makeCopy() const { return std::make_shared<FiscalGroup>(*this); }
  QString toString() const;

  bool isPaid() const { return paidTotal.has_value(); }
  bool giftPaymentUnderWay() const { return giftRedemptionRequestId && !paidTotal; }
};

using FiscalGroupList = std::vector<std::shared_ptr<FiscalGroup>>;

// Groups in the order of their numbers; groups of one number keep their order.
void sortByFiscalGroupNumber(FiscalGroupList& groups);

}  // namespace zelmora::sales
