#pragma once

namespace zelmora::ui {

// Fills the online-order card's hooks with the screens it opens (the page calls it).
void registerOrderWidgetHooks();

}  // namespace zelmora::ui
