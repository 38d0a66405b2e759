// The hash-gated load of the guest grades, their lookup, and what sign-out
// and a change of cloud leave of them.

#include "tests/guests/guests_cloud_fixture.h"

#include "services/guests/guest_grades_repository.h"
#include "services/store/hive_write_protector.h"
#include "support/fake_clock_drive.h"
#include "support/unawaited_tasks.h"
#include "utils/async_lock.h"

namespace zelmora::testing {
namespace {

// Runs the state's loadGuestGrades against the loopback cloud and checks what it leaves: the list
// in memory, the copy under guestGrades in dataBox, the stored gradesHash and the number of
// requests to /grade. The hash and the copy together decide whether the cloud is asked, so tests
// seed them before loading. A load runs either to its end through load(), or in the background
// through start(), with `done` polled while the test holds a lock, moves the fake clock or clears
// the list.
class GuestGradesLoad : public GuestsCloudFixture {
 protected:
  // Runs a load the test does not wait for; `done` turns true at its end.
  void start(QCoro::Task<void> task) { _tasks.start(std::move(task), &done); }
  // ASSERT_TRUE returns only from this helper: a load that does not end is recorded as a failure,
  // but the calling test runs on.
  void load() { ASSERT_TRUE(runVoidTask(state->loadGuestGrades(cloudInformation()))); }
  Json storedGrades() { return box("dataBox").getJson(QStringLiteral("guestGrades")); }
  void putGrades(const Json& rows) {
    ASSERT_TRUE(runVoidTask(box("dataBox").safePut(QStringLiteral("guestGrades"), store::Value::fromJson(rows))));
  }
  QStringList gradeIds() const {
    QStringList out;
    for (const auto& g : state->guestGrades()) out << g->id;
    return out;
  }
  static Json grade(const char* id, const char* name) { return Json{{"_id", id}, {"name", name}, {"cashback", 1}}; }

  // Starts true because no load is running yet. The check at 4999 ms relies on it being false
  // while a load runs.
  bool done = true;

 private:
  // Declared after `done` so that it is destroyed first, while the flag its tasks point to still
  // exists.
  UnawaitedTasks _tasks;
};

TEST_F(GuestGradesLoad, TheCloudListIsStoredWithItsHashAndThenServedLocally) {
  const CloudInformation info = cloudInformation();
  ASSERT_TRUE(info.latestGradesHash);
  EXPECT_TRUE(state->guestGrades().empty()) << "empty until the first load";
  load();
  EXPECT_EQ(gradeIds(), (QStringList{"demo-grade-silver", "demo-grade-gold", "demo-grade-platinum"}));
  EXPECT_EQ(storedGrades().size(), 3u);
  EXPECT_EQ(state->getGuestGradesHash(), info.latestGradesHash);
  EXPECT_EQ(state->runningJobCount(), 0);
  EXPECT_EQ(state->getGuestGradeById(QStringLiteral("demo-grade-gold"))->name, "Золотой");
  EXPECT_FALSE(state->getGuestGradeById(QStringLiteral("nothing")));

  // Same hash, a copy on disk: no request.
  mobile.http().clearRequests();
  load();
  EXPECT_EQ(requests("/grade"), 0);
  EXPECT_EQ(gradeIds().size(), 3);
}

TEST_F(GuestGradesLoad, AnEmptyCopyOrAChangedHashAsksTheCloud) {
  struct Case {
    const char* storedHash;  // nullptr: none stored
    bool copy;
    int requests;
    const char* why;
  };
  // Kept in a named string because the cases hold its c_str(), which must stay valid through the
  // loop.
  const std::string latest = u8(*cloudInformation().latestGradesHash);
  const Case cases[] = {
      {latest.c_str(), false, 1, "equal hashes, empty copy"},
      {"old", true, 1, "another hash"},
      {nullptr, true, 1, "no hash stored"},
      {latest.c_str(), true, 0, "equal hashes and a copy"},
  };
  // The first row has the right hash but no copy, so one request brings the cloud's 3 grades. The
  // last row has both, so nothing is asked and the 1 local grade is served.
  for (const Case& c : cases) {
    // Request counts are compared without clearing them, so a case must not inherit the requests
    // or the list of the one before.
    ASSERT_NO_FATAL_FAILURE(restart());
    signInTerminal();
    ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));
    if (c.storedHash) put("gradesHash", c.storedHash);
    if (c.copy) putGrades(Json::array({grade("local", "Местный")}));
    load();
    EXPECT_EQ(requests("/grade"), c.requests) << c.why;
    EXPECT_EQ(gradeIds().size(), c.requests ? 3 : 1) << c.why;
  }
}

