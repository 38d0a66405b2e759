// The cloud reservation client against the cloud stand-in's reservation book:
// what each call sends, what the book answers, and each way it can fail.

#include "services/reservations/reservations_repository.h"

#include "cloud/reservation_endpoints.h"
#include "records/check.h"
#include "records/reservation.h"
#include "state/sync_cloud_fixture.h"
#include "support/fake_clock_drive.h"

#include <QTimeZone>

#include <functional>

using namespace zelmora;
using namespace zelmora::testing;
using zelmora::reservations::ReservationsQuery;
using zelmora::reservations::ReservationsRepository;
using Failure = zelmora::standin::ReservationBook::Failure;

namespace {

using SJson = standin::CloudStandIn::Json;
// The expected texts below spell this id out as demo-org-1.
const char* const kOrg = standin::demo::organizationId;

class ReservationBookTest : public SyncCloudFixture {
 protected:
  void SetUp() override {
    SyncCloudFixture::SetUp();
    signInTerminal();
    // 12:00 in Moscow on 5 March 2024.
    clock.setNowUs(DateTime::utc(2024, 3, 5, 9, 0).microsecondsSinceEpoch());
    book().clear();
    // More than any test here puts in, so a list fits on one page until a test lowers the size.
    book().pageSize = 50;
    book().timezones[kOrg] = "Europe/Moscow";
    // Read at every call, so the book's time follows the fake clock whenever a test moves it.
    book().now = [this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUtc().millisecondsSinceEpoch(), QTimeZone::utc()); };
  }
  void TearDown() override {
    // The function set in SetUp captures this fixture, so it is taken out before the fixture goes.
    book().now = nullptr;
    SyncCloudFixture::TearDown();
  }
  standin::ReservationBook& book() { return standin::cloudReservations(mobile); }
  QString host() const { return mobile.host(); }

  // A row starting at `start` (UTC, ISO text) of `minutes` (none: no end).
  static SJson row(const char* id, const char* start, std::optional<int> minutes, const char* status = "confirmed",
                   const char* hall = "h1", const char* org = kOrg) {
    // The Z in the text makes this a UTC time, and the end is counted from it: 20:30 with 90
    // minutes ends at 22:00 UTC.
    const QDateTime s = QDateTime::fromString(QString::fromLatin1(start), Qt::ISODate);
    // Without a hall the row becomes an order and has neither table nor hall.
    return SJson{{"_id", id},
                 {"type", hall ? "reservation" : "order"},
                 {"reservationNumber", std::string("N") + id},
                 {"organizationId", org},
                 {"startDateTime", s.toString(Qt::ISODateWithMs).toStdString()},
                 {"endDateTime", minutes ? SJson(s.addSecs(*minutes * 60).toString(Qt::ISODateWithMs).toStdString())
                                         : SJson(nullptr)},
                 {"guestName", "Гость"},
                 {"guestPhone", "+79990000000"},
                 {"status", status},
                 {"tableName", hall ? "1" : SJson(nullptr)},
                 {"hallId", hall ? SJson(hall) : SJson(nullptr)},
                 {"checkTechnicalName", nullptr}};
  }

  // Keeps the order of the page, so comparing the result checks the sorting as well as the
  // selection. Each row must have an id.
  std::vector<std::string> ids(const reservations::ReservationsPage& page) {
    std::vector<std::string> out;
    for (const auto& r : page.reservations) out.push_back(r->id->toStdString());
    return out;
  }
  // The query as the client sent it, without the prefix the HTTP client lays first.
  std::string lastListQuery() {
    // Takes the latest request to this path, so it must be called before the next one is sent.
    // Full encoding shows the escapes as they travel, a plus sign as %2B for example.
    QUrlQuery q = mobile.http().requestsTo(QStringLiteral("/reservation")).last().query;
    q.removeAllQueryItems(QStringLiteral("targetCloudPrefix"));
    return q.toString(QUrl::FullyEncoded).toStdString();
  }

