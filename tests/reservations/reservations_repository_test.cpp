#include "services/reservations/reservations_repository.h"

#include "services/reservations/reservation_rules.h"

#include "cloud/reservation_endpoints.h"
#include "records/check.h"
#include "records/reservation.h"
#include "state/sync_cloud_fixture.h"

#include <algorithm>
#include <functional>

using namespace zelmora;
using namespace zelmora::testing;
using zelmora::reservations::ReservationsQuery;
using zelmora::reservations::ReservationsRepository;

namespace {

using SJson = standin::CloudStandIn::Json;

class ReservationsRepositoryTest : public SyncCloudFixture {
 protected:
  void SetUp() override {
    SyncCloudFixture::SetUp();
    signInTerminal();
    auto& cloud = standin::cloudReservations(mobile);
    cloud.clear();
    for (int i = 1; i <= 3; ++i) cloud.put(row("r" + std::to_string(i), "confirmed"));
  }
  SJson row(const std::string& id, const char* status) {
    // The start is the real present moment, because the paging test asks for today's list and
    // expects these rows in it.
    const QString start = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    return SJson{{"_id", id}, {"organizationId", standin::demo::organizationId}, {"status", status},
                 {"startDateTime", start.toStdString()}, {"tableId", "t1"}, {"checkTechnicalName", nullptr}};
  }
  QString host() const { return mobile.host(); }
  std::shared_ptr<sales::Check> check(const char* name) {
    auto c = std::make_shared<sales::Check>();
    c->checkTechnicalName = QString::fromLatin1(name);
    c->checkHumanName = QStringLiteral("1");
    c->cloudPrefix = QStringLiteral("demo");
    return c;
  }
  ReservationsRepository repository;
};

}  // namespace

// Follows the cursor through three rows: r1 and r2 come first with cursor 2, then r3 comes without
// a cursor, which ends the list.
TEST_F(ReservationsRepositoryTest, PagesTodaysListByCursor) {
  auto first = runTask(repository.loadReservationsByToken(host(), false, std::nullopt,
                                                          QString::fromLatin1(standin::demo::organizationId),
                                                          QStringLiteral("today")));
  // The outer optional says that the task ended, the inner one that the reply could be used. Both
  // are checked before the page is read, here and in the tests below.
  ASSERT_TRUE(first && *first);
  ASSERT_EQ((*first)->reservations.size(), 2u);
  EXPECT_EQ((*first)->reservations[0]->id, "r1") << "the record's id is the reply's _id";
  ASSERT_TRUE((*first)->nextCursor);
  auto second = runTask(repository.loadReservationsByToken(host(), false, (*first)->nextCursor,
                                                           QString::fromLatin1(standin::demo::organizationId),
                                                           QStringLiteral("today")));
  ASSERT_TRUE(second && *second);
  ASSERT_EQ((*second)->reservations.size(), 1u);
  EXPECT_EQ((*second)->reservations[0]->id, "r3");
  EXPECT_FALSE((*second)->nextCursor);
  const auto asked = mobile.http().requestsTo(QStringLiteral("/reservation"));
  ASSERT_EQ(asked.size(), 2);
  // The targetCloudPrefix parameter is taken out so that the comparison covers only the rest of
  // the query. The comparison is by text, so the order of the parameters counts too.
  auto ownQuery = [](const standin::HttpRequest& r) {
    QUrlQuery q = r.query;
    q.removeAllQueryItems(QStringLiteral("targetCloudPrefix"));
    return q.toString().toStdString();
  };
  EXPECT_EQ(ownQuery(asked[0]), "archived=false&period=today&organizationId=demo-org-1");
  EXPECT_EQ(ownQuery(asked[1]), "archived=false&period=today&organizationId=demo-org-1&cursor=2");
  EXPECT_EQ(asked[0].header("Authorization"), QByteArray("Bearer ") + standin::demo::terminalToken);
}

