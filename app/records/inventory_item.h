#pragma once
// One item of an inventory checklist: the ingredient (or preparation) counted,
// its unit, the weekdays it is counted on and the latest value the cloud holds.

#include "records/number.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zelmora::stock {

class InventoryItem {
 public:
  QString cloudPrefix;
  QString ingredientId;  // a preparation's id in a checklist of preparations
  QString measurementItemId;
  // Lower-case English weekday names in the order read ("monday" … "sunday").
  std::vector<std::pair<QString, bool>> weekdayParticipationMap;
  std::optional<sales::Number> warningLimit;     // kept and sent back unchanged
  std::optional<sales::Number> warningMaxLimit;  // kept and sent back unchanged
  std::optional<sales::Number> latestValue;
  std::optional<QString> quantityUnit;  // "portion" when counted in portions by default
  std::optional<DateTime> latestValueUpdateDateTime;

  // Fails with JsonReadError on a wrong kind, without the three required
  // texts and on a weekday value that is neither a boolean, null nor the
  // text "true" or "false" (the form the terminal itself writes).
  static InventoryItem fromJson(const Json& json);
  // The weekday values go out as the texts "true" and "false", as the cloud takes them.
  Json toJson() const;
  // Whether the item is counted on `weekday` ("monday" …): only a stored true counts.
  bool takesPartOn(const QString& weekday) const;
  QString toString() const;
};

}  // namespace zelmora::stock
