/*
 * Exercises the widgets that frame the app's screens, such as the trailing button row, badge,
 * spinner, logo and the loading, error and restricted pages, plus the layout direction, fonts and
 * rebuild events. Tests that need the navigator, host, window or fake clock run on one fixture,
 * and the rest stand alone. A widget is either made the navigator's root, with events pumped
 * before its geometry is read, or built on the stack and queried without a window. Button hooks
 * and the message localizer are shared by the whole process, so the fixture clears them after each
 * of its tests.
 */
#include "ui_fixture.h"

#include "components/app_bar.h"
#include "components/elided_label.h"
#include "components/icons.h"
#include "components/layout_direction.h"
#include "components/leading_logo.h"
#include "components/loading_widget.h"
#include "components/notification_badge.h"
#include "components/rebuild_events.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "components/ui_text.h"
#include "screens/common/connection_error_page.h"
#include "screens/common/global_loading_widget.h"
#include "screens/common/restricted_page.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::pumpEvents;

class ShellPartsTest : public UiFixture {
 protected:
  // Hooks and localizer outlive the widgets that use them. Left in place, a binding from one test
  // would set the status of rows built in the next.
  void TearDown() override {
    TrailingButtons::setHooks({});
    setMessageLocalizer(nullptr);
    UiFixture::TearDown();
  }
};

