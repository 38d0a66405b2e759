// The hash-gated loads of the halls and tables against the loopback cloud.

#include "tests/floor_plan/floor_plan_fixture.h"

#include "services/store/hive_write_protector.h"
#include "support/fake_clock_drive.h"
#include "support/unawaited_tasks.h"
#include "utils/async_lock.h"

#include <optional>

namespace zelmora::testing {
namespace {

// The loads run in two ways: awaited to the end by loadHalls and loadTables, or started in the
// background with start, so that a test can step in while one is held up by the disk, the network
// or the clock.
class FloorPlanLoads : public FloorPlanFixture {
 protected:
  void SetUp() override {
    FloorPlanFixture::SetUp();
    asTerminal();
  }
  // Runs a load the test does not wait for; `done` turns true at its end.
  void start(QCoro::Task<void> task) { _tasks.start(std::move(task), &done); }
  void loadHalls() { ASSERT_TRUE(runVoidTask(state->loadHalls(cloudInformation()))); }
  void loadTables() { ASSERT_TRUE(runVoidTask(state->loadTables(cloudInformation()))); }
  // Holds the list's key lock, as a slow disk would, and starts the halls or
  // tables load, whose write of that list then waits behind it.
  std::optional<AsyncLock::Guard> startLoadBehindHeldWrite(const char* listKey) {
    // The lock is taken before the load starts; otherwise the write could slip through first. The
    // caller owns the returned guard, and the load cannot finish its write until that guard is
    // released. An empty result means the lock was not obtained and no load was started.
    auto held = runTask(listLock(listKey).lock());
    if (!held) return std::nullopt;
    if (QLatin1String(listKey) == u"hallsNew")
      start(state->loadHalls(cloudInformation()));
    else
      start(state->loadTables(cloudInformation()));
    return held;
  }
  static AsyncLock& listLock(const char* listKey) {
    // The lock is looked up by box and key, so this is the same one the state's own write of the
    // list waits for.
    return store::HiveWriteProtector::lockFor(*store::Store::instance()->box(QStringLiteral("dataBox")), store::Key(listKey));
  }

  // True at first because no load is running. The one flag serves one background load at a time,
  // so a test waits for it before starting the next.
  bool done = true;

