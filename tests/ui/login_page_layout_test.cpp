// The sign-in pages on a terminal's full-HD screen: the field being typed into
// stays above the open keyboard, and the footer's emoji is drawn in colour.

#include "app_fixture.h"

#include "components/scrolling_form.h"
#include "components/segmented_control.h"
#include "screens/login/login_confirmation_page.h"
#include "screens/login/login_page.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QScrollBar>

namespace zelmora::ui::testing {
namespace {

class LoginPageLayoutTest : public AppTest {
 protected:
  LoginPage* startOnTheSignInPage() {
    startApp({1920, 1080});
    // A second after its first frame the page scrolls to its end and opens the phone keyboard.
    advance(1400, 20);
    auto* login = page<LoginPage>();
    EXPECT_NE(login, nullptr);
    return login;
  }
  static QRect globalRect(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
};

TEST_F(LoginPageLayoutTest, TheFieldBeingTypedIntoSitsAboveTheOpenKeyboard) {
  LoginPage* login = startOnTheSignInPage();
  ASSERT_NE(login, nullptr);
  // The keyboard the page opens by itself keeps the phone field in sight too.
  ASSERT_TRUE(login->phoneField()->hasPanel());
  EXPECT_LE(globalRect(login->phoneField()).bottom(), globalRect(login->phoneField()->overlay()).top());
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("sign_in_phone_keyboard"));

  click(login->modeControl()->segment(1));  // closes the phone keyboard
  advance(800, 20);
  ASSERT_FALSE(login->phoneField()->hasPanel());
  struct Case {
    const char* name;
    keyboard::VirtualKeyboardTextField* field;
  };
  const Case cases[] = {{"cloud prefix", login->cloudPrefixField()}, {"password", login->passwordField()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int scrolledBefore = login->form()->verticalScrollBar()->value();
    QTest::mouseClick(c.field->textView(), Qt::LeftButton);
    zelmora::testing::pumpEvents();
    advance(600, 20);  // the slide and the scroll are over
    ASSERT_TRUE(c.field->hasPanel());
    const QRect panel = globalRect(c.field->overlay());
    const QRect field = globalRect(c.field);
    EXPECT_LE(field.bottom(), panel.top());
    EXPECT_GE(field.top(), globalRect(login->form()).top());
    zelmora::testing::saveScreenshot(window.get(), QStringLiteral("sign_in_terminal_") + QString::fromLatin1(c.name) +
                                                       QStringLiteral("_keyboard"));
    // Closed, the page scrolls back without a jump, then drops its padding.
    const int scrolledOpen = login->form()->verticalScrollBar()->value();
    c.field->hideKeyboard();
    int last = scrolledOpen;
    int largestStep = 0;
    for (int frame = 0; frame < 50; ++frame) {
      advance(16, 1);
      const int now = login->form()->verticalScrollBar()->value();
      largestStep = std::max(largestStep, std::abs(now - last));
      last = now;
    }
    const int distance = std::abs(scrolledOpen - scrolledBefore);
    if (distance > 0) {
      EXPECT_LT(largestStep, distance * 2 / 3 + 1) << "jumped by " << largestStep << " of " << distance;
    }
    EXPECT_FALSE(c.field->hasPanel());
    EXPECT_EQ(login->form()->widget()->contentsMargins().bottom(), 0);
    EXPECT_EQ(login->form()->verticalScrollBar()->value(), scrolledBefore);
  }
}

TEST_F(LoginPageLayoutTest, TheSmsCodeFieldSitsAboveTheKeyboardItsPageOpens) {
  ASSERT_NE(startOnTheSignInPage(), nullptr);
  app->navigator()->push(
      new LoginConfirmationPage(*state, app->rebuildEvents(), QStringLiteral("+79990001122"), std::nullopt));
  zelmora::testing::pumpEvents();
  advance(600, 20);
  auto* sms = page<LoginConfirmationPage>();
  ASSERT_NE(sms, nullptr);
  ASSERT_TRUE(sms->codeField()->hasPanel());
  EXPECT_LE(globalRect(sms->codeField()).bottom(), globalRect(sms->codeField()->overlay()).top());
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("sign_in_sms_code_keyboard"));
}

TEST_F(LoginPageLayoutTest, TheFooterEmojiIsDrawnInColour) {
  LoginPage* login = startOnTheSignInPage();
  ASSERT_NE(login, nullptr);
  auto* footer = login->findChild<QLabel*>(QStringLiteral("footerText"));
  ASSERT_NE(footer, nullptr);
  ASSERT_TRUE(footer->text().endsWith(QStringLiteral("🤓")));
  // The text is black on white: only a colour emoji brings saturated pixels; a
  // missing glyph is an empty box in the text colour.
  const QImage image = footer->grab().toImage();
  int coloured = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).hsvSaturation() > 120) ++coloured;
  EXPECT_GT(coloured, 20);
  zelmora::testing::saveScreenshot(footer->parentWidget(), QStringLiteral("sign_in_footer"));
}

}  // namespace
}  // namespace zelmora::ui::testing
