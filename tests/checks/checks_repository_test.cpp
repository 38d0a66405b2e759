// The relay box's check store through ChecksRepository, against the loopback
// relay box stand-in (the real wire format), on the fake clock.

#include "state/checks_test_support.h"
#include "relay_box/check_endpoints.h"
#include "services/checks/checks_repository.h"
#include "support/fake_clock_drive.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;
using standin::RelayBoxStandIn;
using standin::relayBoxChecks;

Json boxCheck(const char* name, std::optional<int> number, const char* makeUntil = nullptr) {
  CheckPtr c = makeCheck(QString::fromLatin1(name));
  c->id = QStringLiteral("id_") + QString::fromLatin1(name);
  if (number) c->checkOperationNumber = sales::Number(*number);
  if (makeUntil) c->makeUntilDateTime = DateTime::tryParse(QString::fromLatin1(makeUntil));
  Json j = c->toJson();
  j["_id"] = u8(*c->id);
  return j;
}

class ChecksRepositoryTest : public ChecksFixture {
 protected:
  // The port is read after start(), which returns 0 on failure. The fatal assertion then ends
  // SetUp, and gtest skips the test body, so no test runs with a half-filled address.
  void SetUp() override {
    ChecksFixture::SetUp();
    ASSERT_NE(relay.start(), 0);
    address.ipAddress = QStringLiteral("127.0.0.1");
    address.port = relay.port();
    address.cloudPrefix = kPrefix;
    address.organizationId = kOrg;
  }
  // Without a lookup the fixture's own saved checks decide what counts as changed. The lambda
  // captures this, which is fine because runTask finishes before the fixture goes.
  std::optional<checks::ChecksPage> sync(checks::ChecksRepository::LocalLookup lookup = {}) {
    if (!lookup) lookup = [this](const QString& n) { return state->getLocalCheckByTechnicalName(n); };
    // runTask wraps the repository's own optional in a second one. value_or flattens them, so a
    // task without a value and a sync without a page look the same to the tests.
    return runTask(repository.loadChangedChecksFromBox(lookup, address)).value_or(std::nullopt);
  }

  // Members are destroyed in reverse order, so the repository goes before the address and the
  // relay it talks to.
  RelayBoxStandIn relay;
  checks::RelayBoxAddress address;
  checks::ChecksRepository repository;
};

// Four names cover the comparison: "same" agrees in number and time, "newer" has 6 against the
// local 5, "moved" has equal numbers but 19:00 against 18:00, and "unknown" has no local check.
TEST_F(ChecksRepositoryTest, OnlyChangedChecksAreFetched) {
  auto& store = relayBoxChecks(relay);
  store.put(boxCheck("same", 5, "2024-03-05 18:00:00.000"));
  store.put(boxCheck("newer", 6));
  store.put(boxCheck("moved", 5, "2024-03-05 19:00:00.000"));
  store.put(boxCheck("unknown", std::nullopt));
  for (const char* name : {"same", "newer", "moved"}) {
    CheckPtr local = makeCheck(QString::fromLatin1(name), 5);
    // "newer" gets no time on either side, so its number alone has to mark it as changed.
    if (QLatin1String(name) != QLatin1String("newer")) {
      local->makeUntilDateTime = DateTime::tryParse(QStringLiteral("2024-03-05 18:00:00.000"));
    }
    save(local);
  }

  const auto page = sync();
  ASSERT_TRUE(page);
  // A fatal assertion, because the lines below index up to element 2. The order is that of the
  // puts with "same" left out: newer, moved, unknown.
  ASSERT_EQ(page->recentChecks.size(), 3u);
  EXPECT_EQ(page->recentChecks[1]->checkTechnicalName, QStringLiteral("moved"));
  EXPECT_EQ(page->recentChecks[2]->checkTechnicalName, QStringLiteral("unknown"));
  // The "id_" prefix is set by boxCheck and not on the local check, so it shows that the box's
  // copy came back.
  EXPECT_EQ(page->recentChecks[0]->id, QStringLiteral("id_newer"));
  // hasMore is optional, and an empty optional does not equal false, so this also demands that the
  // box answered the question.
  EXPECT_EQ(page->hasMore, false);
}

