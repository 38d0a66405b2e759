/*
 * Signs the state object in, signs it out again, and checks what is left in the store, in its
 * fields and in the request log of a loopback cloud. The cloud settings are process-wide, so the
 * fixture puts the loopback host in before the base SetUp and the environment's settings back
 * after the base TearDown. A full sign-out clears the session and releases the terminal token,
 * while a staff logout leaves the terminal's part in place. The full sign-out is awaited before
 * anything is checked; the staff logout is not, so its test has to wait in another way.
 */
#include "support/app_state_fixture.h"

#include "cloud/cloud_stand_in.h"
#include "state/session/app_state_model_session.h"
#include "records/staff_member.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/signin/session_sign_in_calls.h"
#include "services/store/box.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::testing {
namespace {

// A member of the cloud "demo", the prefix the tests store. The nested braces give accessModules
// the object {"kassa": true}, not a list, since nlohmann reads a list of pairs that start with a
// string as an object.
std::shared_ptr<sales::StaffMember> cashier() {
  auto m = std::make_shared<sales::StaffMember>();
  m->id = QStringLiteral("s1");
  m->name = QStringLiteral("Анна");
  m->roleId = QStringLiteral("r1");
  m->cloudPrefix = QStringLiteral("demo");
  m->accessModules = std::make_shared<Json>(Json{{"kassa", true}});
  return m;
}

// The state object over settings that name a loopback cloud as its mobile
// and public API host; the cloud answers the token release and checks.
class SessionSignOutTest : public AppStateFixture {
 protected:
  // The cloud has to be running before its host and url are copied into the settings. If it does
  // not start, the fatal assertion ends SetUp and gtest skips the test body.
  void SetUp() override {
    ASSERT_NE(cloud.start(), 0);
    cloud.route("GET", QStringLiteral("/terminalFreeToken"), standin::HttpAnswer::json("{}"));
    cloud.route("GET", QStringLiteral("/terminalVerifyToken"), standin::HttpAnswer::json("{\"result\":\"ok\"}"));
    // Refuses the staff token with 403; NoTokenReachesTheLog relies on this to see
    // ERROR_INVALID_TOKEN from verifyStaffToken().
    cloud.route("POST", QStringLiteral("/phoneLoginVerifyToken"), standin::HttpAnswer::json("{}", 403));
    cloud::InterceptorHttpClient::clearApiHealth();
    cloud::CloudSettings s = cloud::CloudSettings::defaults();
    s.defaultMobileApiHost = cloud.host();
    s.defaultPublicApiHost = cloud.host();
    s.publicSiteHost = cloud.host();
    s.reachabilityUrls = {cloud.url(QStringLiteral("/"))};
    s.trustedCertificatePath = standin::CloudStandIn::certificatePath();
    cloud::setCloudSettings(s);
    AppStateFixture::SetUp();
    state->setSessionCloudCalls(std::make_shared<signin::SessionSignInCalls>());
  }
  void TearDown() override {
    AppStateFixture::TearDown();
    cloud::setCloudSettings(cloud::CloudSettings::fromEnvironment());
  }
  // One entry per release request, holding its whole authorization header, so a released token
  // "abc" shows as "Bearer abc" and an empty list means that the cloud was not asked to release a
  // token.
  QStringList releasedTokens() {
    QStringList out;
    for (const auto& r : cloud.http().requestsTo(QStringLiteral("/terminalFreeToken"))) {
      out.append(QString::fromUtf8(r.header("authorization")));
    }
    return out;
  }
  standin::CloudStandIn cloud;
};

TEST_F(SessionSignOutTest, RemovesTheSessionAndKeepsTheDevicePreferencesKeyByKey) {
  struct Case {
    const char* key;
    bool kept;
  };
  const Case cases[] = {
      {"terminalToken", false},
      {"staffToken", false},
      {"internalApiToken", false},
      {"cloudPrefix", false},
      {"staffAvailableCloudPrefixes", false},
      {"terminalId", false},
      {"terminalName", false},
      {"terminalOrganization", false},
      {"staffDataForTerminal", false},
      {"cloudInformation", false},
      {"terminalCanEditAvailabilityForAllOrganizations", false},
      {"terminalCanGrabOrdersFromAllOrganizations", false},
      {"terminalUseTableMode", false},
      {"terminalPrintPrecheck", false},
      {"terminalPrintElectronicQueueNumberOnFiscalCheck", false},
      {"terminalPrintProductInformationOnFiscalCheck", false},
      {"terminalOpenCashDrawer", false},
      {"terminalAllowWriteoffsWithoutPhoto", false},
      {"terminalDisplayMode", false},
      {"displayModeTerminalId", false},
      {"organizationsHash", false},
      {"cookingPlacesHash", false},
      {"productsHash", false},
      {"categoriesHash", false},
      {"modifiersHash", false},
      {"transactionCategoriesHash", false},
      {"ingredientsHash", false},
      {"preparationsHash", false},
      {"discountsHash", false},
      {"staffHash", false},
      {"measurementItemsHash", false},
      {"paymentMethodsHash", false},
      {"couponsHash", false},
      {"devicesHash", false},
      {"businessUnitsHash", false},
      {"tapsHash", false},
      {"warehousesHash", false},
      {"counteragentsHash", false},
      {"shipmentCategoriesHash", false},
      {"writeoffCategoriesHash", false},
      {"hallsHash", false},
      {"tablesHash", false},
      // Their lists live in dataBox, which sign-out empties: the hashes go too.
      {"gradesHash", false},
      {"staffMembersHash", false},
      {"translationsHash", false},
      // Device preferences stay.
      {"interfaceLanguage", true},
      {"beepSoundTechnicalName", true},
      {"orderNotificationSoundTechnicalName", true},
      {"leftPanelWidth", true},
      {"leftPanelWidthPortrait", true},
  };
  store::Box& info = box("cloudInformationBox");
  // Each key gets a value first, so a key missing at the end was removed by the sign-out and not
  // just absent from the start.
  for (const Case& c : cases) runVoidTask(info.safePut(QString::fromLatin1(c.key), store::Value("x")));
  runVoidTask(info.safePut(QStringLiteral("terminalToken"), store::Value("abc")));
  store::Box& data = box("dataBox");
  runVoidTask(data.safePut(QStringLiteral("guestGrades"), store::Value("[]")));
  runVoidTask(data.safePut(QStringLiteral("settings:scope"), store::Value("{}")));
  // These two boxes must outlive the sign-out: a queued operation that went with the session could
  // no longer be delivered.
  runVoidTask(box("pendingOperationsBox").safePut(QStringLiteral("op1"), store::Value("queued")));
  runVoidTask(box("allLocalChecksBox").safePut(QStringLiteral("o1_check"), store::Value("{}")));

  runVoidTask(state->removeCloudPrefixAndToken());

  for (const Case& c : cases) {
    EXPECT_EQ(info.containsKey(QString::fromLatin1(c.key)), c.kept) << c.key;
  }
  EXPECT_EQ(data.length(), 0);
  EXPECT_TRUE(box("pendingOperationsBox").containsKey(QStringLiteral("op1")));
  EXPECT_TRUE(box("allLocalChecksBox").containsKey(QStringLiteral("o1_check")));
}

// Signs out twice. Without a stored token the first sign-out sends no release; the second finds
// "abc" and sends one. Comparing the whole list checks the count too, as a second request would
// add another entry.
TEST_F(SessionSignOutTest, ReleasesAStoredTerminalTokenExactlyOnce) {
  runVoidTask(state->removeCloudPrefixAndToken());
  EXPECT_TRUE(releasedTokens().isEmpty());
  runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("abc")));
  runVoidTask(state->removeCloudPrefixAndToken());
  EXPECT_EQ(releasedTokens(), QStringList{QStringLiteral("Bearer abc")});
}