TEST_F(GuestGradesLoad, TheListIsOnDiskBeforeTheHashThatVouchesForIt) {
  // The copy's write waits behind its key's lock, as behind a slow disk: the
  // hash must not be stored meanwhile, or a crash would leave it over the old copy.
  AsyncLock& lock = store::HiveWriteProtector::lockFor(*store::Store::instance()->box(QStringLiteral("dataBox")), store::Key("guestGrades"));
  auto held = runTask(lock.lock());
  ASSERT_TRUE(held);
  start(state->loadGuestGrades(cloudInformation()));
  // A waiter on the lock shows that the answer has arrived and the load has reached its write. The
  // 50 ms after it give a wrongly ordered hash write time to show itself.
  ASSERT_TRUE(waitUntil([&] { return lock.waiting() > 0; }));
  pumpEvents(std::chrono::milliseconds(50));
  EXPECT_FALSE(stored("gradesHash")) << "no hash vouches for a list not yet written";
  EXPECT_TRUE(state->jobStartTimes().count(QStringLiteral("grades job")));
  // The list in memory is also filled only after the write, so nothing is served yet.
  EXPECT_TRUE(state->guestGrades().empty());
  held->release();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(stored("gradesHash"));
  EXPECT_EQ(storedGrades().size(), 3u);
  EXPECT_EQ(gradeIds().size(), 3);
}

TEST_F(GuestGradesLoad, AFailedLoadKeepsTheCopyForgetsTheHashAndMarksTheCloudUnreachable) {
  struct Case {
    standin::HttpAnswer answer;
    const char* why;
  };
  const Case cases[] = {
      {standin::HttpAnswer::json(R"({"message":"forbidden"})", 403), "a refusal"},
      {standin::HttpAnswer::json("not json"), "a body that is not JSON"},
      {standin::HttpAnswer::json(R"({"statusCode":200})"), "no guestGrades list"},
      {standin::HttpAnswer::json(R"({"guestGrades":[{"_id":"x","cashback":3}]})"), "a grade without a name"},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(restart());
    signInTerminal();
    ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));
    putGrades(Json::array({grade("old", "Прежний")}));
    // A hash unlike the cloud's forces the request, and the old copy gives the load something to
    // fall back on.
    put("gradesHash", "stale");
    mobile.http().queue("GET", QStringLiteral("/grade"), c.answer);
    // Set to true first, so that the false below can only come from the failed load.
    state->setCloudConnectionAlive(true);
    load();
    // With no hash stored the next load has to ask the cloud again, even though the old copy is
    // still served.
    EXPECT_FALSE(stored("gradesHash")) << c.why;
    EXPECT_FALSE(state->cloudConnectionAlive()) << c.why;
    EXPECT_EQ(gradeIds(), QStringList{"old"}) << c.why;
    EXPECT_EQ(storedGrades().size(), 1u) << c.why;
    EXPECT_EQ(state->runningJobCount(), 0) << c.why;
  }
}

