#pragma once
// A warehouse's latest leftovers report and an item's moves as the stock
// screens read them: the move types' labels, the index of a report by item
// id, and the conversion of an entry and of a move into the device's
// leftovers display units. Pure functions over the loaded units.

#include "records/sales_fwd.h"
#include "utils/json.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

using MeasurementItemPtr = std::shared_ptr<sales::MeasurementItem>;

// "Поставка" for "shipment", ... ; the empty text for any other type and for none.
QString warehouseMoveTypeLabel(const std::optional<QString>& type);

// Which list of the report an entry comes from.
enum class ReportKind { Ingredients, Preparations };

// The entries of a report by item id (`ingredientId` in both lists); where
// several entries share an id the last one wins. A null report, the error
// map and a report without lists give an empty index.
class WarehouseReportIndex {
 public:
  WarehouseReportIndex() = default;
  explicit WarehouseReportIndex(const Json& report);

  // The entry of that kind, or null.
  const Json* entry(ReportKind kind, const QString& itemId) const;
  // The last entry of the ingredients and then the preparations list, or null.
  const Json* entry(const QString& itemId) const;
  // Its `latestQuantity`; 0 without an entry or a number there.
  double latestQuantity(ReportKind kind, const QString& itemId) const;
  double latestQuantity(const QString& itemId) const;
  bool empty() const { return _ingredients.empty() && _preparations.empty(); }

 private:
  std::shared_ptr<const Json> _report;
  std::map<QString, const Json*> _ingredients;
  std::map<QString, const Json*> _preparations;
  std::map<QString, const Json*> _any;
};

// What the conversion reads of the loaded units and the device's choice.
struct LeftoversUnits {
  const std::vector<MeasurementItemPtr>& items;
  MeasurementItemPtr gramUnit;        // the unit found for "гр", or null
  MeasurementItemPtr millilitreUnit;  // the unit found for "мл", or null
  QString cloudGramName;              // "гр" as the account's language writes it
  std::optional<QString> gramsDisplayUnitId;
  std::optional<QString> millilitresDisplayUnitId;
};

// An entry as shown: the unit's name (none when no unit is found; the
// screen localizes it) and the three values in that unit.
struct LeftoverEntryDisplay {
  std::optional<QString> unitName;
  double previousLeftoverQuantity = 0;
  double latestQuantity = 0;
  double preparationQuantity = 0;
};
LeftoverEntryDisplay leftoverEntryForDisplay(const Json& entry, ReportKind kind, const LeftoversUnits& units);

// A move's quantity under `entry` as shown: `realQuantity` of a correction
// that has one, else `quantity`, converted only when the entry's own unit is
// the gram (or millilitre) unit; none when the value is not a number.
std::optional<double> warehouseMoveQuantityForDisplay(const Json& move, const Json& entry, const LeftoversUnits& units);

}  // namespace zelmora::stock
