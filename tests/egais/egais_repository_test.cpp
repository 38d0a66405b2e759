// The EGAIS client against the cloud stand-in: the period query, what a
// failed or unreadable load gives, the success rule, the bodies, and the one
// attempt of an operation whose answer is lost.

#include "egais/egais_cloud_fixture.h"

#include "services/cloud/http_types.h"
#include "services/egais/egais_repository.h"
#include "state/app_state_model.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"

#include <qcoro/qcorotask.h>

#include <QTimeZone>

namespace zelmora::testing {
namespace {

namespace se = standin::egais;

class EgaisRepositoryTest : public EgaisCloudTest {
 protected:
  // Runs a task to its end while moving the fake clock, so waits inside the client pass without
  // real delays. An empty result means the task gave no value within the limit, which is why the
  // tests check the optional before its content.
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task) {
    // The result is shared with the coroutine. If the limit runs out, this function returns while
    // the coroutine may still be suspended, and a reference to a local would then dangle.
    auto state = std::make_shared<std::optional<T>>();
    // The task and the result are passed as parameters, not captured. A coroutine keeps its
    // parameters in its own frame, whereas captures live in the lambda object, which may be gone
    // when it resumes.
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
      out->emplace(co_await std::move(t));
    };
    QCoro::Task<void> running = runner(std::move(task), state);
    advanceFakeClockUntil(clock, [&] { return state->has_value(); }, 20);
    return *state;
  }
  egais::EgaisRepository repository;
};

TEST_F(EgaisRepositoryTest, LoadsThePeriodAsLocalTextWithTheZone) {
  const DateTime start = DateTime::local(2024, 3, 5);
  // The last argument is 5 microseconds, which makes the end 23:59:59.999005 and forces the longer
  // form of the fraction.
  const DateTime end = DateTime::local(2024, 3, 5, 23, 59, 59, 999, 5);
  const auto list = drive(repository.loadEgaisTTNsByToken(mobile.host(), start, end));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), se::demoEgaisTtns().size());
  EXPECT_EQ((*list)[0]->id, QStringLiteral("demo-ttn-1"));
  EXPECT_EQ((*list)[0]->positions.size(), 3u);
  const auto requests = mobile.http().requestsTo(QStringLiteral("/egaisTtn"));
  ASSERT_EQ(requests.size(), 1);
  // The value is read fully decoded, because spaces and colons may be escaped in the query itself.
  EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded),
            QStringLiteral("2024-03-05 00:00:00.000"));
  EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded),
            QStringLiteral("2024-03-05 23:59:59.999005")) << "microseconds only when not zero";
  // Compared with the zone of the machine running the test, so the result does not depend on where
  // it runs.
  EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("deviceTimezone"), QUrl::FullyDecoded),
            QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

TEST_F(EgaisRepositoryTest, AFailedOrUnreadableLoadIsAnEmptyList) {
  const DateTime start = DateTime::local(2024, 3, 5);
  const DateTime end = DateTime::local(2024, 3, 5, 23, 59);
  // One waybill without a cloud prefix spoils the whole answer.
  Json rows = fixtureTtns();
  // The other waybills stay readable, so the empty result shows that no partial list is handed
  // out.
  rows[1].erase("cloudPrefix");
  se::setEgaisTtns(rows);
  auto list = drive(repository.loadEgaisTTNsByToken(mobile.host(), start, end));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
  // The good waybills are put back first; otherwise the second empty list could still come from
  // the broken row and not from the status 500.
  se::setEgaisTtns(fixtureTtns());
  se::setEgaisFault(QStringLiteral("/egaisTtn"), {.status = 500});
  list = drive(repository.loadEgaisTTNsByToken(mobile.host(), start, end));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
}

TEST_F(EgaisRepositoryTest, SuccessNeedsStatus200AndStatusCode200) {
  struct Case {
    int status;
    QByteArray body;
    bool ok;
  };
  // Both numbers must be exactly 200: a 201 fails despite a good body, and a 200 fails when the
  // body says 400 or has no statusCode. JSON that is an array counts as no success and does not
  // throw.
  const Case cases[] = {{200, R"({"statusCode":200})", true},  {200, R"({"statusCode":400})", false},
                        {201, R"({"statusCode":200})", false}, {200, R"([200])", false},
                        {200, R"({"code":200})", false},        {599, R"({"error":"CONNECTION_ERROR"})", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    cloud::HttpResponse r;
    r.statusCode = c.status;
    r.body = c.body;
    EXPECT_EQ(egais::EgaisRepository::_successful(r), c.ok);
  }
  cloud::HttpResponse notJson;
  notJson.statusCode = 200;
  notJson.body = "<html>";
  EXPECT_ANY_THROW(egais::EgaisRepository::_successful(notJson)) << "a 200 that is no JSON is a decoding failure";
}

TEST_F(EgaisRepositoryTest, MarkSaveIsIdempotentAndRetried) {
  const QString host = mobile.host();
  auto saved = drive(repository.updateEgaisTTNPositions(host, QStringLiteral("demo-ttn-1"), QStringLiteral("DEMO-WINE-001"),
                                                        QStringLiteral("1")));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(*saved);
  // The same mark is sent a second time and again reported as saved.
  saved = drive(repository.updateEgaisTTNPositions(host, QStringLiteral("demo-ttn-1"), QStringLiteral("DEMO-WINE-001"),
                                                   QStringLiteral("1")));
  EXPECT_TRUE(saved && *saved);
  EXPECT_EQ(ttnById("demo-ttn-1")["positions"][0]["informF2"]["validatedMarks"], Json::array({"DEMO-WINE-001"}))
      << "one mark saved twice is one mark";
  const auto bodies = posted("POST /egaisTtn");
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].dump(), R"({"egaisTtnId":"demo-ttn-1","mark":"DEMO-WINE-001","positionNumber":"1"})");
  // A foreign mark is refused with a 200.
  saved = drive(repository.updateEgaisTTNPositions(host, QStringLiteral("demo-ttn-1"), QStringLiteral("NOPE"), QStringLiteral("1")));
  // The optional holds a value, and that value is false: the request was answered, but the mark
  // was not taken.
  EXPECT_TRUE(saved && !*saved);
  // A server error is tried again, as the client does for every request but an operation.
  se::setEgaisFault(QStringLiteral("POST /egaisTtn"), {.status = 500});
  saved = drive(repository.updateEgaisTTNPositions(host, QStringLiteral("demo-ttn-1"), QStringLiteral("DEMO-WINE-002"),
                                                   QStringLiteral("1")));
  EXPECT_TRUE(saved && !*saved);
  // The first three are the two saves and the refused mark, each sent once. The failing save adds
  // three more, one attempt and two repeats. The refusal was not repeated, since it came with
  // status 200.
  EXPECT_EQ(posted("POST /egaisTtn").size(), 3u + 3u);
}

