#include "stock/stock_cloud_fixture.h"

#include "support/fake_clock_drive.h"
#include "support/file_size_limit.h"

#include "records/ingredient.h"
#include "records/preparation.h"
#include "services/stock/stock_lists_repositories.h"
#include "utils/debug_log.h"

#include <QDir>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <functional>

namespace zelmora::testing {
namespace {

namespace demo = standin::demo;

using StockMasterDataTest = StockCloudTest;

// The four whole-list loads and what tells them apart.
struct ListCase {
  const char* list;      // the stand-in's list and the data box key
  const char* path;
  const char* hashKey;   // in cloudInformationBox
  const char* infoField;
  // False for the counteragents alone: under equal hashes their empty stored copy is accepted as
  // the list, where the other three loads send a request.
  bool emptyCopyIsFetched;
  // How long the load waits for an answer before it gives up. The timeout test steps the clock to
  // 50 ms short of this value and then 50 ms past it, so a changed limit in the code has to be
  // changed here too.
  qint64 limitMs;
  // The state comes in as an argument because the table is built once, outside any fixture, while
  // each test has a state of its own.
  std::function<QCoro::Task<void>(AppStateModel&, CloudInformation)> load;
  std::function<std::size_t(const AppStateModel&)> count;
};

const ListCase listCases[] = {
    {"warehouses", "/warehouse", "warehousesHash", "latestWarehousesHash", true, 3000,
     [](AppStateModel& s, CloudInformation i) { return s.loadWarehouses(std::move(i)); },
     [](const AppStateModel& s) { return s.warehouses().size(); }},
    {"counteragents", "/counteragent", "counteragentsHash", "latestCounteragentsHash", false, 5000,
     [](AppStateModel& s, CloudInformation i) { return s.loadCounteragents(std::move(i)); },
     [](const AppStateModel& s) { return s.counteragents().size(); }},
    {"shipmentCategories", "/shipmentCategory", "shipmentCategoriesHash", "latestShipmentCategoriesHash", true, 5000,
     [](AppStateModel& s, CloudInformation i) { return s.loadShipmentCategories(std::move(i)); },
     [](const AppStateModel& s) { return s.shipmentCategories().size(); }},
    {"writeoffCategories", "/writeoffCategory", "writeoffCategoriesHash", "latestWriteoffCategoriesHash", true, 5000,
     [](AppStateModel& s, CloudInformation i) { return s.loadWriteoffCategories(std::move(i)); },
     [](const AppStateModel& s) { return s.writeoffCategories().size(); }},
};

std::size_t demoRows(const char* list) { return demo::readDataFile("stock.json")[list].size(); }
QString demoHash(const char* field) { return qs(demo::cloudInformation()[field].get<std::string>()); }

// The request counts add up over the steps for one path: 1 after the first load, still 1 under the
// same hash, 2 for "v2", 3 for the refused "v3" and 4 for the unreadable body. A step added in
// between shifts the numbers after it.
TEST_F(StockMasterDataTest, EachListAsksTheCloudOnlyWhenItsHashChanged) {
  for (const ListCase& c : listCases) {
    SCOPED_TRACE(c.list);
    const std::size_t rows = demoRows(c.list);
    // An empty demo list would break the next steps: three of the loads fetch again when the
    // stored copy is empty, so the second load would no longer be free of requests.
    ASSERT_GT(rows, 0u);
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    EXPECT_EQ(requests(c.path), 1);
    EXPECT_EQ(c.count(*state), rows);
    EXPECT_EQ(dataRows(c.list).size(), rows);
    EXPECT_EQ(stored(c.hashKey), demoHash(c.infoField));

    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    EXPECT_EQ(requests(c.path), 1) << "the same hash: the stored copy answers";
    EXPECT_EQ(c.count(*state), rows);

    // The rows in the cloud are the same as before; the new hash in the information is enough to
    // cause a request, and that hash is the one stored.
    ASSERT_TRUE(runVoidTask(c.load(*state, withHash(c.infoField, "v2"))));
    EXPECT_EQ(requests(c.path), 2);
    EXPECT_EQ(stored(c.hashKey), QStringLiteral("v2"));

    // A refused answer: the hash goes, the copy stays, the cloud counts as unreachable.
    state->setCloudConnectionAlive(true);
    mobile.http().queue("GET", QString::fromLatin1(c.path), standin::HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403));
    ASSERT_TRUE(runVoidTask(c.load(*state, withHash(c.infoField, "v3"))));
    EXPECT_EQ(requests(c.path), 3);
    EXPECT_EQ(c.count(*state), rows);
    EXPECT_FALSE(state->cloudConnectionAlive());
    // Without a stored hash the kept rows can still be shown, but the next load cannot mistake
    // them for the current list.
    EXPECT_FALSE(stored(c.hashKey));

    // A body that is not JSON is the same connection error.
    standin::stock::setStockFault(QString::fromLatin1(c.path), {0, 200, true});
    // The hash is "v3" again, as in the refused load. A request still goes out because that
    // failure removed the stored hash; had "v3" been kept, the count would stay at 3.
    ASSERT_TRUE(runVoidTask(c.load(*state, withHash(c.infoField, "v3"))));
    EXPECT_EQ(requests(c.path), 4);
    EXPECT_EQ(c.count(*state), rows);
    EXPECT_FALSE(stored(c.hashKey));
    standin::stock::clearStockFaults();
  }
}

TEST_F(StockMasterDataTest, AnEmptyCopyUnderAnEqualHashIsFetchedExceptForCounteragents) {
  for (const ListCase& c : listCases) {
    SCOPED_TRACE(c.list);
    const Json rows = demo::readDataFile("stock.json")[c.list];
    standin::stock::setStockList(c.list, Json::array());
    // Equal hashes and an empty copy, as a list emptied in the cloud leaves them.
    put(c.hashKey, u8(demoHash(c.infoField)));
    box("dataBox").putJson(store::Key(c.list), Json::array());
    const int expectedFirst = c.emptyCopyIsFetched ? 1 : 0;
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    // Two loads make 2 * 1 = 2 requests for a list whose empty copy is fetched, and 2 * 0 = 0 for
    // the counteragents.
    EXPECT_EQ(requests(c.path), 2 * expectedFirst) << "fetched on every pass until a list is saved";
    EXPECT_EQ(c.count(*state), 0u);
    standin::stock::setStockList(c.list, rows);
    // The first of these loads gets rows and saves them; the second finds a filled copy under an
    // equal hash and stays quiet. That adds one request, 2 + 1 = 3, not two.
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    EXPECT_EQ(requests(c.path), 3 * expectedFirst);
    // The counteragents stay at 0 although the cloud has rows again: as long as the hashes are
    // equal, nothing makes that load ask.
    EXPECT_EQ(c.count(*state), c.emptyCopyIsFetched ? rows.size() : 0u);
  }
  // Both hashes absent count as equal: still no request for the counteragents.
  box("cloudInformationBox").remove(store::Key("counteragentsHash"));
  ASSERT_TRUE(runVoidTask(state->loadCounteragents(withHash("latestCounteragentsHash", nullptr))));
  EXPECT_EQ(requests("/counteragent"), 0);
}

TEST_F(StockMasterDataTest, AnAnswerLaterThanTheLimitIsAConnectionErrorAndTheCopyStays) {
  for (const ListCase& c : listCases) {
    SCOPED_TRACE(c.list);
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    const std::size_t rows = c.count(*state);
    state->setCloudConnectionAlive(true);
    standin::HttpAnswer silent = standin::HttpAnswer::json("{}");
    silent.neverAnswer = true;
    mobile.http().queue("GET", QString::fromLatin1(c.path), silent);
    bool done = false;
    // The coroutine reaches its captures through the closure, so the lambda is kept in a named
    // variable that lives until the task is done; calling a temporary lambda would leave the
    // captures dangling after the first suspension.
    auto run = [&]() -> QCoro::Task<void> {
      QCoro::Task<void> loading = c.load(*state, withHash(c.infoField, "v2"));
      co_await std::move(loading);
      done = true;
    };
    QCoro::Task<void> running = run();
    // The first load made request 1 and this one makes request 2. The clock may move only after it
    // is out, or the step would not count against the wait for the answer.
    ASSERT_TRUE(waitUntil([&] { return requests(c.path) == 2; }));
    zelmora::testing::awaitCallsBeforeFakeStep();
    // For the warehouses this is 3000 - 50 = 2950 ms, still within the limit; the later step of
    // 100 ms brings the total to 3050. For the lists with 5000 ms the two points are 4950 and
    // 5050.
    clock.advanceMs(c.limitMs - 50);
    // Lets the event loop run, so that a timeout fired too early would have set done before the
    // check below.
    pumpEvents(std::chrono::milliseconds(30));
    EXPECT_FALSE(done) << "still waiting within the limit";
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(100);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(stored(c.hashKey));
    EXPECT_FALSE(state->cloudConnectionAlive());
    EXPECT_EQ(c.count(*state), rows);
    EXPECT_EQ(dataRows(c.list).size(), rows);
  }
}

TEST_F(StockMasterDataTest, AFailedListWriteLeavesNoHash) {
  // The data box is made larger than the cloud information box, so that a
  // limit at its size fails every data-box write and lets the hashes through.
  runVoidTask(box("dataBox").safePut(store::Key("padding"), store::Value(QString(64 * 1024, u'x'))));
  const qint64 dataBytes = QFileInfo(QDir(dir.path()).filePath(QStringLiteral("databox.hive"))).size();
  // Makes sure the padding is on disk. Without it the limit below would be so low that writing the
  // hashes could fail as well, and the test would no longer separate the two boxes.
  ASSERT_GT(dataBytes, 64 * 1024);
  for (const ListCase& c : listCases) {
    SCOPED_TRACE(c.list);
    // A stored hash that differs from the cloud's forces a fetch. It also shows that the failed
    // write removes an existing hash, not merely that no new one is written.
    put(c.hashKey, "old");
    DebugLogCapture log;
    {
      // Leaves 16 bytes of room above the present size, too little for the rows of a list. The
      // block ends the limit right after the load, before the checks and the next case write
      // again.
      FileSizeLimit limit(rlim_t(dataBytes + 16));
      ASSERT_TRUE(limit.set());
      EXPECT_TRUE(runVoidTask(c.load(*state, info())));
    }
    EXPECT_EQ(requests(c.path), 1);
    EXPECT_FALSE(box("dataBox").containsKey(store::Key(c.list)));
    EXPECT_FALSE(stored(c.hashKey)) << "no hash vouches for a list that is not on disk";
    EXPECT_TRUE(log.contains(QStringLiteral("Could not save the ")));
    EXPECT_EQ(c.count(*state), demoRows(c.list)) << "the fetched list is still used";
  }
}

// Each change is applied while a request is on its way. The load must notice that the session it
// started in is over and drop the answer, or the rows of one cloud or terminal would end up in the
// boxes of another.
TEST_F(StockMasterDataTest, AnAnswerOfAnEarlierSessionWritesNothing) {
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"another token", [this] { put("terminalToken", "another-terminal-token"); }},
      {"another cloud", [this] { put("cloudPrefix", "another"); }},
      {"sign-out", [this] { state->_clearAreasOnSignOut(); }},
  };
  for (const Change& change : changes) {
    for (const ListCase& c : listCases) {
      SCOPED_TRACE(std::string(change.name) + " " + c.list);
      // Puts the session back, since the previous round left another token, another cloud or a
      // signed-out state behind.
      put("cloudPrefix", demo::cloudPrefix);
      put("terminalToken", demo::terminalToken);
      // With neither rows nor a hash stored, the load has to send a request, and whatever is found
      // in the boxes afterwards can come from the late answer alone.
      box("dataBox").remove(store::Key(c.list));
      box("cloudInformationBox").remove(store::Key(c.hashKey));
      standin::HttpAnswer late = standin::HttpAnswer::json(
          QByteArray::fromStdString(Json{{"statusCode", 200}, {c.list, Json::array()}}.dump()));
      late.delayMs = 200;
      mobile.http().queue("GET", QString::fromLatin1(c.path), late);
      // A path is asked once per change, so the counts carry on over the outer loop and are
      // compared with the value before the load.
      const int before = requests(c.path);
      bool done = false;
      auto run = [&]() -> QCoro::Task<void> {
        QCoro::Task<void> loading = c.load(*state, info());
        co_await std::move(loading);
        done = true;
      };
      QCoro::Task<void> running = run();
      ASSERT_TRUE(waitUntil([&] { return requests(c.path) == before + 1; }));
      // Must come after the request is seen and before the delayed answer arrives; applied
      // earlier, the load would simply run in the new session.
      change.apply();
      ASSERT_TRUE(waitUntil([&] { return done; }));
      EXPECT_FALSE(box("dataBox").containsKey(store::Key(c.list)));
      EXPECT_FALSE(stored(c.hashKey));
      EXPECT_EQ(c.count(*state), 0u);
    }
  }
}

