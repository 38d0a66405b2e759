#pragma once
// The colours and sizes of the floor plan and the orders page.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::floor_plan_theme {

inline const QColor tabCurrent = QColor::fromRgba(0xFF4A4A4A);
inline const QColor tabCurrentDark = QColor::fromRgba(0xFF1E1E1E);
inline const QColor tabOther = QColor::fromRgba(0xFFE6E6E6);
inline const QColor tabOtherDark = QColor::fromRgba(0xFF505050);
inline const QColor tabOtherText = QColor::fromRgba(0xFF7A7A7A);
inline const QColor markDue = theme::orange;
inline const QColor markConfirmed = theme::systemGrey;
inline const QColor markDraft = theme::green;
inline const QColor badgeMine = theme::green;
inline const QColor badgeOther = theme::red;
inline const QColor tileShadow = QColor::fromRgba(0x40000000);
inline const QColor feedbackShadow = QColor::fromRgba(0x8C808080);
inline const QColor paneBorder = QColor::fromRgba(0xFFD0D0D0);
inline const QColor handle = theme::grey;
inline const QColor handleActive = QColor::fromRgba(0xFFDDDDDD);
inline const QColor disabledButton = theme::lightGrey;
// The table tiles' textures: two woods (light and dark grain) and a marble.
inline const QColor oakLight = QColor::fromRgba(0xFFB07A46);
inline const QColor oakDark = QColor::fromRgba(0xFF86562C);
inline const QColor darkOakLight = QColor::fromRgba(0xFF7A5030);
inline const QColor darkOakDark = QColor::fromRgba(0xFF3E2514);
inline const QColor marbleBase = QColor::fromRgba(0xFF848688);
inline const QColor marbleShade = QColor::fromRgba(0xFF626467);
inline const QColor marbleVein = QColor::fromRgba(0xFFB2B2AF);
// The soft dark rim that keeps a white table name legible on the light textures.
inline const QColor nameRim = theme::shade(70);
inline const QColor nameDrop = theme::shade(120);

inline constexpr int hallRowHeight = 50;
inline constexpr int tileTopSpace = 6;   // above the visible table (the mark sits over it)
inline constexpr int tileMarkRoom = 10;  // room above that for the mark's upper half
inline constexpr int tileSideRoom = 8;   // room on each side for a mark wider than a small table
inline constexpr int tileBadgeRoom = 22; // below the table for the waiter badge

}  // namespace zelmora::ui::floor_plan_theme
