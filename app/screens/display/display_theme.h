#pragma once
// The customer display's look per client cloud: the theme table (one row per
// client cloud, deployment data), the defaults for every other cloud, the
// organization logo and the footer's currency symbol.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

namespace zelmora::ui::display {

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
