#pragma once
// Colours of the goods-availability rows and sections; the shared ones come from the app theme.

#include "components/stock/stock_theme.h"
#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::availability_theme {

inline const QColor rowBorder = stock_theme::leftoverRule;  // the rule of the stock cards
inline const QColor rowBorderDark = theme::stockRuleDark;
inline const QColor rowFillDark = theme::stockCardDark;
inline const QColor switchTrackDark = QColor::fromRgba(0xFF5A5F5C);  // a switch turned off, in dark mode
inline const QColor sectionCard = QColor::fromRgba(0xFFF3F5F4);      // the card behind a phone section
inline const QColor sectionCardDark = stock_theme::leftoverBlockDark;

// The text of the rows and titles.
inline QColor text() { return theme::isDarkMode() ? theme::white : theme::nearBlack; }

}  // namespace zelmora::ui::availability_theme
