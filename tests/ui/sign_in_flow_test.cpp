// Scripted starts of the terminal against the stand-in cloud's demo venue:
// terminal and phone sign-ins through the real pages, the PIN page and the
// tabs the rights allow, the start-up token checks, signing out of the cloud
// from the PIN page and the cloud choice.

#include "demo_venue_app_test.h"

#include "cloud/demo_venue.h"
#include "components/app_bar.h"
#include "components/elided_label.h"
#include "components/rebuild_events.h"
#include "components/round_number_box_widget.h"
#include "components/segmented_control.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "keyboard/key_button.h"
#include "keyboard/keyboard.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/check.h"
#include "records/pending_operation.h"
#include "records/staff_member.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/cloud_choice/cloud_choice_page.h"
#include "screens/home/home_tab_bar.h"
#include "screens/login/login_confirmation_page.h"
#include "screens/login/login_page.h"
#include "screens/login/login_terminal_page.h"
#include "screens/online_orders/online_orders_page.h"
#include "screens/pending_operations/pending_operations_queue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using Shown = PlatformTabScaffold::Shown;
using standin::HttpAnswer;

class DemoVenueTest : public DemoSessionTest {
 protected:
  LoginPage* loginPage() { return page<LoginPage>(); }

  void signInAsTerminal(const QString& prefix, const QString& password) {
    LoginPage* login = loginPage();
    ASSERT_NE(login, nullptr);
    click(login->modeControl()->segment(1));
    type(login->cloudPrefixField(), prefix, true);
    type(login->passwordField(), password, true);
    ASSERT_TRUE(login->signInEnabled());
    click(login->signInButton());
  }

  QStringList tabLabels() {
    QStringList labels;
    for (const auto& item : app->home()->tabBar()->items()) labels << item.label;
    return labels;
  }
};

TEST_F(DemoVenueTest, TerminalSignInAndTheRightPinOpenTheHomeWithTheTabsOfTheRights) {
  startApp();
  ASSERT_EQ(shown(), Shown::SignIn);
  signInAsTerminal(QStringLiteral("demo"), QString::fromLatin1(demo::terminalPassword));
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  EXPECT_EQ(stored("terminalToken"), Json(demo::terminalToken));
  EXPECT_EQ(stored("terminalId"), Json(demo::terminalId));
  EXPECT_EQ(stored("terminalOrganization"), Json(demo::organizationId));
  // The staff list is kept, its PINs never in clear.
  const auto staff = stored("staffDataForTerminal");
  ASSERT_TRUE(staff && staff->is_array() && !staff->empty());
  for (const Json& entry : *staff) EXPECT_NE(entry.value("terminalCode", Json()), Json(demo::cashier.pin));

  // The venue's flags add tabs: they come with its organization, in the first full pass, which the
  // first sign-in starts. Looked at once it is in, however fast the pass was.
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return !state->organizations().empty(); }));

  // Each staff member gets the tabs of their own rights; leaving the home brings the PIN page back.
  struct Case {
    const demo::StaffLogin* staff;
    QStringList tabs;
  };
  const Case cases[] = {
      // The venue's kitchen timing and reservations: the distribution for everyone, the reservations
      // for all but the courier.
      {&demo::cashier,
       {QStringLiteral("Заказы"), QStringLiteral("Раздача"), QStringLiteral("Брони"), QStringLiteral("Касса"),
        QStringLiteral("Чеки"), QStringLiteral("Наличие")}},
      {&demo::courier,
       {QStringLiteral("Заказы"), QStringLiteral("Раздача"), QStringLiteral("Чеки"), QStringLiteral("Доставки")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staff->name);
    ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
    tapPin(c.staff->pin);
    auto* pinPage = page<LoginTerminalPage>();
    ASSERT_NE(pinPage, nullptr);
    EXPECT_TRUE(pinPage->isSuccess());
    EXPECT_EQ(pinPage->boxColour(), theme::green);
    EXPECT_EQ(shown(), Shown::Pin);  // the boxes stay green for a moment
    advance(400);
    ASSERT_TRUE(waitFor([&] { return shown() == Shown::Tabs; }));
    ASSERT_NE(state->getAuthenticatedStaffMember(), nullptr);
    EXPECT_EQ(state->getAuthenticatedStaffMember()->id, QString::fromLatin1(c.staff->id));
    EXPECT_EQ(tabLabels(), c.tabs);
    // The first tab, the online orders, names the staff member in its bar.
    auto* tab = qobject_cast<OnlineOrdersPage*>(app->home()->currentTabPage());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->staffName()->text(), QString::fromUtf8(c.staff->name));
    state->logoutStaffMember();
    app->rebuildEvents()->add(QStringLiteral("REBUILD_APP_AUTHENTICATED_TRUE"));
    zelmora::testing::pumpEvents();
  }
}