TEST_F(ChecksRepositoryTest, BatchIsCappedAndReportsMore) {
  auto& store = relayBoxChecks(relay);
  // The names run from c00 to c59. The temporary byte array lives to the end of the full
  // statement, long enough for boxCheck to copy the name out of the pointer.
  for (int i = 0; i < 60; ++i) store.put(boxCheck(QStringLiteral("c%1").arg(i, 2, 10, QChar(u'0')).toLatin1().constData(), 1));
  auto page = sync();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->recentChecks.size(), 50u);
  EXPECT_EQ(page->hasMore, true);

  // Nothing was saved locally after the first sync, so the 60 checks still count as changed. With
  // the limit at 7, 7 come and 53 stay behind.
  store.batchLimit = 7;
  page = sync();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->recentChecks.size(), 7u);
  EXPECT_EQ(page->hasMore, true);
}

// The steps share one relay and one store, and the request log keeps growing, so their order
// matters: the empty store must come first for the quiet case to see no batch request.
TEST_F(ChecksRepositoryTest, QuietBusyAndLegacyAnswers) {
  auto& store = relayBoxChecks(relay);
  auto page = sync();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->recentChecks.empty());
  EXPECT_EQ(page->hasMore, false);
  EXPECT_TRUE(relay.http().requestsTo(QStringLiteral("/localChecksBatch")).isEmpty());  // one request when quiet

  store.busy = true;
  page = sync();
  ASSERT_TRUE(page);
  // Busy is a valid answer: the page exists and carries the flag, unlike the empty result of a
  // malformed reply.
  EXPECT_TRUE(page->doNotSyncAtAll);

  store.busy = false;
  // Without the manifest the repository falls back to one plain /localChecks request. That reply
  // says nothing about further checks, so hasMore stays empty instead of false.
  store.manifestSupported = false;
  store.put(boxCheck("a", 1));
  page = sync();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->recentChecks.size(), 1u);
  EXPECT_FALSE(page->hasMore.has_value());
  EXPECT_EQ(relay.http().requestsTo(QStringLiteral("/localChecks")).size(), 1);
}

TEST_F(ChecksRepositoryTest, MalformedRepliesGiveNothing) {
  struct Case {
    const char* what;
    const char* path;
    QByteArray body;
  };
  // The manifest rows each break one demand on the first reply. The batch rows rely on "a" having
  // been asked for: a reply has to account for the requested names among its checks, its missing
  // names or its remaining names.
  const Case cases[] = {
      {"manifest without protocol version", "/localChecksManifest",
       R"({"statusCode":200,"doNotSyncAtAll":false,"checks":[],"batchLimit":5})"},
      {"manifest without batch limit", "/localChecksManifest",
       R"({"statusCode":200,"protocolVersion":1,"doNotSyncAtAll":false,"checks":[]})"},
      {"manifest naming a check twice", "/localChecksManifest",
       R"({"statusCode":200,"protocolVersion":1,"doNotSyncAtAll":false,"batchLimit":5,
           "checks":[{"checkTechnicalName":"a"},{"checkTechnicalName":"a"}]})"},
      {"manifest with a bad make-until time", "/localChecksManifest",
       R"({"statusCode":200,"protocolVersion":1,"doNotSyncAtAll":false,"batchLimit":5,
           "checks":[{"checkTechnicalName":"a","makeUntilDateTime":"soon"}]})"},
      {"batch returning a name not asked for", "/localChecksBatch",
       R"({"statusCode":200,"protocolVersion":1,"doNotSyncAtAll":false,"checks":[],
           "missingCheckTechnicalNames":["zzz"],"remainingCheckTechnicalNames":[]})"},
      {"batch leaving a name unanswered", "/localChecksBatch",
       R"({"statusCode":200,"protocolVersion":1,"doNotSyncAtAll":false,"checks":[],
           "missingCheckTechnicalNames":[],"remainingCheckTechnicalNames":[]})"},
  };
  // This check makes the real manifest list "a", which leads the batch cases on to their queued
  // reply. It is not saved locally, so it stays changed in each round.
  relayBoxChecks(relay).put(boxCheck("a", 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The queue is keyed by method and path. strcmp compares the text, where == on two char
    // pointers would compare addresses.
    relay.http().queue(QByteArray(std::strcmp(c.path, "/localChecksBatch") == 0 ? "POST" : "GET"),
                       QString::fromLatin1(c.path), HttpAnswer::json(c.body));
    EXPECT_FALSE(sync());
  }
}

