// The root view against a loopback cloud: the start-up choice, the terminal
// and phone sign-ins through the real pages, the PIN page and the home.

#include "app_fixture.h"

#include "components/segmented_control.h"
#include "components/theme.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "records/pending_operation.h"
#include "screens/common/connection_error_page.h"
#include "screens/common/sign_out.h"
#include "screens/home/home_tab_bar.h"
#include "screens/login/login_confirmation_page.h"
#include "screens/login/login_page.h"
#include "screens/login/login_terminal_page.h"
#include "components/rebuild_events.h"
#include "components/round_number_box_widget.h"
#include "components/tab_page.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::ui::testing {
namespace {

using Shown = PlatformTabScaffold::Shown;
using standin::HttpAnswer;
using zelmora::testing::saveScreenshot;

// A terminal sign-in answer. It leaves out the flags for product information on the fiscal check
// and for write-offs without a photo, so that the test can see absent flags stored as false.
const char* const kLoginReply = R"({"terminalId":"t-1","terminalName":"Касса 1","organizationId":"org-1",
  "useTableMode":true,"printPrecheck":true,"openCashDrawer":false,"displayMode":false,
  "terminalToken":"term-token","cloudPrefix":"demo","apiToken":"api",
  "staffDataForTerminal":[{"_id":"s1","name":"Анна","terminalCode":"1111","roleId":"r"}]})";

// Runs the whole app against the fixture's local servers and finds pages by type in what is on
// screen. The helpers look a page up on each call, because a rebuild may replace it.
class RootViewTest : public AppTest {
 protected:
  LoginPage* loginPage() { return page<LoginPage>(); }
  // Before the app has a home there is nothing to ask, and that counts as loading.
  PlatformTabScaffold::Shown shown() { return app->home() ? app->home()->shown() : Shown::Loading; }

  // Goes through the real page: switches to the terminal mode, types both fields and presses the
  // button. An ASSERT in here ends this helper but not the test that called it, so callers check
  // the outcome themselves.
  void signInAsTerminal(const QString& prefix, const QString& password) {
    LoginPage* login = loginPage();
    ASSERT_NE(login, nullptr);
    click(login->modeControl()->segment(1));
    ASSERT_EQ(login->mode(), 1);
    type(login->cloudPrefixField(), prefix, true);
    type(login->passwordField(), password, true);
    ASSERT_TRUE(login->signInEnabled());
    click(login->signInButton());
  }
};

TEST_F(RootViewTest, NoTokenShowsTheSignInPageInRussianAndArabic) {
  startApp();
  ASSERT_EQ(app->phase(), ZelmoraApp::Phase::Home);
  EXPECT_EQ(shown(), Shown::SignIn);
  ASSERT_NE(loginPage(), nullptr);
  EXPECT_EQ(loginPage()->signInButton()->text(), QStringLiteral("Войти"));
  EXPECT_FALSE(loginPage()->signInEnabled());
  saveScreenshot(window.get(), QStringLiteral("sign_in_page_ru"));  // before the phone keyboard opens

  zelmora::testing::runVoidTask(state->saveInterfaceLanguageToStorage(QStringLiteral("ar-AE")));
  state->loadInterfaceLanguageFromStorage();
  zelmora::testing::pumpEvents();
  // Fetched again, since the change of language may have rebuilt the page and left an earlier
  // pointer dangling.
  ASSERT_NE(loginPage(), nullptr);
  EXPECT_EQ(app->layoutDirection(), Qt::RightToLeft);
  // Compares against the Russian text rather than a fixed Arabic one, so it holds whatever the
  // translation says.
  EXPECT_NE(loginPage()->signInButton()->text(), QStringLiteral("Войти"));
  saveScreenshot(window.get(), QStringLiteral("sign_in_page_ar"));
  advance(1300);  // a second later the phone field's keyboard opens by itself
  EXPECT_TRUE(loginPage()->phoneField()->hasPanel());
  EXPECT_EQ(shown(), Shown::SignIn);
}