  ReservationsRepository repository;
};

}  // namespace

// Moscow is UTC+3: the venue's 5 March runs from 4 March 21:00 to 5 March 21:00 UTC.
TEST_F(ReservationBookTest, TheListFollowsTheVenuesDaysAndTheFilters) {
  SJson phone = row("a", "2024-03-05T07:00:00Z", 120);  // 10:00 Moscow
  phone["guestName"] = "Пётр";
  phone["guestPhone"] = "+7 (999) 123-45-67";
  // The rows go in out of time order, with starts at 07:00, 20:30 and 10:00 UTC, so the expected
  // a, order, late can come only from sorting by start. Each remaining row tests an edge: the day
  // boundary, a later day, the archive or another organization.
  for (const SJson& r : {
           phone,
           row("late", "2024-03-05T20:30:00Z", 90, "confirmed", "h2"),         // 23:30–01:00
           row("order", "2024-03-05T10:00:00Z", std::nullopt, "confirmed", nullptr),
           row("midnight", "2024-03-05T21:00:00Z", std::nullopt),              // tomorrow's day start exactly
           row("future", "2024-03-08T09:00:00Z", 60),
           row("done", "2024-03-04T09:00:00Z", 60, "completed"),
           row("cancelled", "2024-03-05T12:00:00Z", 60, "cancelled"),
           row("theirs", "2024-03-05T08:00:00Z", 60, "confirmed", "h9", "org-other"),
       })
    book().put(r);

  struct Case {
    const char* period;
    bool archived = false;
    ReservationsQuery query = {};
    // Without an organization the list covers all of them, as the last case shows.
    std::optional<QString> organization = QString::fromLatin1(kOrg);
    std::vector<std::string> expected;
  };
  // In timeline mode a row belongs to every day it overlaps and not just the day it starts. The
  // late row runs from 23:30 to 01:00 in Moscow, so it appears under tomorrow too.
  ReservationsQuery timeline;
  timeline.timeline = true;
  ReservationsQuery hall;
  hall.hallId = QStringLiteral("h1");
  ReservationsQuery digits;
  // The outer and inner spaces do not count, and the phone is compared by its digits: 12345 is
  // found in 79991234567.
  digits.search = QStringLiteral(" 123 45 ");
  ReservationsQuery name;
  // The name is matched in part and without regard to case, Cyrillic letters included.
  name.search = QStringLiteral("пЁт");
  ReservationsQuery nothing;
  nothing.search = QStringLiteral("zzz");
  ReservationsQuery range;
  // Both ends of the range are included: the cancelled row of 5 March is found with 5 March as the
  // end date.
  range.startDate = QStringLiteral("2024-03-04");
  range.endDate = QStringLiteral("2024-03-05");
  // The archive holds the completed and cancelled rows and runs from latest to earliest, while the
  // current list runs from earliest to latest. The hall filter drops the late row of h2 but keeps
  // the order, which has no hall at all.
  const Case cases[] = {
      {"today", false, {}, QString::fromLatin1(kOrg), {"a", "order", "late"}},
      {"tomorrow", false, {}, QString::fromLatin1(kOrg), {"midnight"}},
      {"tomorrow", false, timeline, QString::fromLatin1(kOrg), {"late", "midnight"}},
      {"future", false, {}, QString::fromLatin1(kOrg), {"future"}},
      {"yesterday", true, {}, QString::fromLatin1(kOrg), {"done"}},
      {"range", true, range, QString::fromLatin1(kOrg), {"cancelled", "done"}},
      {"range", false, range, QString::fromLatin1(kOrg), {"a", "order", "late"}},
      {"today", false, hall, QString::fromLatin1(kOrg), {"a", "order"}},
      {"today", false, digits, QString::fromLatin1(kOrg), {"a"}},
      {"today", false, name, QString::fromLatin1(kOrg), {"a"}},
      {"today", false, nothing, QString::fromLatin1(kOrg), {}},
      {"today", false, {}, QStringLiteral("org-other"), {"theirs"}},
      {"today", false, {}, std::nullopt, {"a", "theirs", "order", "late"}},
  };
  for (const Case& c : cases) {
    auto page = runTask(repository.loadReservationsByToken(host(), c.archived, std::nullopt, c.organization,
                                                           QString::fromLatin1(c.period), c.query));
    // The outer optional tells whether the task finished, the inner one whether the client got a
    // usable answer. The same pair is checked after the other calls.
    ASSERT_TRUE(page && *page) << c.period << " " << lastListQuery();
    EXPECT_EQ(ids(**page), c.expected) << lastListQuery();
    EXPECT_EQ((*page)->periodCounts.is_null(), c.archived) << "the archive has no counts: " << lastListQuery();
  }

  auto today = runTask(repository.loadReservationsByToken(host(), false, std::nullopt, QString::fromLatin1(kOrg),
                                                          QStringLiteral("today")));
  ASSERT_TRUE(today && *today);
  // Today counts a, order and late, tomorrow the midnight row, and future the one on 8 March.
  // Tomorrow is not counted again under future.
  EXPECT_EQ(jsonText((*today)->periodCounts), R"({"today":3,"tomorrow":1,"future":1})");
  // The end date is the first day outside the period, so a single day shows as 5 to 6 March.
  EXPECT_EQ(jsonText((*today)->dateRanges), R"({"demo-org-1":{"startDate":"2024-03-05","endDate":"2024-03-06"}})");
  auto overlapping = runTask(repository.loadReservationsByToken(host(), false, std::nullopt, QString::fromLatin1(kOrg),
                                                                QStringLiteral("future"), timeline));
  ASSERT_TRUE(overlapping && *overlapping);
  // The late row overlaps tomorrow as well, which raises that count from 1 to 2 while today keeps
  // its 3.
  EXPECT_EQ(jsonText((*overlapping)->periodCounts), R"({"today":3,"tomorrow":2,"future":1})")
      << "counts in the request's mode, whatever its period";
  // Future starts on the day after tomorrow, 7 March, and has no end.
  EXPECT_EQ(jsonText((*overlapping)->dateRanges), R"({"demo-org-1":{"startDate":"2024-03-07","endDate":null}})");

  // Pages of the size the test sets, by the cursor the book names.
  book().pageSize = 2;
  std::vector<std::string> all;
  std::optional<QString> cursor;
  int pages = 0;
  // The first round goes without a cursor and each later one passes on what the last page named.
  // The bound of 10 ends the loop if the cursor were to keep coming.
  do {
    auto page = runTask(repository.loadReservationsByToken(host(), false, cursor, std::nullopt, QStringLiteral("today")));
    ASSERT_TRUE(page && *page);
    const auto got = ids(**page);
    all.insert(all.end(), got.begin(), got.end());
    cursor = (*page)->nextCursor;
    ++pages;
  } while (cursor && pages < 10);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(all, (std::vector<std::string>{"a", "theirs", "order", "late"}));
}