// One row goes through all the cases, so each status must also undo the one before: the relay
// light is red in the third case and has to be gone in the fourth.
TEST_F(ShellPartsTest, TrailingButtonsFollowTheStatus) {
  RebuildEvents events;
  auto* row = new TrailingButtons(&events);
  nav->setRoot(row);
  pumpEvents();

  // `relayColor` is compared only when the light is shown; the cloud's icon and colour are
  // compared even while the spinner hides it.
  struct Case {
    const char* what;
    TrailingStatus status;
    bool relayShown;
    QColor relayColor;
    bool spinner;
    Icon cloud;
    QColor cloudColor;
    bool badge;
    QString badgeText;
  };
  // The relay light needs both of the first two arguments true; the third then picks white or red.
  // The fourth picks the cloud's icon and colour. Either a true fifth argument or a non-zero sixth
  // brings up the spinner. The last two are summed for the badge, so 2 and 3 give "5".
  const Case cases[] = {
      {"phone sign-in: no relay light even with a relay box",
       trailingStatusFrom(true, false, true, true, false, 0, 0, 0), false, theme::white, false, Icon::CloudDone,
       theme::white, false, {}},
      {"relay box reachable", trailingStatusFrom(true, true, true, true, false, 0, 0, 0), true, theme::white, false,
       Icon::CloudDone, theme::white, false, {}},
      {"relay box drops out, cloud unaffected", trailingStatusFrom(true, true, false, true, false, 0, 0, 0), true,
       theme::red, false, Icon::CloudDone, theme::white, false, {}},
      {"cloud unreachable", trailingStatusFrom(false, true, false, false, false, 0, 0, 0), false, theme::white, false,
       Icon::CloudOff, theme::red, false, {}},
      {"full sync: spinner", trailingStatusFrom(false, true, false, true, true, 0, 0, 0), false, theme::white, true,
       Icon::CloudDone, theme::white, false, {}},
      {"a loading job: spinner", trailingStatusFrom(false, true, false, true, false, 1, 0, 0), false, theme::white,
       true, Icon::CloudDone, theme::white, false, {}},
      {"2 + 3 notifications", trailingStatusFrom(false, true, false, true, false, 0, 2, 3), false, theme::white, false,
       Icon::CloudDone, theme::white, true, QStringLiteral("5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    row->setStatus(c.status);
    // isVisibleTo asks whether the light would show if the row did, so the answer doesn't depend
    // on the window being on screen.
    EXPECT_EQ(row->relayLight()->isVisibleTo(row), c.relayShown);
    if (c.relayShown) {
      EXPECT_EQ(row->relayLight()->color(), c.relayColor);
    }
    EXPECT_EQ(row->spinner()->isVisibleTo(row), c.spinner);
    // Spinner and cloud share one role: exactly one of them is visible in any status.
    EXPECT_EQ(row->cloudIcon()->isVisibleTo(row), !c.spinner);
    if (c.spinner) {
      EXPECT_EQ(row->spinner()->color(), theme::white);
    }
    EXPECT_EQ(row->cloudIcon()->icon(), c.cloud);
    EXPECT_EQ(row->cloudIcon()->color(), c.cloudColor);
    EXPECT_EQ(row->settingsBadge()->isBubbleShown(), c.badge);
    EXPECT_EQ(row->settingsBadge()->bubbleText(), c.badgeText);
  }
}

TEST_F(ShellPartsTest, SyncButtonOpensTheQueueAsAFullHeightSheetEvenWhileSyncing) {
  // The hooks supply the pages the buttons open, so plain labels can stand in and the label's text
  // later tells which hook was called.
  TrailingButtons::setHooks({.queuePage = []() { return new QLabel(QStringLiteral("queue")); },
                             .settingsPage = [](RebuildEvents*) { return new QLabel(QStringLiteral("settings")); }});
  RebuildEvents events;
  auto* row = new TrailingButtons(&events);
  nav->setRoot(row);
  // The fifth argument puts the row in full sync, the state in which the cloud icon gives way to
  // the spinner; the click must still open the queue.
  row->setStatus(trailingStatusFrom(false, true, false, true, true, 0, 0, 0));
  QTest::mouseClick(row->syncButton(), Qt::LeftButton);
  // Two routes are the root row plus the one just pushed. The check is fatal because the lines
  // below inspect the top route.
  ASSERT_EQ(nav->routes().size(), 2u);
  Route* sheet = nav->top();
  EXPECT_EQ(sheet->kind(), RouteKind::Sheet);
  EXPECT_FALSE(sheet->barrierDismissible());
  // Full height means the content covers the whole host rectangle, with no strip of the page left
  // above it.
  EXPECT_EQ(sheet->content()->geometry(), host->rect());
  EXPECT_EQ(qobject_cast<QLabel*>(sheet->content())->text(), QStringLiteral("queue"));
  // The sheet has to go before the next click, or the settings page would be the third route and
  // the count of 2 below would fail.
  nav->pop();

  QTest::mouseClick(row->settingsButton(), Qt::LeftButton);
  ASSERT_EQ(nav->routes().size(), 2u);
  EXPECT_EQ(nav->top()->name(), QStringLiteral("/settings"));
  EXPECT_EQ(nav->top()->kind(), RouteKind::Page);
}

// The test never calls setStatus on the row itself, so the red light and the "1" (1 + 0
// notifications) can only come from the hook, which must be installed before the row is
// constructed.
TEST_F(ShellPartsTest, TheInstalledBindingSetsTheStatusOfEveryNewRow) {
  TrailingButtons::setHooks({.bind = [](TrailingButtons& row) {
    row.setStatus(trailingStatusFrom(true, true, false, false, false, 0, 1, 0));
  }});
  RebuildEvents events;
  TrailingButtons row(&events);
  EXPECT_TRUE(row.relayLight()->isVisibleTo(&row));
  EXPECT_EQ(row.relayLight()->color(), theme::red);
  EXPECT_EQ(row.settingsBadge()->bubbleText(), QStringLiteral("1"));
}

TEST(NotificationBadgeTest, CountsAndPlacement) {
  struct Case {
    qint64 count;
    bool shown;
    QString text;
  };
  // Zero and negative counts hide the bubble and leave its text empty. Large counts are written
  // out in full, not capped.
  const Case cases[] = {{-1, false, {}}, {0, false, {}}, {1, true, "1"}, {1000, true, "1000"}};
  for (const Case& c : cases) {
    auto* child = new QWidget;
    child->setFixedSize(32, 32);
    // For count 1 on this 32-wide child, the bubble's right edge lies 9 beyond the child's, at 41
    // from the child's left, so an 18-wide bubble starts at 23. Its top is 7 above the child's.
    NotificationBadge badge(c.count, child, -7, -9, 18, 18, 10);
    EXPECT_EQ(badge.isBubbleShown(), c.shown) << c.count;
    EXPECT_EQ(badge.bubbleText(), c.text);
    if (!c.shown) continue;
    const QRectF bubble = badge.bubbleRect();
    const QRect childBox = child->geometry();
    EXPECT_DOUBLE_EQ(bubble.top(), childBox.top() - 7.0);
    // The right edge is worked out as left plus width because QRect::right() is one less than that
    // for integer rectangles.
    EXPECT_DOUBLE_EQ(bubble.left() + bubble.width(), childBox.left() + childBox.width() + 9.0);
    EXPECT_GE(bubble.height(), 18.0);
    if (c.count == 1) {
      EXPECT_DOUBLE_EQ(bubble.width(), 18.0);
    }
    if (c.count == 1000) {
      EXPECT_GT(bubble.width(), 18.0) << "four digits widen the pill";
    }
  }
}

TEST_F(ShellPartsTest, LoadingWidgetDefaultsToAccentGreenAndAnimatesOnlyWhileShown) {
  LoadingWidget plain(21);
  EXPECT_EQ(plain.color(), theme::green);
  EXPECT_EQ(plain.size(), QSize(21, 21));
  // The padding counts on both sides: 30 + 2 * 10 gives the 50 by 50 size expected below.
  LoadingWidget white(30, 10, theme::white);
  EXPECT_EQ(white.color(), theme::white);
  EXPECT_EQ(white.size(), QSize(50, 50));
  white.show();
  EXPECT_TRUE(white.isAnimating());
  white.hide();
  EXPECT_FALSE(white.isAnimating());
  // Hiding must also cancel the animation's timer on the fixture's clock, not merely stop the
  // drawing.
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ShellPartsTest, GlobalLoadingPageHasAnEmptyBarAndACentredSpinner200Down) {
  auto* page = new GlobalLoadingWidget;
  nav->setRoot(page);
  pumpEvents();
  EXPECT_EQ(page->appBar()->leading(), nullptr);
  EXPECT_TRUE(page->appBar()->title().isEmpty());
  EXPECT_EQ(page->appBar()->actions(), nullptr);
  EXPECT_EQ(page->spinner()->spinnerSize(), 56);
  EXPECT_EQ(page->spinner()->color(), theme::green);
  // Mapped to page coordinates, since the spinner's own position is relative to its direct parent.
  const QPoint topLeft = page->spinner()->mapTo(page, QPoint());
  EXPECT_EQ(topLeft.y(), theme::appBarHeight + 200);
  // 28 is half of the 56-wide spinner, so this compares its centre with the page's.
  EXPECT_EQ(topLeft.x() + 28, page->width() / 2);
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("state_global_loading"));
}

TEST_F(ShellPartsTest, ConnectionErrorPageRetriesAndShowsTheStaffName) {
  // The added mark shows which texts pass through the localizer: the message gains it, while the
  // button's text is expected without it. The return type is spelt out because `+` on strings can
  // yield a builder object instead of a QString.
  setMessageLocalizer([](const QString& t) -> QString { return t + QStringLiteral(" [tr]"); });
  int retries = 0;
  const QString message = QStringLiteral(
      "Для изначальной загрузки данных Zelmora необходимо подключение к сети Интернет. Подключите устройство к сети "
      "и повторите попытку.");
  auto* page = new ConnectionErrorPage(message, [&]() { ++retries; });
  nav->setRoot(page);
  pumpEvents();
  EXPECT_TRUE(page->appBar()->title().isEmpty()) << "no staff member: empty title";
  EXPECT_NE(qobject_cast<LeadingLogo*>(page->appBar()->leading()), nullptr);
  EXPECT_EQ(page->messageLabel()->text(), QString(message + QStringLiteral(" [tr]")));
  EXPECT_EQ(page->retryButton()->text(), QStringLiteral("Повторить попытку"));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("state_connection_error"));
  QTest::mouseClick(page->retryButton(), Qt::LeftButton);
  // A second click must count as well: the button stays usable after the first retry.
  QTest::mouseClick(page->retryButton(), Qt::LeftButton);
  EXPECT_EQ(retries, 2);

  ConnectionErrorPage named(message, {}, QStringLiteral("Анна Смирнова"));
  EXPECT_EQ(named.appBar()->title(), QStringLiteral("Анна Смирнова"));
  QTest::mouseClick(named.retryButton(), Qt::LeftButton);  // no action: nothing happens
}

