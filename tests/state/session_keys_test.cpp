/*
 * Checks what a new session object holds and how tokens, terminal fields and the cloud prefix move
 * between it and cloudInformationBox. The tests write to the box directly or through the session,
 * then read the other side to see that the two agree. setTokensAndCloudPrefix gets the most
 * attention: it stores the fields it is given, keeps tokens that are left out and settles which
 * prefix applies. The last test covers the token checks, which answer an error object when there
 * is no token or client.
 */
#include "support/app_state_fixture.h"

#include "state/session/app_state_model_session.h"
#include "services/store/box.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using SessionKeysTest = AppStateFixture;

TEST_F(SessionKeysTest, AFreshObjectHoldsNoSession) {
  EXPECT_EQ(state->listenerCount(), 0);
  EXPECT_EQ(state->getCloudPrefix(), std::nullopt);
  EXPECT_EQ(state->getAuthenticatedStaffMember(), nullptr);
  EXPECT_TRUE(state->navigationItems().empty());
  EXPECT_TRUE(state->getNavigationItemsFiltered().empty());
  EXPECT_EQ(state->currentTabIndex(), 0);
  EXPECT_EQ(state->selectedFinanceModule(), QStringLiteral("Кассовые смены"));
  EXPECT_EQ(state->getSelectedTimeRange(), 0);
  EXPECT_EQ(state->interfaceLanguage(), std::nullopt);
  EXPECT_EQ(state->leftPanelWidth(), std::nullopt);
  EXPECT_FALSE(state->staffTokenCheck().has_value());
  EXPECT_FALSE(state->terminalTokenCheck().has_value());
  EXPECT_FALSE(state->getPrecheckLoading());
  EXPECT_EQ(state->ordersTodayCount + state->ordersTomorrowCount + state->ordersLaterCount, 0);
  EXPECT_FALSE(state->newOrdersToday || state->newOrdersTomorrow || state->newOrdersLater);
  EXPECT_EQ(state->overdueKitchenLineCount, 0);
  EXPECT_EQ(state->transfersNotificationCount + state->realizationsNotificationCount, 0);
  EXPECT_EQ(state->reservationsBadgeCount, 0);
  EXPECT_FALSE(state->reservationsBadgeUrgent);
  // The comparison is on text, so the names, the nesting and the order of the keys are all fixed.
  // A new statistics field has to be added here as well.
  EXPECT_EQ(
      jsonText(state->statistics()),
      "{\"statisticsForPeriod\":{\"total_check_sum\":0,\"total_production_cost\":0,\"total_profit\":0,"
      "\"checks_all\":0,\"average_check\":0,\"online_check_sum\":0,\"checks_online\":0,\"losses\":0,"
      "\"average_online_check\":0},\"statisticsYesterday\":{\"total_check_sum\":0},"
      "\"statisticsYesterdayForPercentage\":{\"total_check_sum\":0},\"statisticsWeekAgo\":{\"total_check_sum\":0},"
      "\"statisticsAllMonth\":{\"total_check_sum\":0,\"average_daily_check_sum\":0}}");
  EXPECT_EQ(jsonText(state->deliveryStatistics()),
            "{\"totalDeliveryOrdersToday\":0,\"ordersInDelivery\":0,\"myOrders\":0,\"deliveredOrders\":0,"
            "\"ordersYesterday\":0}");
  // Nothing was written.
  EXPECT_EQ(box("cloudInformationBox").length(), 0);
}

TEST_F(SessionKeysTest, StoredGettersReadTheBoxOnEveryCall) {
  struct Case {
    const char* key;
    std::optional<QString> (AppStateSession::*get)() const;
  };
  const Case cases[] = {
      {"terminalToken", &AppStateSession::getTerminalToken},
      {"staffToken", &AppStateSession::getStaffToken},
      {"terminalId", &AppStateSession::getTerminalId},
      {"terminalName", &AppStateSession::getTerminalName},
      {"terminalOrganization", &AppStateSession::getTerminalOrganization},
  };
  store::Box& info = box("cloudInformationBox");
  const AppStateSession& session = *state;
  for (const Case& c : cases) {
    const QString key = QString::fromLatin1(c.key);
    EXPECT_EQ((session.*c.get)(), std::nullopt) << c.key;
    // The box is written behind the session's back, so a getter that kept an earlier answer would
    // still say nullopt. The value contains its own key, so a getter reading the wrong key fails
    // too.
    runVoidTask(info.safePut(key, store::Value(QStringLiteral("v-") + key)));
    EXPECT_EQ((session.*c.get)(), QStringLiteral("v-") + key);
    runVoidTask(info.safeDelete(key));
    EXPECT_EQ((session.*c.get)(), std::nullopt) << c.key;
  }
  // terminalIdReader returns a callable, hence the second pair of parentheses. It has to give the
  // same stored id as getTerminalId.
  EXPECT_EQ(state->terminalIdReader()(), std::nullopt);
  runVoidTask(state->setTerminalId(QStringLiteral("t1")));
  EXPECT_EQ(state->terminalIdReader()(), QStringLiteral("t1"));
}