TEST_F(ReservationBookTest, TheListQueryGoesInItsOrderWithItsOmissions) {
  struct Case {
    bool archived;
    std::optional<QString> cursor;
    std::optional<QString> organization;
    const char* period;
    ReservationsQuery query;
    const char* expected;
  };
  ReservationsQuery all;
  all.timeline = true;
  all.hallId = QStringLiteral("h1");
  // The client trims the outer spaces and keeps the inner one. The plus has to travel as %2B,
  // because a plus in a query is commonly read as a space.
  all.search = QStringLiteral("  +7 999 ");
  all.startDate = QStringLiteral("2024-03-01");
  all.endDate = QStringLiteral("2024-03-08");
  ReservationsQuery blanks;
  // A search of nothing but spaces is left out of the query, just like one that was not set.
  blanks.search = QStringLiteral("   ");
  // Archived and period are sent in all three cases. Timeline, organization, hall, search, dates
  // and cursor appear only when set, and then in the order of the last case.
  const Case cases[] = {
      {false, std::nullopt, std::nullopt, "today", {}, "archived=false&period=today"},
      {true, std::nullopt, std::nullopt, "yesterday", blanks, "archived=true&period=yesterday"},
      {false, QStringLiteral("2"), QString::fromLatin1(kOrg), "range", all,
       "archived=false&period=range&timeline=true&organizationId=demo-org-1&hallId=h1&search=%2B7%20999"
       "&startDate=2024-03-01&endDate=2024-03-08&cursor=2"},
  };
  for (const Case& c : cases) {
    auto page = runTask(repository.loadReservationsByToken(host(), c.archived, c.cursor, c.organization,
                                                           QString::fromLatin1(c.period), c.query));
    ASSERT_TRUE(page && *page) << c.expected;
    EXPECT_EQ(lastListQuery(), c.expected);
  }
}

