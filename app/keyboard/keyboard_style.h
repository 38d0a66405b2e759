#pragma once
// Colours and sizes of the keyboard panel and its keys; the shared colours
// (accent green, mid grey) come from the app theme.

#include "components/theme.h"
#include "utils/palette.h"

#include <QColor>

namespace zelmora::keyboard::style {

inline constexpr QRgb panelLight = 0xFFECEFF1;
inline constexpr QRgb panelDark = palette::darkSurface;
inline constexpr QRgb characterFaceLight = palette::white;
inline constexpr QRgb characterFaceDark = palette::secondaryText;
inline constexpr QRgb actionFaceLight = 0xFFD6D6D6;
inline constexpr QRgb actionFaceDark = 0xFF424242;
inline constexpr QRgb pasteChipLight = 0xFFD6D6D6;
inline constexpr QRgb pasteChipDark = 0xFF616161;
inline constexpr QRgb nearBlack = palette::nearBlack;

inline constexpr double faceRadius = 12;
inline constexpr double faceElevation = 1.5;
inline constexpr double pressedOpacity = 0.38;
inline constexpr double pressedScale = 0.84;
inline constexpr int pressAnimationMs = 45;

inline constexpr int repeatDelayMs = 350;
inline constexpr int repeatIntervalMs = 55;
inline constexpr int slideMs = 200;
inline constexpr int removalMs = 350;
inline constexpr double keyFontSize = 28;

}  // namespace zelmora::keyboard::style
