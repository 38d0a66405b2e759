#pragma once
// Colours and sizes of the quick-order menu, its grid and the product page.

#include "components/theme.h"

#include <QColor>

namespace zelmora::ui::order_menu_theme {

inline const QColor categoryPurple = QColor::fromRgba(0xFF7B3FE4);  // category buttons of the row
inline const QColor showCheckOrange = theme::orange;
inline const QColor tileLight = theme::white;
inline const QColor tileDark = QColor::fromRgba(0xFF1E1E1E);
inline const QColor menuBackgroundLight = QColor::fromRgba(0xFFF0F0F3);  // behind the tiles
inline const QColor menuBackgroundDark = QColor::fromRgba(0xFF121212);
inline const QColor tileShadow = QColor::fromRgba(0x1A000000);
inline const QColor searchPanelLight = QColor::fromRgba(0xB3FFFFFF);
inline const QColor searchPanelDark = QColor::fromRgba(0x66000000);
inline const QColor hintGrey = theme::grey;
inline const QColor ringTrack = theme::lineLight;
inline const QColor ringTrackDark = theme::darkControl;
inline const QColor ringFill = theme::green;
inline const QColor ringOver = theme::orange;  // the part above the daily value

// The product page's drawing of a missing picture.
inline const QColor noPictureFill = QColor::fromRgba(0xFFF3EFE9);
inline const QColor noPictureStroke = QColor::fromRgba(0xFFD6CFC4);
inline const QColor noPicturePlate = QColor::fromRgba(0xFFE2D9CC);
inline const QColor noPictureDome = QColor::fromRgba(0xFFCFC4B4);

// The order details page.
inline const QColor makeUntilPurple = QColor::fromRgba(0xFF8E44AD);  // the chosen make-until choice
inline const QColor makeUntilGrey = theme::grey;
inline const QColor hardGuestOrange = theme::orange;
inline const QColor blacklistRed = theme::red;
inline const QColor readyGreen = theme::green;
inline const QColor fieldIconGrey = theme::systemGrey;
inline constexpr int orderDetailsMaxWidth = 980;
inline constexpr int addressDetailsMinWidth = 800;

inline constexpr int tileGap = 4;
inline constexpr int tileRadius = 12;
inline constexpr int imageRadius = 10;
inline constexpr int gridBottomSpace = 7;
inline constexpr int imageFadeMs = 300;
inline constexpr int backPanMin = 50;  // a pan further right than this goes back
inline constexpr int categoryButtonRadius = 13;
inline constexpr int searchHeight = 50;

}  // namespace zelmora::ui::order_menu_theme
