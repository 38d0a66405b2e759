// The write-off calls of the EGAIS client against the cloud stand-in: the
// act list, the filed body, the three ways a filing can fail (an act goes out
// once whatever happens) and the mark lookups over the venue's stock.

#include "egais/egais_cloud_fixture.h"

#include "services/egais/egais_repository.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

#include <QTcpServer>

namespace zelmora::testing {
namespace {

namespace se = standin::egais;
using egais::EgaisWriteoffOutcome;

class EgaisWriteoffRepositoryTest : public EgaisCloudTest {
 protected:
  void SetUp() override {
    EgaisCloudTest::SetUp();
    Json rows = se::demoEgaisWriteoffs();
    int minutes = 0;
    // The step is added before the value is used, so the first act is at 08:05, not 08:00.
    for (Json& row : rows) row["writeoffDate"] = u8(DateTime::utc(2024, 3, 5, 8, minutes += 5).toIso8601());
    se::setEgaisWriteoffs(rows);
  }
  // Returns an empty optional if the task has not finished when the clock helper gives up, so
  // callers assert the result before they look into it. For a call that itself returns an optional
  // there are two layers: the outer says the task ended, the inner whether there was a reply.
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task) {
    // Shared between this function and the coroutine, so the slot lives as long as either of them
    // can still touch it.
    auto state = std::make_shared<std::optional<T>>();
    // Captures nothing and takes its arguments by value: they are kept in the coroutine's frame,
    // while references or captures could dangle across a suspension.
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
      out->emplace(co_await std::move(t));
    };
    QCoro::Task<void> running = runner(std::move(task), state);
    advanceFakeClockUntil(clock, [&] { return state->has_value(); }, 20);
    return *state;
  }
  // Only the host and the positions vary; the reason, the venue and the date are fixed so that the
  // body can be compared as text. The host is a parameter so that a filing can be aimed at a port
  // where nothing answers.
  std::optional<egais::EgaisWriteoffResult> fileMarked(const QString& host, Json positions) {
    return drive(repository.egaisWriteoff(host, QString(), QString::fromLatin1(standin::demo::organizationId),
                                          QStringLiteral("Порча"), std::move(positions), egais::egaisMarkedType,
                                          DateTime::utc(2024, 3, 5, 7, 30)));
  }
  egais::EgaisRepository repository;
};

TEST_F(EgaisWriteoffRepositoryTest, LoadsTheActsOfThePeriodOrAnEmptyList) {
  // The period is in local time and is sent as local text without an offset, which is why the
  // device's timezone must go along with it.
  const DateTime start = DateTime::local(2024, 3, 5);
  const DateTime end = DateTime::local(2024, 3, 5, 23, 59, 59, 999);
  auto list = drive(repository.loadEgaisWriteoffsByToken(mobile.host(), start, end));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), se::demoEgaisWriteoffs().size());
  EXPECT_EQ((*list)[0]->id, QStringLiteral("demo-wo-1"));
  EXPECT_EQ((*list)[0]->positions.size(), 3u);
  EXPECT_EQ((*list)[2]->saleTotal(), 6.67);
  const auto requests = mobile.http().requestsTo(QStringLiteral("/egaisWriteoff"));
  ASSERT_EQ(requests.size(), 1);
  // Decoded fully, because the space in the date text is escaped in the URL.
  EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded),
            QStringLiteral("2024-03-05 00:00:00.000"));
  // Only its presence is checked, since the value depends on the machine that runs the test.
  EXPECT_FALSE(requests[0].query.queryItemValue(QStringLiteral("deviceTimezone")).isEmpty());

  Json rows = se::egaisWriteoffs();
  rows[3]["positions"] = "none";  // one unreadable act spoils the answer
  se::setEgaisWriteoffs(rows);
  list = drive(repository.loadEgaisWriteoffsByToken(mobile.host(), start, end));
  // The outer optional says the call ended, the empty list that nothing was kept. To the caller
  // this looks the same as a period without acts.
  EXPECT_TRUE(list && list->empty());
  se::setEgaisFault(QStringLiteral("/egaisWriteoff"), {.status = 500});
  list = drive(repository.loadEgaisWriteoffsByToken(mobile.host(), start, end));
  EXPECT_TRUE(list && list->empty());
}

