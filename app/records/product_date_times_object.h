#pragma once
// The kitchen timing of one kitchen line of a check: what was sent, how much
// of it was cancelled, how long it should take, when it was printed and
// finished, and the display fields the kitchen screen shows.

#include "records/modifier.h"
#include "records/number.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class ProductDateTimesObject {
 public:
  std::optional<QString> uniqueId;  // "_id"
  QString name;
  Number quantity;
  Number cancelledQuantity = 0;
  std::optional<Number> cookingTime;  // minutes per unit; the reader puts 5 for none
  std::optional<Number> cookingTimeMultiplier;
  std::optional<DateTime> productPrintedDateTime;
  std::optional<DateTime> productFinishedDateTime;
  std::optional<Number> tablePersonNumber;
  std::optional<Number> servingNumber;
  ModifierList modifiers;
  std::optional<QString> realId;
  std::optional<QString> constructorId;
  // Display fields, never stored.
  QString startTimeLabel;
  qint64 elapsedMinutes = 0;
  qint64 plannedMinutes = 0;
  bool isCritical = false;
  bool isLate = false;
  // Until this instant (µs since the epoch) the display fields read the same: the next minute
  // of the timer, or the evening before the start label may lose its date.
  qint64 visualFieldsUntilUs = 0;

  static constexpr double defaultCookingMinutes = 5;

  static std::shared_ptr<ProductDateTimesObject> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  // A copy of its own (with copies of its modifier groups).
  std::shared_ptr<ProductDateTimesObject> makeCopy() const;
  QString toString() const;

  // quantity − cancelledQuantity, kept within 0 … quantity.
  double remainingQuantity() const;
  // Planned cooking minutes, possibly fractional.
  double plannedCookingMinutes() const;
  // Recomputes the display fields at the app clock's now; `makeUntil` (the
  // check's makeUntilDateTime) delays the start of a pre-ordered line.
  void recomputeVisualFields(const std::optional<DateTime>& makeUntil);

 private:
  void computeVisualFields(const std::optional<DateTime>& makeUntil, bool fromReader);
};

using ProductDateTimesList = std::vector<std::shared_ptr<ProductDateTimesObject>>;

}  // namespace zelmora::sales
