#pragma once
// One task of a staff checklist, with its sub-tasks. Tasks have no identity
// of their own: the cloud knows a task by its text and its position, so the
// terminal keeps each task as one object that the list and the runner share
// and change in place.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::checklists {

class ChecklistItem;
using ChecklistItemList = std::vector<std::shared_ptr<ChecklistItem>>;

class ChecklistItem {
 public:
  static QString doneStatus() { return QStringLiteral("done"); }

  QString itemText;
  std::optional<QString> status;
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  ChecklistItemList subItems;
  std::optional<DateTime> doneDateTime;
  std::optional<QString> imageLink;

  // Fails with JsonReadError on a wrong kind, without `itemText`, on a task
  // `_id` that is neither text nor null (it is dropped), on an entry of
  // `subItems` that is neither null (skipped) nor a map, and on an instant
  // that does not parse. Deeper levels are read the same way.
  static std::shared_ptr<ChecklistItem> fromJson(const Json& json);
  // `imageLink` goes third; `doneDateTime` as ISO-8601 with "T" and "Z".
  Json toJson() const;
  bool isDone() const { return status == doneStatus(); }
  bool hasImageLink() const { return imageLink && !imageLink->isEmpty(); }
  QString toString() const;
};

// Reads the list under `key` (absent or null: empty; null entries skipped).
ChecklistItemList readChecklistItems(const Json& json, std::string_view key);
Json checklistItemsJson(const ChecklistItemList& items);
QString showChecklistItems(const ChecklistItemList& items);

}  // namespace zelmora::checklists
