/*
 * Picks the colours, font and logo of the customer display for a client cloud. displayThemeFor
 * starts from defaults for light or dark mode and lays the matching table row over them, and
 * displayFont turns the resulting theme into a font. The logo is found from the cloud prefix alone
 * and has its own cache.
 */
#include "screens/display/display_theme.h"

#include "components/theme.h"

#include <QHash>
#include <QImage>

namespace zelmora::ui::display {

const std::vector<DisplayThemeRow>& displayThemeTable() {
  static const std::vector<DisplayThemeRow> rows{
      {"demo", demoBackground, demoInput, demoDisabled, demoTheme, nullptr},
  };
  return rows;
}

DisplayTheme displayThemeFor(const std::optional<QString>& cloudPrefix, bool dark) {
  DisplayTheme t;
  t.dark = dark;
  t.background = dark ? pageDark : theme::white;
  t.theme = dark ? theme::black : defaultTint;
  if (cloudPrefix) {
    for (const DisplayThemeRow& row : displayThemeTable()) {
      if (*cloudPrefix != QLatin1String(row.cloudPrefix)) continue;
      t.background = row.backgroundColor;
      t.theme = row.themeColor;
      if (row.mainFontFamily) t.fontFamily = QString::fromUtf8(row.mainFontFamily);
      break;
    }
  }
  // Set last, because a row replaces the background in dark mode too: "demo" in dark mode gets
  // demoBackground as background but pageDark as page.
  t.page = dark ? pageDark : t.background;
  return t;
}

QFont displayFont(const DisplayTheme& t, int pixelSize, bool bold) {
  QFont f = theme::font(pixelSize, bold ? QFont::Bold : QFont::Normal);
  if (t.fontFamily) {
    QStringList families = theme::fontFamilies();
    // The app's own families stay behind the theme's as fallbacks.
    families.prepend(*t.fontFamily);
    f.setFamilies(families);
  }
  return f;
}

QString displayLogoAsset(const QString& cloudPrefix) {
  return QStringLiteral("assets/clients/") + cloudPrefix + QStringLiteral("/logo_menu_3.png");
}

QPixmap displayLogo(const std::optional<QString>& cloudPrefix) {
  if (!cloudPrefix || cloudPrefix->isEmpty() || cloudPrefix->contains(u'/') || cloudPrefix->contains(u'.')) return {};
  // Kept decoded as images: a static pixmap would outlive the application object.
  static QHash<QString, QImage> cache;
  auto it = cache.constFind(*cloudPrefix);
  // A missing logo is cached as a null image too, so its file is tried only once.
  if (it == cache.constEnd()) it = cache.insert(*cloudPrefix, QImage(QStringLiteral(":/") + displayLogoAsset(*cloudPrefix)));
  return it->isNull() ? QPixmap() : QPixmap::fromImage(*it);
}

}  // namespace zelmora::ui::display
