#pragma once
// Colours of the EGAIS cards, scans and write-off pages.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::egais_theme {

inline const QColor cardFill = QColor::fromRgba(0xFFEEF4F0);
inline const QColor cardFillDark = QColor::fromRgba(0xFF22302A);
inline const QColor torchOn = QColor::fromRgba(0xFFFFD60A);  // the scan camera's torch while on
inline const QColor commentDark = QColor::fromRgba(0xFFCCCCCC);
// The intro of a write-off by scan: its steps and its drawn sample stamp.
inline const QColor stepBorder = QColor::fromRgba(0xFFDDDDDD);
inline const QColor stepBorderDark = QColor::fromRgba(0xFF444444);
inline const QColor noteFill = QColor::fromRgba(0xFFF3F4F6);
inline const QColor noteFillDark = QColor::fromRgba(0xFF2A2A2A);
inline const QColor sampleLabel = QColor::fromRgba(0xFFFAFAF7);
inline const QColor stampBorder = QColor::fromRgba(0xFF7A9CC6);
inline const QColor stampFill = QColor::fromRgba(0xFFE8F0FA);
inline const QColor stampText = QColor::fromRgba(0xFF2B4A78);

}  // namespace zelmora::ui::egais_theme