TEST_F(RootViewTest, TerminalSignInStoresTheSessionAndShowsThePinPage) {
  mobile.route("POST", QStringLiteral("/cloudLogin"), HttpAnswer::json(kLoginReply));
  startApp();
  // The spaces around the prefix are deliberate: the request must carry them as typed, while the
  // stored value must not.
  signInAsTerminal(QStringLiteral(" demo "), QStringLiteral("pass-1"));
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  const auto logins = mobile.http().requestsTo(QStringLiteral("/cloudLogin"));
  // Exactly one request, so the press does not send the sign-in twice.
  ASSERT_EQ(logins.size(), 1);
  const Json body = Json::parse(logins.front().body.toStdString());
  EXPECT_EQ(body["cloudPrefix"], " demo ");  // sent as typed
  EXPECT_EQ(body["terminalPassword"], "pass-1");
  EXPECT_EQ(stored("cloudPrefix"), Json("demo"));  // trimmed for storage and discovery
  EXPECT_EQ(stored("terminalToken"), Json("term-token"));
  EXPECT_EQ(stored("terminalId"), Json("t-1"));
  EXPECT_EQ(stored("terminalName"), Json("Касса 1"));
  EXPECT_EQ(stored("terminalOrganization"), Json("org-1"));
  EXPECT_EQ(stored("terminalUseTableMode"), Json(true));
  EXPECT_EQ(stored("terminalPrintPrecheck"), Json(true));
  EXPECT_EQ(stored("terminalOpenCashDrawer"), Json(false));
  EXPECT_EQ(stored("terminalPrintProductInformationOnFiscalCheck"), Json(false));  // absent: false
  EXPECT_EQ(stored("terminalAllowWriteoffsWithoutPhoto"), Json(false));
  ASSERT_TRUE(stored("staffDataForTerminal").has_value());
  EXPECT_EQ(app->lastEvent(), QStringLiteral("REBUILD_APP_AUTHENTICATED_TRUE"));
  saveScreenshot(window.get(), QStringLiteral("pin_page"));
}

TEST_F(RootViewTest, WrongPasswordAndEveryTerminalErrorShowTheirLines) {
  // One server answer and the line the page must show for it. The last case answers with a page
  // that is not JSON, which has to read as a failed connection.
  struct Case {
    HttpAnswer answer;
    const char* line;
  };
  const Case cases[] = {
      {HttpAnswer::json("{}", 403),
       "Неверное облако либо пароль от него. Проверьте введённые данные и попробуйте снова."},
      {HttpAnswer::json("{}", 406),
       "Этот терминал уже используется на другом устройстве. Отвяжите предыдущее устройство от этого терминала, "
       "либо добавьте новый терминал в Консоли Управления."},
      {HttpAnswer::json("{}", 502), "Мы не смогли Вас авторизовать. Попробуйте снова через какое-то время."},
      {HttpAnswer::json("{}", 418), "Мы не смогли Вас авторизовать. Пожалуйста, попробуйте позднее."},
      {HttpAnswer::text("<html/>"), "Не удалось установить соединение. Проверьте подключение устройства к сети Интернет."},
  };
  startApp();
  LoginPage* login = loginPage();
  bool first = true;
  for (const Case& c : cases) {
    // Queued for a single request, so each round gets its own answer from the same path.
    mobile.http().queue("POST", QStringLiteral("/cloudLogin"), c.answer);
    if (first) {
      signInAsTerminal(QStringLiteral("demo"), QStringLiteral("wrong"));
      first = false;
    } else {
      // The fields still hold what the first round typed, so pressing the button again is enough.
      click(login->signInButton());
    }
    // Waiting for the end of loading as well keeps a line left from the round before from being
    // taken for the new one.
    ASSERT_TRUE(waitFor([&] { return login->error().has_value() && !login->isLoading(); })) << c.answer.status;
    EXPECT_EQ(login->errorLabel()->text(), QString::fromUtf8(c.line)) << c.answer.status;
  }
  // The prefix is kept even though no sign-in succeeded, whereas the token is not stored.
  EXPECT_EQ(stored("cloudPrefix"), Json("demo"));
  EXPECT_FALSE(stored("terminalToken").has_value());
  type(login->passwordField(), QStringLiteral("x"), true);
  EXPECT_FALSE(login->error().has_value());  // editing the password takes the line away
}