TEST_F(ReservationBookTest, EveryCallChangesTheBookAndTheHistoryTellsHow) {
  // The reservation has no id yet; the book gives it one. Its technical name tn-1 is what lets the
  // book recognize it when it is sent twice.
  auto given = sales::Reservation::fromJson(
      parseJson(std::string_view(R"({"organizationId":"demo-org-1","startDateTime":"2024-03-05T15:00:00.000Z",
        "endDateTime":"2024-03-05T17:00:00.000Z","reservationTechnicalName":"tn-1","guestName":"Пётр","guestCount":3,
        "tableId":"t1","preorder":{"tableMode":true}})")),
      std::nullopt);
  auto created = runTask(repository.createReservation(host(), given));
  // The same reservation again, as after a lost answer. The book returns the first one and holds a
  // single record, so repeating a creation does not book the table twice.
  auto again = runTask(repository.createReservation(host(), given));
  ASSERT_TRUE(created && *created && (*created)->reservation);
  ASSERT_TRUE(again && *again && (*again)->reservation);
  const QString id = *(*created)->reservation->id;
  EXPECT_EQ(id.size(), 24);
  EXPECT_EQ((*again)->reservation->id, id) << "one technical name, one reservation";
  EXPECT_EQ(book().records("demo", kOrg).size(), 1u);
  EXPECT_EQ((*created)->reservation->reservationNumber, "101");
  EXPECT_EQ((*created)->reservation->status, "confirmed");

  // The change is made on a copy, which leaves the created reservation as it was. The copy is sent
  // once more below, after the cancellation.
  auto edited = (*created)->reservation->makeCopy();
  edited->guestName = QStringLiteral("Анна");
  auto updated = runTask(repository.updateReservation(host(), edited));
  ASSERT_TRUE(updated && *updated && (*updated)->reservation);
  EXPECT_EQ((*updated)->reservation->guestName, "Анна");
  // Creation and update share this path, so the last request is the one to look at. The update
  // names its reservation in the body.
  EXPECT_EQ(parseJson(mobile.http().requestsTo(QStringLiteral("/reservation")).last().body)["reservationId"], u8(id));

  auto preorder = runTask(repository.updateReservationPreorder(host(), Json{{"tableMode", false}}, id));
  ASSERT_TRUE(preorder && *preorder && (*preorder)->reservation);
  EXPECT_EQ(jsonText(*(*preorder)->reservation->preorder), R"({"tableMode":false})");
  EXPECT_EQ(jsonText(parseJson(mobile.http().requestsTo(QStringLiteral("/reservationPreorder")).last().body)),
            jsonText(Json{{"reservationId", u8(id)}, {"preorder", {{"tableMode", false}}}}));

  auto byId = runTask(repository.loadReservationById(host(), id));
  ASSERT_TRUE(byId && *byId && (*byId)->reservation);
  EXPECT_EQ((*byId)->reservation->guestName, "Анна");
  // An unknown id still gives an answer, one with an error and a status, which differs from the
  // empty answer of a failed call.
  auto missing = runTask(repository.loadReservationById(host(), QStringLiteral("nope")));
  ASSERT_TRUE(missing && *missing);
  EXPECT_EQ((*missing)->error, "Бронирование не найдено или недоступно.");
  EXPECT_EQ((*missing)->statusCode, 404);

  // This call answers with plain JSON and not a typed answer, hence the second dereference before
  // the fields are read.
  auto status = runTask(repository.changeReservationStatus(host(), id, QStringLiteral("cancelled")));
  ASSERT_TRUE(status && *status);
  EXPECT_EQ((**status)["statusCode"], 200);
  EXPECT_EQ((**status)["reservation"]["status"], "cancelled");
  // A cancelled one takes no further change: the book's own refusal.
  auto late = runTask(repository.updateReservation(host(), edited));
  ASSERT_TRUE(late && *late);
  // The text comes from the book and the client passes it on unchanged, together with the status.
  EXPECT_EQ((*late)->error, "Бронирование уже изменено.");
  EXPECT_EQ((*late)->statusCode, 400);
  // Another final status is refused too, so a cancelled reservation cannot become a no-show.
  auto twice = runTask(repository.changeReservationStatus(host(), id, QStringLiteral("no_show")));
  ASSERT_TRUE(twice && *twice);
  EXPECT_EQ(jsonText(**twice), R"({"error":"Статус бронирования уже изменён.","statusCode":400})");

  // Of the seven changes sent above only four are in the history: the repeated creation and the
  // two refused calls left no entry.
  auto history = runTask(repository.fetchReservationHistory(host(), id));
  ASSERT_TRUE(history && *history && (**history).is_array());
  std::vector<std::string> types;
  for (const Json& op : **history) {
    types.push_back(op["type"].get<std::string>());
    EXPECT_EQ(op["reservationId"], u8(id));
    EXPECT_EQ(op["historyLabel"], "Бронь 101");
    // The clock has stood still, so all entries have the same time, 12:00 in Moscow written as
    // 09:00 UTC. Their order therefore cannot come from the time alone.
    EXPECT_EQ(op["historyDateTime"], "2024-03-05T09:00:00.000Z");
    EXPECT_TRUE(op["after"].is_object());
  }
  EXPECT_EQ(types, (std::vector<std::string>{"CHANGE_RESERVATION_STATUS", "UPDATE_RESERVATION_PREORDER",
                                             "UPDATE_RESERVATION", "CREATE_RESERVATION"}))
      << "newest first";
  // Index 0 is the status change, 2 the update and 3 the creation, which had nothing before it.
  EXPECT_EQ((**history)[0]["before"]["status"], "confirmed");
  EXPECT_EQ((**history)[0]["after"]["status"], "cancelled");
  EXPECT_EQ((**history)[2]["before"]["guestName"], "Пётр");
  EXPECT_EQ((**history)[2]["after"]["guestName"], "Анна");
  EXPECT_TRUE((**history)[3]["before"].is_null());

  // Put into the book directly and not through the client, so this row has no creation entry and
  // its history begins with the seating.
  book().put(row("s1", "2024-03-05T09:30:00Z", 60));
  auto c = std::make_shared<sales::Check>();
  c->checkTechnicalName = QStringLiteral("demo_chk_s1");
  c->checkHumanName = QStringLiteral("12");
  // Here a whole check is handed over and the argument after it stays empty. The failure test
  // below does the opposite and gives only a name.
  auto seated = runTask(repository.seatReservation(host(), c, std::nullopt, QStringLiteral("s1"), std::nullopt,
                                                   QStringLiteral("t1")));
  ASSERT_TRUE(seated && *seated && (*seated)->check);
  EXPECT_EQ((*seated)->check->checkTechnicalName, "demo_chk_s1");
  EXPECT_EQ((*book().find("demo", "s1"))["status"], "seated");
  auto seatHistory = runTask(repository.fetchReservationHistory(host(), QStringLiteral("s1")));
  ASSERT_TRUE(seatHistory && *seatHistory);
  ASSERT_EQ((**seatHistory).size(), 1u);
  EXPECT_EQ((**seatHistory)[0]["type"], "SEAT_RESERVATION");
  EXPECT_EQ((**seatHistory)[0]["after"]["checkHumanName"], "12");
}

