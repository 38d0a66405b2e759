#pragma once
// A table reservation or an order for a time, as the cloud and the terminal's
// reservation store exchange it. The record reads the fields the floor plan
// and seating use; every other key (prepayments, history marks, store keys)
// is carried through as it came, so a record read and written back loses
// nothing the store or the cloud relies on.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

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
  // A map (`tableMode`, `servings`, `productsOrdered`, ...), or null when absent.
  std::shared_ptr<const Json> preorder;
  // The keys this record does not read, in the order they came (never null).
  std::shared_ptr<const Json> otherKeys = std::make_shared<const Json>(Json::object());

  // `id` is the map's `_id` as the caller takes it. Fails with JsonReadError
  // on a missing organization or start, a wrong kind or a date that does not parse.
  static std::shared_ptr<Reservation> fromJson(const Json& json, const std::optional<QString>& id);
  // The full record form: its 25 keys in their order (nulls included), the
  // ones this record does not read taken from what came, then any further
  // keys that came.
  Json toJson() const;
  std::shared_ptr<Reservation> makeCopy() const { return std::make_shared<Reservation>(*this); }
  QString toString() const;

  bool isOrder() const { return type == QLatin1String("order"); }
  bool hasLinkedCheck() const { return checkTechnicalName && !checkTechnicalName->isEmpty(); }
};

using ReservationPtr = std::shared_ptr<Reservation>;

}  // namespace zelmora::sales