TEST_F(RootViewTest, PhoneSignInRunsThroughTheSmsPage) {
  publicApi.route("POST", QStringLiteral("/phoneLoginSendOTP"), HttpAnswer::json("{}"));
  // The queued refusal is served first; later requests fall through to the route set below, which
  // accepts the code.
  publicApi.http().queue("POST", QStringLiteral("/phoneLoginAuthorizeOTP"),
                         HttpAnswer::json(R"({"error":"ERROR_INVALID_VERIFICATION_CODE"})", 400));
  publicApi.route("POST", QStringLiteral("/phoneLoginAuthorizeOTP"),
                  HttpAnswer::json(R"({"staffToken":"staff-1","staffCloudPrefixes":["demo","demo2"]})"));
  // The first load after sign-in checks the new token.
  publicApi.route("POST", QStringLiteral("/phoneLoginVerifyToken"),
                  HttpAnswer::json(R"({"staffInfo":{"_id":"m1","name":"Мария","roleId":"r","accessModules":{}},"staffToken":"staff-1",
                                       "apiToken":"api","cloudPrefixes":["demo","demo2"]})"));
  startApp();
  LoginPage* login = loginPage();
  type(login->phoneField(), QStringLiteral("9990000001"), true);
  EXPECT_TRUE(login->phoneField()->isClosing() || !login->phoneField()->hasPanel());  // the tenth digit gives the focus up
  click(login->signInButton());
  ASSERT_TRUE(waitFor([&] { return page<LoginConfirmationPage>() != nullptr; }));
  auto* sms = page<LoginConfirmationPage>();
  // The page adds the country prefix to the ten digits typed: 9990000001 becomes +79990000001.
  EXPECT_EQ(sms->phoneNumber(), QStringLiteral("+79990000001"));
  EXPECT_EQ(sms->resendButton()->text(), QStringLiteral("Отправить код повторно (30)"));
  EXPECT_FALSE(sms->resendButton()->isEnabled());
  advance(1000);
  EXPECT_EQ(sms->resendButton()->text(), QStringLiteral("Отправить код повторно (29)"));
  // With the second already passed this makes 30 s, the whole first countdown, so the button loses
  // its number and becomes usable.
  advance(29'000, 1000);
  EXPECT_EQ(sms->resendButton()->text(), QStringLiteral("Отправить код повторно "));
  ASSERT_TRUE(sms->resendButton()->isEnabled());
  click(sms->resendButton());
  // The second wait is longer, 120 s instead of 30, and starts at the press without waiting for
  // the server.
  EXPECT_EQ(sms->resendButton()->text(), QStringLiteral("Отправить код повторно (120)"));
  ASSERT_TRUE(waitFor([&] { return publicApi.http().requestsTo(QStringLiteral("/phoneLoginSendOTP")).size() == 2; }));
  // The request body of the resend asks for an SMS explicitly.
  EXPECT_EQ(Json::parse(publicApi.http().requestsTo(QStringLiteral("/phoneLoginSendOTP")).back().body.toStdString())
                ["forceSMS"],
            true);

  // Five digits: nothing sent; the sixth submits without a press.
  sms->codeController().setText(QStringLiteral("12345"));
  zelmora::testing::pumpEvents();
  EXPECT_FALSE(sms->confirmButton()->isEnabled());
  // Checked after pumping events, so a submission started by the fifth digit would already have
  // had a chance to show up.
  EXPECT_TRUE(publicApi.http().requestsTo(QStringLiteral("/phoneLoginAuthorizeOTP")).isEmpty());
  sms->codeController().setText(QStringLiteral("123456"));
  ASSERT_TRUE(waitFor([&] { return sms->error().has_value() && !sms->isLoading(); }));
  EXPECT_EQ(sms->errorLabel()->text(), QStringLiteral("Неверный код подтверждения."));
  // The refused code stays in the field. Submission depends on the text reaching six digits again,
  // which is why the code is shortened to five before the other sixth digit is set.
  EXPECT_EQ(sms->codeController().text(), QStringLiteral("123456"));
  // Another sixth character submits again.
  sms->codeController().setText(QStringLiteral("12345"));
  sms->codeController().setText(QStringLiteral("123457"));
  // None was stored: the first of the member's clouds. The first load's
  // retries wait on the clock, so it is moved on; then the page goes.
  ASSERT_TRUE(waitFor([&] { return stored("staffToken") == Json("staff-1") && stored("cloudPrefix") == Json("demo"); }));
  // Needs the fake clock to move while it waits; a plain wait would leave the retries of the first
  // load standing still.
  ASSERT_TRUE(waitWhileTicking([&] { return page<LoginConfirmationPage>() == nullptr; }));
}

TEST_F(RootViewTest, WrongPinsTurnTheBoxesRedAndFiveInARowLockTheCheck) {
  put("terminalToken", "term-token");
  put("cloudPrefix", "demo");
  // The only PIN known here is 1111, so 0000 is wrong and four presses of the key 1 are right.
  put("staffDataForTerminal", Json::parse(R"([{"_id":"s1","name":"Анна","terminalCode":"1111"}])"));
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  auto* pinPage = page<LoginTerminalPage>();
  ASSERT_NE(pinPage, nullptr);
  // A tap that completes the PIN starts a check off the UI thread; the next tap waits for its outcome.
  const auto tap = [&](QWidget* key) {
    click(key);
    // Returns once the check is over, or at once for a digit that starts none. Success counts as
    // an end of its own, as the page may still be loading after an accepted PIN.
    return waitFor([&] { return !pinPage->isLoading() || pinPage->isSuccess(); });
  };
  // Three taps just fill the boxes; the fourth completes 0000 and makes the first failure.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tap(pinPage->digitKey(0)));
  EXPECT_EQ(pinPage->error(), QStringLiteral("ERROR_INVALID_PIN_CODE"));
  EXPECT_EQ(pinPage->boxColour(), theme::red);
  EXPECT_EQ(pinPage->typedPin(), QStringLiteral("0000"));
  saveScreenshot(window.get(), QStringLiteral("pin_page_wrong"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tap(pinPage->digitKey(0)));  // each tap checks the same four digits again
  // One failure from the first four taps and four from the repeated checks make five, the number
  // at which the throttle starts to lock.
  EXPECT_TRUE(signin::PinAttemptThrottle::instance().isLocked());
  // Four presses empty the boxes, and the error goes with the digits; the lock itself stays.
  for (int i = 0; i < 4; ++i) click(pinPage->backspaceKey());
  EXPECT_FALSE(pinPage->error().has_value());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tap(pinPage->digitKey(1)));
  EXPECT_EQ(pinPage->error(), QStringLiteral("TOO_MANY_ATTEMPTS"));  // even the right PIN waits
  EXPECT_TRUE(pinPage->lockLabel()->isVisible());
  // The lock after five failures lasts 30 s, and the refused try with the right PIN must not have
  // lengthened it.
  advance(30'000, 1000);
  // The boxes still hold 1111, so one more tap checks them again without typing the PIN anew.
  ASSERT_TRUE(tap(pinPage->digitKey(1)));
  EXPECT_TRUE(pinPage->isSuccess());
  EXPECT_EQ(pinPage->boxColour(), theme::green);
  // The throttle is one shared instance, so an accepted PIN has to clear it there and not just on
  // this page.
  EXPECT_FALSE(signin::PinAttemptThrottle::instance().isLocked());
}

TEST_F(RootViewTest, AnAcceptedPinShowsTheTabbedHome) {
  put("terminalToken", "term-token");
  put("cloudPrefix", "demo");
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  // Sends the event of an accepted PIN straight to the app, which skips the typing and the check.
  app->rebuildEvents()->add(QStringLiteral("REBUILD_APP_AUTHENTICATED_WITH_PIN_TRUE"));
  zelmora::testing::pumpEvents();
  ASSERT_EQ(shown(), Shown::Tabs);
  QStringList labels;
  for (const auto& item : app->home()->tabBar()->items()) labels << item.label;
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Заказы"), QStringLiteral("Чеки"), QStringLiteral("Наличие")}));
  saveScreenshot(window.get(), QStringLiteral("home_scaffold"));
  // An unknown event: the token-derived flags, no PIN accepted.
  app->rebuildEvents()->add(QStringLiteral("SOMETHING_ELSE"));
  zelmora::testing::pumpEvents();
  // The accepted PIN is not remembered outside its own event: the flags are worked out anew from
  // the stored token, and that leads back to the PIN page.
  EXPECT_EQ(shown(), Shown::Pin);
}

// The home comes within a frame: the shown tab's page is built with it, every
// other one once on a later turn, or at once when it is asked for first.
TEST_F(RootViewTest, TheHomeBuildsTheShownTabWithItAndTheOthersLater) {
  put("terminalToken", "term-token");
  put("cloudPrefix", "demo");
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  app->rebuildEvents()->add(QStringLiteral("REBUILD_APP_AUTHENTICATED_WITH_PIN_TRUE"));
  zelmora::testing::pumpEvents();
  ASSERT_EQ(shown(), Shown::Tabs);
  const std::vector<NavigationItem> entries = state->getNavigationItemsFiltered();
  ASSERT_EQ(entries.size(), 3u);
  // The stored tab index may lie outside the three entries, so it is clamped before use as an
  // index, from 0 to 2.
  const QString shownTab = entries[size_t(std::clamp(state->currentTabIndex(), 0, 2))].name;
  // The two tabs not shown, in menu order. The later of them is asked for first, so that the order
  // of building shows the request and not the menu.
  QStringList waiting;
  for (const auto& entry : entries)
    if (entry.name != shownTab) waiting << entry.name;

  QStringList built;
  // A second home beside the app's own, on the same state, with a builder that records each tab's
  // name as its page is made. The list must be declared before the home, as the builder refers to
  // it.
  PlatformTabScaffold home(
      *state, app->rebuildEvents(),
      [&built](const NavigationItem& entry, RebuildEvents* events) {
        built << entry.name;
        return new TabPage(events);
      },
      HomeFlags{.signedIn = true, .pinAccepted = true});
  ASSERT_EQ(home.shown(), Shown::Tabs);
  // Checked before any event runs, so this page was built within the constructor.
  EXPECT_EQ(built, QStringList{shownTab});
  ASSERT_NE(home.currentTabPage(), nullptr);

  // Asked for before its turn: built now, once.
  TabPage* asked = home.tabPage(waiting.last());
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(built, (QStringList{shownTab, waiting.last()}));

  ASSERT_TRUE(waitFor([&] { return built.size() == 3; }));
  zelmora::testing::pumpEvents();
  // Pumping once more would reveal a tab built twice; three names mean one build each, with the
  // requested tab ahead of the one left waiting.
  EXPECT_EQ(built, (QStringList{shownTab, waiting.last(), waiting.first()}));
  // The same pointer as before: the later turn kept the page made on request instead of replacing
  // it.
  EXPECT_EQ(home.tabPage(waiting.last()), asked);
  EXPECT_NE(home.tabPage(waiting.first()), nullptr);
}

// The tabs taking the place of a page on screen: the shown tab's page is built in a turn of its
// own while that page stays, and the tabs show in a later turn, so that no turn both builds the
// page and paints the home.
TEST_F(RootViewTest, TabsThatReplaceAShownPageBuildTheirPageAndShowInTurnsOfTheirOwn) {
  put("terminalToken", "term-token");
  put("cloudPrefix", "demo");
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  app->rebuildEvents()->add(QStringLiteral("REBUILD_APP_AUTHENTICATED_WITH_PIN_TRUE"));
  zelmora::testing::pumpEvents();
  ASSERT_EQ(shown(), Shown::Tabs);
  const std::vector<NavigationItem> entries = state->getNavigationItemsFiltered();
  ASSERT_EQ(entries.size(), 3u);
  const QString shownTab = entries[size_t(std::clamp(state->currentTabIndex(), 0, 2))].name;

  // A timer of its own beats once in every timer turn.
  int beats = 0;
  QTimer beat;
  // A timer with interval 0 fires each time the event loop gets round to its timers, so the count
  // serves as a turn number.
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
  // What held when a page was built: its tab, the beat at that moment and whether the PIN page was
  // still on screen.
  struct Built {
    QString name;
    int beat;
    bool pinOnScreen;
  };
  std::vector<Built> built;
  // Null until the PIN page is known. The builder captures it by reference, so it has to exist
  // before the home does.
  QPointer<QWidget> pin;
  PlatformTabScaffold home(
      *state, app->rebuildEvents(),
      [&](const NavigationItem& entry, RebuildEvents* events) {
        built.push_back({entry.name, beats, pin && pin->isVisible()});
        return new TabPage(events);
      },
      HomeFlags{.signedIn = true});
  home.resize(800, 600);
  home.show();
  ASSERT_EQ(home.shown(), Shown::Pin);
  pin = home.currentContent();
  // The home must really be on screen first, since this order applies to tabs that replace a
  // visible page.
  ASSERT_TRUE(waitFor([&] { return pin && pin->isVisible(); }));

  // Notes the beat at which the watched widget is first shown. The start value -1 means not yet,
  // and later Show events do not overwrite the first.
  struct ShowBeat : QObject {
    const int& beats;
    int at = -1;
    explicit ShowBeat(const int& b) : beats(b) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show && at < 0) at = beats;
      // False lets the event go on to the widget, so watching does not change how it is shown.
      return false;
    }
  } shownAt(beats);
  beat.start();
  // No event loop runs between the start of the timer and the change of flags, so this is the beat
  // of the change itself.
  const int rebuiltAt = beats;
  home.setFlags(HomeFlags{.signedIn = true, .pinAccepted = true});
  ASSERT_EQ(home.shown(), Shown::Tabs);
  QPointer<QWidget> tabs = home.currentContent();
  ASSERT_NE(tabs, nullptr);
  // Installed while the tabs are still hidden, as the checks just below confirm; any later and the
  // first Show could be missed.
  tabs->installEventFilter(&shownAt);
  EXPECT_TRUE(built.empty()) << "the shown page was built with the tabs";
  EXPECT_FALSE(tabs->isVisible());

  // Waits for all three pages as well as for the tabs, so the checks below see the finished order.
  ASSERT_TRUE(waitFor([&] { return shownAt.at >= 0 && built.size() == 3; }));
  EXPECT_EQ(built[0].name, shownTab);
  EXPECT_GT(built[0].beat, rebuiltAt) << "built in the turn of the tabs";
  EXPECT_TRUE(built[0].pinOnScreen) << "the page on screen went before the shown page was built";
  // The beats must rise strictly: with the flags changed at beat 0, building at 1 and showing at 2
  // passes, while both at 1 fails.
  EXPECT_GT(shownAt.at, built[0].beat) << "built and shown in one turn";
  // The QPointer has turned null, so the PIN page was deleted and not just hidden under the tabs.
  EXPECT_FALSE(pin) << "the page shown before stays";
  ASSERT_NE(home.currentTabPage(), nullptr);
  EXPECT_TRUE(home.currentTabPage()->isVisible());
}