TEST_F(ReservationsRepositoryTest, ListQueryNamesOnlyWhatIsGiven) {
  ReservationsQuery q;
  // A search of blanks counts as no search, so its key is missing from the query.
  q.search = QStringLiteral("   ");
  EXPECT_EQ(ReservationsRepository::listQuery(true, std::nullopt, std::nullopt, QStringLiteral("future"), q)
                .toStdString(),
            "archived=true&period=future");
  q.timeline = true;
  q.hallId = QStringLiteral("h1");
  // The spaces around the name are trimmed before encoding. Its four Cyrillic letters take two
  // UTF-8 bytes each, which gives the eight escapes expected below, starting with %D0%9F for the
  // first letter.
  q.search = QStringLiteral(" Пётр ");
  q.startDate = QStringLiteral("2024-03-01");
  q.endDate = QStringLiteral("2024-03-08");
  EXPECT_EQ(ReservationsRepository::listQuery(false, QStringLiteral("c9"), QStringLiteral("o1"),
                                              QStringLiteral("range"), q)
                .toStdString(),
            "archived=false&period=range&timeline=true&organizationId=o1&hallId=h1&search=%D0%9F%D1%91%D1%82%D1%80"
            "&startDate=2024-03-01&endDate=2024-03-08&cursor=c9");
}

// A reply may arrive with HTTP 200 and still give no page: the body's own statusCode, the list and
// the rows all have to be right. One row without an organization is enough to lose the page.
TEST_F(ReservationsRepositoryTest, AnswersOfTheListThatGiveNothing) {
  struct Case {
    standin::HttpAnswer answer;
    const char* what;
  };
  const Case cases[] = {
      {standin::jsonAnswer(SJson{{"statusCode", 500}, {"reservations", SJson::array()}}), "statusCode other than 200"},
      {standin::jsonAnswer(SJson{{"statusCode", 200}}), "no list"},
      {standin::jsonAnswer(SJson{{"statusCode", 403}}, 403), "a refusal"},
      {standin::HttpAnswer{200, {}, QByteArray("not json")}, "not JSON"},
      {standin::jsonAnswer(SJson{{"statusCode", 200}, {"reservations", SJson::array({SJson{{"_id", "x"}}})}}),
       "a row without organization"},
  };
  for (const Case& c : cases) {
    mobile.http().queue("GET", QStringLiteral("/reservation"), c.answer);
    auto page = runTask(repository.loadReservationsByToken(host(), false, std::nullopt, std::nullopt,
                                                           QStringLiteral("today")));
    // The task must end in all these cases; only the inner optional is empty, so a bad reply is
    // neither a hang nor an exception.
    ASSERT_TRUE(page) << c.what;
    EXPECT_FALSE(*page) << c.what;
  }
}

TEST_F(ReservationsRepositoryTest, SeatsAndPassesRefusalsOn) {
  // The arguments after the host are the check, the check's technical name, the reservation, the
  // staff member and the table, as the request bodies read below show.
  auto seated = runTask(repository.seatReservation(host(), check("demo_chk_1"), std::nullopt, QStringLiteral("r1"),
                                                   std::nullopt, std::nullopt));
  ASSERT_TRUE(seated && *seated);
  ASSERT_TRUE((*seated)->check);
  EXPECT_EQ((*seated)->check->checkTechnicalName, "demo_chk_1");
  const auto sent = parseJson(mobile.http().requestsTo(QStringLiteral("/reservationSeat")).last().body);
  std::vector<std::string> keys;
  // Collected in the order of the body, so the comparison fixes the order as well as the set of
  // keys. Sorted keys would put "check" first.
  for (const auto& item : sent.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"reservationId", "check"})) << "nothing that was not given";

  struct Case {
    standin::HttpAnswer answer;
    std::optional<QString> error;
    std::optional<int> status;
    // True when the repository gives no answer at all. The caller then sees neither an error text
    // nor a status, as with 409 below.
    bool none;
    const char* what;
  };
  // Seating turns 403 and 404 into refusals, using the cloud's message or, without one, a fixed
  // text. The other replies give none, even the 201 that carries a check.
  const Case cases[] = {
      {standin::jsonAnswer(SJson{{"statusCode", 403}, {"message", "Нет доступа к заведению."}}, 403),
       QStringLiteral("Нет доступа к заведению."), 403, false, "a refusal with its message"},
      {standin::jsonAnswer(SJson{{"statusCode", 404}}, 404), QStringLiteral("Не удалось посадить гостей."), 404, false,
       "a refusal without one"},
      {standin::jsonAnswer(SJson{{"statusCode", 409}}, 409), std::nullopt, std::nullopt, true, "another status"},
      {standin::jsonAnswer(SJson{{"statusCode", 201}, {"check", check("x")->toJson()}}), std::nullopt, std::nullopt,
       true, "statusCode other than 200"},
      {standin::jsonAnswer(SJson{{"statusCode", 200}}), std::nullopt, std::nullopt, true, "no check"},
  };
  for (const Case& c : cases) {
    mobile.http().queue("POST", QStringLiteral("/reservationSeat"), c.answer);
    // This time the check is null and the other values are given, the reverse of the first call.
    auto answer = runTask(repository.seatReservation(host(), nullptr, QStringLiteral("chk"), QStringLiteral("r2"),
                                                     QStringLiteral("s1"), QStringLiteral("t1")));
    ASSERT_TRUE(answer) << c.what;
    if (c.none) {
      EXPECT_FALSE(*answer) << c.what;
      // With none there is no answer to look into, so the checks on its fields have to be skipped.
      continue;
    }
    ASSERT_TRUE(*answer) << c.what;
    EXPECT_FALSE((*answer)->check) << c.what;
    EXPECT_EQ((*answer)->error, c.error) << c.what;
    EXPECT_EQ((*answer)->statusCode, c.status) << c.what;
  }
  const auto last = parseJson(mobile.http().requestsTo(QStringLiteral("/reservationSeat")).last().body);
  // A null check is still sent, as a JSON null, whereas the optional values missing from the first
  // call had no key at all.
  EXPECT_TRUE(last["check"].is_null());
  EXPECT_EQ(last["tableId"], "t1");
  EXPECT_EQ(last["checkTechnicalName"], "chk");
  EXPECT_EQ(last["staffId"], "s1");
}

