#pragma once
// Colours of the payment screen's own controls; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::payment_theme {

inline const QColor switchTrackOff = QColor::fromRgba(0xFFD6D6D6);  // a switch turned off
inline const QColor captionGrey = QColor::fromRgba(0xFF808080);     // captions over fields and choices

}  // namespace zelmora::ui::payment_theme