TEST_F(RootViewTest, StaffTokenWithoutConnectionShowsTheNoConnectionPageAndItsRetry) {
  put("staffToken", "staff-1");
  put("cloudPrefix", "demo");
  startApp();
  // The attempts to load wait on the fake clock, so time has to move for the loading phase to end.
  ASSERT_TRUE(waitWhileTicking([&] { return app->phase() != ZelmoraApp::Phase::Loading; }));
  ASSERT_EQ(app->phase(), ZelmoraApp::Phase::ConnectionError);
  auto* error = page<ConnectionErrorPage>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->messageLabel()->text(),
            QStringLiteral("Для изначальной загрузки данных Zelmora необходимо подключение к сети Интернет. "
                           "Подключите устройство к сети и повторите попытку."));
  click(error->retryButton());
  // Checked right after the click, so the retry returns to loading at once. The same outcome
  // follows, as nothing about the connection has changed.
  EXPECT_EQ(app->phase(), ZelmoraApp::Phase::Loading);
  ASSERT_TRUE(waitWhileTicking([&] { return app->phase() != ZelmoraApp::Phase::Loading; }));
  EXPECT_EQ(app->phase(), ZelmoraApp::Phase::ConnectionError);
  // A failure to connect is not a refusal of the token: the sign-in stays stored, so a later retry
  // can still use it.
  EXPECT_TRUE(stored("staffToken").has_value());  // nothing cleared
}

}  // namespace
}  // namespace zelmora::ui::testing

