/*
 * Checks when the loaders of reference lists ask the cloud and when the stored copy is enough. The
 * decision compares a hash stored in the cloud information box with the latest hash in the cloud
 * information passed to the loader. One table drives the same sequence over seven lists: first
 * load, equal hash, new hash, refused answer and recovery. The remaining tests cover what bypasses
 * or clears the hash: an emptied list, a manual refresh and a local change to a device.
 */
#include "references/references_cloud_fixture.h"

#include "services/references/devices_repository.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace zelmora::testing {
namespace {

namespace demo = standin::demo;

using HashGateTest = ReferencesCloudTest;

struct Case {
  const char* list;
  const char* path;
  const char* hashKey;    // in cloudInformationBox
  const char* infoField;  // the latest hash in the cloud information
  bool scoped;            // the scoped gate keeps its hash on failure; the plain gate deletes it
  std::function<QCoro::Task<void>(AppStateModel&, CloudInformation)> load;
  std::function<std::size_t(AppStateModel&)> count;
  const char* demoRows;
};

// The two staff lists follow the same latestStaffHash but store it under separate keys,
// staffMembersHash and staffHash. That lets each decide for itself: loading one does not make the
// other look up to date. Both are counted against the same demo rows.
const Case cases[] = {
    {"organizations", "/organization", "organizationsHash", "latestOrganizationsHash", true,
     [](AppStateModel& s, CloudInformation i) { return s.loadOrganizations(std::move(i)); },
     [](AppStateModel& s) { return s.organizations().size(); }, "organizations"},
    {"businessUnits", "/businessUnit", "businessUnitsHash", "latestBusinessUnitsHash", true,
     [](AppStateModel& s, CloudInformation i) { return s.loadBusinessUnits(std::move(i)); },
     [](AppStateModel& s) { return s.businessUnits().size(); }, "businessUnits"},
    {"devices", "/device", "devicesHash", "latestDevicesHash", true,
     [](AppStateModel& s, CloudInformation i) { return s._loadDeviceSettings(std::move(i)); },
     [](AppStateModel& s) { return s.devices().size(); }, "devices"},
    {"staffMembers", "/staff", "staffMembersHash", "latestStaffHash", false,
     [](AppStateModel& s, CloudInformation i) { return s.loadStaffMembers(std::move(i)); },
     [](AppStateModel& s) { return s.staffMembers().size(); }, "staffMembers"},
    {"staffDataForTerminal", "/staffForTerminal", "staffHash", "latestStaffHash", false,
     [](AppStateModel& s, CloudInformation i) { return s.loadStaffData(std::move(i)); },
     [](AppStateModel& s) { return s.getStaffDataForTerminal().size(); }, "staffMembers"},
    {"paymentMethods", "/paymentMethod", "paymentMethodsHash", "latestPaymentMethodsHash", false,
     [](AppStateModel& s, CloudInformation i) { return s.loadPaymentMethods(std::move(i)); },
     [](AppStateModel& s) { return s.paymentMethods().size(); }, "paymentMethods"},
    {"translations", "/translation", "translationsHash", "latestTranslationsHash", false,
     [](AppStateModel& s, CloudInformation i) { return s.loadTranslations(std::move(i)); },
     [](AppStateModel& s) { return s.translations().size(); }, "translations"},
};

TEST_F(HashGateTest, EachListAsksTheCloudOnlyWhenItsHashChanged) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const std::size_t rows = demo::rows(c.demoRows).size();
    // An empty demo list would make the count checks prove nothing, and an empty list is loaded
    // again even when the hash is equal, so the second step could not hold.
    ASSERT_GT(rows, 0u);
    const QString demoHash = demo::latestHash(c.infoField);
    ASSERT_FALSE(demoHash.isEmpty());

    // Nothing stored: the cloud is asked; list and hash are stored.
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    EXPECT_EQ(requests(c.path), 1);
    EXPECT_EQ(c.count(*state), rows);
    EXPECT_EQ(stored(c.hashKey), demoHash);

    // Same hash: the stored copy answers.
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    EXPECT_EQ(requests(c.path), 1);
    EXPECT_EQ(c.count(*state), rows);

    // A new hash: asked again, the new hash stored.
    ASSERT_TRUE(runVoidTask(c.load(*state, withHash(c.infoField, "v2"))));
    EXPECT_EQ(requests(c.path), 2);
    EXPECT_EQ(stored(c.hashKey), QStringLiteral("v2"));

