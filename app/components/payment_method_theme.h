#pragma once
// Colours of the tender cards of the payment screen; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::payment_method_theme {

inline const QColor border = QColor::fromRgba(0xFFD0D0D0);
inline const QColor amountField = theme::fieldFill;
inline const QColor amountFieldDark = QColor::fromRgba(0xFF4A4A4A);
// The accents a venue picks for a tender ("purple", "blue", "pink"; orange and green are the theme's).
inline const QColor accentPurple = QColor::fromRgba(0xFF9C27B0);
inline const QColor accentBlue = QColor::fromRgba(0xFF2196F3);
inline const QColor accentPink = QColor::fromRgba(0xFFE91E63);

}  // namespace zelmora::ui::payment_method_theme
