#pragma once
// Colours of the inventory pages (their status colours are in inventory_icons.h).

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::inventories_theme {

inline const QColor cardDark = QColor::fromRgba(0xFF2A2A2C);

}  // namespace zelmora::ui::inventories_theme