// The demo venue's relay box is the relay-box stand-in: once a staff member
// is at the home, the passes reach it on the port the stand-in listens on.
// Typed on the on-screen keyboard alone: Enter in the cloud field moves to the
// password, Enter in the password signs in.
TEST_F(DemoVenueTest, TheTerminalSignInIsTypedWithEnter) {
  startApp();
  ASSERT_EQ(shown(), Shown::SignIn);
  LoginPage* login = loginPage();
  ASSERT_NE(login, nullptr);
  click(login->modeControl()->segment(1));
  const auto pressEnter = [&](keyboard::VirtualKeyboardTextField* field) {
    ASSERT_NE(field->keyboard(), nullptr);
    keyboard::KeyboardKeyButton* enter = field->keyboard()->actionKey(keyboard::VirtualKeyboardKeyAction::enter);
    ASSERT_NE(enter, nullptr);
    QTest::mouseClick(enter, Qt::LeftButton);
    advance(600, 20);
  };
  type(login->cloudPrefixField(), QStringLiteral("demo"), true);
  // The password's keyboard offers what the clipboard holds when it opens.
  QGuiApplication::clipboard()->setText(QString::fromLatin1(demo::terminalPassword));
  ASSERT_NO_FATAL_FAILURE(pressEnter(login->cloudPrefixField()));
  ASSERT_TRUE(login->passwordField()->hasPanel()) << "Enter in the cloud field moves to the password";
  EXPECT_FALSE(login->cloudPrefixField()->hasPanel());
  EXPECT_TRUE(login->passwordField()->hasKeyboardFocus());
  ASSERT_NE(login->passwordField()->keyboard()->pasteChip(), nullptr);
  QTest::mouseClick(login->passwordField()->keyboard()->pasteChip(), Qt::LeftButton);
  advance(200, 50);
  ASSERT_EQ(login->passwordField()->options().controller->text(), QString::fromLatin1(demo::terminalPassword));
  ASSERT_NO_FATAL_FAILURE(pressEnter(login->passwordField()));
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; })) << "Enter in the password signs in";
  EXPECT_EQ(stored("terminalToken"), Json(demo::terminalToken));
}

TEST_F(DemoVenueTest, ThePassesOfTheDemoVenueReachItsRelayBox) {
  standin::RelayBoxStandIn relayBox;
  standin::installRegisteredRelayBoxEndpoints(relayBox);
  const quint16 port = relayBox.start();
  ASSERT_NE(port, 0);
  demo::setDevicePort("TRELLION", port);
  const auto restore = qScopeGuard([] { demo::setDevicePort("TRELLION", 0); });
  startApp();
  signInAsTerminal(QStringLiteral("demo"), QString::fromLatin1(demo::terminalPassword));
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  tapPin(demo::cashier.pin);
  advance(400);
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Tabs; }));
  EXPECT_TRUE(waitWhileTicking([&] { return !relayBox.http().requests().isEmpty(); }, 200));
}

TEST_F(DemoVenueTest, TheSyncButtonOfATabOpensTheOperationQueue) {
  storeTerminalSession();
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  tapPin(demo::cashier.pin);
  advance(400);
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Tabs; }));
  queueOperationOfThisTerminal();
  auto* row = app->home()->currentTabPage()->findChild<TrailingButtons*>();
  ASSERT_NE(row, nullptr);
  click(row->syncButton());
  ASSERT_TRUE(waitFor([&] { return page<PendingOperationsQueue>() != nullptr; }));
  auto* queue = page<PendingOperationsQueue>();
  ASSERT_EQ(queue->items().size(), 1);
  EXPECT_EQ(queue->items().front()->typeLabel()->text(), QStringLiteral("ОТКРЫТИЕ СМЕНЫ"));
}

