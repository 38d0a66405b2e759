#pragma once
// Colours of the order cards' marks.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::order_card_theme {

inline const QColor yandexYellow = QColor::fromRgba(0xFFFCE000);
inline const QColor paidGreen = QColor::fromRgba(0xFF2BB54B);

}  // namespace zelmora::ui::order_card_theme
