// The floor plan's create, move and delete calls as the cloud sees them, and
// their three answers.

#include "tests/floor_plan/floor_plan_fixture.h"

#include "services/floor_plan/halls_repository.h"
#include "services/floor_plan/tables_repository.h"

namespace zelmora::testing {
namespace {

// Runs the hall and table repositories against a simulated cloud and checks both the request that
// goes out and the answer that comes back. A successful call gives the cloud's object, a refused
// one gives null, and one with no usable reply gives the string CONNECTION_ERROR. The tests read
// the sent bodies back from the recorded requests and fetch the cloud's lists again to see what
// really changed. SetUp puts the state in terminal mode before any call is made.
class FloorPlanCalls : public FloorPlanFixture {
 protected:
  void SetUp() override {
    FloorPlanFixture::SetUp();
    asTerminal();
  }
  QString host() const { return state->getCloudApiUrl(); }
  // Searches from the newest request backwards, because one path serves several methods and may
  // have been called more than once. Gives a null value if the method was not used.
  Json lastBody(const char* method, const char* path) {
    const auto sent = mobile.http().requestsTo(QString::fromLatin1(path));
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->method == method) return Json::parse(it->body.toStdString());
    return Json();
  }
  // Asks the cloud itself through the repository's HTTP client, so the result does not depend on
  // the lists held in the state. A failed request gives null, whose size is 0.
  Json cloudList(const char* path, const char* key) {
    const auto answer = runTask(state->hallsRepository().client().get(QUrl(QStringLiteral("https://") + host() + QString::fromLatin1(path))));
    return answer ? Json::parse(answer->body.toStdString())[key] : Json();
  }

  floor_plan::HallsRepository halls;
  floor_plan::TablesRepository tables;
};

TEST_F(FloorPlanCalls, HallsAreCreatedAndDeletedAtTheCloud) {
  const auto created = runTask(halls.addHall(host(), QStringLiteral(" "), std::nullopt));
  ASSERT_TRUE(created && created->is_object());
  EXPECT_EQ(lastBody("POST", "/hall").dump(), R"({"name":" ","organizationId":null})") << "the name as typed";
  const auto hall = sales::GuestHall::fromJson(*created);
  EXPECT_EQ(hall->name, " ");
  // The cloud starts with two halls, so the new one makes three and its deletion brings back two.
  EXPECT_EQ(cloudList("/hall", "halls").size(), 3u);

  const auto deleted = runTask(halls.deleteHall(host(), hall->id));
  ASSERT_TRUE(deleted && deleted->is_object());
  EXPECT_EQ(lastBody("DELETE", "/hall"), (Json{{"id", u8(hall->id)}}));
  EXPECT_EQ(cloudList("/hall", "halls").size(), 2u);
}

TEST_F(FloorPlanCalls, TablesAreCreatedMovedAndDeletedAtTheCloud) {
  const auto created = runTask(tables.addTable(host(), QStringLiteral("oak"), QStringLiteral("demo-hall-2"),
                                               QStringLiteral("10"), QString::fromLatin1(standin::demo::organizationId),
                                               QStringLiteral("square")));
  ASSERT_TRUE(created && created->is_object());
  // A table is created with PUT, while POST on the same path moves one. Halls differ: they are
  // created with POST.
  EXPECT_EQ(lastBody("PUT", "/table").dump(),
            R"({"name":"10","type":"square","color":"oak","hallId":"demo-hall-2","organizationId":"demo-org-1"})");
  // A check already open at a table of that name shows at once.
  openCheckAt("c1", "10", "Веранда");
  // The check knows its hall by name and the table by id. This list links Веранда to demo-hall-2;
  // without that link the check could not be matched to the table.
  state->setHalls({hall("demo-hall-2", "Веранда")});
  const auto table = floor_plan::TablesRepository::tableFromResponseFast(*created, state->getOpenLocalChecks(),
                                                                        state->getHalls());
  EXPECT_EQ(table->openCheckTechnicalName, "c1");

  const auto moved = runTask(tables.updateTablePosition(host(), -12.5, 40, table->id, QStringLiteral("phone")));
  ASSERT_TRUE(moved && moved->is_object());
  // The whole number 40 leaves as 40.0, since positions are sent as reals.
  EXPECT_EQ(lastBody("POST", "/table").dump(), R"({"tableId":")" + u8(table->id) + R"(","type":"phone","posX":-12.5,"posY":40.0})");
  EXPECT_EQ((*moved)["mobilePosX"], -12.5) << "a phone move changes only the phone position";
  // The creation request carried no position, so 10 is the cloud's own starting value, untouched
  // by the phone move.
  EXPECT_EQ((*moved)["posX"], 10.0);

  const auto deleted = runTask(tables.deleteTable(host(), table->id));
  ASSERT_TRUE(deleted && deleted->is_object());
  EXPECT_EQ(lastBody("DELETE", "/table"), (Json{{"id", u8(table->id)}}));
  EXPECT_EQ(cloudList("/table", "tables").size(), 5u);
}

// Positions are superseded per table and layout. Of the three tablet moves the newest must win,
// and the phone move must neither cancel them nor be cancelled.
TEST_F(FloorPlanCalls, ANewerPositionSupersedesAnOlderOneStillWaitingOrRetried) {
  const QString id = QStringLiteral("demo-table-1");
  auto positionsSent = [this] {
    QList<Json> out;
    for (const auto& r : mobile.http().requestsTo(QStringLiteral("/table")))
      if (r.method == "POST") out.push_back(Json::parse(r.body.toStdString()));
    return out;
  };
  // The first drop meets a cloud that keeps silent: its attempt would time out and be tried again.
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  // One silent answer is queued, so it meets the first move and the later ones get normal replies.
  mobile.http().queue("POST", QStringLiteral("/table"), silent);
  QCoro::Task<Json> first = tables.updateTablePosition(host(), 100, 100, id, QStringLiteral("tablet"));
  // The first request must be on its way before newer moves start; otherwise the test would not
  // cover an attempt already in progress.
  ASSERT_TRUE(waitUntil([&] { return positionsSent().size() == 1; }));
  // Two more drops of the same table in quick succession, and one on the phone layout.
  for (double x : {200.0, 300.0}) {
    // Each move is finished before the next begins, so 300 is certainly the newest.
    const auto moved = runTask(tables.updateTablePosition(host(), x, x, id, QStringLiteral("tablet")));
    ASSERT_TRUE(moved && moved->is_object()) << x;
  }
  const auto phone = runTask(tables.updateTablePosition(host(), 7, 8, id, QStringLiteral("phone")));
  ASSERT_TRUE(phone && phone->is_object());
  // The first is given up at once, and never sent again however long the clock runs.
  const auto abandoned = driveOnFakeClock(clock, std::move(first), {20, std::chrono::seconds(5)});
  ASSERT_TRUE(abandoned);
  // The superseded call still completes, with the connection error, so its caller is not left
  // waiting.
  EXPECT_EQ(*abandoned, Json("CONNECTION_ERROR"));
  settleFakeClock(clock, 80, 1000);
  // Four requests are the first move, the two to 200 and 300, and the one for the phone. A retry
  // of the first would make five.
  EXPECT_EQ(positionsSent().size(), 4);
  Json atCloud;
  for (const Json& t : cloudList("/table", "tables"))
    if (t["_id"] == u8(id)) atCloud = t;
  EXPECT_EQ(atCloud["posX"], 300.0) << "the newest position stays";
  EXPECT_EQ(atCloud["mobilePosX"], 7.0) << "a position of the other layout is its own";
}

// An empty id and one of spaces are treated alike. The null answer looks like a refusal, so the
// request count is what shows that the cloud was not asked.
TEST_F(FloorPlanCalls, ABlankHallGetsNoTableAndNothingIsSent) {
  for (const char* hallId : {"", "   "}) {
    const auto answer = runTask(tables.addTable(host(), QStringLiteral("oak"), QString::fromLatin1(hallId),
                                                QStringLiteral("1"), std::nullopt, QStringLiteral("square")));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_null()) << "'" << hallId << "'";
  }
  EXPECT_EQ(requests("/table"), 0);
}

