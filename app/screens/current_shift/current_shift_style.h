#pragma once
// Colours and sizes of the shift page, its cards and the transactions list, by name.

#include <QColor>

namespace zelmora::ui::current_shift_style {

inline const QColor cardBackground = QColor::fromRgba(0xFFFFFFFF);
inline const QColor cardBackgroundDark = QColor::fromRgba(0xFF212121);
inline const QColor pageBackground = QColor::fromRgba(0xFFF2F2F7);
inline const QColor pageBackgroundDark = QColor::fromRgba(0xFF121212);
inline const QColor purple = QColor::fromRgba(0xFF7E57C2);
inline const QColor orange = QColor::fromRgba(0xFFFF9500);
inline const QColor cancelGrey = QColor::fromRgba(0xFF9E9E9E);
inline const QColor secondaryText = QColor::fromRgba(0xFF757575);
inline const QColor frameGrey = QColor::fromRgba(0xFFBDBDBD);
inline const QColor tableLine = QColor::fromRgba(0x1F000000);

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
