#pragma once
// Colours of the stock cards, forms and leftovers; the shared ones (status
// colours, card fills) come from the app theme.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::stock_theme {

inline const QColor declineBorderDark = QColor::fromRgba(0xFF3A3F3C);  // the decision buttons' border
inline const QColor disabledInkDark = QColor::fromRgba(0xFF8A8F8C);
inline const QColor leftoverBlock = QColor::fromRgba(0xFFF6F7F6);
inline const QColor leftoverBlockDark = QColor::fromRgba(0xFF262A28);
inline const QColor leftoverRule = QColor::fromRgba(0xFFE6E8E7);
inline const QColor keptNoteFill = QColor::fromRgba(0xFFFFF4E0);  // a restored copy of an unsent document
inline const QColor keptNoteText = QColor::fromRgba(0xFF8A5300);
inline const QColor photosDoneFill = QColor::fromRgba(0xFFE6F6EC);  // the write-off photo progress, all taken
inline const QColor photosPendingFill = QColor::fromRgba(0xFFF4F4F6);

}  // namespace zelmora::ui::stock_theme
