#pragma once
// Colours of the pending operations queue.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::pending_operations_theme {

inline const QColor itemFill = QColor::fromRgba(0xFFF4F4F4);
inline const QColor itemFillDark = theme::darkControl;

}  // namespace zelmora::ui::pending_operations_theme
