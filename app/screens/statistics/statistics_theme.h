#pragma once
// Colours of the statistics page's charts; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::statistics_theme {

inline const QColor paymentsViolet = QColor::fromRgba(0xFF7986CB);
inline const QColor yandexOrange = QColor::fromRgba(0xFFFFA726);
inline const QColor indicatorsRed = QColor::fromRgba(0xFFE57373);

}  // namespace zelmora::ui::statistics_theme
