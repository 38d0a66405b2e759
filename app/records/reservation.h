#pragma once
// A table reservation or an order for a time, as the cloud and the terminal's
// reservation store exchange it, with its prepayments. Keys of the store
// beyond the record's own (`cloudPrefix`, `_pendingOperations`, ...) are
// carried through as they came, so a stored record written back loses nothing.

#include "records/reservation_prepayment.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class Check;
class FiscalGroup;

class Reservation {
 public:
  std::optional<QString> id;  // `_id`, absent until stored
  QString type = QStringLiteral("reservation");  // or "order"
  std::optional<QString> reservationNumber;
  QString organizationId;
  DateTime startDateTime;
  std::optional<DateTime> endDateTime;
  std::optional<QString> guestName;
  std::optional<QString> guestPhone;
  std::optional<qint64> guestCount;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<QString> hallName;
  std::optional<QString> checkTechnicalName;
  std::optional<QString> status;
  std::optional<QString> comments;
  std::optional<QString> syncError;
  QStringList appliedOperations;  // pending operations already reflected here
  std::optional<QString> reservationTechnicalName;
  std::optional<QString> organizationName;
  std::optional<QString> checkHumanName;
  std::optional<QString> statusChangedStaffName;
  std::optional<DateTime> statusChangedDateTime;
  // The available prepayment as the sender computed it; read only while
  // `prepayments` is not loaded.
  std::optional<qint64> storedAvailablePrepaymentCents;
  std::optional<std::vector<ReservationPrepaymentPtr>> prepayments;  // none: not loaded
  // A map (`tableMode`, `servings`, `productsOrdered`, ...), or null when absent.
  std::shared_ptr<const Json> preorder;
  // The keys this record does not read, in the order they came (never null).
  std::shared_ptr<const Json> otherKeys = std::make_shared<const Json>(Json::object());

  // `id` is the map's `_id` as the caller takes it. Fails with JsonReadError
  // on a missing organization or start, a wrong kind or a date that does not
  // parse; with ReservationFormatError on a bad or repeated prepayment.
  static std::shared_ptr<Reservation> fromJson(const Json& json, const std::optional<QString>& id);
  // The full record form: its 25 keys in their order (nulls included), the
  // ones this record does not read taken from what came, then any further
  // keys that came.
  Json toJson() const;
  std::shared_ptr<Reservation> makeCopy() const { return std::make_shared<Reservation>(*this); }
  QString toString() const;

  bool isOrder() const { return type == QLatin1String("order"); }
  bool hasLinkedCheck() const { return checkTechnicalName && !checkTechnicalName->isEmpty(); }

  std::optional<qint64> availablePrepaymentCents() const;
  qint64 appliedPrepaymentCents() const;
  qint64 refundedPrepaymentCents() const;
  qint64 receivedPrepaymentCents() const;

  // The record with the prepayment use of the check's fiscal groups recorded
  // (the use of a check only grows); this very record when nothing applies.
  std::shared_ptr<Reservation> applyCheckPrepayments(const Check& check) const;
  // How much of which prepayment one fiscal group of the check may use, up to `limitCents`.
  CentsMap prepaymentsForCheck(const Check& check, const FiscalGroup& group, qint64 limitCents) const;
};

using ReservationPtr = std::shared_ptr<Reservation>;

}  // namespace zelmora::sales