TEST_F(ReservationsRepositoryTest, SavesAPreorderFromAny200ThatHoldsTheReservation) {
  const Json preorder = Json{{"tableMode", true}, {"servings", Json::array()}};
  auto saved = runTask(repository.updateReservationPreorder(host(), preorder, QStringLiteral("r1")));
  ASSERT_TRUE(saved && *saved);
  ASSERT_TRUE((*saved)->reservation);
  EXPECT_EQ((*saved)->reservation->id, "r1");
  EXPECT_EQ((*(*saved)->reservation->preorder)["tableMode"], true);

  // The reply has a reservation but no statusCode of its own. HTTP 200 is enough here, so a
  // missing statusCode must not be read as a failure.
  auto reply = row("r1", "confirmed");
  mobile.http().queue("PUT", QStringLiteral("/reservationPreorder"), standin::jsonAnswer(SJson{{"reservation", reply}}));
  saved = runTask(repository.updateReservationPreorder(host(), preorder, QStringLiteral("r1")));
  ASSERT_TRUE(saved && *saved) << "no statusCode in the reply";

  mobile.http().queue("PUT", QStringLiteral("/reservationPreorder"), standin::jsonAnswer(SJson{{"statusCode", 400}}, 400));
  saved = runTask(repository.updateReservationPreorder(host(), preorder, QStringLiteral("r1")));
  ASSERT_TRUE(saved && *saved);
  // The 400 brought no message, so the text is the repository's own.
  EXPECT_EQ((*saved)->error, "Не удалось сохранить предзаказ.");
  EXPECT_EQ((*saved)->statusCode, 400);
}

namespace {

// What one call answered, in the Part's terms: none, a refusal, or success.
struct CallResult {
  // The default stands for none, so an empty CallResult{} in the tables below expects no answer.
  // Success is none = false with both other fields empty.
  bool none = true;
  std::optional<QString> error;
  std::optional<int> statusCode;
};

// Reduces the answers of different calls to one comparable form. A task that did not end and a
// reply that gave nothing both come out as none, so the tables below do not tell them apart.
template <class A>
CallResult resultOf(const std::optional<std::optional<A>>& answer) {
  CallResult r;
  if (!answer || !*answer) return r;
  r.none = false;
  r.error = (*answer)->error;
  r.statusCode = (*answer)->statusCode;
  return r;
}

}  // namespace