TEST_F(DemoVenueTest, OfTwoEntriesWithOnePinTheLaterSignsInAndANumberNeverMatches) {
  put("terminalToken", demo::terminalToken);
  put("cloudPrefix", demo::cloudPrefix);
  zelmora::testing::runVoidTask(state->setStaffDataForTerminal(Json::parse(R"([
    {"_id":"a","name":"Первая","terminalCode":"4242","accessModules":{"checks":true}},
    {"_id":"b","name":"Вторая","terminalCode":"4242","accessModules":{"checks":true}},
    {"_id":"c","name":"Числом","terminalCode":5555,"accessModules":{"checks":true}}
  ])")));
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  auto* pinPage = page<LoginTerminalPage>();
  tapPin("5555");
  EXPECT_EQ(pinPage->error(), QStringLiteral("ERROR_INVALID_PIN_CODE"));
  EXPECT_EQ(pinPage->boxColour(), theme::red);
  for (int i = 0; i < 4; ++i) click(pinPage->backspaceKey());
  tapPin("4242");
  advance(400);
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Tabs; }));
  ASSERT_NE(state->getAuthenticatedStaffMember(), nullptr);
  EXPECT_EQ(state->getAuthenticatedStaffMember()->id, QStringLiteral("b"));
  EXPECT_EQ(state->getAuthenticatedStaffMember()->tipsNetmonetCode, QStringLiteral("null"));  // absent → "null"
}

TEST_F(DemoVenueTest, PhoneSignInRunsThroughTheSmsPage) {
  startApp();
  LoginPage* login = loginPage();
  type(login->phoneField(), QString::fromLatin1(demo::managerPhone).mid(2), true);
  click(login->signInButton());
  ASSERT_TRUE(waitFor([&] { return page<LoginConfirmationPage>() != nullptr; }));
  auto* sms = page<LoginConfirmationPage>();
  EXPECT_EQ(sms->phoneNumber(), QString::fromLatin1(demo::managerPhone));
  // A wrong code is sent by its sixth digit and shows its line.
  sms->codeController().setText(QStringLiteral("11111"));
  zelmora::testing::pumpEvents();
  EXPECT_TRUE(publicApi.http().requestsTo(QStringLiteral("/phoneLoginAuthorizeOTP")).isEmpty());
  sms->codeController().setText(QStringLiteral("111111"));
  ASSERT_TRUE(waitFor([&] { return sms->error().has_value() && !sms->isLoading(); }));
  EXPECT_EQ(sms->errorLabel()->text(), QStringLiteral("Неверный код подтверждения."));
  sms->codeController().setText(QString::fromLatin1(demo::managerSmsCode));
  ASSERT_TRUE(waitWhileTicking([&] { return page<LoginConfirmationPage>() == nullptr; }));
  EXPECT_EQ(app->lastEvent(), QStringLiteral("REBUILD_APP_AUTHENTICATED_PHONE"));
  EXPECT_EQ(stored("staffToken"), Json(demo::managerStaffToken));
  EXPECT_EQ(stored("cloudPrefix"), Json(demo::cloudPrefix));
  EXPECT_TRUE(app->homeFlags().staffByPhone);
  EXPECT_EQ(provider->controller().text(), QString());  // the code does not outlive its page
}

TEST_F(DemoVenueTest, TheSmsCodeIsEmptiedWhenItsPageIsLeftByTheBackArrow) {
  startApp();
  LoginPage* login = loginPage();
  const QString digits = QString::fromLatin1(demo::managerPhone).mid(2);
  type(login->phoneField(), digits, true);
  click(login->signInButton());
  ASSERT_TRUE(waitFor([&] { return page<LoginConfirmationPage>() != nullptr; }));
  auto* sms = page<LoginConfirmationPage>();
  sms->codeController().setText(QStringLiteral("123"));
  EXPECT_EQ(provider->controller().text(), QStringLiteral("123"));
  click(sms->findChild<QPushButton*>(QStringLiteral("backButton")));
  ASSERT_TRUE(waitFor([&] { return page<LoginConfirmationPage>() == nullptr; }));
  EXPECT_EQ(provider->controller().text(), QString());
  ASSERT_NE(loginPage(), nullptr);
  EXPECT_EQ(loginPage()->phoneController().text(), digits);  // the phone number stays for another try
}

