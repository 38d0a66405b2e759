/*
 * Passes sign-in replies to updateStaffInfoFromServer() and checks which tokens are stored and
 * whether a member is signed in. The call takes a reply in two stages, the tokens first and the
 * member record after them. A reply that fails or stops at the second stage therefore leaves the
 * staff token stored and nobody signed in.
 */
#include "support/app_state_fixture.h"

#include "state/session/app_state_model_session.h"
#include "records/staff_member.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using SessionStaffInfoTest = AppStateFixture;

TEST_F(SessionStaffInfoTest, StaffInfoFromServerSignsTheMemberIn) {
  const Json reply = {{"staffInfo",
                       {{"_id", "s9"},
                        {"name", "Олег"},
                        {"roleId", "r2"},
                        {"kassaAdmin", true},
                        {"accessModules", {{"orders", true}}}}},
                      {"staffToken", "st"},
                      {"apiToken", "api"},
                      {"cloudPrefixes", {"demo", "other"}}};
  runVoidTask(state->updateStaffInfoFromServer(reply));
  // The first of the two prefixes becomes the session's, and the member gets it too, though its
  // record in the reply has none.
  EXPECT_EQ(state->getCloudPrefix(), QStringLiteral("demo"));
  EXPECT_EQ(state->getStaffToken(), QStringLiteral("st"));
  ASSERT_NE(state->getAuthenticatedStaffMember(), nullptr);
  EXPECT_EQ(state->getAuthenticatedStaffMember()->id, QStringLiteral("s9"));
  EXPECT_EQ(state->getAuthenticatedStaffMember()->cloudPrefix, QStringLiteral("demo"));
  EXPECT_TRUE(state->staffHasAccessToOnlineOrders());
  EXPECT_TRUE(state->staffHasAccessToAllChecks());
}

// An empty prefix list is not an error: the call returns normally, keeps "st" and signs nobody in,
// though the member record is there.
TEST_F(SessionStaffInfoTest, StaffInfoWithoutAPrefixStoresTheTokensOnly) {
  const Json reply = {{"staffInfo", {{"_id", "s9"}, {"name", "Олег"}, {"roleId", "r2"}, {"accessModules", {}}}},
                      {"staffToken", "st"},
                      {"cloudPrefixes", Json::array()}};
  runVoidTask(state->updateStaffInfoFromServer(reply));
  EXPECT_EQ(state->getStaffToken(), QStringLiteral("st"));
  EXPECT_EQ(state->getAuthenticatedStaffMember(), nullptr);
}

// The rows have a number as the name, no roleId, and a list where accessModules must be an object.
TEST_F(SessionStaffInfoTest, MalformedStaffInfoFailsAfterTheTokensAndSetsNobody) {
  const Json bad[] = {
      {{"_id", "s9"}, {"name", 5}, {"roleId", "r2"}, {"accessModules", Json::object()}},
      {{"_id", "s9"}, {"name", "Олег"}, {"accessModules", Json::object()}},
      {{"_id", "s9"}, {"name", "Олег"}, {"roleId", "r2"}, {"accessModules", Json::array()}},
  };
  for (const Json& info : bad) {
    // Cleared for each row, so the "st" found after the throw was stored by this row's call and
    // not by the one before.
    runVoidTask(state->setStaffToken(std::nullopt));
    const Json reply = {{"staffInfo", info}, {"staffToken", "st"}, {"cloudPrefixes", {"demo"}}};
    EXPECT_THROW(runVoidTask(state->updateStaffInfoFromServer(reply)), JsonReadError) << jsonText(info);
    EXPECT_EQ(state->getStaffToken(), QStringLiteral("st"));
    EXPECT_EQ(state->getAuthenticatedStaffMember(), nullptr);
  }
}

}  // namespace
}  // namespace zelmora::testing
