#pragma once
// Colours of the scanning panels.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::scanning_theme {

inline const QColor markingBadge = QColor::fromRgba(0xFF1F1F1F);  // the marking badge and its tick
inline const QColor markingMark = theme::signalYellow;

}  // namespace zelmora::ui::scanning_theme