TEST_F(DemoVenueTest, EveryPhoneErrorCodeShowsItsLine) {
  struct Case {
    int status;
    const char* body;
    const char* line;
  };
  const Case cases[] = {
      {429, R"({"error":"TOO_MANY_ATTEMPTS"})", "Слишком много попыток входа. Пожалуйста, попробуйте позднее."},
      {400, R"({"error":"ERROR_INVALID_VERIFICATION_CODE"})",
       "Неверный код подтверждения. Пожалуйста, попробуйте еще раз."},
      {403, R"({"error":"ERROR_USER_DISABLED"})",
       "Ваш аккаунт был отключен администратором. Обратитесь к руководству заведения."},
      {404, R"({"error":"NON_EXISTENT_STAFF"})",
       "Ваш номер не зарегистрирован в системе. Если Вы сотрудник заведения, сообщите об этом своему руководителю."},
      {500, R"({"error":"SOMETHING_ELSE"})", "Мы не смогли Вас авторизовать. Пожалуйста, попробуйте позднее."},
      {200, "<html/>", "Не удалось установить соединение. Проверьте подключение устройства к сети Интернет."},
  };
  startApp();
  LoginPage* login = loginPage();
  type(login->phoneField(), QStringLiteral("9990000009"), true);
  for (const Case& c : cases) {
    publicApi.http().queue("POST", QStringLiteral("/phoneLoginSendOTP"), HttpAnswer::json(c.body, c.status));
    click(login->signInButton());
    ASSERT_TRUE(waitFor([&] { return login->error().has_value() && !login->isLoading(); })) << c.body;
    EXPECT_EQ(login->errorLabel()->text(), QString::fromUtf8(c.line)) << c.body;
    EXPECT_EQ(page<LoginConfirmationPage>(), nullptr);
  }
  // The demo venue does not know this number either.
  click(login->signInButton());
  ASSERT_TRUE(waitFor([&] { return login->error().has_value() && !login->isLoading(); }));
  EXPECT_EQ(login->error(), QStringLiteral("NON_EXISTENT_STAFF"));
}

// The start-up check of a stored terminal token decides between the PIN page
// and signing out; only the cloud's own rejection signs out, and not while
// operations of this terminal wait.
struct StartUpCase {
  const char* name;
  const char* token;
  int verifyStatus;  // 0: the demo venue answers
  bool operationWaits;
  Shown shown;
  bool tokenKept;
};

class StartUpTokenCheckTest : public DemoVenueTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpTokenCheckTest, DecidesThePage) {
  const StartUpCase& c = GetParam();
  put("terminalToken", c.token);
  put("cloudPrefix", demo::cloudPrefix);
  put("terminalId", demo::terminalId);
  if (c.verifyStatus)
    mobile.http().queue("GET", QStringLiteral("/terminalVerifyToken"),
                        HttpAnswer::json(R"({"message":"upstream"})", c.verifyStatus));
  if (c.operationWaits) queueOperationOfThisTerminal();
  startApp();
  ASSERT_TRUE(waitFor([&] { return state->terminalTokenCheck() && state->terminalTokenCheck()->isDone(); }));
  // Signing out writes the store: bounded in real time, not by a count of steps a loaded machine outruns.
  waitWhileTickingUpTo([&] { return shown() == c.shown && stored("terminalToken").has_value() == c.tokenKept; },
                       std::chrono::seconds(30));
  advance(500);  // whatever the answer starts has had its time
  EXPECT_EQ(shown(), c.shown);
  EXPECT_EQ(stored("terminalToken").has_value(), c.tokenKept);
}

