/*
 * Runs the sync passes on a fake clock against loopback clouds and reads the outcome from request
 * counts, stored keys, loaded lists and the log. A full pass asks for the cloud information, then
 * for the device settings, and only then stores the cloud data and loads the lists; a rejected
 * answer, a changed session or a queued operation keeps it from storing. Table tests call
 * restart() for each row, so each starts on a fresh store with empty request logs. The last two
 * tests enter through loadAll(), which starts the sync tick once the session holds.
 */
#include "sync_cloud_fixture.h"

#include "cloud/demo_venue.h"
#include "services/signin/session_sign_in_calls.h"
#include "utils/debug_log.h"

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;
using JsonAnswer = standin::CloudStandIn::Json;

// A delay holds the answer back, which gives a test time to change the session while the request
// is still open.
HttpAnswer cloudInformationAnswer(JsonAnswer info, int delayMs = 0) {
  HttpAnswer a = HttpAnswer::json(QByteArray::fromStdString(info.dump()));
  a.delayMs = delayMs;
  return a;
}

class SyncPassesTest : public SyncCloudFixture {};

// A queued operation blocks storing the cloud data but not the rest of the pass. In the second row
// the pass still updates the badge and asks for /cloudInformation and /device once each, but for
// no list; in the third row the manual reset comes after the queueing and the data is stored.
TEST_F(SyncPassesTest, QueuedOperationsKeepTheCloudDataFromBeingStored) {
  struct Case {
    const char* what;
    const char* kind;
    bool queued;
    bool manualReset;
    bool stores;
  };
  const Case cases[] = {
      {"terminal, empty queue", "terminal", false, false, true},
      {"terminal, one operation queued", "terminal", true, false, false},
      {"terminal, queued, after the manual reset", "terminal", true, true, true},
      {"staff, one operation queued", "staff", true, false, false},
  };
  for (const Case& c : cases) {
    // The fixture helpers assert inside themselves, which only returns from the helper; the
    // wrapper is what stops the test when one fails.
    ASSERT_NO_FATAL_FAILURE(restart());
    // QByteArray compares the characters; c.kind == "terminal" would compare pointers.
    const bool terminal = QByteArray(c.kind) == "terminal";
    terminal ? signInTerminal() : signInStaff();
    // Comes after the sign-in, because the operation takes the terminal id that is stored at that
    // moment.
    if (c.queued) queueOperation();
    if (c.manualReset) {
      ASSERT_TRUE(runVoidTask(state->resetSynchronization()));
    }
    JsonAnswer info = standin::demo::cloudInformation();
    info["transfersNotificationsAmount"] = 3;
    mobile.http().queue("GET", QStringLiteral("/cloudInformation"), cloudInformationAnswer(info));
    state->setCloudConnectionAlive(false);
    DebugLogCapture log;
    ASSERT_NO_FATAL_FAILURE(fullPass(c.kind));

    EXPECT_EQ(requests("/cloudInformation"), 1) << c.what;
    if (terminal) {
      EXPECT_TRUE(state->cloudConnectionAlive()) << c.what;
    }
    EXPECT_EQ(state->transfersNotificationCount, 3) << c.what;  // badges, always
    EXPECT_EQ(requests("/device"), 1) << c.what;                 // device settings, always
    EXPECT_EQ(stored("cloudInformation"), c.stores) << c.what;
    EXPECT_EQ(requests("/organization"), c.stores ? 1 : 0) << c.what;
    EXPECT_EQ(requests("/category"), c.stores ? 1 : 0) << c.what;
    EXPECT_EQ(requests("/staffForTerminal"), c.stores && terminal ? 1 : 0) << c.what;
    EXPECT_EQ(!state->organizations().empty(), c.stores) << c.what;
    EXPECT_FALSE(state->fullSyncForced()) << c.what;
    // A staff session reloads its recent checks, queued or not.
    EXPECT_EQ(log.contains(QStringLiteral("recent checks (took ")), !terminal) << c.what;
    EXPECT_FALSE(state->fullSyncRunning()) << c.what;
  }
}

