// The display's theme by cloud prefix: the table's row for its cloud, the
// defaults for every other, and the dark page whatever the row.

#include "screens/display/display_theme.h"

#include "components/theme.h"

#include <gtest/gtest.h>

namespace zelmora::ui::display {
namespace {

TEST(DisplayThemeTable, RowForItsCloudDefaultsForOthers) {
  ASSERT_FALSE(displayThemeTable().empty());
  const DisplayThemeRow& demo = displayThemeTable().front();
  EXPECT_STREQ(demo.cloudPrefix, "demo");

  const DisplayTheme own = displayThemeFor(QStringLiteral("demo"), false);
  EXPECT_EQ(own.background, demo.backgroundColor);
  EXPECT_EQ(own.theme, demo.themeColor);
  EXPECT_EQ(own.page, demo.backgroundColor);

  for (const std::optional<QString>& prefix : {std::optional<QString>(QStringLiteral("elsewhere")), std::optional<QString>()}) {
    const DisplayTheme other = displayThemeFor(prefix, false);
    EXPECT_EQ(other.background, theme::white);
    EXPECT_NE(other.theme, own.theme);
    EXPECT_FALSE(other.fontFamily);  // the app's font stands in for "MainFont"
  }
  // Dark mode: the page is dark grey even for a cloud with its own row.
  const DisplayTheme dark = displayThemeFor(QStringLiteral("demo"), true);
  EXPECT_EQ(dark.background, demo.backgroundColor);
  EXPECT_NE(dark.page, demo.backgroundColor);
  EXPECT_EQ(displayThemeFor(QStringLiteral("elsewhere"), true).theme, theme::black);
}

TEST(DisplayThemeTable, LogoIsTheCloudsAssetAndNothingOutsideIt) {
  EXPECT_EQ(displayLogoAsset(QStringLiteral("demo")), QStringLiteral("assets/clients/demo/logo_menu_3.png"));
  EXPECT_FALSE(displayLogo(QStringLiteral("demo")).isNull());
  EXPECT_TRUE(displayLogo(QStringLiteral("elsewhere")).isNull());
  EXPECT_TRUE(displayLogo(QStringLiteral("../demo")).isNull());
  EXPECT_TRUE(displayLogo(std::nullopt).isNull());
}

}  // namespace
}  // namespace zelmora::ui::display