TEST_F(EgaisWriteoffRepositoryTest, FilesTheBodyInOrderAndTheMarksLeaveTheStock) {
  const QString org = QString::fromLatin1(standin::demo::organizationId);
  const QString mark = se::demoStockMark(1);
  auto found = drive(repository.getMarkInfo(mobile.host(), mark, org, egais::egaisMarkedType));
  ASSERT_TRUE(found && *found);
  ASSERT_EQ((**found)["statusCode"], 200);
  // Kept exactly as the lookup returned it, to be filed below and compared again in the sent body.
  const Json position = (**found)["position"];
  EXPECT_EQ(posted("/egaisGetMarkInfo").back().dump(),
            R"({"mark":"DEMO-STOCK-001","type":"marked","organizationId":"demo-org-1"})");

  auto filed = fileMarked(mobile.host(), Json::array({position}));
  ASSERT_TRUE(filed);
  EXPECT_EQ(filed->outcome, EgaisWriteoffOutcome::filed);
  EXPECT_EQ(filed->reply["statusCode"], 200);
  // Built key by key because the comparison is on the dumped text, where a changed key order
  // counts as a difference.
  Json expected = Json::object();
  expected["positions"] = Json::array({position});
  expected["reason"] = "Порча";
  // A comment left out goes as empty text, while the three beer fields go as nulls; none of them
  // is dropped from the body.
  expected["comments"] = "";
  expected["lightAlcoholProductId"] = nullptr;
  expected["lightAlcoholProductName"] = nullptr;
  expected["quantity"] = nullptr;
  expected["organizationId"] = "demo-org-1";
  expected["type"] = "marked";
  expected["writeoffDate"] = "2024-03-05T07:30:00.000Z";
  EXPECT_EQ(posted("POST /egaisWriteoff").back().dump(), expected.dump()) << "the lookup's map goes back unchanged";

  // Filed marks are gone from the stock; a code of the wrong form is another error.
  struct Lookup {
    QString code;
    Json error;
  };
  // The first code is the mark filed above, so this row depends on that filing having gone
  // through.
  const Lookup lookups[] = {{mark, "WRITEOFF_ALREADY_DONE"},
                            {QStringLiteral("FOREIGN-1"), "NO_MARK_EXISTS"},
                            {QStringLiteral("BAD-1"), "MARK_FORMAT_INVALID"}};
  for (const Lookup& l : lookups) {
    const auto reply = drive(repository.getMarkInfo(mobile.host(), l.code, org, egais::egaisMarkedType));
    ASSERT_TRUE(reply && *reply) << l.code.toStdString();
    EXPECT_EQ((**reply)["error"], l.error);
  }
  se::setEgaisFault(QStringLiteral("/egaisGetMarkInfo"), {.status = 500});
  // Uses a second mark, still in stock, so that only the fault can be the cause of the missing
  // reply.
  const auto failed = drive(repository.getMarkInfo(mobile.host(), se::demoStockMark(2), org, egais::egaisMarkedType));
  ASSERT_TRUE(failed);
  EXPECT_FALSE(*failed) << "no reply for a failed lookup";

  // An unmarked act: the product and an integer quantity.
  filed = drive(repository.egaisWriteoff(mobile.host(), QStringLiteral("Бой"), org, QStringLiteral("Реализация"),
                                         Json::array(), egais::egaisUnmarkedType, DateTime::utc(2024, 3, 5, 9),
                                         QStringLiteral("prod-27"), QStringLiteral("Пиво светлое 0,5"), 3));
  ASSERT_TRUE(filed);
  EXPECT_EQ(filed->outcome, EgaisWriteoffOutcome::filed);
  // The same keys in the same order as for a marked act, now with the product filled in and the
  // positions empty; the quantity is the number 3, neither "3" nor 3.0.
  EXPECT_EQ(posted("POST /egaisWriteoff").back().dump(),
            R"({"positions":[],"reason":"Реализация","comments":"Бой","lightAlcoholProductId":"prod-27",)"
            R"("lightAlcoholProductName":"Пиво светлое 0,5","quantity":3,"organizationId":"demo-org-1",)"
            R"("type":"unmarked","writeoffDate":"2024-03-05T09:00:00.000Z"})");
}

TEST_F(EgaisWriteoffRepositoryTest, AFailedFilingIsRefusedNotSentOrUnknownAndGoesOutOnce) {
  // A port nobody listens on: the connection never opens.
  QTcpServer closed;
  // Listening once lets the system pick a free port; after the close below, a connection to that
  // number is refused.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString nobody = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  struct Case {
    const char* what;
    se::EgaisFault fault;
    bool unreachable;
    EgaisWriteoffOutcome outcome;
    // Tells apart the two unknown cases: after a server error no act was stored, after a dropped
    // link one was. The client sees the same outcome for both, so it cannot decide by itself
    // whether to file again.
    std::size_t actsFiled;
  };
  const Case cases[] = {
      {"refused in a 200", {.statusCode = 400}, false, EgaisWriteoffOutcome::refused, 0},
      {"a server error", {.status = 500}, false, EgaisWriteoffOutcome::unknown, 0},
      {"filed, then the link drops", {.dropConnection = true}, false, EgaisWriteoffOutcome::unknown, 1},
      {"no connection", {}, true, EgaisWriteoffOutcome::notSent, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    se::resetEgais();
    // The method is part of the key because the act list is read from the same path.
    se::setEgaisFault(QStringLiteral("POST /egaisWriteoff"), c.fault);
    const std::size_t before = se::egaisWriteoffs().size();
    const auto result = fileMarked(c.unreachable ? nobody : mobile.host(),
                                   Json::array({Json{{"mark", u8(se::demoStockMark(3))}}}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, c.outcome);
    EXPECT_EQ(posted("POST /egaisWriteoff").size(), c.unreachable ? 0u : 1u) << "one attempt, never repeated";
    EXPECT_EQ(se::egaisWriteoffs().size() - before, c.actsFiled);
  }
}

}  // namespace
}  // namespace zelmora::testing