const StartUpCase startUpCases[] = {
    {"ValidToken", demo::terminalToken, 0, false, Shown::Pin, true},
    {"RejectedToken", "stale-token", 0, false, Shown::SignIn, false},
    {"RejectedTokenWhileOperationsWait", "stale-token", 0, true, Shown::Pin, true},
    {"ServerErrorIsNoAnswerAboutTheToken", demo::terminalToken, 500, false, Shown::Pin, true},
    {"NotFoundIsNoAnswerAboutTheToken", demo::terminalToken, 404, false, Shown::Pin, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, StartUpTokenCheckTest, ::testing::ValuesIn(startUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DemoVenueTest, CloudExitFromThePinPageRefusesWhileOperationsWait) {
  storeTerminalSession();
  startApp();
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Pin; }));
  EXPECT_FALSE(page<LoginTerminalPage>()->cloudExitButton()->isVisible());  // nobody signed in
  tapPin(demo::manager.pin);
  advance(400);
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::Tabs; }));
  // Back on the PIN page the manager, who may leave the cloud, sees the button.
  app->rebuildEvents()->add(QStringLiteral("REBUILD_APP_AUTHENTICATED_TRUE"));
  zelmora::testing::pumpEvents();
  auto* pinPage = page<LoginTerminalPage>();
  ASSERT_NE(pinPage, nullptr);
  ASSERT_TRUE(pinPage->cloudExitButton()->isVisible());

  queueOperationOfThisTerminal();
  click(pinPage->cloudExitButton());
  EXPECT_EQ(dialogMessage(), QStringLiteral("Вы уверены, что хотите выйти из облака?"));
  pressInDialog(QStringLiteral("Да"));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Пожалуйста, дождитесь синхронизации операций."));
  pressInDialog(QStringLiteral("ОК"));
  EXPECT_EQ(stored("terminalToken"), Json(demo::terminalToken));
  EXPECT_EQ(shown(), Shown::Pin);

  zelmora::testing::runVoidTask(state->wipeAllPendingOperations());
  click(pinPage->cloudExitButton());
  pressInDialog(QStringLiteral("Да"));
  ASSERT_TRUE(waitFor([&] { return shown() == Shown::SignIn; }));
  EXPECT_FALSE(stored("terminalToken").has_value());
  EXPECT_TRUE(waitFor([&] { return !mobile.http().requestsTo(QStringLiteral("/terminalFreeToken")).isEmpty(); }));
}

TEST_F(DemoVenueTest, CloudChoiceSwitchesToTheChosenCloudAndLeavesTheOldCheck) {
  put("staffToken", demo::managerStaffToken);
  put("cloudPrefix", demo::cloudPrefix);
  put("terminalId", demo::terminalId);
  startApp();
  ASSERT_TRUE(waitWhileTicking([&] { return app->phase() == ZelmoraApp::Phase::Home; }));
  // The first load takes the member's clouds from the token check; then a second cloud is offered.
  ASSERT_TRUE(waitWhileTicking([&] { return stored("staffAvailableCloudPrefixes") == Json::array({demo::cloudPrefix}); }));
  put("staffAvailableCloudPrefixes", Json::array({demo::cloudPrefix, "demo2"}));
  auto* choice = new CloudChoicePage(*state, app->rebuildEvents());
  app->navigator()->push(choice);
  zelmora::testing::pumpEvents();
  ASSERT_EQ(choice->rows().size(), 2);
  EXPECT_EQ(choice->selected(), QStringLiteral("demo"));  // the current cloud
  click(choice->rows()[1]);
  EXPECT_EQ(choice->selected(), QStringLiteral("demo2"));

  // Operations of the old cloud must reach it first.
  queueOperationOfThisTerminal();
  click(choice->confirmButton());
  EXPECT_EQ(dialogMessage(), QStringLiteral("Пожалуйста, дождитесь синхронизации операций."));
  pressInDialog(QStringLiteral("ОК"));
  EXPECT_EQ(stored("cloudPrefix"), Json("demo"));
  zelmora::testing::runVoidTask(state->wipeAllPendingOperations());

  auto check = std::make_shared<sales::Check>();
  check->checkTechnicalName = QStringLiteral("check-of-demo");
  zelmora::testing::runVoidTask(state->setCurrentCheck(check));
  ASSERT_NE(state->currentCheckInMemory(), nullptr);
  state->setCurrentTabIndex(1);
  state->setLastUpdateTime(appClock().now());  // a fresh edit of the old cloud must not hold the new one back
  click(choice->confirmButton());
  ASSERT_TRUE(waitFor([&] { return app->navigator()->routes().size() == 1; }));
  EXPECT_EQ(stored("cloudPrefix"), Json("demo2"));
  EXPECT_EQ(state->getCloudPrefix(), QStringLiteral("demo2"));
  EXPECT_EQ(state->currentTabIndex(), 0);
  EXPECT_FALSE(state->lastCheckEditTime().has_value());
  EXPECT_EQ(state->currentCheckInMemory(), nullptr);
  EXPECT_EQ(stored("staffToken"), Json(demo::managerStaffToken));  // the staff session stays
  EXPECT_EQ(app->lastEvent(), QStringLiteral("REBUILD_APP_AUTHENTICATED_PHONE"));
}

}  // namespace
}  // namespace zelmora::ui::testing
