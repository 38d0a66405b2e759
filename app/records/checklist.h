#pragma once
// A staff checklist of a venue and one of its cooking places: the tasks to
// work through on the terminal. The checklists page holds the loaded
// objects; its card and the runner change the same object in place.

#include "records/checklist_item.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::checklists {

class Checklist {
 public:
  static QString createdStatus() { return QStringLiteral("created"); }
  static QString pendingStatus() { return QStringLiteral("pending"); }
  static QString doneStatus() { return QStringLiteral("done"); }
  static QString obsoleteStatus() { return QStringLiteral("obsolete"); }

  std::optional<QString> id;  // "_id"
  QString name;
  QString cloudPrefix;
  QString organizationId;
  QString cookingPlaceId;
  std::optional<QString> status;
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  ChecklistItemList items;
  std::optional<DateTime> createdDateTime;
  std::optional<DateTime> doneDateTime;

  // `id` is the element's `_id`, read by the caller. Fails with
  // JsonReadError without the four required texts and on any task that
  // cannot be read.
  static std::shared_ptr<Checklist> fromJson(const Json& json, std::optional<QString> id);
  // `createdDateTime` as plain text without the zone letter, `doneDateTime`
  // as ISO-8601 with "T" and "Z".
  Json toJson() const;
  QString toString() const;
};

using ChecklistList = std::vector<std::shared_ptr<Checklist>>;

}  // namespace zelmora::checklists
