#pragma once
// Colours of the attendance pages.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::attendance_theme {

inline const QColor photoWell = QColor::fromRgba(0xFFECEEEF);  // behind a missing photo
inline const QColor photoWellDark = QColor::fromRgba(0xFF2C2C2C);
inline const QColor photoGlyph = QColor::fromRgba(0xFFC7CCCF);
inline const QColor cameraBackground = QColor::fromRgba(0xFF202020);

}  // namespace zelmora::ui::attendance_theme