// A pass begun under one session must not store its data once the session has changed. The change
// is made while one request is held open, either /cloudInformation itself or the later /device,
// when the cloud information has already arrived but is not yet stored.
TEST_F(SyncPassesTest, ASessionChangeDuringTheFullPassStoresNothingOfTheOldSession) {
  enum Moment { DuringCloudInformation, DuringDeviceSettings };
  enum Change { SignOut, OtherTerminalToken };
  struct Case {
    Moment moment;
    Change change;
  };
  const Case cases[] = {
      {DuringCloudInformation, SignOut},
      {DuringDeviceSettings, SignOut},
      {DuringCloudInformation, OtherTerminalToken},
      {DuringDeviceSettings, OtherTerminalToken},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(restart());
    signInTerminal();
    const char* path = c.moment == DuringCloudInformation ? "/cloudInformation" : "/device";
    JsonAnswer info = standin::demo::cloudInformation();
    info["terminalName"] = "Renamed by the old session";
    if (c.moment == DuringCloudInformation) {
      mobile.http().queue("GET", QStringLiteral("/cloudInformation"), cloudInformationAnswer(info, 300));
    } else {
      mobile.http().queue("GET", QStringLiteral("/cloudInformation"), cloudInformationAnswer(info));
      HttpAnswer devices = HttpAnswer::json(QByteArray::fromStdString(
          JsonAnswer{{"statusCode", 200}, {"devices", standin::demo::rows("devices")}}.dump()));
      devices.delayMs = 300;
      mobile.http().queue("GET", QStringLiteral("/device"), devices);
    }
    DebugLogCapture log;
    // QCoro tasks start running when called, so the pass is under way here without being awaited,
    // and the test can act in the middle of it. The task object is kept until the end line is in
    // the log.
    auto* pass = new QCoro::Task<void>(state->_fullSync(nullptr, QStringLiteral("terminal")));
    // The request has reached the cloud but its answer is held for 300 ms, so the change below
    // falls inside the pass.
    ASSERT_TRUE(waitUntil([&] { return requests(path) == 1; }));
    if (c.change == SignOut) {
      ASSERT_TRUE(runVoidTask(state->removeCloudPrefixAndToken()));
    } else {
      // Only the token differs, the cloud prefix stays the same, so comparing prefixes would not
      // reveal the change.
      put("terminalToken", "token-of-another-terminal");
    }
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("END FULL SYNC")); }));
    delete pass;
    const int row = int(&c - cases);
    EXPECT_FALSE(stored("cloudInformation")) << row;
    EXPECT_EQ(requests("/organization"), 0) << row;
    EXPECT_NE(storedText("terminalName"), QStringLiteral("Renamed by the old session")) << row;
    EXPECT_TRUE(state->organizations().empty()) << row;
    if (c.change == SignOut) {
      EXPECT_FALSE(stored("terminalToken")) << row;
      EXPECT_FALSE(stored("cloudPrefix")) << row;
    } else {
      EXPECT_EQ(storedText("terminalToken"), QStringLiteral("token-of-another-terminal")) << row;
    }
    EXPECT_FALSE(state->fullSyncRunning()) << row;
  }
}

// A rejected answer ends the pass before the device settings, counts the connection as down and
// leaves the cloud information unstored.
TEST_F(SyncPassesTest, CloudInformationOfAnotherCloudOrWithAnErrorIsRejected) {
  JsonAnswer other = standin::demo::cloudInformation();
  other["cloudPrefix"] = "another-cloud";
  JsonAnswer withError = standin::demo::cloudInformation();
  // The value is null: the key's presence alone is enough for a rejection.
  withError["error"] = nullptr;
  struct Case {
    const char* what;
    HttpAnswer answer;
    bool accepted;
  };
  const Case cases[] = {
      {"the demo cloud's record", cloudInformationAnswer(standin::demo::cloudInformation()), true},
      {"another cloud's record", cloudInformationAnswer(other), false},
      {"a record with an error key", cloudInformationAnswer(withError), false},
      {"refused", HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403), false},
      {"not JSON", HttpAnswer::text("<html>"), false},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(restart());
    signInTerminal();
    mobile.http().queue("GET", QStringLiteral("/cloudInformation"), c.answer);
    state->setCloudConnectionAlive(!c.accepted);
    ASSERT_NO_FATAL_FAILURE(fullPass());
    EXPECT_EQ(state->cloudConnectionAlive(), c.accepted) << c.what;
    EXPECT_EQ(stored("cloudInformation"), c.accepted) << c.what;
    EXPECT_EQ(requests("/device"), c.accepted ? 1 : 0) << c.what;
    EXPECT_FALSE(state->fullSyncRunning()) << c.what;
  }
}