 private:
  // Declared after done and therefore destroyed before it, so the pointer to the flag handed to
  // start stays valid as long as this object lives.
  UnawaitedTasks _tasks;
};

TEST_F(FloorPlanLoads, TheCloudListsAreStoredWithTheirHashesAndThenServedLocally) {
  const CloudInformation info = cloudInformation();
  // Both hashes are optional and are compared below, so a cloud answer without them stops the test
  // here.
  ASSERT_TRUE(info.latestHallsHash && info.latestTablesHash);
  loadHalls();
  loadTables();
  EXPECT_EQ(ids(state->getHalls()), (QStringList{"demo-hall-1", "demo-hall-2"}));
  ASSERT_TRUE(state->getCurrentHall());
  EXPECT_EQ(state->getCurrentHall()->id, "demo-hall-1") << "the first hall becomes current";
  EXPECT_EQ(state->getTables().size(), 5u);
  EXPECT_EQ(storedRows("hallsNew").size(), 2u);
  EXPECT_EQ(storedRows("tablesNew").size(), 5u);
  EXPECT_EQ(state->getHallsHash(), info.latestHallsHash);
  EXPECT_EQ(state->getTablesHash(), info.latestTablesHash);
  EXPECT_EQ(state->runningJobCount(), 0);

  // Unchanged hashes: the local copies, no request.
  mobile.http().clearRequests();
  // The second hall is chosen on purpose: a reload that picked the first hall again would show up.
  state->setCurrentHall(state->getHallById(QStringLiteral("demo-hall-2")));
  loadHalls();
  loadTables();
  EXPECT_EQ(requests("/hall") + requests("/table"), 0);
  EXPECT_EQ(state->getCurrentHall()->id, "demo-hall-2") << "a current hall stays";
  EXPECT_EQ(ids(state->getCurrentHallTables()), (QStringList{"demo-table-bar"}));
}

TEST_F(FloorPlanLoads, AnEmptyLocalTableCopyIsReloadedButAnEmptyHallCopyIsNot) {
  const CloudInformation info = cloudInformation();
  // The stored hashes match the cloud's although no rows are stored. For the halls the matching
  // hash is enough to skip the request; the tables also look at the copy, find it empty and ask
  // once.
  put("hallsHash", u8(*info.latestHallsHash));
  put("tablesHash", u8(*info.latestTablesHash));
  loadHalls();
  loadTables();
  EXPECT_EQ(requests("/hall"), 0);
  EXPECT_TRUE(state->allHalls().empty());
  EXPECT_EQ(requests("/table"), 1);
  EXPECT_EQ(state->getTables().size(), 5u);
}

TEST_F(FloorPlanLoads, WithoutCloudInformationTheLocalCopyIsOnlyMarkedAfresh) {
  loadHalls();
  loadTables();
  mobile.http().clearRequests();
  // A check opens at table 1 of the main hall, and one at the bar outside every hall.
  openCheckAt("c1", "1", "Основной зал");
  openCheckAt("c2", "Бар", std::nullopt);
  // With no cloud information there is no hash to compare, so the load stays local and works out
  // the open check marks from the local checks.
  ASSERT_TRUE(runVoidTask(state->loadTables(std::nullopt)));
  EXPECT_EQ(requests("/table"), 0);
  EXPECT_EQ(state->getTableById(QStringLiteral("demo-table-1"))->openCheckTechnicalName, "c1");
  EXPECT_EQ(state->getTableById(QStringLiteral("demo-table-bar"))->openCheckTechnicalName, "c2");
  EXPECT_FALSE(state->getTableById(QStringLiteral("demo-table-2"))->hasOpenCheck);
  EXPECT_FALSE(storedRows("tablesNew")[0].contains("openCheck")) << "marks are never stored";
}

TEST_F(FloorPlanLoads, AFailedLoadKeepsTheLocalCopyForgetsTheHashAndMarksTheCloudUnreachable) {
  struct Case {
    const char* path;
    standin::HttpAnswer answer;
  };
  const Case cases[] = {
      {"/hall", standin::HttpAnswer::json(R"({"message":"forbidden"})", 403)},
      {"/table", standin::HttpAnswer::json(R"({"message":"forbidden"})", 403)},
      {"/hall", standin::HttpAnswer::json("not json")},
      // A row without its type fails the whole list.
      {"/table", standin::HttpAnswer::json(R"({"tables":[{"_id":"t1","cloudPrefix":"demo","name":"1","posX":0,"posY":0}]})")},
      {"/hall", standin::HttpAnswer::json(R"({"halls":[{"_id":"h1","name":"Зал"}]})")},
  };
  for (const Case& c : cases) {
    // The restart gives the case a new state object, so the sign-in and the endpoints have to be
    // set up again.
    ASSERT_NO_FATAL_FAILURE(restart());
    asTerminal();
    ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));
    putRows("hallsNew", Json::array({hall("old-h", "Старый")->toJson()}));
    putRows("tablesNew", Json::array({table("old-t", "9", "old-h")->toJson()}));
    // Neither stored hash matches the cloud's, so both loads have to send a request.
    put("hallsHash", "stale");
    put("tablesHash", "stale");
    // The bad answer is queued for one path; the other list gets its normal answer in the same
    // round.
    mobile.http().queue("GET", QString::fromLatin1(c.path), c.answer);
    // Set to true first, so that the false checked below can come only from the failed load.
    state->setCloudConnectionAlive(true);
    loadHalls();
    loadTables();
    const bool halls = QLatin1String(c.path) == u"/hall";
    // With its hash gone, the list no longer counts as current, and the next load with cloud
    // information asks the cloud again.
    EXPECT_FALSE(stored(halls ? "hallsHash" : "tablesHash")) << c.path;
    EXPECT_TRUE(stored(halls ? "tablesHash" : "hallsHash")) << c.path << ": the other list loaded";
    // When the halls fail, the tables load successfully after them, and that success does not set
    // the flag back to true.
    EXPECT_FALSE(state->cloudConnectionAlive()) << c.path;
    if (halls)
      EXPECT_EQ(ids(state->allHalls()), (QStringList{"old-h"})) << c.path;
    else
      EXPECT_EQ(ids(state->getTables()), (QStringList{"old-t"})) << c.path;
    EXPECT_EQ(state->runningJobCount(), 0) << c.path;
  }
}

