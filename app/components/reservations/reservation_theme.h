#pragma once
// Colours of the reservation cards and the preorder; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::reservation_theme {

inline const QColor lineFill = QColor::fromRgba(0xFFEEEEF2);  // a preorder line
inline const QColor boxFill = QColor::fromRgba(0xFFF6F6F8);   // the preorder's box
inline const QColor pressedButton = QColor::fromRgba(0xFFEBEBEB);  // a white button of the reservations bar, pressed

}  // namespace zelmora::ui::reservation_theme
