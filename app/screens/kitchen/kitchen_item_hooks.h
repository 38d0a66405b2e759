#pragma once
// Makes sure the kitchen card's hooks are filled (the registration runs once).

namespace zelmora::ui {

void registerKitchenItemHooks();

}  // namespace zelmora::ui