namespace {

// What a call answered: none, a refusal (text and status), or success.
struct Outcome {
  // The default value stands for no answer, so Outcome{} is what a call that came back empty is
  // compared with.
  bool none = true;
  QString error;
  int statusCode = 0;
  bool operator==(const Outcome&) const = default;
};
// GoogleTest finds this function through the type's namespace and uses it to show both sides of a
// failed comparison in readable form.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.none ? "none" : "{" + o.error.toStdString() + ", " + std::to_string(o.statusCode) + "}");
}

// Brings the different answer types of the repository down to one that can be compared, so a
// single table can serve all calls. An empty value at either level means no answer.
template <class A>
Outcome outcomeOf(const std::optional<std::optional<A>>& answer) {
  if (!answer || !*answer) return {};
  if constexpr (std::is_same_v<A, Json>) {
    // JSON counts as a refusal only when it has an error key. The history answers with an array or
    // null, which has none and so passes as a success with 200.
    if (!(*answer)->contains("error")) return {false, QString(), 200};
    return {false, qs((**answer)["error"].template get<std::string>()), (**answer)["statusCode"].template get<int>()};
  } else if constexpr (std::is_same_v<A, reservations::ReservationsPage>) {
    // A page of the list carries no error to read, so having one at all is the success.
    return {false, QString(), 200};
  } else {
    // A typed answer without a status of its own counts as 200, and one without an error has an
    // empty text.
    return {false, (*answer)->error.value_or(QString()), (*answer)->statusCode.value_or(200)};
  }
}

}  // namespace