// Sends the same set of replies through creating, updating and reading one reservation, since the
// three differ in which statuses count as a refusal and in their fixed texts. The request bodies
// are compared at the end.
TEST_F(ReservationsRepositoryTest, SavingAndReadingOneReservationWithTheirRefusals) {
  auto reservation = sales::Reservation::fromJson(
      parseJson(std::string_view(R"({"_id":"r1","organizationId":"o1","startDateTime":"2024-03-05T18:00:00.000Z",
        "reservationTechnicalName":"rt1","guestName":"Пётр","guestCount":3,"tableId":"t1","preorder":{"tableMode":true},
        "cloudPrefix":"demo"})")),
      QStringLiteral("r1"));
  const SJson okReply{{"statusCode", 200}, {"reservation", row("r1", "confirmed")}};
  struct Call {
    const char* method;
    const char* path;
    std::function<CallResult()> run;
    // The HTTP statuses that this call reports as a refusal; a status that is not listed gives
    // none. For example, 404 is a refusal when updating but none when creating.
    std::vector<int> refusals;
    const char* ownText;
  };
  const Call calls[] = {
      {"POST", "/reservation", [&] { return resultOf(runTask(repository.createReservation(host(), reservation))); },
       {400, 403}, "Не удалось создать бронирование."},
      {"PUT", "/reservation", [&] { return resultOf(runTask(repository.updateReservation(host(), reservation))); },
       {400, 403, 404}, "Не удалось сохранить бронирование."},
      {"GET", "/reservationById",
       [&] { return resultOf(runTask(repository.loadReservationById(host(), QStringLiteral("r1")))); }, {400, 403},
       "Бронирование недоступно."},
  };
  for (const Call& c : calls) {
    const QString path = QString::fromLatin1(c.path);
    struct Answer {
      standin::HttpAnswer answer;
      CallResult expected;
      const char* what;
    };
    // These five replies have the same outcome for all three calls, so they do not depend on the
    // refusals list.
    std::vector<Answer> answers = {
        {standin::jsonAnswer(okReply), {false, std::nullopt, std::nullopt}, "success"},
        {standin::jsonAnswer(SJson{{"statusCode", 201}, {"reservation", row("r1", "confirmed")}}), {}, "statusCode not 200"},
        {standin::jsonAnswer(SJson{{"statusCode", 200}}), {}, "no reservation"},
        {standin::HttpAnswer{200, {}, QByteArray("<html>")}, {}, "not JSON"},
        {standin::jsonAnswer(SJson{{"statusCode", 409}}, 409), {}, "a status not named"},
    };
    for (int status : {400, 403, 404}) {
      if (path == u"/reservationById" && status == 404) continue;  // below
      const bool refused = std::find(c.refusals.begin(), c.refusals.end(), status) != c.refusals.end();
      // Each status comes twice, with and without a message. For the PUT, 404 with a message gives
      // that message and without one gives ownText; for the POST, both give none.
      answers.push_back({standin::jsonAnswer(SJson{{"statusCode", status}, {"message", "Сообщение облака."}}, status),
                         refused ? CallResult{false, QStringLiteral("Сообщение облака."), status} : CallResult{},
                         "a refusal with its message"});
      answers.push_back({standin::jsonAnswer(SJson{{"statusCode", status}}, status),
                         refused ? CallResult{false, QString::fromUtf8(c.ownText), status} : CallResult{},
                         "a refusal without one"});
    }
    if (path == u"/reservationById") {
      // A 404 keeps the fixed text, whatever the cloud says.
      answers.push_back({standin::jsonAnswer(SJson{{"statusCode", 404}, {"message", "Чужое."}}, 404),
                         CallResult{false, QStringLiteral("Бронирование не найдено или недоступно."), 404}, "404"});
    }
    for (const Answer& a : answers) {
      // Queue one answer, then make one call: the pairing keeps an answer from being left over for
      // the next case.
      mobile.http().queue(c.method, path, a.answer);
      const CallResult got = c.run();
      EXPECT_EQ(got.none, a.expected.none) << c.method << ' ' << c.path << ": " << a.what;
      EXPECT_EQ(got.error, a.expected.error) << c.method << ' ' << c.path << ": " << a.what;
      EXPECT_EQ(got.statusCode, a.expected.statusCode) << c.method << ' ' << c.path << ": " << a.what;
    }
  }
  auto keysOf = [](const Json& j) {
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    return keys;
  };
  QList<standin::HttpRequest> posts, puts;
  // Creating and updating share one path and differ by method. This test never asks for the list
  // there, so what is not a POST is a PUT.
  for (const auto& r : mobile.http().requestsTo(QStringLiteral("/reservation"))) (r.method == "POST" ? posts : puts).push_back(r);
  ASSERT_FALSE(posts.isEmpty());
  ASSERT_FALSE(puts.isEmpty());
  const Json created = parseJson(posts.last().body);
  // The whole set of keys is sent in this order, even for values the reservation lacks: type,
  // endDateTime, guestPhone and comments were not in the parsed text.
  EXPECT_EQ(keysOf(created["reservation"]),
            (std::vector<std::string>{"reservationTechnicalName", "organizationId", "type", "startDateTime", "endDateTime",
                                      "guestName", "guestPhone", "guestCount", "tableId", "comments", "preorder"}));
  EXPECT_EQ(created["reservation"]["startDateTime"], "2024-03-05T18:00:00.000Z");
  EXPECT_TRUE(created["reservation"]["endDateTime"].is_null());
  const Json edited = parseJson(puts.last().body);
  EXPECT_EQ(edited["reservationId"], "r1");
  // The reservation has a preorder, but an update leaves it out; updateReservationPreorder is the
  // call that sends one.
  EXPECT_FALSE(edited["reservation"].contains("preorder"));
  // Only the end of the query is compared, because other parameters come before the reservation's
  // id.
  EXPECT_TRUE(mobile.http().requestsTo(QStringLiteral("/reservationById")).last().query.toString().endsWith(
      u"&reservationId=r1"));
}

