#pragma once
// Colours of the settings grid's cards and sheets; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::settings_theme {

// The cards' own colours (the sign-out card is the theme's red).
inline const QColor teal = QColor::fromRgba(0xFF00897B);
inline const QColor blue = QColor::fromRgba(0xFF1E88E5);
inline const QColor indigo = QColor::fromRgba(0xFF3949AB);
inline const QColor purple = QColor::fromRgba(0xFF8E24AA);
inline const QColor amber = QColor::fromRgba(0xFFF9A825);
inline const QColor brown = QColor::fromRgba(0xFF6D4C41);
inline const QColor slate = QColor::fromRgba(0xFF546E7A);
inline const QColor orange = QColor::fromRgba(0xFFEF6C00);
inline const QColor cyan = QColor::fromRgba(0xFF0097A7);
inline const QColor deepGreen = QColor::fromRgba(0xFF2E7D32);
inline const QColor pink = QColor::fromRgba(0xFFD81B60);

inline const QColor currentChoice = QColor::fromRgba(0xFFDDF3E6);  // the chosen entry of a choice sheet

}  // namespace zelmora::ui::settings_theme
