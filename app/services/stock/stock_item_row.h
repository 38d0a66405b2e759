#pragma once
// One item row of a transfer or realization form, without widgets: the pick,
// the typed quantity, the unit (portions of a preparation included), the
// availability in the report of the source warehouse, and the map the form
// keeps and sends.

#include "services/stock/warehouse_report.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::stock {

// What a row reads of the loaded catalog.
struct StockRowUnits {
  std::function<MeasurementItemPtr(const QString&)> unitById;  // the loaded unit, or null
  MeasurementItemPtr gramUnit;                                  // the unit found for "гр", or null
  std::function<std::optional<double>(const QString&)> preparationPortionWeight;
};

// The quantity text as the row reads it: "," as ".", digits with at most one
// point; none when it does not read (an emptied field is no quantity).
std::optional<double> parseStockQuantity(const QString& text);

class StockItemRow {
 public:
  std::optional<QString> itemId;
  std::optional<QString> itemName;
  std::optional<QString> measurementItemId;
  std::optional<double> quantity;
  std::optional<QString> quantityUnit;  // "portion" or none
  std::optional<double> portionQuantity;
  std::optional<double> portionWeight;
  double maximumQuantity = 0;
  Json costsPerOrganization;  // null until an item is picked
  std::optional<QString> type;

  // The start values of a row kept by the form (its `maximumQuantity` and
  // costs are not read back); `fieldText` is what the quantity field shows.
  static StockItemRow fromMap(const Json& map, QString* fieldText = nullptr);
  // The ten keys in the order the documents carry them.
  Json toMap() const;
  bool inPortions() const { return quantityUnit == u"portion"; }

  // A picked item map: keeps the quantity, leaves portions; the field text.
  QString pick(const Json& item, const StockRowUnits& units);
  // The typed text: in portions it counts portions, the quantity in grams.
  void quantityChanged(const QString& text);
  // `unitId` "portion" for portions of a preparation with a portion weight;
  // the quantity is never converted, only portions are derived from it.
  // Answers the field's new text when the values changed.
  std::optional<QString> measurementItemChanged(const QString& unitId, const StockRowUnits& units);
  // The quantity field's text of the current values.
  QString fieldText() const;
};

// The row's own availability: the report entry of its type with its id, in
// its unit when that unit is loaded and has a weight in the root.
double stockRowAvailability(const Json& rowMap, const WarehouseReportIndex* report, const StockRowUnits& units);

}  // namespace zelmora::stock
