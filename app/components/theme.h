#pragma once
// The one theme of the terminal: colours, sizes and fonts, referenced by name.

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QStringList>

namespace zelmora::ui::theme {

// Colours that carry meaning.
inline const QColor green = QColor::fromRgba(0xFF24AC5C);        // app bars, confirm/OK, normal badges
inline const QColor red = QColor::fromRgba(0xFFFF3B30);          // unreachable peer, destructive confirm
inline const QColor orange = QColor::fromRgba(0xFFFF9500);       // in-progress states
inline const QColor white = QColor::fromRgba(0xFFFFFFFF);
inline const QColor black = QColor::fromRgba(0xFF000000);
inline const QColor grey = QColor::fromRgba(0xFF9E9E9E);         // the toolkit's mid grey
inline const QColor lightGrey = QColor::fromRgba(0xFFBDBDBD);    // no-connection icon, borders
inline const QColor tabLabelGrey = QColor::fromRgba(0xFF999999);
inline const QColor tabLabelGreyDark = QColor::fromRgba(0xFF757575);
inline const QColor darkBackground = QColor::fromRgba(0xFF303030);
inline const QColor darkSurface = QColor::fromRgba(0xFF212121);  // cards and rows in dark mode
inline const QColor secondaryText = QColor::fromRgba(0xFF757575);  // captions under a main text
inline const QColor lightBackground = white;
inline const QColor barrier = QColor::fromRgba(0x8A000000);      // behind dialogs and sheets
inline const QColor dialogSurface = white;
inline const QColor divider = QColor::fromRgba(0x1F000000);
inline const QColor illustrationGreen = QColor::fromRgba(0xFF52A865);
inline const QColor illustrationOrange = QColor::fromRgba(0xFFFF8961);
inline const QColor illustrationWisp = QColor::fromRgba(0xFF8CA79A);

// Sizes (logical pixels).
inline constexpr int appBarHeight = 56;
inline constexpr int appBarTitleSize = 18;
inline constexpr int appBarTrailingInset = 8;
inline constexpr int appBarButtonSide = 48;
inline constexpr int dialogMinWidth = 280;
inline constexpr int dialogMaxWidth = 560;
inline constexpr int dialogRadius = 12;
inline constexpr int sheetRadius = 16;
inline constexpr int bodyTextSize = 16;
inline constexpr int dialogTitleSize = 20;
// Space kept between a focused field and the top edge of the keyboard panel.
inline constexpr int fieldGapAboveKeyboard = 16;

// Motion.
inline constexpr int scrollMs = 300;  // a page scrolling to show a part of itself
// The decelerating curve of page scrolls (a cubic from (0, 0) over (0.58, 1) to (1, 1)).
QEasingCurve easeOut();

// Families in fallback order: Latin, Cyrillic, Kazakh and Turkish letters are in
// Noto Sans, Arabic in Noto Sans Arabic, symbols in DejaVu Sans and emoji in
// Noto Color Emoji (last, so that digits and symbols keep their text faces).
QStringList fontFamilies();
// A font of the theme's families at `pixelSize` and `weight`.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// The system's dark appearance (read at every build; there is no app setting).
bool isDarkMode();
QColor pageBackground();
// Installs the theme's font as the application font.
void applyApplicationFont();

}  // namespace zelmora::ui::theme
