#pragma once
// The cloud's inventory checklists: the list of every checklist of the cloud
// and the updates that start a checklist, store an item's counted value and
// finish it. Each repository holds a cloud client of its own, closed with it.

#include "records/inventory_checklist.h"
#include "records/inventory_item_result.h"
#include "services/references/reference_repository.h"

#include <QByteArray>

namespace zelmora::stock {

// What an update carries besides the checklist; a value not given goes out as null.
struct InventoryUpdate {
  std::optional<QString> ingredientIdForLatestValue;
  std::optional<double> ingredientAmount;
  std::optional<InventoryItemResult> inventoryItemResult;
  std::optional<bool> shouldSkip;
};

// The flags of the three kinds of update.
inline constexpr auto kUpdateStartedDateTime = "updateStartedDateTime";
inline constexpr auto kUpdateItemLatestValue = "updateItemLatestValue";
inline constexpr auto kUpdateFinishedDateTime = "updateFinishedDateTime";

// The body of POST /inventoryUpdate: staffName, inventoryChecklist (the whole
// checklist), ingredientIdForLatestValue, ingredientAmount,
// inventoryItemResult, shouldSkip and last, when `flag` is not empty, `flag`: true.
Json inventoryUpdateBody(const InventoryChecklist& checklist, const QString& staffName, const QString& flag,
                         const InventoryUpdate& update);

// The checklists of an /inventory answer in its order; an empty list unless
// the body is an object with an `inventories` array whose every element reads.
InventoryChecklistList inventoriesFromAnswer(const QByteArray& body);

class InventoriesRepository final : public references::ReferenceRepository {
 public:
  InventoriesRepository() = default;
  ~InventoriesRepository();

  // GET /inventory: the answer's checklists for 200, an empty list for anything else.
  QCoro::Task<InventoryChecklistList> loadInventories(QString host);
  // POST /inventoryUpdate: {"result": "OK"} for 200, else {"error": "CONNECTION_ERROR"}.
  // The answer's body is not read.
  QCoro::Task<Json> updateInventoryChecklistState(QString host, InventoryChecklist checklist, QString staffName,
                                                  QString flag, InventoryUpdate update = {});
};

}  // namespace zelmora::stock
