#pragma once
// Colours of the schedule pages; lines and texts come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::schedule_theme {

inline const QColor vacationBlue = QColor::fromRgba(0xFF64B5F6);
inline const QColor todayDark = QColor::fromRgba(0xFF121212);
inline const QColor filterPurple = QColor::fromRgba(0xFF8E24AA);

}  // namespace zelmora::ui::schedule_theme