TEST_F(ReservationsRepositoryTest, StatusHistoryAndTerminalOnlyCalls) {
  // The extra field shows that the reply's JSON is handed on whole instead of being read into a
  // record.
  mobile.http().queue("PUT", QStringLiteral("/reservationStatus"),
                      standin::jsonAnswer(SJson{{"statusCode", 200}, {"anything", 5}}));
  auto changed = runTask(repository.changeReservationStatus(host(), QStringLiteral("r1"), QStringLiteral("seated")));
  ASSERT_TRUE(changed && *changed);
  EXPECT_EQ(jsonText(**changed), R"({"statusCode":200,"anything":5})") << "the reply unchanged";
  EXPECT_EQ(jsonText(parseJson(mobile.http().requestsTo(QStringLiteral("/reservationStatus")).last().body)),
            R"({"reservationId":"r1","status":"seated"})");
  mobile.http().queue("PUT", QStringLiteral("/reservationStatus"), standin::jsonAnswer(SJson{{"statusCode", 404}}, 404));
  changed = runTask(repository.changeReservationStatus(host(), QStringLiteral("r1"), QStringLiteral("seated")));
  ASSERT_TRUE(changed && *changed);
  // For a refusal the repository builds JSON itself, with the fixed text under "error". A caller
  // therefore has to look for that key before it takes the answer for a success.
  EXPECT_EQ(jsonText(**changed), R"({"error":"Не удалось изменить статус бронирования.","statusCode":404})");
  // HTTP 200 with a statusCode of 500 in the body gives none, not a refusal.
  mobile.http().queue("PUT", QStringLiteral("/reservationStatus"), standin::jsonAnswer(SJson{{"statusCode", 500}}));
  changed = runTask(repository.changeReservationStatus(host(), QStringLiteral("r1"), QStringLiteral("seated")));
  ASSERT_TRUE(changed);
  EXPECT_FALSE(*changed);

  const SJson operation{{"type", "status"}, {"before", {{"status", "confirmed"}}}, {"after", {{"status", "seated"}}}};
  // The history reply has no statusCode either. The caller gets the list of operations itself,
  // without the object around it.
  mobile.http().queue("GET", QStringLiteral("/reservationHistory"),
                      standin::jsonAnswer(SJson{{"reservationOperations", SJson::array({operation})}}));
  auto history = runTask(repository.fetchReservationHistory(host(), QStringLiteral("r1")));
  ASSERT_TRUE(history && *history);
  EXPECT_EQ((**history)[0]["type"], "status");
  EXPECT_TRUE(mobile.http().requestsTo(QStringLiteral("/reservationHistory")).last().query.toString().endsWith(
      u"&reservationId=r1&includeRelated=true"));
  mobile.http().queue("GET", QStringLiteral("/reservationHistory"), standin::jsonAnswer(SJson{{"statusCode", 200}}));
  history = runTask(repository.fetchReservationHistory(host(), QStringLiteral("r1")));
  ASSERT_TRUE(history && *history);
  // A 200 without operations gives an answer that holds a JSON null, while the 403 below gives no
  // answer. Code that reads a history has to handle both.
  EXPECT_TRUE((**history).is_null()) << "a reply without operations";
  mobile.http().queue("GET", QStringLiteral("/reservationHistory"), standin::jsonAnswer(SJson{{"statusCode", 403}}, 403));
  history = runTask(repository.fetchReservationHistory(host(), QStringLiteral("r1")));
  ASSERT_TRUE(history);
  EXPECT_FALSE(*history);

  // Counted before the calls for printing and prepayment, which must answer by themselves without
  // reaching the cloud.
  const auto before = mobile.http().requests().size();
  const auto printing = runTask(repository.recordReservationPrinting(host(), QStringLiteral("r1"), QStringLiteral("bill")));
  ASSERT_TRUE(printing);
  EXPECT_EQ(jsonText(*printing), R"({"statusCode":403,"error":"Печать доступна только на терминале."})");
  const auto r1 = QStringLiteral("r1"), p1 = QStringLiteral("p1");
  // All three prepayment calls run while this array is being filled, so the request count checked
  // at the end covers them.
  const std::optional<Json> answers[] = {
      runTask(repository.createPrepaymentAttempt(host(), 100, QStringLiteral("bu1"), Json{{"cash", 100}}, p1, r1)),
      runTask(repository.updatePrepaymentAttempt(host(), QStringLiteral("start_payment"), p1, QStringLiteral("q"), r1)),
      runTask(repository.printPrepaymentReceipt(host(), p1, r1))};
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer);
    EXPECT_EQ(jsonText(*answer), R"({"statusCode":403,"error":"Предоплата доступна только на терминале."})");
  }
  EXPECT_EQ(mobile.http().requests().size(), before) << "nothing sent";
}

