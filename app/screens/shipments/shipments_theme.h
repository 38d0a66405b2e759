#pragma once
// Colours of the shipment pages (the recognition hints have theirs in
// shipment_recognition_hints.h).

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::shipments_theme {

inline const QColor itemBorder = QColor::fromRgba(0xFFD6DBD8);

}  // namespace zelmora::ui::shipments_theme
