#pragma once
// One advance payment of a reservation, taken for one legal entity, with its
// payment, advance-receipt and refund progress. Immutable: a change is made on
// the JSON form and read back, so every new value passes the invariants again.

#include "records/fiscal_group.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelmora::sales {

// A record that breaks a rule of its kind; the message is the Russian text
// shown to the cashier.
class ReservationFormatError : public std::runtime_error {
 public:
  explicit ReservationFormatError(const QString& message)
      : std::runtime_error(message.toStdString()), _message(message) {}
  const QString& message() const { return _message; }

 private:
  QString _message;
};

class ReservationPrepayment {
 public:
  QString prepaymentTechnicalName;
  QString businessUnitId;
  QString businessUnitInn;
  qint64 amountCents = 0;
  QString currency;
  QString status;  // "pending", "confirmed", "failed" or "uncertain"
  DateTime createdDateTime;  // UTC
  CentsMap paymentMethodsCents;
  qint64 refundedCents = 0;
  qint64 appliedCents = 0;
  CentsMap appliedChecks;  // check technical name → cents that check used
  std::vector<Json> refunds;  // refund entries, oldest first
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  std::optional<QString> terminalId;
  std::optional<bool> fiscalization;
  // Method → payment result; null for a prepayment recorded without attempt tracking.
  std::shared_ptr<const Json> paymentResults;
  std::optional<QString> fiscalStatus;
  std::shared_ptr<const Json> fiscalResult;

  // A missing key or a wrong kind (also a real where cents are due) fails with
  // JsonReadError; a broken invariant with ReservationFormatError.
  static std::shared_ptr<ReservationPrepayment> fromJson(const Json& json);
  Json toJson() const;

  qint64 receivedCents() const;
  qint64 collectedCents() const;
  qint64 reservedRefundCents() const;
  qint64 availableCents() const;
  // Method → cents still refundable; a method found only in refunds is negative.
  CentsMap refundableMethodsCents() const;

  static qint64 refundPendingCents(const Json& refund);
  static qint64 refundCollectedCents(const Json& refund);
  // The status of an attempt from its methods (in their order) and their results.
  static QString attemptStatus(const CentsMap& methodsCents, const Json* results);

  // The operations of the prepayment: the collection (its "paymentResults"
  // and "paymentMethodsCents", without a request id), then the refunds.
  std::vector<Json> operations() const;

 private:
  void _validate() const;
};

using ReservationPrepaymentPtr = std::shared_ptr<ReservationPrepayment>;

class Reservation;
// The reservation's prepayments (empty when not loaded).
std::vector<ReservationPrepaymentPtr> reservationPrepayments(const Reservation& reservation);

// A map of method → integer cents; a value that is not an integer fails.
CentsMap readCentsMap(const Json& o, std::string_view key);
Json centsMapJson(const CentsMap& map);

}  // namespace zelmora::sales