// Silence outlasts the whole-call bound while the client is still retrying.
TEST_F(ReservationsRepositoryTest, SilenceAnswersNoneAfterTheWholeCallBound) {
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  // Set for the path with on() instead of queued for one request, so the retries meet the same
  // silence as the first try.
  mobile.http().on("GET", QStringLiteral("/reservationById"), silent);
  const qint64 startMs = clock.nowUtc().millisecondsSinceEpoch();
  const auto answer = driveOnFakeClock(clock, repository.loadReservationById(host(), QStringLiteral("r1")),
                                       {.stepMs = 50, .deadline = std::chrono::seconds(30)});
  ASSERT_TRUE(answer) << "the call came back";
  EXPECT_FALSE(*answer);
  // The time is taken from the fake clock, which moves in steps of 50 ms. The call may therefore
  // end a little after timeoutMs, and the check allows two seconds more.
  const qint64 elapsedMs = clock.nowUtc().millisecondsSinceEpoch() - startMs;
  EXPECT_GE(elapsedMs, ReservationsRepository::timeoutMs);
  EXPECT_LT(elapsedMs, ReservationsRepository::timeoutMs + 2000);
  EXPECT_GE(mobile.http().requestsTo(QStringLiteral("/reservationById")).size(), 2) << "a retry was under way";
}

namespace {
// Has no SetUp of its own that clears the cloud, so the demo venue's reservations are still there
// to be listed.
class DemoReservations : public SyncCloudFixture {};
}  // namespace

// The demo venue's reservations are today's by the real clock, in Moscow.
TEST_F(DemoReservations, TheDueOneAndTheOrderAreDueNow) {
  signInTerminal();
  ReservationsRepository repository;
  std::vector<std::shared_ptr<sales::Reservation>> all;
  std::optional<QString> cursor;
  // The first request has no cursor, and the loop ends with the page that brings none. A page that
  // cannot be used stops the test at the assertion, before its cursor is read.
  do {
    auto page = runTask(repository.loadReservationsByToken(mobile.host(), false, cursor,
                                                           QString::fromLatin1(standin::demo::organizationId),
                                                           QStringLiteral("today")));
    ASSERT_TRUE(page && *page);
    all.insert(all.end(), (*page)->reservations.begin(), (*page)->reservations.end());
    cursor = (*page)->nextCursor;
  } while (cursor);
  // Taken from the system clock, not from the fixture's fake one, because the demo rows are placed
  // around the real present.
  const DateTime realNow = DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true);
  // Gives null for an id that is not in the list. The assertion in the loop below stops the test
  // in that case, so the last two checks can follow the pointer.
  auto find = [&](const char* id) -> std::shared_ptr<sales::Reservation> {
    for (const auto& r : all)
      if (r->id == QString::fromLatin1(id)) return r;
    return nullptr;
  };
  for (const char* id : {"demo-res-due", "demo-res-order"}) {
    const auto r = find(id);
    ASSERT_TRUE(r) << id;
    EXPECT_TRUE(reservations::reservationIsDue(*r, realNow, QStringLiteral("Europe/Moscow"))) << id;
  }
  EXPECT_EQ(find("demo-res-due")->tableName, "1");
  EXPECT_TRUE(find("demo-res-order")->isOrder());
}