// Gives each field a value other than the one expected after the sign-out, so each check shows a
// reset: tab 2 must become 0, ordersTodayCount 3 must become 0, and the connection flags go from
// false to true.
TEST_F(SessionSignOutTest, ResetsTheSessionFieldsAndNotifies) {
  runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("abc")));
  runVoidTask(state->saveCloudPrefixToStorage(QStringLiteral("demo")));
  state->loadCloudPrefixFromStorage();
  state->setAuthenticatedStaffMember(cashier());
  state->setNavigationItems();
  state->setCurrentTabIndex(2);
  state->setSelectedFinanceModule(QStringLiteral("Транзакции"));
  state->setSelectedTimeRange(2);
  state->setTopMenuSelectedDateTimeBegin(DateTime::local(2024, 3, 1));
  state->setPrecheckLoading(true);
  state->ordersTodayCount = 3;
  state->newOrdersLater = true;
  state->overdueKitchenLineCount = 2;
  state->reservationsBadgeCount = 5;
  state->setStatistics(Json{{"statisticsForPeriod", {{"total_check_sum", 1200}}}});
  state->setCloudConnectionAlive(false);
  state->setBoxConnectionAlive(false);
  state->setTerminalTokenCheck(AppStateSession::TokenCheck::ready(Json::object()));
  state->setStaffTokenCheck(AppStateSession::TokenCheck::ready(Json::object()));
  int notices = 0;
  // Listening starts after the setters, so notices from them are not counted. The check asks for
  // at least one notice and leaves open how many the sign-out sends.
  auto sub = ui::listen(*state, [&] { ++notices; });

  runVoidTask(state->removeCloudPrefixAndToken());

  EXPECT_GE(notices, 1);
  EXPECT_EQ(state->getCloudPrefix(), std::nullopt);
  EXPECT_EQ(state->getAuthenticatedStaffMember(), nullptr);
  EXPECT_EQ(state->currentTabIndex(), 0);
  EXPECT_EQ(state->selectedFinanceModule(), QStringLiteral("Кассовые смены"));
  EXPECT_EQ(state->getSelectedTimeRange(), 0);
  EXPECT_EQ(state->topMenuSelectedDateTimeBegin(), std::nullopt);
  EXPECT_FALSE(state->getPrecheckLoading());
  EXPECT_EQ(state->ordersTodayCount, 0);
  EXPECT_FALSE(state->newOrdersLater);
  EXPECT_EQ(state->overdueKitchenLineCount, 0);
  EXPECT_EQ(state->reservationsBadgeCount, 0);
  EXPECT_EQ(jsonText(state->statistics()), jsonText(AppStateSession::initialStatistics()));
  EXPECT_TRUE(state->cloudConnectionAlive());
  EXPECT_TRUE(state->boxConnectionAlive());
  EXPECT_FALSE(state->terminalTokenCheck().has_value());
  EXPECT_FALSE(state->staffTokenCheck().has_value());
}

