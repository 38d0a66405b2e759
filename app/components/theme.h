#pragma once
// The one theme of the terminal: colours, sizes and fonts, referenced by name.

#include "utils/palette.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QStringList>

namespace zelmora::ui::theme {

// Colours that carry meaning.
inline const QColor green = QColor::fromRgba(palette::green);        // app bars, confirm/OK, normal badges
inline const QColor red = QColor::fromRgba(palette::red);            // unreachable peer, destructive confirm
inline const QColor redDark = QColor::fromRgba(palette::redDark);    // the red in the dark appearance
inline const QColor orange = QColor::fromRgba(palette::orange);      // in-progress states
inline const QColor blue = QColor::fromRgba(palette::blue);          // moves, links, information
inline const QColor purple = QColor::fromRgba(palette::purple);      // online and open marks
inline const QColor amber = QColor::fromRgba(0xFFFF9800);            // drafts and warnings
inline const QColor signalYellow = QColor::fromRgba(0xFFFFD600);     // a torch while on, a known marking code
inline const QColor white = QColor::fromRgba(palette::white);
inline const QColor black = QColor::fromRgba(palette::black);
inline const QColor transparent = QColor::fromRgba(palette::transparent);
inline const QColor grey = QColor::fromRgba(palette::grey);          // the toolkit's mid grey
inline const QColor lightGrey = QColor::fromRgba(palette::lightGrey);  // no-connection icon, borders
inline const QColor tabLabelGrey = QColor::fromRgba(palette::tabLabelGrey);
inline const QColor tabLabelGreyDark = QColor::fromRgba(palette::secondaryText);
inline const QColor darkBackground = QColor::fromRgba(palette::darkBackground);
inline const QColor darkSurface = QColor::fromRgba(palette::darkSurface);  // cards and rows in dark mode
inline const QColor secondaryText = QColor::fromRgba(palette::secondaryText);  // captions under a main text
inline const QColor lightBackground = white;
inline const QColor barrier = QColor::fromRgba(0x8A000000);      // behind dialogs and sheets
inline const QColor dialogSurface = white;
inline const QColor divider = QColor::fromRgba(0x1F000000);
inline const QColor illustrationGreen = QColor::fromRgba(0xFF52A865);
inline const QColor illustrationOrange = QColor::fromRgba(0xFFFF8961);
inline const QColor illustrationWisp = QColor::fromRgba(0xFF8CA79A);

// Texts and surfaces shared by many pages.
inline const QColor ink = QColor::fromRgba(0xFF202629);               // main text of the back-office pages
inline const QColor darkText = darkSurface;                          // main text of the schedule and sheets
inline const QColor darkGreyText = QColor::fromRgba(0xFF616161);      // captions, dark dividers
inline const QColor mutedText = QColor::fromRgba(0xFF555555);         // comments; dark borders
inline const QColor systemGrey = QColor::fromRgba(palette::systemGrey);  // badges and captions of the system style
inline const QColor systemGreyDark = QColor::fromRgba(0xFFAEAEB2);    // the same in dark mode
inline const QColor nearBlack = QColor::fromRgba(palette::nearBlack);  // fields and cards in dark mode
inline const QColor cardDark = QColor::fromRgba(0xFF2C2C2E);          // list cards in dark mode
inline const QColor darkControl = QColor::fromRgba(0xFF424242);       // disabled faces and lines in dark mode
inline const QColor lineLight = QColor::fromRgba(0xFFE0E0E0);         // lines, pressed plain buttons
inline const QColor fieldFill = QColor::fromRgba(0xFFF2F2F2);         // boxes and fields of the forms
inline const QColor paleGrey = QColor::fromRgba(0xFFF5F5F5);          // text on a disabled face, light highlights
inline const QColor plainButtonFill = QColor::fromRgba(0xFFF2F2F7);   // flat buttons of sheets
inline const QColor plainButtonPressed = QColor::fromRgba(0xFFE0E0E5);
inline const QColor paleText = plainButtonFill;                      // main text on dark cards
inline const QColor raisedDark = QColor::fromRgba(0xFF3A3A3C);         // a raised face or a rule in dark mode
inline const QColor stockCardFill = QColor::fromRgba(0xFFF5F8F6);     // stock and shipment cards
inline const QColor stockCardFillDark = QColor::fromRgba(0xFF242A28);
inline const QColor stockCardDark = QColor::fromRgba(palette::stockCardDark);  // stock frames, status cards
inline const QColor stockRuleDark = QColor::fromRgba(palette::stockRuleDark);
inline const QColor noFrameGrey = QColor::fromRgba(0xFF808080);      // a camera view before its first frame
inline const QColor pressedShade = QColor::fromRgba(0xFFEEEEEE);      // a pressed white face, read-only fields
inline const QColor pictureWell = QColor::fromRgba(0xFFEFEFF4);      // behind a missing picture
inline const QColor pictureWellDark = cardDark;
inline const QColor dimGrey = QColor::fromRgba(0xFF636366);           // the system grey dimmed for dark mode
// Warnings (the status cards' orange swatch).
inline const QColor warningFill = QColor::fromRgba(0xFFFFF3E0);
inline const QColor warningBorder = QColor::fromRgba(0xFFFFE0B2);
inline const QColor warningLight = QColor::fromRgba(0xFFFFB74D);
inline const QColor warningText = QColor::fromRgba(0xFFE65100);
// The frosted glass of the liquid menus.
inline const QColor glassSelected = QColor::fromRgba(0x8F47FA92);
inline const QColor glassDark = QColor::fromRgba(0xB3575757);
inline const QColor glassLight = QColor::fromRgba(0xC6FFFFFF);

// Shadows and veils: black (shade) or white (glint) at an alpha of 0..255.
inline QColor shade(int alpha) { return QColor(0, 0, 0, alpha); }
inline QColor glint(int alpha) { return QColor(255, 255, 255, alpha); }
inline QColor withAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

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
