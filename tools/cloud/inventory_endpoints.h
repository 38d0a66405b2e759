#pragma once
// The demo venue's inventory checklists: GET /inventory answers every
// checklist of the cloud; POST /inventoryUpdate keeps each checklist as the
// cloud would (the start and finish times of the two flags, the active
// index, the items' latest values and the results counted). The demo holds a
// checklist of preparations with a portion item and an item not counted
// today, one of ingredients for the bar's roles, a finished one and one of
// 2,000 items. A test (or the control routes /standIn/inventoryUpdates and
// /standIn/inventoryRefuse) reads the bodies posted and makes the updates fail.

#include <nlohmann/json.hpp>

#include <vector>

namespace zelmora::standin::inventories {

// The demo's checklists as the cloud keeps them (weekday maps of booleans).
nlohmann::ordered_json demoInventories();
nlohmann::ordered_json inventories();
void setInventories(nlohmann::ordered_json rows);
// The bodies posted to /inventoryUpdate, oldest first.
std::vector<nlohmann::ordered_json> postedUpdates();
// While set, every /inventoryUpdate with that flag ("updateItemLatestValue", ...) answers 500.
void setRefusedFlag(const char* flag);
void clearRefusedFlag();
// The demo's checklists again, nothing posted, nothing refused.
void resetInventories();

}  // namespace zelmora::standin::inventories