TEST_F(ShellPartsTest, LeadingLogoIsTheWhiteEmblem50Wide) {
  LeadingLogo logo;
  EXPECT_EQ(logo.accessibleName(), QStringLiteral("Zelmora"));
  EXPECT_EQ(logo.assetPath(), QStringLiteral("assets/images/zelmora_menu.svg"));
  const QImage image = logo.renderLogo();
  ASSERT_FALSE(image.isNull()) << "the logo asset is in the bundle";
  EXPECT_EQ(image.width(), 50);
  // Guards the colour check: a fully transparent image would leave `onlyWhite` true without a
  // single pixel having been looked at.
  bool anyWhite = false;
  bool onlyWhite = true;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A fully transparent pixel shows nothing, so its stored colour is ignored.
      if (c.alpha() == 0) continue;
      anyWhite = true;
      // A small tolerance per channel: 250 still passes as white, 249 does not.
      if (c.red() < 250 || c.green() < 250 || c.blue() < 250) onlyWhite = false;
    }
  EXPECT_TRUE(anyWhite);
  EXPECT_TRUE(onlyWhite) << "tinted white";
}

TEST_F(ShellPartsTest, RestrictedPageBarFollowsItsFields) {
  RebuildEvents events;
  struct Case {
    bool hideLogo;
    bool controller;
  };
  // All four combinations, to show that the two fields act independently: one decides the logo,
  // the other the buttons.
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    RestrictedPage page(c.hideLogo, RestrictedPage::noAccessMessage(), c.controller ? &events : nullptr,
                        QStringLiteral("Иван"));
    EXPECT_EQ(page.appBar()->leading() != nullptr, !c.hideLogo);
    EXPECT_EQ(page.appBar()->actions() != nullptr, c.controller);
    if (c.controller) {
      auto* row = qobject_cast<TrailingButtons*>(page.appBar()->actions());
      ASSERT_NE(row, nullptr);
      // The row must hold the very object given to the page, so that both use the same event
      // channel.
      EXPECT_EQ(row->rebuildEvents(), &events);
    }
    EXPECT_EQ(page.appBar()->title(), QStringLiteral("Иван"));
    EXPECT_EQ(page.messageLabel()->text(), RestrictedPage::noAccessMessage());
  }
}