    // A failed answer: the list stays, the cloud is marked unreachable, and
    // the hash is deleted (plain gate) or kept (scoped gate).
    state->setCloudConnectionAlive(true);
    // Queues a single 403 for the next GET on this path; later requests get the normal answer
    // again. The connection flag was raised just before, so a false afterwards must come from this
    // load.
    mobile.http().queue("GET", QString::fromLatin1(c.path), standin::HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403));
    // The task still completes normally. A refused request shows in the connection flag and the
    // hash, not as a failed task, so callers cannot detect it from the return value here.
    ASSERT_TRUE(runVoidTask(c.load(*state, withHash(c.infoField, "v3"))));
    EXPECT_EQ(requests(c.path), 3);
    EXPECT_EQ(c.count(*state), rows);
    EXPECT_FALSE(state->cloudConnectionAlive());
    if (c.scoped) {
      EXPECT_EQ(stored(c.hashKey), QStringLiteral("v2"));
    } else {
      // With the hash gone, even a later pass that names the old v2 would have nothing to match
      // and would ask the cloud.
      EXPECT_FALSE(stored(c.hashKey));
    }

    // The next pass asks again and recovers.
    ASSERT_TRUE(runVoidTask(c.load(*state, withHash(c.infoField, "v3"))));
    // Both kinds of gate ask here for different reasons: the scoped one still holds v2, which
    // differs from v3, and the plain one has no hash to compare.
    EXPECT_EQ(requests(c.path), 4);
    EXPECT_EQ(stored(c.hashKey), QStringLiteral("v3"));
  }
}

TEST_F(HashGateTest, EmptyStoredListIsLoadedAgainDespiteAnEqualHash) {
  ASSERT_TRUE(runVoidTask(state->loadPaymentMethods(info())));
  // Empties the list directly in the store and leaves the hash alone, so the hashes still match at
  // the second load. The second request can then only be due to the empty list.
  box("dataBox").putJson(store::Key("paymentMethods"), demo::Json::array());
  ASSERT_TRUE(runVoidTask(state->loadPaymentMethods(info())));
  EXPECT_EQ(requests("/paymentMethod"), 2);
  EXPECT_EQ(state->paymentMethods().size(), demo::rows("paymentMethods").size());
}

// The first load stores a hash for organizations, so there is something for the refresh to ignore
// and clear. The refresh then brings that path to 2 requests, while business units and devices
// reach their first.
TEST_F(HashGateTest, ManualRefreshAlwaysAsksAndStoresNoHash) {
  ASSERT_TRUE(runVoidTask(state->loadOrganizations(info())));
  int notices = 0;
  const auto id = state->addListener([&notices] { ++notices; });
  ASSERT_TRUE(runVoidTask(state->refreshRegisterSettings()));
  // The listener refers to a local counter, so it is removed before that goes out of scope.
  // Removing it here also keeps the later load out of the count.
  state->removeListener(id);
  EXPECT_EQ(requests("/organization"), 2);
  EXPECT_EQ(requests("/businessUnit"), 1);
  EXPECT_EQ(requests("/device"), 1);
  // The hash is held in two places, the cloud information box and the hash entry beside the stored
  // list, and both must be without a value after a manual refresh.
  EXPECT_FALSE(stored("organizationsHash"));
  EXPECT_TRUE(box("dataBox").getJson(store::Key("settings:organizations")).at("hash").is_null());
  EXPECT_GE(notices, 1);
  // So the next full pass asks the cloud again.
  ASSERT_TRUE(runVoidTask(state->loadOrganizations(info())));
  // The cloud information is the same as in the first load, so with the hash kept this would have
  // stayed at 2.
  EXPECT_EQ(requests("/organization"), 3);
}

}  // namespace
}  // namespace zelmora::testing

namespace zelmora::testing {
namespace {

// Updating a device changes the stored list without the cloud, so the stored hash no longer
// describes it and has to go. The unknown device is tried first because the successful update
// clears the hash that this step needs to find intact.
TEST_F(HashGateTest, DeviceAddressUpdateIsStoredWithoutHash) {
  ASSERT_TRUE(runVoidTask(state->_loadDeviceSettings(info())));
  ASSERT_TRUE(stored("devicesHash"));
  int notices = 0;
  const auto id = state->addListener([&notices] { ++notices; });

  // Works on a copy so that the record held by the state is not altered by the test itself. An id
  // that matches no stored device must cause no notice and leave the hash in place.
  auto unknown = state->devices().front()->makeCopy();
  unknown->id = QStringLiteral("not-stored");
  ASSERT_TRUE(runVoidTask(state->updateDeviceInStorage(unknown)));
  EXPECT_EQ(notices, 0);
  EXPECT_TRUE(stored("devicesHash"));

  auto moved = state->devices().front()->makeCopy();
  moved->ipAddress = QStringLiteral("192.168.1.77");
  ASSERT_TRUE(runVoidTask(state->updateDeviceInStorage(moved)));
  state->removeListener(id);
  // Exactly one notice for the whole test: the ignored update added none and the real one added
  // one.
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(stored("devicesHash"));  // the next full pass asks the cloud again
  // Reads the list back from local storage, not from the state, to show that the new address was
  // saved and not just changed in memory.
  const auto rows = state->devicesRepository().loadDevicesFromLocalStorage();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()->ipAddress, QStringLiteral("192.168.1.77"));
  // The hash kept with the stored list is cleared as well, matching the missing devicesHash
  // checked above.
  EXPECT_TRUE(box("dataBox").getJson(store::Key("settings:devices")).at("hash").is_null());
}

}  // namespace
}  // namespace zelmora::testing
