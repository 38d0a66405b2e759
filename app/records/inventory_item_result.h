#pragma once
// The counted value of one inventory item as the terminal sends it: the
// value in its unit and, for a count in portions, the portions and their weight.

#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::stock {

class InventoryItemResult {
 public:
  std::optional<QString> id;  // always empty: the cloud gives the identity
  std::optional<QString> cloudPrefix;
  std::optional<QString> ingredientId;
  std::optional<QString> measurementItemId;  // the unit of `value`
  std::optional<QString> organizationId;
  std::optional<QString> cookingPlaceId;
  double value = 0;
  std::optional<QString> quantityUnit;  // "portion" or none
  std::optional<double> portionQuantity;
  std::optional<double> portionWeight;  // grams per portion
  std::optional<QString> insertedDateTime;  // always empty

  bool inPortions() const { return quantityUnit == QStringLiteral("portion"); }
  // `_id` and `insertedDateTime` always null; the portion keys only in portions.
  Json toJson() const;
  QString toString() const;
};

}  // namespace zelmora::stock