TEST_F(GuestGradesLoad, AnAnswerLaterThanFiveSecondsCountsAsAConnectionError) {
  putGrades(Json::array({grade("old", "Прежний")}));
  put("gradesHash", "stale");
  mobile.http().queue("GET", QStringLiteral("/grade"), standin::HttpAnswer{.neverAnswer = true});
  start(state->loadGuestGrades(cloudInformation()));
  // The clock moves only once the request is out; otherwise the 4999 ms could pass before the load
  // is waiting for its answer.
  ASSERT_TRUE(waitUntil([&] { return requests("/grade") > 0; }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(4999);
  pumpEvents(std::chrono::milliseconds(50));
  EXPECT_FALSE(done) << "ended before 5 s";
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_FALSE(state->cloudConnectionAlive());
  EXPECT_FALSE(stored("gradesHash"));
  EXPECT_EQ(gradeIds(), QStringList{"old"});
}

TEST_F(GuestGradesLoad, AnUnreadableCopyFailsTheLoadAfterItsJobEndsAndLeavesTheList) {
  load();
  // The first load stored the cloud's hash, so the second trusts the copy and reads this row,
  // which has no name and makes the reading throw.
  putGrades(Json::array({Json{{"_id", "x"}}}));
  EXPECT_THROW(runVoidTask(state->loadGuestGrades(cloudInformation())), std::exception);
  EXPECT_EQ(state->runningJobCount(), 0);
  EXPECT_EQ(gradeIds().size(), 3) << "the list is left as it was";
}

TEST_F(GuestGradesLoad, TheLastGradeOfAnIdWins) {
  putGrades(Json::array({grade("g", "Первый"), grade("h", "Другой"), grade("g", "Второй")}));
  // The matching hash makes the load read the seeded copy, where g appears twice, instead of
  // replacing it with the cloud's list.
  put("gradesHash", u8(*cloudInformation().latestGradesHash));
  load();
  EXPECT_EQ(state->getGuestGradeById(QStringLiteral("g"))->name, "Второй");
}

TEST_F(GuestGradesLoad, SignOutEmptiesTheListAndTheNextPassLoadsItAgain) {
  load();
  ASSERT_FALSE(state->guestGrades().empty());
  ASSERT_TRUE(runVoidTask(state->removeCloudPrefixAndToken()));
  EXPECT_TRUE(state->guestGrades().empty());
  EXPECT_TRUE(storedGrades().is_null()) << "dataBox is cleared";

  signInTerminal();
  ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));
  // Drops the request of the first load, so that the 1 below counts the load after sign-out alone.
  mobile.http().clearRequests();
  load();
  EXPECT_EQ(requests("/grade"), 1);
  EXPECT_EQ(gradeIds().size(), 3);

  state->clearGuestGradesOnCloudChange();
  EXPECT_TRUE(state->guestGrades().empty());
}

TEST_F(GuestGradesLoad, ALoadThatASignOutOvertookChangesNothing) {
  standin::HttpAnswer late = standin::HttpAnswer::json(jsonText(Json{{"guestGrades", Json::array({grade("late", "Поздний")})}}).c_str());
  // The delay leaves time to clear the grades while the answer is still on its way.
  late.delayMs = 300;
  mobile.http().queue("GET", QStringLiteral("/grade"), late);
  start(state->loadGuestGrades(cloudInformation()));
  ASSERT_TRUE(waitUntil([&] { return requests("/grade") > 0; }));
  // From here the running load is out of date: its answer still arrives and it ends normally, but
  // it must write neither list, copy nor hash.
  state->clearGuestGradesOnCloudChange();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(state->guestGrades().empty());
  EXPECT_TRUE(storedGrades().is_null());
  EXPECT_FALSE(stored("gradesHash"));
}

TEST_F(GuestGradesLoad, TheFullPassLoadsTheGrades) {
  ASSERT_NO_FATAL_FAILURE(fullPass());
  EXPECT_EQ(requests("/grade"), 1);
  EXPECT_EQ(gradeIds().size(), 3);
}

}  // namespace
}  // namespace zelmora::testing