TEST_F(SyncPassesTest, FullPassStoresTheTerminalDataAndLoadsItsLists) {
  signInTerminal();
  // The hash is wrong from the start; the staff list must still load, and the second pass must not
  // ask for it again.
  put("staffHash", "stale");
  DebugLogCapture log;
  ASSERT_NO_FATAL_FAILURE(fullPass());
  EXPECT_EQ(storedText("terminalName"), QString::fromUtf8(standin::demo::terminalName));
  EXPECT_EQ(storedText("cloudPrefix"), QStringLiteral("demo"));
  EXPECT_FALSE(state->organizations().empty());
  EXPECT_FALSE(state->businessUnits().empty());
  EXPECT_FALSE(state->devices().empty());
  EXPECT_FALSE(state->paymentMethods().empty());
  EXPECT_FALSE(state->products().empty());
  EXPECT_TRUE(state->getStaffDataForTerminal().is_array());
  EXPECT_TRUE(state->translations().empty());  // only in customer-display mode
  for (const char* line : {"start FULL SYNC", "sync preferences (took ", "API routes total (took ",
                           "cloud information (took ", "sync cloud data storage (took ", "END FULL SYNC (took "}) {
    EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
  }
  EXPECT_EQ(state->runningJobCount(), 0);
  EXPECT_EQ(state->jobStartTimes().count(QStringLiteral("total_sync")), 0u);

  // Nothing new: the next pass asks for no list again.
  mobile.http().clearRequests();
  ASSERT_NO_FATAL_FAILURE(fullPass());
  // The request log was emptied before this pass, so the counts are its own: the cloud information
  // is asked for again, the unchanged lists are not.
  EXPECT_EQ(requests("/cloudInformation"), 1);
  EXPECT_EQ(requests("/organization"), 0);
  EXPECT_EQ(requests("/staffForTerminal"), 0);
}

// The three answers separate two decisions. A confirmed token signs the member in and starts the
// staff sync; a 403 drops the stored token and prefixes; an unreadable answer signs nobody in but
// keeps the token, as it says nothing about its validity.
TEST_F(SyncPassesTest, FirstLoadOfAPhoneSessionChecksTheTokenAndKeepsQueuedOperations) {
  struct Case {
    const char* what;
    HttpAnswer answer;
    bool tokenKept;
    bool signedIn;
  };
  const JsonAnswer reply{{"staffInfo",
                          {{"_id", standin::demo::manager.id},
                           {"name", standin::demo::manager.name},
                           {"roleId", standin::demo::manager.roleId},
                           {"accessModules", JsonAnswer::object()}}},
                         {"staffToken", standin::demo::managerStaffToken},
                         {"cloudPrefixes", {"demo"}}};
  const Case cases[] = {
      {"token confirmed", HttpAnswer::json(QByteArray::fromStdString(reply.dump())), true, true},
      {"token refused", HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403), false, false},
      {"answer unreadable", HttpAnswer::text("<html>"), true, false},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(restart());
    state->setSessionCloudCalls(std::make_shared<signin::SessionSignInCalls>());
    signInStaff();
    put("staffAvailableCloudPrefixes", Json::array({"demo"}));
    put("organizationsHash", "stale");
    // Undelivered operations of two terminals of this installation.
    put("terminalId", "T-1");
    queueOperation();
    put("terminalId", "T-2");
    queueOperation();
    // The operations were queued under T-1 and T-2; with the stored id gone, what is left is a
    // session with a staff token only.
    ASSERT_TRUE(runVoidTask(box("cloudInformationBox").safeDelete(QStringLiteral("terminalId"))));
    ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));  // as the app entry does first
    publicApi.http().queue("POST", QStringLiteral("/phoneLoginVerifyToken"), c.answer);
    ASSERT_TRUE(runVoidTask(state->loadAll(nullptr)));
    // Waiting for "not running" would be met at once by a tick that has not begun, so events are
    // pumped first.
    pumpEvents();
    ASSERT_TRUE(waitUntil([&] { return !state->syncTickRunning(); }, std::chrono::seconds(30)));
    pumpEvents();

    EXPECT_EQ(box("pendingOperationsBox").length(), 2) << c.what;  // never wiped
    EXPECT_EQ(stored("staffToken"), c.tokenKept) << c.what;
    EXPECT_EQ(stored("staffAvailableCloudPrefixes"), c.tokenKept) << c.what;
    EXPECT_EQ(state->getAuthenticatedStaffMember() != nullptr, c.signedIn) << c.what;
    EXPECT_EQ(state->syncPassCounts().full, c.signedIn ? 1 : 0) << c.what;  // the staff sync starts
    if (c.signedIn) {
      EXPECT_NE(storedText("organizationsHash"), QStringLiteral("stale")) << c.what;
    }
  }
}

TEST_F(SyncPassesTest, FirstLoadOfATerminalStartsTheTick) {
  signInTerminal();
  ASSERT_TRUE(runVoidTask(state->loadAll(nullptr)));
  // Both parts are needed: the count alone could be reached before the tick ends, and the flag
  // alone is also down before it begins. The first tick then accounts for one small, one medium
  // and one full pass.
  ASSERT_TRUE(waitUntil([&] { return state->syncPassCounts().full == 1 && !state->syncTickRunning(); },
                        std::chrono::seconds(30)));
  EXPECT_EQ(state->syncPassCounts().small, 1);
  EXPECT_EQ(state->syncPassCounts().medium, 1);
}

}  // namespace
}  // namespace zelmora::testing
