#pragma once
// The rules of the write-off form, without widgets: the photos a terminal
// requires, what each row may still write off (the warehouse's leftover less
// the other rows of the same item, in root units), whether the form may be
// sent, and the losses of a line at the organization's cost prices.

#include "services/stock/warehouse_report.h"
#include "services/stock/writeoff_draft_item.h"
#include "utils/date_time.h"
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

using WriteoffRows = std::vector<std::shared_ptr<WriteoffDraftItem>>;

// A staff member without a terminal always needs photos; a terminal unless it allows write-offs without one.
bool writeoffPhotosRequired(bool terminalSignedIn, bool allowWithoutPhoto);
bool writeoffAllPhotosReady(const WriteoffRows& rows);
bool writeoffPhotosValid(const WriteoffRows& rows, bool photosRequired);

// A unit's weight in its root: its `weightInRoot` when known and above 0, else 1.
using WriteoffUnitWeight = std::function<double(const std::optional<QString>& unitId)>;

// What every row may still write off, in its own unit: the report's
// leftover of its item (ingredients list for an ingredient, else the
// preparations list; the last entry wins, 0 without one) less the amounts of
// the other rows of the same item and type in root units, divided by the
// row's unit weight; it can be negative. One pass over the rows, so a
// keystroke costs the rows once, not their square.
std::vector<double> writeoffAvailableAmounts(const std::vector<const Json*>& rows, const WarehouseReportIndex& report,
                                             const WriteoffUnitWeight& unitWeight);
// The same for the row at `index` alone.
double writeoffAvailableForItem(const std::vector<const Json*>& rows, std::size_t index,
                                const WarehouseReportIndex& report, const WriteoffUnitWeight& unitWeight);

struct WriteoffFormFacts {
  bool dateValid = true;
  DateTime date;
  DateTime now;
  std::optional<QString> organizationId;
  bool terminalSignedIn = false;
  std::optional<QString> terminalOrganization;
  std::optional<QString> reasonId;
  bool reportLoading = true;
  const WarehouseReportIndex* report = nullptr;  // null: none
  bool warehouseKnown = false;
  bool allowNegativeWriteoffs = false;
  const WriteoffRows* rows = nullptr;
  WriteoffUnitWeight unitWeight;
};
bool isWriteoffValid(const WriteoffFormFacts& facts);

// What the losses read of the catalog.
struct WriteoffLossesCatalog {
  std::function<std::shared_ptr<catalog::Ingredient>(const QString&)> ingredientById;
  std::function<std::shared_ptr<sales::Preparation>(const QString&)> preparationById;
  std::function<std::shared_ptr<sales::Product>(const QString&)> productByRealId;
  std::function<MeasurementItemPtr(const QString&)> unitById;
};
// The money value of a line at the organization's costs (0 when it cannot
// be valued); an ingredient's cost is per its own unit, converted to the
// line's unit when one is the other's root. Not rounded.
double computeLossesForItem(const Json& line, const WriteoffLossesCatalog& catalog, const QString& organizationId);

}  // namespace zelmora::stock
