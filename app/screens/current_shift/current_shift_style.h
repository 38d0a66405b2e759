/*
 * Gives the shift screens one shared set of colours and integer sizes, some taken from the theme
 * and some fixed here. Light and dark variants are separate constants, and nothing here chooses
 * between them.
 */
#pragma once
// Colours and sizes of the shift page, its cards and the transactions list, by name.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::current_shift_style {

inline const QColor cardBackground = theme::white;
inline const QColor cardBackgroundDark = theme::darkSurface;
inline const QColor pageBackground = theme::plainButtonFill;
// The value reads as alpha, red, green, blue, so the leading FF makes the colour fully opaque.
inline const QColor pageBackgroundDark = QColor::fromRgba(0xFF121212);
inline const QColor purple = QColor::fromRgba(0xFF7E57C2);
inline const QColor orange = theme::orange;
inline const QColor cancelGrey = theme::grey;
inline const QColor secondaryText = theme::secondaryText;
inline const QColor frameGrey = theme::lightGrey;
inline const QColor tableLine = theme::divider;

inline constexpr int cardRadius = 14;
inline constexpr int titleSize = 18;
inline constexpr int textSize = 15;
inline constexpr int buttonHeight = 48;
inline constexpr int buttonTextWide = 15;
inline constexpr int buttonTextNarrow = 13;
inline constexpr int panelHeadingSize = 20;
inline constexpr int listTailSpace = 250;
inline constexpr int pullThreshold = 70;

}  // namespace zelmora::ui::current_shift_style