// 4900 ms must leave the call waiting, and 200 more bring it to 5100, past the five seconds.
TEST_F(ChecksRepositoryTest, SilentRelayBoxTimesOutAfterFiveSeconds) {
  relay.http().queue("GET", QStringLiteral("/localChecksManifest"), HttpAnswer{.neverAnswer = true});
  // done and page are declared before the task because the coroutine writes to them by reference.
  // page starts empty, so done is what proves that the call ended.
  bool done = false;
  std::optional<checks::ChecksPage> page;
  auto body = [&]() -> QCoro::Task<void> {
    page = co_await repository.loadChangedChecksFromBox({}, address);
    done = true;
  };
  auto task = body();  // named: the coroutine reads its captures later
  // Fake time may move only once the request has arrived, or the step could pass before the call
  // is waiting.
  ASSERT_TRUE(waitUntil([&] { return relay.http().requestsTo(QStringLiteral("/localChecksManifest")).size() == 1; }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(4900);
  // A short spell of real event handling gives a premature timeout the chance to show.
  pumpEvents(std::chrono::milliseconds(30));
  EXPECT_FALSE(done);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(200);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_FALSE(page);
}

TEST_F(ChecksRepositoryTest, ActiveCheckGivesUpAfter600Ms) {
  auto& store = relayBoxChecks(relay);
  store.activeCheckByTerminal[QStringLiteral("T9")] = boxCheck("shown", 1);
  auto answer = runTask(repository.loadCurrentActiveCheckForTerminal(address, QStringLiteral("T9")));
  // The outer optional comes from runTask and the inner one from the repository. Both must hold a
  // value before the double dereference below.
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((**answer)["activeCheck"]["checkTechnicalName"], "shown");

  relay.http().queue("GET", QStringLiteral("/localCheckActiveForTerminal"), HttpAnswer{.neverAnswer = true});
  bool done = false;
  std::optional<Json> late;
  auto body = [&]() -> QCoro::Task<void> {
    late = co_await repository.loadCurrentActiveCheckForTerminal(address, QStringLiteral("T9"));
    done = true;
  };
  auto task = body();  // named: the coroutine reads its captures later
  // The successful call above is already in the log, so the silent one is the second request.
  ASSERT_TRUE(waitUntil(
      [&] { return relay.http().requestsTo(QStringLiteral("/localCheckActiveForTerminal")).size() == 2; }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // One step of 700 ms passes the 600 ms limit. The lower side of the limit is not probed here.
  clock.advanceMs(700);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_FALSE(late);
}

TEST_F(ChecksRepositoryTest, CurrentCheckMarkReachesTheRelayBox) {
  auto answer = runTask(repository.markCheckAsCurrentOnBox(QStringLiteral("C1"), address, kTerminal));
  ASSERT_TRUE(answer && *answer);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(**answer, (Json{{"success", true}}));
  // No current check is sent as an explicit null, so the box records a second mark instead of
  // receiving no request.
  runTask(repository.markCheckAsCurrentOnBox(std::nullopt, address, kTerminal));
  const auto& marks = relayBoxChecks(relay).currentMarks;
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].second, "C1");
  EXPECT_TRUE(marks[1].second.is_null());
}

}  // namespace
}  // namespace zelmora::testing