TEST_F(StockMasterDataTest, ACopyThatCannotBeReadIsFetchedAgain) {
  for (const ListCase& c : listCases) {
    SCOPED_TRACE(c.list);
    put(c.hashKey, u8(demoHash(c.infoField)));
    // Valid JSON, but the name is a number where the row reader wants text, so it is the reading
    // of the row that fails, not the parsing.
    box("dataBox").putJson(store::Key(c.list), Json::array({Json{{"_id", "x"}, {"name", 5}}}));
    DebugLogCapture log;
    ASSERT_TRUE(runVoidTask(c.load(*state, info())));
    EXPECT_EQ(requests(c.path), 1) << "the hash is equal, yet the unreadable copy is replaced";
    EXPECT_EQ(c.count(*state), demoRows(c.list));
    EXPECT_EQ(dataRows(c.list).size(), demoRows(c.list));
    EXPECT_TRUE(log.contains(QStringLiteral("Could not read the stored ")));
  }
}

// A terminal session asks with its organization and gets 2 taps; a staff session leaves the
// organization out and gets all 6. The information's hash is changed between the two, since an
// equal hash would let the 2 cached taps answer for the staff session.
TEST_F(StockMasterDataTest, TapsOfATerminalAreItsOrganizationsAndAStaffSessionAsksForAll) {
  ASSERT_TRUE(runVoidTask(state->loadTaps(info())));
  auto asked = mobile.http().requestsTo(QStringLiteral("/tap"));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.back().query.queryItemValue(QStringLiteral("organizationId")), QString::fromLatin1(demo::organizationId));
  EXPECT_EQ(state->taps().size(), 2u);
  EXPECT_EQ(stored("tapsHash"), demoHash("latestTapsHash"));
  ASSERT_TRUE(runVoidTask(state->loadTaps(info())));
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/tap")).size(), 1) << "the same hash: the cached taps";

  // A staff session: no organization, every tap of the cloud.
  box("cloudInformationBox").remove(store::Key("terminalToken"));
  put("staffToken", demo::managerStaffToken);
  ASSERT_TRUE(runVoidTask(state->loadTaps(withHash("latestTapsHash", "taps-v2"))));
  asked = mobile.http().requestsTo(QStringLiteral("/tap"));
  ASSERT_EQ(asked.size(), 2);
  EXPECT_FALSE(asked.back().query.hasQueryItem(QStringLiteral("organizationId")));
  EXPECT_EQ(state->taps().size(), 6u);

  // A refused load keeps the taps and marks the cloud unreachable.
  state->setCloudConnectionAlive(true);
  standin::stock::setStockFault(QStringLiteral("/tap"), {0, 500});
  bool done = false;
  // Runs as a task of its own, so that the test can step the fake clock until the refused load has
  // ended.
  auto refused = [&]() -> QCoro::Task<void> {
    QCoro::Task<void> loading = state->loadTaps(withHash("latestTapsHash", "taps-v3"));
    co_await std::move(loading);
    done = true;
  };
  QCoro::Task<void> running = refused();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return done; }, 100));
  EXPECT_FALSE(state->cloudConnectionAlive());
  EXPECT_EQ(state->taps().size(), 6u);
}