// A 403 and a 201 whose body is just an ok flag both give null, although each body is readable
// JSON. HTML cannot be parsed and gives the connection error.
TEST_F(FloorPlanCalls, ARefusalAnswersNullAndAnUnreadableReplyTheConnectionError) {
  struct Case {
    standin::HttpAnswer answer;
    Json expected;
  };
  const Case cases[] = {
      {standin::HttpAnswer::json(R"({"message":"forbidden"})", 403), Json()},
      {standin::HttpAnswer::json(R"({"ok":true})", 201), Json()},
      {standin::HttpAnswer::text("<html>"), Json("CONNECTION_ERROR")},
  };
  for (const Case& c : cases) {
    // One answer is queued for each method and path used below, five in all for the five calls. An
    // unmatched call would reach the cloud's normal handling and change its data.
    for (const char* method : {"POST", "DELETE"}) mobile.http().queue(method, QStringLiteral("/hall"), c.answer);
    for (const char* method : {"PUT", "POST", "DELETE"}) mobile.http().queue(method, QStringLiteral("/table"), c.answer);
    const std::optional<Json> answers[] = {
        runTask(halls.addHall(host(), QStringLiteral("Зал"), std::nullopt)),
        runTask(halls.deleteHall(host(), QStringLiteral("demo-hall-1"))),
        runTask(tables.addTable(host(), QStringLiteral("oak"), QStringLiteral("demo-hall-1"), QStringLiteral("1"),
                                std::nullopt, QStringLiteral("square"))),
        runTask(tables.updateTablePosition(host(), 1, 2, QStringLiteral("demo-table-1"), QStringLiteral("tablet"))),
        runTask(tables.deleteTable(host(), QStringLiteral("demo-table-1"))),
    };
    for (const auto& answer : answers) {
      // Tells a call that gave no result at all from one that answered null, and guards the
      // dereference that follows.
      ASSERT_TRUE(answer);
      EXPECT_EQ(*answer, c.expected) << c.answer.status;
    }
  }
  EXPECT_EQ(cloudList("/table", "tables").size(), 5u) << "nothing changed at the cloud";
}

}  // namespace
}  // namespace zelmora::testing