namespace zelmora::ui::testing {
namespace {

TEST_F(RootViewTest, SigningOutRefusesWhileOperationsOfThisTerminalWait) {
  put("terminalToken", "term-token");
  // Matches the terminal id given to the operation below, as the refusal concerns operations made
  // by this terminal.
  put("terminalId", "t-1");
  put("cloudPrefix", "demo");
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  const auto op = PendingOperation::generateNewPendingOperation(Json::object(), std::nullopt, QStringLiteral("t-1"),
                                                                QStringLiteral("OPEN_SHIFT"));
  zelmora::testing::runVoidTask(state->addToPendingOperationsDurable(op));
  const auto refused = zelmora::testing::runTask(signOutOfCloud(*state, app->rebuildEvents()));
  // An empty optional would mean that the task did not finish; the value inside is the answer
  // itself, where false stands for a refusal.
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(*refused);
  zelmora::testing::pumpEvents();
  Route* top = app->navigator()->top();
  ASSERT_TRUE(top && top->kind() == RouteKind::Dialog);
  EXPECT_EQ(top->content()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
            QStringLiteral("Пожалуйста, дождитесь синхронизации операций."));
  // A refused sign-out must leave the session alone, both in storage and on screen.
  EXPECT_EQ(stored("terminalToken"), Json("term-token"));
  EXPECT_EQ(shown(), Shown::Pin);

  // With the queue empty the reason for the refusal is gone. The dialog is closed as well, so the
  // second try starts from the PIN page.
  zelmora::testing::runVoidTask(state->removeFromPendingOperations(op));
  while (app->navigator()->top() && app->navigator()->top()->kind() == RouteKind::Dialog) app->navigator()->pop();
  const auto done = zelmora::testing::runTask(signOutOfCloud(*state, app->rebuildEvents()));
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(*done);
  zelmora::testing::pumpEvents();
  // Now the token is gone from storage, and the app follows by showing the sign-in page.
  EXPECT_FALSE(stored("terminalToken").has_value());
  EXPECT_EQ(shown(), Shown::SignIn);
}

}  // namespace
}  // namespace zelmora::ui::testing
