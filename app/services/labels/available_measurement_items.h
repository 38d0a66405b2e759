#pragma once
// The measurement units a stock item may be counted in (portions are not
// offered here).

#include "records/sales_fwd.h"
#include "utils/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zelmora::catalog {
class Ingredient;
}

namespace zelmora::labels {

using MeasurementItemPtr = std::shared_ptr<sales::MeasurementItem>;

struct MeasurementItemsSource {
  const std::vector<MeasurementItemPtr>& items;
  // The visible ingredient with the id, or null.
  std::function<std::shared_ptr<catalog::Ingredient>(const QString&)> ingredientById;
  // The unit of a standard name ("гр", "шт") as the cloud's language writes
  // it, else of that exact name; null when not loaded.
  std::function<MeasurementItemPtr(const QString&)> unitByName;
};

// `item`: a map with "type" and "itemId", or null for every unit.
std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForItem(const MeasurementItemsSource& source,
                                                                    const Json* item);

// An ingredient as a picker item: measurementItemId, itemId, itemName,
// costsPerOrganization, warehouseIdsPerOrganization and type "ingredient".
Json ingredientItemMap(const catalog::Ingredient& ingredient);

}  // namespace zelmora::labels
