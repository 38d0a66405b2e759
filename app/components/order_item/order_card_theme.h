#pragma once
// Colours of the order cards and their marks; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::order_card_theme {

inline const QColor yandexYellow = QColor::fromRgba(0xFFFCE000);
inline const QColor paidGreen = QColor::fromRgba(0xFF2BB54B);
inline const QColor cancelledBody = QColor::fromRgba(0xFFFFE5E5);      // a card the guest cancelled
inline const QColor quantityGreenDark = QColor::fromRgba(0xFF3A9A5C);  // the quantity pill in dark mode
inline const QColor deliveryTint = QColor::fromRgba(0xFF7E57C2);       // a delivery order's box and marks

}  // namespace zelmora::ui::order_card_theme
