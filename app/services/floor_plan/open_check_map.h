#pragma once
// Which open check sits at which table: one map keyed by hall id and table
// name, built once per load, so marking n tables against m checks is one pass
// over each.

#include "records/guest_table.h"
#include "records/sales_fwd.h"

#include <memory>
#include <vector>

namespace zelmora::floor_plan {

// The table of online orders: no tile ever shows its checks.
inline constexpr auto onlineTableName = u"ОНЛАЙН СТОЛ";

// A check names its table by `tableName` and its hall by `hallName`; the hall
// is found among `halls` by name (a later hall of the same name wins). A check
// without a hall name sits at the hall-less table of that name. Closed and
// deleted checks sit nowhere; a later check at the same table wins.
sales::OpenCheckByTableKey buildOpenCheckByTableKey(const std::vector<std::shared_ptr<sales::Check>>& checks,
                                                    const std::vector<std::shared_ptr<sales::GuestHall>>& halls);

}  // namespace zelmora::floor_plan
