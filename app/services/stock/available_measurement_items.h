#pragma once
// The measurement units a stock item may be counted in: an ingredient's unit
// family, grams (and portions) for a preparation, pieces for a product.

#include "records/sales_fwd.h"
#include "utils/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::catalog {
class Ingredient;
}

namespace zelmora::stock {

using MeasurementItemPtr = std::shared_ptr<sales::MeasurementItem>;

struct MeasurementItemsSource {
  const std::vector<MeasurementItemPtr>& items;
  // The visible ingredient with the id, or null.
  std::function<std::shared_ptr<catalog::Ingredient>(const QString&)> ingredientById;
  // The unit of a standard name ("гр", "шт") as the cloud's language writes
  // it, else of that exact name; null when not loaded.
  std::function<MeasurementItemPtr(const QString&)> unitByName;
  // Grams per portion of the preparation with the id, or none.
  std::function<std::optional<double>(const QString&)> preparationPortionWeight;
};

// The unit "порц." of one portion of `grams`; made on the spot, never stored.
MeasurementItemPtr portionMeasurementItem(double grams);

// `item`: a map with "type" and "itemId", or null for every unit. With
// `includePortions` a preparation also offers its portion (of `portionWeight`
// when given, else of the preparation's own portion weight) when it is above 0.
std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForItem(const MeasurementItemsSource& source,
                                                                    const Json* item, bool includePortions = false,
                                                                    std::optional<double> portionWeight = std::nullopt);

// Every unit for none; else the units of the ingredient's own unit's root
// (the root included), in list order; none when that unit has no root.
std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForIngredient(
    const std::vector<MeasurementItemPtr>& items, const catalog::Ingredient* ingredient);

}  // namespace zelmora::stock