TEST_F(FloorPlanLoads, TheDeadlinesEndTheLoadsAfterThreeAndFiveSeconds) {
  struct Case {
    const char* path;
    qint64 deadlineMs;
  };
  for (const Case& c : {Case{"/hall", 3000}, Case{"/table", 5000}}) {
    // The request is never answered, so nothing but the deadline can end the load.
    mobile.http().queue("GET", QString::fromLatin1(c.path), standin::HttpAnswer{.neverAnswer = true});
    const int before = requests(c.path);
    if (QLatin1String(c.path) == u"/hall")
      start(state->loadHalls(cloudInformation()));
    else
      start(state->loadTables(cloudInformation()));
    ASSERT_TRUE(waitUntil([&] { return requests(c.path) > before; })) << c.path;
    zelmora::testing::awaitCallsBeforeFakeStep();
    // One millisecond short of the limit, 2999 of 3000 for the halls, the load must still be
    // running; the last millisecond ends it.
    clock.advanceMs(c.deadlineMs - 1);
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_FALSE(done) << c.path << " ended before its deadline";
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    EXPECT_TRUE(waitUntil([&] { return done; })) << c.path;
    EXPECT_FALSE(state->cloudConnectionAlive()) << c.path;
    EXPECT_EQ(state->runningJobCount(), 0) << c.path;
  }
}

TEST_F(FloorPlanLoads, TheHashIsStoredOnlyOnceTheListIsOnDisk) {
  // The local copy's write waits behind the key's lock, as behind a slow disk.
  struct Case {
    const char* listKey;
    const char* hashKey;
    const char* job;
  };
  for (const Case& c : {Case{"hallsNew", "hallsHash", "halls job"}, Case{"tablesNew", "tablesHash", "tables job"}}) {
    auto held = startLoadBehindHeldWrite(c.listKey);
    ASSERT_TRUE(held);
    // A waiter on the lock shows that the answer has been received and the load has come as far as
    // writing the list.
    ASSERT_TRUE(waitUntil([&] { return listLock(c.listKey).waiting() > 0; })) << c.listKey;
    // Extra turns of the event loop give a hash written too early the time to appear.
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_FALSE(stored(c.hashKey)) << c.listKey << ": no hash vouches for a list not yet written";
    // The job counts as running until the list is on disk, not just until the answer arrives.
    EXPECT_TRUE(state->jobStartTimes().count(QString::fromLatin1(c.job))) << c.listKey;
    held->release();
    ASSERT_TRUE(waitUntil([&] { return done; })) << c.listKey;
    EXPECT_TRUE(stored(c.hashKey)) << c.listKey;
    EXPECT_FALSE(storedRows(c.listKey).empty()) << c.listKey;
  }
}