// Only the staff half of the session goes: member, staff token, staff prefixes, navigation items
// and tab. The terminal token and id are set beforehand to show that the logout leaves them.
TEST_F(SessionSignOutTest, StaffLogoutKeepsTheTerminalSignedIn) {
  runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("abc")));
  runVoidTask(state->setTerminalId(QStringLiteral("t1")));
  runVoidTask(state->setStaffToken(QStringLiteral("st")));
  runVoidTask(state->setStaffAvailableCloudPrefixes(QStringList{QStringLiteral("demo")}));
  state->setAuthenticatedStaffMember(cashier());
  state->setNavigationItems();
  state->setCurrentTabIndex(1);

  state->logoutStaffMember();
  // The removals are not awaited by the logout; writes behind them on the same
  // keys (FIFO per key) finish only after them.
  runVoidTask(state->setStaffToken(std::nullopt));
  // The order holds per key, so each of the two keys needs its own write; waiting on staffToken
  // alone says nothing about this one.
  runVoidTask(state->setStaffAvailableCloudPrefixes(std::nullopt));

  EXPECT_EQ(state->getAuthenticatedStaffMember(), nullptr);
  EXPECT_EQ(state->getStaffToken(), std::nullopt);
  EXPECT_EQ(state->getStaffAvailableCloudPrefixes(), std::nullopt);
  EXPECT_TRUE(state->navigationItems().empty());
  EXPECT_EQ(state->currentTabIndex(), 0);
  EXPECT_EQ(state->getTerminalToken(), QStringLiteral("abc"));
  EXPECT_EQ(state->getTerminalId(), QStringLiteral("t1"));
}

// Takes the tokens through storing, both checks and the sign-out while the log is captured. The
// three tokens all contain "secret", so one substring finds any of them.
TEST_F(SessionSignOutTest, NoTokenReachesTheLog) {
  DebugLogCapture log;
  AppStateSession::TokensAndCloudPrefix values;
  values.cloudPrefix = QStringLiteral("demo");
  values.terminalToken = QStringLiteral("secret-terminal-token");
  values.staffToken = QStringLiteral("secret-staff-token");
  runVoidTask(state->setTokensAndCloudPrefix(QStringLiteral("secret-api-token"), values));
  EXPECT_EQ(jsonText(*runTask(state->verifyTerminalToken())), "{\"result\":\"ok\"}");
  EXPECT_EQ(jsonText(*runTask(state->verifyStaffToken())), "{\"error\":\"ERROR_INVALID_TOKEN\"}");
  runVoidTask(state->removeCloudPrefixAndToken());
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
}

}  // namespace
}  // namespace zelmora::testing
