#pragma once
// Colours of the kitchen cards; the shared greys come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::kitchen_card {

inline const QColor cardDark = QColor::fromRgba(0xFF121214);
inline const QColor ruleDark = theme::raisedDark;
inline const QColor borderLight = QColor::fromRgba(0xFFE5E5EA);
inline const QColor ruleLight = QColor::fromRgba(0xFFD1D1D6);
inline const QColor pictureInkLight = QColor::fromRgba(0xFFC7C7CC);  // the glyph of a missing picture

}  // namespace zelmora::ui::kitchen_card