// Something overtakes the load while its list is being written: a sign-out
// leaves the hash unwritten and the plan empty; the state object going ends
// the load without touching it.
TEST_F(FloorPlanLoads, WhatOvertakesTheListWriteLeavesTheHashUnwritten) {
  struct Case {
    const char* listKey;
    const char* hashKey;
    bool stateGoes;  // else a sign-out
  };
  const Case cases[] = {{"hallsNew", "hallsHash", false},
                        {"tablesNew", "tablesHash", false},
                        {"hallsNew", "hallsHash", true},
                        {"tablesNew", "tablesHash", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listKey) + (c.stateGoes ? ": the state object goes" : ": a sign-out"));
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));
    asTerminal();
    auto held = startLoadBehindHeldWrite(c.listKey);
    ASSERT_TRUE(held);
    ASSERT_TRUE(waitUntil([&] { return listLock(c.listKey).waiting() > 0; }));
    if (c.stateGoes) {
      // The state is destroyed while its load is suspended on the lock, so the resumed load must
      // not use the object again. The instance pointer is cleared as well, so that it does not
      // lead to the dead object.
      state.reset();
      AppStateModel::setInstance(nullptr);
    } else {
      state->_clearFloorPlanOnSignOut();
    }
    held->release();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The write was already queued, so it goes through. Without the hash the stored list is not
    // taken as current, and a later load fetches it again.
    EXPECT_FALSE(storedRows(c.listKey).empty()) << "the list itself is written";
    EXPECT_FALSE(stored(c.hashKey));
    // After the first kind of case the state still exists and can be asked; in the other it is
    // gone.
    if (!c.stateGoes) {
      EXPECT_TRUE(state->allHalls().empty());
      EXPECT_TRUE(state->getTables().empty());
      EXPECT_EQ(state->runningJobCount(), 0);
    }
  }
}

TEST_F(FloorPlanLoads, AnUnreadableLocalCopyFailsTheLoadAfterItsJobEnds) {
  // The row has no type, which is enough to make the whole list unreadable.
  putRows("tablesNew", Json::array({Json{{"_id", "t1"}, {"name", "1"}}}));
  // An unreadable local copy reaches the caller as an exception, unlike a bad cloud answer, which
  // the load absorbs. The job must be closed on this path too, or it would count as running from
  // then on.
  EXPECT_THROW(runVoidTask(state->loadTables(std::nullopt)), std::exception);
  EXPECT_EQ(state->runningJobCount(), 0);
}

TEST_F(FloorPlanLoads, ALoadThatASignOutOvertookChangesNothing) {
  // The late answer is a valid list of halls, so a load that ignored the sign-out would fill the
  // plan again.
  standin::HttpAnswer late = standin::HttpAnswer::json(
      QByteArray::fromStdString(Json{{"halls", standin::demo::rows("halls")}}.dump()));
  late.delayMs = 200;
  mobile.http().queue("GET", QStringLiteral("/hall"), late);
  start(state->loadHalls(cloudInformation()));
  // The sign-out has to fall between the request and its answer; the delay of 200 ms leaves room
  // for that.
  ASSERT_TRUE(waitUntil([&] { return requests("/hall") > 0; }));
  state->_clearFloorPlanOnSignOut();
  ASSERT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(5)));
  EXPECT_TRUE(state->allHalls().empty());
  EXPECT_FALSE(state->getCurrentHall());
  EXPECT_FALSE(stored("hallsHash"));
}

}  // namespace
}  // namespace zelmora::testing

namespace zelmora::testing {
namespace {

TEST_F(FloorPlanLoads, TheFullPassLoadsThePlanAlsoWhileOperationsWait) {
  for (const bool queued : {false, true}) {
    // The restart keeps the second round from passing on the plan that the first one loaded.
    ASSERT_NO_FATAL_FAILURE(restart());
    asTerminal();
    // In the second round an operation is waiting to be sent, and the pass must load the plan all
    // the same.
    if (queued) queueOperation();
    ASSERT_NO_FATAL_FAILURE(fullPass());
    EXPECT_EQ(ids(state->getHalls()), (QStringList{"demo-hall-1", "demo-hall-2"})) << queued;
    EXPECT_EQ(state->getTables().size(), 5u) << queued;
    EXPECT_EQ(state->getCurrentHall() ? state->getCurrentHall()->id : QString(), "demo-hall-1") << queued;
  }
}

}  // namespace
}  // namespace zelmora::testing
