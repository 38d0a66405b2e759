/*
 * Joins open checks to tables by first indexing the halls by name and then walking the checks
 * once, translating each hall name into the id used in the key.
 */
#include "services/floor_plan/open_check_map.h"

#include "records/check.h"
#include "records/guest_hall.h"

namespace zelmora::floor_plan {

sales::OpenCheckByTableKey buildOpenCheckByTableKey(const std::vector<std::shared_ptr<sales::Check>>& checks,
                                                    const std::vector<std::shared_ptr<sales::GuestHall>>& halls) {
  // Borrows plain pointers from `halls`, so the index must not outlive this call.
  QHash<QString, const sales::GuestHall*> hallByName;
  hallByName.reserve(qsizetype(halls.size()));
  for (const auto& hall : halls)
    if (hall) hallByName.insert(hall->name, hall.get());
  sales::OpenCheckByTableKey map;
  map.reserve(qsizetype(checks.size()));
  for (const auto& check : checks) {
    // A check whose deleted flag is unset counts as not deleted.
    if (!check || check->closedDateTime || check->deleted.value_or(false)) continue;
    if (!check->tableName || check->tableName->isEmpty() || *check->tableName == onlineTableName) continue;
    if (!check->hallName || check->hallName->isEmpty()) {
      map.insert(sales::openCheckTableKey(std::nullopt, *check->tableName), check);
      continue;
    }
    const auto hall = hallByName.constFind(*check->hallName);
    // A named but unknown hall drops the check rather than placing it at a hall-less table.
    if (hall == hallByName.constEnd()) continue;
    map.insert(sales::openCheckTableKey((*hall)->id, *check->tableName), check);
  }
  return map;
}

}  // namespace zelmora::floor_plan
