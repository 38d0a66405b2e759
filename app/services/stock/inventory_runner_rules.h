#pragma once
// What the inventory runner decides for the active item, without widgets or
// a clock: whether the item is counted today, the leftover the warehouse
// report expects in the unit counted, the verdict on a count, the switch
// between a unit and portions, and the result sent for the item.

#include "records/inventory_checklist.h"
#include "records/inventory_item_result.h"
#include "services/stock/inventories_repository.h"
#include "services/stock/warehouse_report.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

namespace zelmora::stock {

// "monday" … "sunday" of the instant on the terminal's wall clock.
QString inventoryWeekdayName(const DateTime& now);

enum class InventoryVerdict { Fine, TooMuch, TooLittle };
// Too little below 70 % of the expected leftover (tested first), too much above 130 %.
InventoryVerdict inventoryVerdict(double amount, double expected);

// The units the expected leftover is converted between.
struct InventoryUnits {
  std::optional<QString> baseUnitId;        // the unit the report counts the item in
  std::optional<QString> countUnitId;       // the item's unit
  std::optional<double> countWeightInRoot;  // that unit's weight in its root, when it has one
};

// The report's latest quantity of the item (the last match in `ingredients`,
// then in `preparations`; 0 without a report or an entry) in the unit
// counted: ÷ the portion weight in portions, else ÷ the count unit's weight
// when the two units differ. A zero weight divides nothing.
double inventoryExpectedLeftover(const WarehouseReportIndex& report, bool reportPresent, const QString& itemId,
                                 bool portionMode, std::optional<double> portionWeight, const InventoryUnits& units);

// The amount after a switch between counting in the unit and in portions
// (none stays none): into portions × weightInRoot ÷ portion weight, back ×
// portion weight ÷ weightInRoot. `weightInRoot` is 1 when the unit has none.
std::optional<double> inventoryAmountInPortions(std::optional<double> amount, double weightInRoot, double portionWeight);
std::optional<double> inventoryAmountInUnit(std::optional<double> amount, double weightInRoot, double portionWeight);

// The field's text of an amount: a whole number reads "8.0", others in their shortest form.
QString inventoryAmountText(std::optional<double> amount);
// The field's text read as an amount ("," as the point); none when empty or not a number.
std::optional<double> inventoryAmountFromText(const QString& text);

// The count of the active item as the runner holds it.
struct InventoryCount {
  std::optional<double> amount;
  bool portionMode = false;
  std::optional<double> portionWeight;  // grams per portion, in portion mode
  double countWeightInRoot = 1;         // of the item's unit; 1 when it has none
  bool skippedToday = false;
};

// The update of one item: its result, the amount in the item's own unit and
// the skip mark. None in portion mode without the unit named "гр", whose id
// the result needs.
std::optional<InventoryUpdate> inventoryItemUpdate(const InventoryChecklist& checklist, const InventoryItem& item,
                                                   const InventoryCount& count, const std::optional<QString>& gramUnitId);

}  // namespace zelmora::stock
