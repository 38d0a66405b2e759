#pragma once
// The customer display's look per client cloud: the theme table (one row per
// client cloud, deployment data), the defaults for every other cloud, the
// organization logo and the footer's currency symbol.

#include "components/theme.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

namespace zelmora::ui::display {

inline const QColor pageDark = QColor::fromRgba(0xFF2B2B2E);  // the page and tiles in dark mode
inline const QColor tileDark = theme::raisedDark;  // a product tile in dark mode
inline const QColor defaultTint = theme::systemGrey;          // light enough for a tint, dark enough for text
// The demo cloud's row of the theme table.
inline const QColor demoBackground = QColor::fromRgba(0xFFFFFBF3);
inline const QColor demoInput = QColor::fromRgba(0xFFF3ECE0);
inline const QColor demoDisabled = QColor::fromRgba(0xFFC9C2B6);
inline const QColor demoTheme = QColor::fromRgba(0xFF2F6B4F);

struct DisplayThemeRow {
  const char* cloudPrefix;
  QColor backgroundColor;
  QColor inputColor;
  QColor disabledColor;
  QColor themeColor;
  const char* mainFontFamily;  // null: the app's font
};
const std::vector<DisplayThemeRow>& displayThemeTable();

struct DisplayTheme {
  QColor background;  // the tiles' and rows' background
  QColor page;        // the page itself (dark grey in dark mode, whatever the row)
  QColor theme;       // texts, tints and the separator
  std::optional<QString> fontFamily;  // none: the app's font (standing in for "MainFont")
  bool dark = false;
};
DisplayTheme displayThemeFor(const std::optional<QString>& cloudPrefix, bool dark);

QFont displayFont(const DisplayTheme& theme, int pixelSize, bool bold = false);
// "assets/clients/<cloudPrefix>/logo_menu_3.png" from the app's assets; null when there is none.
QPixmap displayLogo(const std::optional<QString>& cloudPrefix);
QString displayLogoAsset(const QString& cloudPrefix);

}  // namespace zelmora::ui::display
