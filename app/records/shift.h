#pragma once
// The cash shift of one business unit. One JSON form for the cloud, the relay
// box, the shift's pending operations and the local store.
//
// The number travels with `shiftNumberSource`: it is written as "cloud"
// whenever a number is set, and a stored map's number is read back only when
// so marked, so a number from any other source never survives a store round.

#include "records/number.h"
#include "records/record_types.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class PaymentMethod;

// Payment method technical name → revenue, in the order read or created.
using IncomeMap = OrderedMap<std::optional<Number>>;

class Shift {
 public:
  std::optional<QString> id;
  QString cloudPrefix;
  QString organizationId;
  std::optional<QString> terminalId;
  std::optional<QString> businessUnitId;
  std::optional<QString> businessUnitName;
  std::optional<QString> businessUnitInn;
  std::optional<QString> startedBy;
  std::optional<QString> startedByFiscalName;
  std::optional<QString> startedByInn;
  std::optional<Number> shiftNumber;
  QString shiftTechnicalName;
  std::optional<QString> closedBy;
  std::optional<Number> startedCash;
  std::optional<Number> closedCash;
  std::optional<Number> closedCard;
  // Shared by a shift and its copies; the recalculation sets a new map.
  std::shared_ptr<IncomeMap> income;
  Number totalCheckSum = 0;
  Number totalCashPlan = 0;
  Number totalTransactionsIn = 0;
  // Positive while open; minus the sum in a closed shift.
  Number totalTransactionsOut = 0;
  Number totalAppliedCertificate = 0;
  Number nonFiscalRevenue = 0;
  Number totalPrepayments = 0;
  Number totalPrepaymentRefunds = 0;
  Number totalAppliedPrepayment = 0;
  std::optional<DateTime> startedDateTime;  // UTC
  std::optional<DateTime> closedDateTime;   // UTC
  std::optional<Number> openCloseDifference;
  std::optional<Number> totalGuests;

  // `fromCloud`: the number is taken even without the "cloud" mark (the
  // cloud's own lists). Fails with JsonReadError on a missing required text,
  // a wrong kind or a date carrying a zone.
  static std::shared_ptr<Shift> fromJson(const Json& json, const std::optional<QString>& id, bool fromCloud = false);
  Json toJson() const;
  std::shared_ptr<Shift> makeCopy() const { return std::make_shared<Shift>(*this); }
  QString toString() const;

  struct NewShift {
    std::optional<QString> businessUnitId;
    std::optional<QString> businessUnitInn;
    std::optional<QString> businessUnitName;
    std::optional<QString> cloudPrefix;
    std::optional<QString> organizationId;
    std::vector<std::shared_ptr<PaymentMethod>> paymentMethods;
    std::optional<QString> startedBy;
    std::optional<QString> startedByFiscalName;
    std::optional<QString> startedByInn;
    std::optional<DateTime> startedDateTime;
  };
  // A shift being opened; throws std::invalid_argument without a cloud prefix
  // or organization.
  static std::shared_ptr<Shift> generateNewShift(const NewShift& args);

  // The date form of shift times: UTC date, a blank, the time with
  // milliseconds (microseconds when not zero), no zone letter.
  static QString shiftDateText(const DateTime& value);
  // Reads that form (also with "T"); nullopt for a text carrying a zone or
  // not a date at all.
  static std::optional<DateTime> parseShiftDateText(const QString& text);
  // A JSON value read through its text form: 7, "7" and "7.0" are numbers,
  // anything that does not parse is none.
  static std::optional<Number> numberThroughText(const Json& value);
};

}  // namespace zelmora::sales
