// The small parts of the settings area on their own: the card's taps and
// press, the status card's colour schemes and rows, the pulsing badge and
// the loading placeholder on the fake clock.

#include "components/badge_flickering_widget.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "components/settings_status_card.h"
#include "components/text_placeholder.h"
#include "components/theme.h"
#include "screens/settings/settings_item.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"

#include <QLabel>
#include <QTest>

namespace zelmora::ui {
namespace {

class SettingsPartsTest : public zelmora::testing::AppStateFixture {
 protected:
  void advance(qint64 ms) {
    for (qint64 done = 0; done < ms; done += 10) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(10);
      zelmora::testing::pumpEvents();
    }
  }
};

// A settings card with both a page and an action, the root of a navigator, counting its taps.
struct ShownCard {
  ShownCard(AppStateModel& state, bool disabled) : nav(&host) {
    host.resize(800, 600);
    SettingsCard card;
    card.name = QStringLiteral("НАСТРОЙКИ");
    card.color = theme::green;
    card.route = QStringLiteral("CustomizationPage");
    card.onTap = [this](QWidget*) { ++taps; };
    card.disabled = disabled;
    item = new SettingsItem(state, card, nullptr);
    item->setFixedSize(180, 156);
    nav.setRoot(item);
    host.show();
    zelmora::testing::pumpEvents();
  }
  OverlayHost host;
  Navigator nav;
  int taps = 0;
  SettingsItem* item = nullptr;
};

TEST_F(SettingsPartsTest, ADisabledCardShrinksWhilePressedButRunsNothing) {
  ShownCard shown(*state, true);
  QTest::mousePress(shown.item, Qt::LeftButton);
  advance(200);
  EXPECT_DOUBLE_EQ(shown.item->pressScale(), 0.8);
  QTest::mouseRelease(shown.item, Qt::LeftButton);
  advance(200);
  EXPECT_DOUBLE_EQ(shown.item->pressScale(), 1.0);
  EXPECT_EQ(shown.taps, 0);
  EXPECT_EQ(shown.nav.routes().size(), 1u);
}

TEST_F(SettingsPartsTest, AnActionWinsOverThePage) {
  ShownCard shown(*state, false);
  QTest::mouseClick(shown.item, Qt::LeftButton);
  advance(200);
  EXPECT_EQ(shown.taps, 1);
  EXPECT_EQ(shown.nav.routes().size(), 1u);
}

TEST(SettingsStatusCard, WithoutASwatchTheCardTakesTheGreenScheme) {
  const StatusCardColors light = statusCardColors(std::nullopt, false);
  EXPECT_EQ(light.foreground, theme::green);
  EXPECT_EQ(light.fill.rgb(), QColor(0xE9, 0xF7, 0xEF).rgb());    // white 10 % towards the green
  EXPECT_EQ(light.border.rgb(), QColor(0xD3, 0xEE, 0xDE).rgb());  // 20 %
  const StatusCardColors orange = statusCardColors(ColorSwatch::orange(), false);
  EXPECT_EQ(orange.foreground, ColorSwatch::orange().shade900);
  EXPECT_EQ(orange.fill, ColorSwatch::orange().shade50);
  const StatusCardColors dark = statusCardColors(std::nullopt, true);
  EXPECT_EQ(dark.fill.rgb(), QColor(0x1D, 0x29, 0x22).rgb());  // the dark surface 8 % towards the green
}

TEST(SettingsStatusCard, TheDetailRowAndTheActionAreOptional) {
  int taps = 0;
  SettingsStatusCard plain(QStringLiteral("Заголовок"), QStringLiteral("42"), QStringLiteral("строка"), std::nullopt,
                           SettingsGlyph::DownloadCircle, SettingsGlyph::ArrowUpRight, std::nullopt);
  SettingsStatusCard detailed(QStringLiteral("Заголовок"), QStringLiteral("42"), QStringLiteral("строка"),
                              QStringLiteral("подробно"), SettingsGlyph::DownloadCircle, SettingsGlyph::ArrowUpRight,
                              std::nullopt, [&taps] { ++taps; });
  EXPECT_FALSE(plain.hasDetail());
  EXPECT_TRUE(detailed.hasDetail());
  EXPECT_GT(detailed.heightForWidth(400), plain.heightForWidth(400));
  plain.resize(400, plain.heightForWidth(400));
  detailed.resize(400, detailed.heightForWidth(400));
  plain.show();
  detailed.show();
  QTest::mouseClick(&plain, Qt::LeftButton);
  QTest::mouseClick(&detailed, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  // Narrower than its content, the card scales it down instead of cutting it.
  EXPECT_DOUBLE_EQ(plain.contentScale(), 1.0);
  plain.resize(60, plain.heightForWidth(60));
  EXPECT_LT(plain.contentScale(), 1.0);
}

TEST_F(SettingsPartsTest, TheBadgePulsesWhileShownAndThePlaceholderGivesWayToItsText) {
  struct Case {
    qint64 ms;
    double opacity;
  };
  const Case cases[] = {{0, 1.0}, {300, 0.65}, {600, 0.3}, {900, 0.65}, {1200, 1.0}, {1800, 0.3}};
  for (const Case& c : cases) EXPECT_NEAR(BadgeFlickeringWidget::opacityAt(c.ms), c.opacity, 1e-9) << c.ms;

  BadgeFlickeringWidget badge(QStringLiteral("НОВЫЙ"), theme::orange);
  badge.show();
  EXPECT_TRUE(badge.isAnimating());
  advance(600);
  EXPECT_NEAR(badge.opacity(), 0.3, 0.05);
  badge.hide();
  EXPECT_FALSE(badge.isAnimating());

  auto* text = new QLabel(QStringLiteral("1 234 ₽"));
  TextPlaceholder placeholder(true, text);
  placeholder.show();
  advance(500);
  EXPECT_FALSE(text->isVisible());
  EXPECT_GE(placeholder.shimmerOpacity(), 0.30);
  EXPECT_LE(placeholder.shimmerOpacity(), 0.45);
  placeholder.setLoading(false);
  EXPECT_TRUE(text->isVisible());
}

}  // namespace
}  // namespace zelmora::ui
