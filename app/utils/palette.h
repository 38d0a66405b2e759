#pragma once
// The raw ARGB values of the terminal's colours, written once. `ui::theme`
// turns them into the colours screens use; the layers below the widgets (stock
// statuses, label rasters) read them here, as they may not include the theme.

#include <QColor>

namespace zelmora::palette {

// Colours that carry meaning.
inline constexpr QRgb green = 0xFF24AC5C;       // confirm/OK, accepted, normal
inline constexpr QRgb red = 0xFFFF3B30;         // unreachable peer, destructive, rejected
inline constexpr QRgb redDark = 0xFFFF453A;     // the red in the dark appearance
inline constexpr QRgb orange = 0xFFFF9500;      // in-progress states
inline constexpr QRgb orangeDark = 0xFFFF9F0A;  // the orange in the dark appearance
inline constexpr QRgb blue = 0xFF007AFF;        // moves, information
inline constexpr QRgb blueDark = 0xFF0A84FF;    // the blue in the dark appearance
inline constexpr QRgb purple = 0xFFAF52DE;      // online and open marks

// Neutrals.
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb transparent = 0x00000000;
inline constexpr QRgb grey = 0xFF9E9E9E;            // the toolkit's mid grey
inline constexpr QRgb lightGrey = 0xFFBDBDBD;       // borders, disabled faces
inline constexpr QRgb tabLabelGrey = 0xFF999999;    // also statuses without a colour
inline constexpr QRgb secondaryText = 0xFF757575;   // captions under a main text
inline constexpr QRgb systemGrey = 0xFF8E8E93;      // badges and captions of the system style
inline constexpr QRgb nearBlack = 0xFF1C1C1E;       // fields and cards in dark mode
inline constexpr QRgb darkSurface = 0xFF212121;     // cards and rows in dark mode
inline constexpr QRgb darkBackground = 0xFF303030;

// Stock cards (their frames are worked out below the widgets).
inline constexpr QRgb stockCardDark = 0xFF1C1E1D;
inline constexpr QRgb stockRuleDark = 0xFF343936;
inline constexpr QRgb stockPendingFrame = 0xFF67717A;

}  // namespace zelmora::palette
