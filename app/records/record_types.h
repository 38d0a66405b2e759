#pragma once
// Value types shared by the sales records.

#include "records/number.h"
#include "records/ordered_map.h"
#include "utils/json.h"

#include <memory>
#include <optional>

namespace zelmora::sales {

// A JSON value carried as read (recipe rows, availability maps and the like);
// shared between records where the records' copies share it. Null = absent.
using JsonPtr = std::shared_ptr<Json>;
// A value shared between copies of a record: never changed in place.
using ConstJsonPtr = std::shared_ptr<const Json>;

// Organization id → number or null, in the order read.
using NumberMap = OrderedMap<std::optional<Number>>;

}  // namespace zelmora::sales