TEST_F(EgaisRepositoryTest, AnOperationGoesOutOnceEvenWhenItsAnswerIsLost) {
  const QString host = mobile.host();
  // Stored, then the link drops before the answer.
  se::setEgaisFault(QStringLiteral("/egaisTtnOperation"), {.dropConnection = true});
  const Json positions = Json::array({Json{{"positionNumber", "1"}, {"quantity", "6.0000"}}});
  auto sent = drive(repository.sendTtnOperationRequest(host, QStringLiteral("demo-ttn-1"), QStringLiteral("accept"), positions,
                                                       QStringLiteral("")));
  ASSERT_TRUE(sent);
  // A lost answer is reported as false, not as an exception or a missing result.
  EXPECT_FALSE(*sent);
  const auto bodies = posted("/egaisTtnOperation");
  ASSERT_EQ(bodies.size(), 1u) << "never repeated behind the user's back";
  EXPECT_EQ(bodies[0].dump(),
            R"({"egaisTtnId":"demo-ttn-1","operationType":"accept","acceptedPositions":[{"positionNumber":"1","quantity":"6.0000"}],"note":""})");
  // A false result therefore does not mean that nothing happened; the state of the waybill is
  // known again after the next load.
  EXPECT_EQ(ttnById("demo-ttn-1")["status"], "Pending") << "the cloud did apply it";
  // A refusal in a 200 is no success; reject sends neither list nor note.
  se::setEgaisFault(QStringLiteral("/egaisTtnOperation"), {.statusCode = 400});
  sent = drive(repository.sendTtnOperationRequest(host, QStringLiteral("demo-ttn-3"), QStringLiteral("reject")));
  EXPECT_TRUE(sent && !*sent);
  // The list and the note are left out when the caller omits them. An empty note that is passed
  // explicitly, as in the accept above, is still sent as "note":"".
  EXPECT_EQ(posted("/egaisTtnOperation").back().dump(), R"({"egaisTtnId":"demo-ttn-3","operationType":"reject"})");
}

TEST_F(EgaisRepositoryTest, TheStateLoadsThroughTheSlotAndASupersededLoadSaysSo) {
  // The delay keeps the first request under way when the second load starts; with a quick answer
  // there might be nothing left to supersede.
  se::setEgaisFault(QStringLiteral("/egaisTtn"), {.delayMs = 1500});
  auto first = std::make_shared<std::optional<ListLoad<egais::EgaisTTNList>>>();
  auto second = std::make_shared<std::optional<ListLoad<egais::EgaisTTNList>>>();
  auto runner = [](QCoro::Task<ListLoad<egais::EgaisTTNList>> t,
                   std::shared_ptr<std::optional<ListLoad<egais::EgaisTTNList>>> out) -> QCoro::Task<void> {
    out->emplace(co_await std::move(t));
  };
  // The order matters: the load started second takes over, and the first one becomes the
  // superseded load.
  QCoro::Task<void> a = runner(state->loadEgaisTTNs(), first);
  QCoro::Task<void> b = runner(state->loadEgaisTTNs(), second);
  ASSERT_TRUE(waitUntil([&] { return first->has_value(); }, std::chrono::seconds(2)))
      << "the superseded load answers without waiting for its request";
  // The second load is still waiting at this moment, which confirms that the first ended because
  // it was replaced and not because an answer arrived.
  EXPECT_FALSE(second->has_value());
  // The flag is what tells a superseded load from a failed one, since a failed load also yields an
  // empty list.
  EXPECT_TRUE((*first)->cancelled);
  ASSERT_TRUE(waitUntil([&] { return second->has_value(); }, std::chrono::seconds(20)));
  EXPECT_FALSE((*second)->cancelled);
  EXPECT_EQ((*second)->value.size(), se::demoEgaisTtns().size());
}

}  // namespace
}  // namespace zelmora::testing
