#pragma once
// Colours of the label and sticker pages; the shared ones come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::labels_theme {

// A mid grey at a tenth: the choice rows read on light and dark pages alike.
inline const QColor choiceFieldFill = QColor::fromRgba(0x197F7F7F);

}  // namespace zelmora::ui::labels_theme