TEST_F(ShellPartsTest, RestrictedMessageIsTranslatedWhenKnownElseRussian) {
  // Knows a single text and hands any other back unchanged, which is how the second page below
  // keeps its original message.
  setMessageLocalizer([](const QString& t) {
    return t == RestrictedPage::noAccessMessage() ? QStringLiteral("You have no access to this section.") : t;
  });
  auto* page = new RestrictedPage(false, RestrictedPage::noAccessMessage(), nullptr,
                                  QStringLiteral("Очень длинное имя сотрудника, которое не помещается в заголовок"));
  nav->setRoot(page);
  pumpEvents();
  EXPECT_EQ(page->messageLabel()->text(), QStringLiteral("You have no access to this section."));
  // Whether the long name fits depends on the font and window width, so either an ending ellipsis
  // (U+2026) or the complete title is accepted.
  EXPECT_TRUE(page->appBar()->titleLabel()->shownText().endsWith(QChar(0x2026)) ||
              page->appBar()->titleLabel()->shownText() == page->appBar()->title());
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("state_restricted"));
  RestrictedPage other(false, RestrictedPage::terminalOnlyMessage());
  EXPECT_EQ(other.messageLabel()->text(), RestrictedPage::terminalOnlyMessage());
}

TEST(LayoutDirectionTest, ArabicIsRightToLeft) {
  struct Case {
    const char* code;
    Qt::LayoutDirection direction;
  };
  // The language part must match as a whole, with either separator before the region: "ar_AE" is
  // right-to-left, but "arn", which merely starts with "ar", is not. An empty code falls back to
  // left-to-right.
  const Case cases[] = {{"ar", Qt::RightToLeft}, {"ar-AE", Qt::RightToLeft}, {"ar_AE", Qt::RightToLeft},
                        {"ru", Qt::LeftToRight}, {"kk-KZ", Qt::LeftToRight}, {"tr", Qt::LeftToRight},
                        {"", Qt::LeftToRight},   {"arn", Qt::LeftToRight}};
  for (const Case& c : cases) EXPECT_EQ(layoutDirectionForLanguage(QString::fromLatin1(c.code)), c.direction) << c.code;
  applyLayoutDirection(QStringLiteral("ar"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  // The direction belongs to the whole application, so ending on "ru" also keeps later tests from
  // running mirrored.
  applyLayoutDirection(QStringLiteral("ru"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(ThemeTest, FontsCoverTheInterfaceScripts) {
  const QFont f = theme::font(16);
  EXPECT_EQ(f.pixelSize(), 16);
  const QFontMetrics m(f);
  // Cyrillic, Kazakh, Turkish and Arabic letters all have glyphs in the chosen families.
  for (const QString& sample : {QStringLiteral("Жж"), QStringLiteral("ҚқӘәҰұ"), QStringLiteral("ĞğŞşİı"),
                                QStringLiteral("مرحبا")}) {
    bool covered = true;
    for (QChar ch : sample) {
      // Each letter needs just one family that has it, so a sample passes even if its letters are
      // spread over several families.
      bool any = false;
      for (const QString& family : theme::fontFamilies()) {
        QFont single(family);
        if (QFontMetrics(single).inFont(ch)) any = true;
      }
      covered = covered && any;
    }
    EXPECT_TRUE(covered) << sample.toStdString();
  }
}

TEST(RebuildEventsTest, OnlyTheFourTextsAreEventsAndAClosedControllerIsSilent) {
  EXPECT_TRUE(isRebuildEvent(QStringLiteral("REBUILD_APP_AUTHENTICATED_FALSE")));
  EXPECT_TRUE(isRebuildEvent(QStringLiteral("REBUILD_APP_AUTHENTICATED_TRUE")));
  EXPECT_TRUE(isRebuildEvent(QStringLiteral("REBUILD_APP_AUTHENTICATED_WITH_PIN_TRUE")));
  EXPECT_TRUE(isRebuildEvent(QStringLiteral("REBUILD_APP_AUTHENTICATED_PHONE")));
  // The bare common prefix is not enough; the text has to match in full.
  EXPECT_FALSE(isRebuildEvent(QStringLiteral("REBUILD_APP")));
  RebuildEvents events;
  QSignalSpy spy(&events, &RebuildEvents::event);
  events.add(QStringLiteral("REBUILD_APP_AUTHENTICATED_TRUE"));
  events.close();
  // Added after close, this must not reach the spy, so the count stays at 1 and the recorded text
  // is the first one.
  events.add(QStringLiteral("REBUILD_APP_AUTHENTICATED_FALSE"));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toString(), QStringLiteral("REBUILD_APP_AUTHENTICATED_TRUE"));
}

}  // namespace
}  // namespace zelmora::ui::testing
