#pragma once
// An inventory checklist (a stocktake) of one organization, warehouse and
// cooking place: its items in counting order, the index of the next one and
// its state. The inventories page owns the loaded checklists; its card and
// the runner change the same object in place.

#include "records/inventory_item.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class InventoryChecklist {
 public:
  // The status texts of the cloud, compared exactly.
  static QString waitingStatus() { return QStringLiteral("Ожидает прохождения"); }
  static QString inProgressStatus() { return QStringLiteral("В процессе"); }
  static QString finishedStatus() { return QStringLiteral("Пройден"); }

  std::optional<QString> id;  // "_id"
  QString name;
  QString cloudPrefix;
  QString organizationId;
  std::optional<QString> warehouseId;
  QString cookingPlaceId;
  std::optional<QString> type;  // "ingredient" or "preparation"
  std::optional<DateTime> startedDateTime;
  std::optional<DateTime> finishedDateTime;
  qint64 activeItemIndex = 0;
  std::optional<QString> status;
  std::vector<InventoryItem> items;

  // Fails with JsonReadError on a wrong kind, without the four required texts,
  // on a non-integer `activeItemIndex`, an unparsable date-time, an `items`
  // value that is not a list and on any item that cannot be read: a checklist
  // is never kept with part of its items.
  static std::shared_ptr<InventoryChecklist> fromJson(const Json& json, std::optional<QString> id);
  // Every key, null for none, in the cloud's order.
  Json toJson() const;
  std::shared_ptr<InventoryChecklist> makeCopy() const { return std::make_shared<InventoryChecklist>(*this); }
  QString toString() const;
};

using InventoryChecklistList = std::vector<std::shared_ptr<InventoryChecklist>>;

}  // namespace zelmora::stock