TEST_F(StockMasterDataTest, TheFullPassLoadsTheStockListsAndSignOutEmptiesThem) {
  ASSERT_TRUE(runVoidTask(state->_fullSync(nullptr, QStringLiteral("terminal")), std::chrono::seconds(30)));
  pumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(state->warehouses().size(), demoRows("warehouses"));
  EXPECT_EQ(state->counteragents().size(), 4u);
  EXPECT_EQ(state->shipmentCategories().size(), 3u);
  EXPECT_EQ(state->writeoffCategories().size(), 4u);
  EXPECT_EQ(state->taps().size(), 2u);
  // One request per path: no step of the full pass loads a list a second time.
  for (const char* path : {"/warehouse", "/counteragent", "/shipmentCategory", "/writeoffCategory", "/tap"}) {
    EXPECT_EQ(requests(path), 1) << path;
  }

  ASSERT_TRUE(runVoidTask(state->removeCloudPrefixAndToken(), std::chrono::seconds(20)));
  EXPECT_TRUE(state->warehouses().empty());
  EXPECT_TRUE(state->counteragents().empty());
  EXPECT_TRUE(state->shipmentCategories().empty());
  EXPECT_TRUE(state->writeoffCategories().empty());
  EXPECT_TRUE(state->taps().empty());
  // The hashes have to go together with the lists. A counteragents hash left over an empty copy
  // would equal the cloud's at the next sign-in, and that load would then send no request and show
  // nothing.
  for (const char* key : {"warehousesHash", "counteragentsHash", "shipmentCategoriesHash", "writeoffCategoriesHash",
                          "tapsHash"}) {
    EXPECT_FALSE(stored(key)) << key;
  }
}

}  // namespace
}  // namespace zelmora::testing
