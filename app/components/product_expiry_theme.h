#pragma once
// Colours of the expiry pills of a product's batches; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::expiry_theme {

inline const QColor undated = theme::grey;
inline const QColor expired = QColor::fromRgba(0xFFF44336);
inline const QColor soon = QColor::fromRgba(0xFFFFC107);
inline const QColor soonTextLight = QColor::fromRgba(0xFFFF8F00);  // the amber darkened to read on white
inline const QColor fine = QColor::fromRgba(0xFF4CAF50);

}  // namespace zelmora::ui::expiry_theme