// Each call meets each way of failing; silence outlasts the whole-call bound
// while the client retries.
TEST_F(ReservationBookTest, ScriptedFailuresOfEveryCall) {
  book().put(row("r1", "2024-03-05T09:30:00Z", 60));
  // Built from the book's own row, so the update names a reservation the book knows.
  auto r1 = sales::Reservation::fromJson(parseJson(jsonText(*book().find("demo", "r1"))), QStringLiteral("r1"));
  struct Call {
    const char* method;
    const char* path;
    // Makes a new task each time, since a task can be awaited only once and every call runs five
    // times: four failures and the silence.
    std::function<QCoro::Task<Outcome>()> run;
    // The client's own words for this call, used when the cloud refuses without a message. The
    // list and the history have none, and a refusal gives them an empty answer.
    const char* ownText;  // none: no refusal for this call
  };
  // Turns a call with any answer type into a task of Outcome. The inner optional is wrapped once
  // more because outcomeOf expects the two levels that runTask would give.
  auto wrap = [](auto task) -> QCoro::Task<Outcome> {
    auto answer = co_await std::move(task);
    co_return outcomeOf(std::optional<decltype(answer)>(std::move(answer)));
  };
  const Call calls[] = {
      {"GET", "/reservation",
       [&] { return wrap(repository.loadReservationsByToken(host(), false, std::nullopt, std::nullopt, QStringLiteral("today"))); },
       nullptr},
      {"POST", "/reservation", [&] { return wrap(repository.createReservation(host(), r1)); },
       "Не удалось создать бронирование."},
      {"PUT", "/reservation", [&] { return wrap(repository.updateReservation(host(), r1)); },
       "Не удалось сохранить бронирование."},
      {"PUT", "/reservationStatus",
       [&] { return wrap(repository.changeReservationStatus(host(), QStringLiteral("r1"), QStringLiteral("cancelled"))); },
       "Не удалось изменить статус бронирования."},
      {"PUT", "/reservationPreorder",
       [&] { return wrap(repository.updateReservationPreorder(host(), Json::object(), QStringLiteral("r1"))); },
       "Не удалось сохранить предзаказ."},
      {"GET", "/reservationById", [&] { return wrap(repository.loadReservationById(host(), QStringLiteral("r1"))); },
       "Бронирование недоступно."},
      {"POST", "/reservationSeat",
       [&] {
         return wrap(repository.seatReservation(host(), nullptr, QStringLiteral("chk"), QStringLiteral("r1"),
                                                std::nullopt, std::nullopt));
       },
       "Не удалось посадить гостей."},
      {"GET", "/reservationHistory", [&] { return wrap(repository.fetchReservationHistory(host(), QStringLiteral("r1"))); },
       nullptr},
  };
  for (const Call& c : calls) {
    const QString path = QString::fromLatin1(c.path);
    struct Case {
      Failure kind;
      Outcome expected;
    };
    // A refusal with a message keeps the cloud's text, one without takes ownText, and both keep
    // the status 403. An answer that is not JSON comes back empty for every call.
    const Case cases[] = {
        {Failure::refusalWithMessage,
         c.ownText ? Outcome{false, QStringLiteral("Нет доступа."), 403} : Outcome{}},
        {Failure::refusalWithoutMessage,
         c.ownText ? Outcome{false, QString::fromUtf8(c.ownText), 403} : Outcome{}},
        // The history takes any 200: one without operations answers null.
        {Failure::statusCodeNot200, path == u"/reservationHistory" ? Outcome{false, QString(), 200} : Outcome{}},
        {Failure::notJson, Outcome{}},
    };
    for (const Case& f : cases) {
      // Queued just before the call, for its exact method and path, so the next matching request
      // takes it and each case meets its own failure.
      mobile.http().queue(c.method, path, standin::ReservationBook::failure(f.kind, 403, "Нет доступа."));
      auto got = runTask(c.run());
      ASSERT_TRUE(got) << c.method << ' ' << c.path;
      EXPECT_EQ(*got, f.expected) << c.method << ' ' << c.path << " failure " << int(f.kind);
    }

    // Every attempt silent: the first runs out at 20 s, its retry at 25 s.
    mobile.http().clearRequests();
    // One silence for the first attempt and one for its retry. With only one queued, the retry
    // would be answered and the call would succeed.
    for (int i = 0; i < 2; ++i) mobile.http().queue(c.method, path, standin::ReservationBook::failure(Failure::silence));
    const qint64 startMs = clock.nowUtc().millisecondsSinceEpoch();
    // The 30 second deadline lies beyond the 25 seconds at which the retry runs out, so the call
    // must end by its own bound and not because the driver gave up.
    auto silent = driveOnFakeClock(clock, c.run(), {.stepMs = 50, .deadline = std::chrono::seconds(30)});
    ASSERT_TRUE(silent) << c.method << ' ' << c.path << ": the call came back";
    EXPECT_EQ(*silent, Outcome{}) << c.method << ' ' << c.path;
    const qint64 elapsedMs = clock.nowUtc().millisecondsSinceEpoch() - startMs;
    // Not earlier than the client's bound and less than 2 seconds after it. The margin leaves room
    // for the clock moving in steps of 50 ms.
    EXPECT_GE(elapsedMs, ReservationsRepository::timeoutMs) << c.method << ' ' << c.path;
    EXPECT_LT(elapsedMs, ReservationsRepository::timeoutMs + 2000) << c.method << ' ' << c.path;
    // Exactly two requests show that the retry had gone out and that the bound on the whole call
    // ended it, with no third attempt.
    EXPECT_EQ(mobile.http().requestsTo(path).size(), 2) << c.method << ' ' << c.path << ": a retry was under way";
  }
}