TEST_F(SessionKeysTest, SetTokensAndCloudPrefix) {
  // Inputs and result for one choice of prefix. `storedPrefix` is in the box before the call, and
  // the two fields after it are passed to the call.
  struct Case {
    const char* label;
    std::optional<QString> storedPrefix;
    std::optional<QString> cloudPrefix;
    std::optional<QStringList> staffPrefixes;
    std::optional<QString> expectedPrefix;
  };
  // A given prefix comes first, then the stored one, then the first of the staff list. With alpha
  // and beta in the list the result is "alpha" if nothing is stored, but "demo" if that is stored.
  // An empty list offers nothing, so the prefix stays unset.
  const Case cases[] = {
      {"two staff prefixes, none stored", std::nullopt, std::nullopt, QStringList{"alpha", "beta"}, "alpha"},
      {"two staff prefixes, one stored", "demo", std::nullopt, QStringList{"alpha", "beta"}, "demo"},
      {"empty staff list", std::nullopt, std::nullopt, QStringList{}, std::nullopt},
      {"given prefix", std::nullopt, "demo", std::nullopt, "demo"},
      {"given prefix wins over the list", std::nullopt, "demo", QStringList{"alpha"}, "demo"},
      {"nothing given keeps the stored prefix", "demo", std::nullopt, std::nullopt, "demo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All rows share one session, so each begins by setting its own stored prefix, clearing the
    // staff list and reloading. Without this the "demo" of the second row would still be there in
    // the third, which expects no prefix.
    runVoidTask(state->saveCloudPrefixToStorage(c.storedPrefix));
    runVoidTask(state->setStaffAvailableCloudPrefixes(std::nullopt));
    state->loadCloudPrefixFromStorage();
    AppStateSession::TokensAndCloudPrefix values;
    values.cloudPrefix = c.cloudPrefix;
    values.staffAvailableCloudPrefixes = c.staffPrefixes;
    runVoidTask(state->setTokensAndCloudPrefix(std::nullopt, values));
    EXPECT_EQ(state->getCloudPrefix(), c.expectedPrefix);
    // The box has to agree with the getter: its entry reads as null exactly when no prefix is
    // expected.
    EXPECT_EQ(box("cloudInformationBox").getJson(QStringLiteral("cloudPrefix")).is_null(), !c.expectedPrefix);
    // The list comes back as it was given, which keeps an empty list apart from no list.
    EXPECT_EQ(state->getStaffAvailableCloudPrefixes(), c.staffPrefixes);
  }
}

// Every full pass hands the terminal its prefix again: the same one is not written again.
TEST_F(SessionKeysTest, TheSamePrefixAgainWritesNothing) {
  runVoidTask(state->saveCloudPrefixToStorage(QStringLiteral("demo")));
  // Reading the value can't tell a rewrite of "demo" from no write at all. This counter can,
  // because it goes up when an existing entry is written over.
  const qint64 superseded = box("cloudInformationBox").supersededFrames();
  AppStateSession::TokensAndCloudPrefix values;
  values.cloudPrefix = QStringLiteral("demo");
  for (int pass = 0; pass < 3; ++pass) runVoidTask(state->setTokensAndCloudPrefix(std::nullopt, values));
  EXPECT_EQ(box("cloudInformationBox").supersededFrames(), superseded);
  EXPECT_EQ(state->getCloudPrefix(), QStringLiteral("demo"));
  values.cloudPrefix = QStringLiteral("zm2");
  runVoidTask(state->setTokensAndCloudPrefix(std::nullopt, values));
  // Exactly one write is allowed for the change from "demo" to "zm2", so writing the prefix twice
  // would fail too.
  EXPECT_EQ(box("cloudInformationBox").supersededFrames(), superseded + 1) << "a new prefix is written";
  EXPECT_EQ(state->getCloudPrefix(), QStringLiteral("zm2"));
}

TEST_F(SessionKeysTest, SetTokensStoresEachGivenTokenAndNoApiToken) {
  store::Box& info = box("cloudInformationBox");
  // An old value is planted so that the test can tell "removed" from "never written". After the
  // call neither "old" nor the "api" passed in may remain under this key.
  runVoidTask(info.safePut(QStringLiteral("internalApiToken"), store::Value("old")));
  AppStateSession::TokensAndCloudPrefix values;
  values.terminalToken = QStringLiteral("abc");
  values.staffDataForTerminal = std::make_shared<const Json>(Json::array({Json{{"_id", "s1"}}}));
  runVoidTask(state->setTokensAndCloudPrefix(QStringLiteral("api"), values));
  EXPECT_EQ(state->getTerminalToken(), QStringLiteral("abc"));
  // The staff token was not given, so the call must leave it unset.
  EXPECT_EQ(state->getStaffToken(), std::nullopt);
  EXPECT_FALSE(info.containsKey(QStringLiteral("internalApiToken")));
  EXPECT_TRUE(info.containsKey(QStringLiteral("staffDataForTerminal")));
  // Neither a prefix nor a staff list was given and none is stored, so the tokens alone must not
  // produce one.
  EXPECT_EQ(state->getCloudPrefix(), std::nullopt);

  // Resets all fields, so the second call carries only a staff token. The terminal token from the
  // first call must survive it.
  values = {};
  values.staffToken = QStringLiteral("st");
  runVoidTask(state->setTokensAndCloudPrefix(std::nullopt, values));
  EXPECT_EQ(state->getStaffToken(), QStringLiteral("st"));
  EXPECT_EQ(state->getTerminalToken(), QStringLiteral("abc"));
}

TEST_F(SessionKeysTest, TokenChecksWithoutATokenOrClientAnswerConnectionError) {
  EXPECT_EQ(jsonText(*runTask(state->verifyTerminalToken())), "{\"error\":\"CONNECTION_ERROR\"}");
  EXPECT_EQ(jsonText(*runTask(state->verifyStaffToken())), "{\"error\":\"CONNECTION_ERROR\"}");
  // A stored token alone doesn't change the answer: without a client the result is the same error
  // object as with no token.
  runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("abc")));
  EXPECT_EQ(jsonText(*runTask(state->verifyTerminalToken())), "{\"error\":\"CONNECTION_ERROR\"}");
  // Freeing the token also has to complete without a client.
  EXPECT_TRUE(runVoidTask(state->freeTerminalToken()));
}

}  // namespace
}  // namespace zelmora::testing
