/*
 * Runs the transfer and realization repositories, and the list loads of the state above them,
 * against the fixture's test cloud. A test puts rows into the cloud, drives a coroutine to its end
 * on the fake clock, then checks both the result and what the cloud received or stored. The
 * cloud's documents and faults outlive a single call, so they are reset around each test and again
 * between table cases. The tests also fix how failures end: lists come back empty, decisions come
 * back false, and a superseded load comes back marked as cancelled.
 */
#include "stock/stock_cloud_fixture.h"

#include "cloud/stock_document_endpoints.h"
#include "services/stock/realizations_repository.h"
#include "services/stock/transfers_repository.h"
#include "state/list_load_slot_task.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

#include <QUrlQuery>

namespace zelmora::testing {
namespace {

namespace sd = standin::stock_documents;

// Documents of the fixture's day (5 March 2024, local).
Json documentsOfTheDay(const char* prefix, int count) {
  // Returns count + 1 rows: for "t" and 3 they are t1 at 09:00, t2 at 10:00, t3 at 11:00 and then
  // "told" of the previous day. Index 0 is thus a document of the day as long as count is at least
  // 1.
  Json rows = Json::array();
  for (int i = 1; i <= count; ++i) {
    // Times are made in local time and sent as UTC, so the rows fall on the fixture's local day
    // whatever the machine's time zone. The hour is 8 + i, which leaves room for 15 rows before
    // midnight.
    const DateTime created = DateTime::local(2024, 3, 5, 8 + i, 0, 0);
    rows.push_back(Json{{"_id", std::string(prefix) + std::to_string(i)},
                        {"cloudPrefix", "demo"},
                        {"sourceWarehouseId", "demo-wh-city"},
                        {"targetWarehouseId", "demo-wh-kitchen"},
                        {"status", "initiated"},
                        {"paid", false},
                        {"staffName", "Анна Кассир"},
                        {"createdDateTime", u8(created.toUtc().toIso8601())}});
  }
  // One of the day before, outside the period.
  rows.push_back(Json{{"_id", std::string(prefix) + "old"},
                      {"cloudPrefix", "demo"},
                      {"status", "accepted"},
                      {"createdDateTime", u8(DateTime::local(2024, 3, 4, 12, 0, 0).toUtc().toIso8601())}});
  return rows;
}

class StockDocumentRepositoriesTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sd::resetStockDocuments();
    sd::setStockDocuments("transfers", documentsOfTheDay("t", 3));
    sd::setStockDocuments("realizations", documentsOfTheDay("r", 2));
  }
  void TearDown() override {
    sd::resetStockDocuments();
    StockCloudTest::TearDown();
  }
  QString host() { return mobile.host(); }
};

TEST_F(StockDocumentRepositoriesTest, TheStateLoadsThePeriodOfTheTopBarInTheCloudsOrder) {
  const auto transfers = driveOnFakeClock(clock, state->loadTransfers());
  ASSERT_TRUE(transfers);
  EXPECT_FALSE(transfers->cancelled);
  // Four rows are stored, and the one of the day before is kept out by the period.
  ASSERT_EQ(transfers->value.size(), 3u);
  EXPECT_EQ(transfers->value[0]->id, QStringLiteral("t1"));
  EXPECT_EQ(transfers->value[2]->id, QStringLiteral("t3"));
  EXPECT_EQ(transfers->value[0]->staffName, QStringLiteral("Анна Кассир"));

  const auto requests = mobile.http().requestsTo(QStringLiteral("/transfer"));
  ASSERT_EQ(requests.size(), 1);
  const QUrlQuery& q = requests.front().query;
  // FullyDecoded undoes the percent-encoding, so the value is compared as the plain text that was
  // meant.
  EXPECT_EQ(q.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded), QStringLiteral("2024-03-05 00:00:00.000"));
  // Compared by its start, which leaves the fraction of the last second open.
  EXPECT_TRUE(q.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded).startsWith(QStringLiteral("2024-03-05 23:59:59")));
  EXPECT_FALSE(q.queryItemValue(QStringLiteral("deviceTimezone")).isEmpty());

  const auto realizations = driveOnFakeClock(clock, state->loadRealizations());
  ASSERT_TRUE(realizations);
  ASSERT_EQ(realizations->value.size(), 2u);
  EXPECT_EQ(realizations->value[1]->id, QStringLiteral("r2"));
}

TEST_F(StockDocumentRepositoriesTest, EveryFailedOrOddListAnswerEndsAsAnEmptyList) {
  struct Case {
    const char* name;
    sd::StockDocumentFault fault;
    Json rows;
    std::size_t expected;
  };
  Json oneBad = documentsOfTheDay("t", 2);
  // Without its prefix the first row can't be read. The load must drop that row alone, so one of
  // the two documents of the day is left.
  oneBad[0].erase("cloudPrefix");
  const Case cases[] = {
      {"HTTP 500", {.status = 500}, documentsOfTheDay("t", 2), 0},
      {"dropped link", {.dropConnection = true}, documentsOfTheDay("t", 2), 0},
      {"an empty array", {}, Json::array(), 0},
      {"an unreadable row is left out", {}, oneBad, 1},
  };
  for (const Case& c : cases) {
    sd::resetStockDocuments();
    sd::setStockDocuments("transfers", c.rows);
    // A fault is set just for the cases that have one; the others get a normal answer and differ
    // in their rows.
    if (c.fault.status != 200 || c.fault.dropConnection) sd::setStockDocumentFault(QStringLiteral("/transfer"), c.fault);
    stock::TransfersRepository repository;
    const auto list = driveOnFakeClock(clock, repository.loadTransfersByToken(host(), DateTime::local(2024, 3, 5),
                                                              DateTime::local(2024, 3, 5, 23, 59, 59)));
    // The outer optional says that the call finished; a failed request still finishes, with an
    // empty list inside.
    ASSERT_TRUE(list) << c.name;
    EXPECT_EQ(list->size(), c.expected) << c.name;
  }
  // A 200 answer that is not an object with the array.
  mobile.route("GET", QStringLiteral("/realization"), standin::jsonAnswer(Json{{"statusCode", 200}, {"realizations", "none"}}));
  // The answer has a text where the array belongs, so the HTTP status alone doesn't make it a
  // usable list.
  stock::RealizationsRepository realizations;
  const auto odd = driveOnFakeClock(clock, realizations.loadRealizationsByToken(host(), DateTime::local(2024, 3, 5),
                                                                DateTime::local(2024, 3, 6)));
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->empty());
}

TEST_F(StockDocumentRepositoriesTest, DecisionsPostTheWholeRecordAndARealizationAcceptNeedsStatusCode200) {
  stock::TransfersRepository transfers;
  // The record is completed with the deciding staff member before the call, because the repository
  // posts what it is given.
  auto transfer = stock::Transfer::fromRow(documentsOfTheDay("t", 1)[0]);
  transfer->acceptedStaffId = QStringLiteral("demo-staff-manager");
  transfer->acceptedStaffName = QStringLiteral("Мария Управляющая");
  EXPECT_EQ(driveOnFakeClock(clock, transfers.acceptTransfer(host(), *transfer)), true);
  const auto posted = sd::postedBodies(QStringLiteral("/transferAccept"));
  ASSERT_EQ(posted.size(), 1u);
  // The expected record goes through text once, as the posted body did, so both sides have been
  // parsed.
  EXPECT_EQ(posted[0]["transfer"], Json::parse(transfer->toJson().dump())) << "the record as it was, still initiated";
  EXPECT_EQ(posted[0]["transfer"]["status"], "initiated");
  // The new status comes from the endpoint that was called, not from the body, which still says
  // initiated.
  EXPECT_EQ(sd::stockDocuments("transfers")[0]["status"], "accepted");
  EXPECT_EQ(driveOnFakeClock(clock, transfers.rejectTransfer(host(), *transfer)), false) << "already decided";

  struct Case {
    const char* name;
    sd::StockDocumentFault fault;
    // Empty stands for an answer without `paid`, where the record must keep the value it had.
    std::optional<bool> paidOnAccept;
    bool startPaid;
    bool accepted;
    bool paid;
  };
  const Case cases[] = {
      {"paid true comes back", {}, true, false, true, true},
      {"no paid keeps it", {}, std::nullopt, true, true, true},
      {"statusCode 409 under HTTP 200", {.statusCode = 409}, true, false, false, false},
      {"HTTP 500", {.status = 500}, true, false, false, false},
  };
  for (const Case& c : cases) {
    sd::resetStockDocuments();
    Json rows = documentsOfTheDay("r", 1);
    rows[0]["paid"] = c.startPaid;
    if (!c.paidOnAccept) rows[0].erase("paid");  // the cloud's answer then carries its own false; drop it below
    sd::setStockDocuments("realizations", rows);
    sd::setRealizationPaidOnAccept(c.paidOnAccept);
    // Two kinds of failure are covered: a bad HTTP status, and a bad statusCode in the body of an
    // HTTP 200.
    if (c.fault.status != 200 || c.fault.statusCode != 200) sd::setStockDocumentFault(QStringLiteral("/realizationAccept"), c.fault);
    if (!c.paidOnAccept) {
      // A cloud that answers without `paid`.
      mobile.route("POST", QStringLiteral("/realizationAccept"), standin::jsonAnswer(Json{{"statusCode", 200}}));
    }
    stock::RealizationsRepository realizations;
    auto realization = stock::Realization::fromRow(rows[0]);
    // Set by hand because `paid` may have been erased from the row above, and a missing flag reads
    // as false.
    realization->paid = c.startPaid;
    // Accepting takes the shared record itself, since the `paid` of a successful answer is written
    // into it. Rejecting further down takes the record by reference and changes nothing the test
    // looks for.
    EXPECT_EQ(driveOnFakeClock(clock, realizations.acceptRealization(host(), realization)), c.accepted) << c.name;
    EXPECT_EQ(realization->paid, c.paid) << c.name;
    // Puts the regular endpoints back, or the fixed answer would also serve the cases that follow.
    if (!c.paidOnAccept) standin::installRegisteredEndpoints(mobile, publicApi);
  }
  sd::resetStockDocuments();
  sd::setStockDocuments("realizations", documentsOfTheDay("r", 1));
  stock::RealizationsRepository realizations;
  const auto realization = stock::Realization::fromRow(documentsOfTheDay("r", 1)[0]);
  EXPECT_EQ(driveOnFakeClock(clock, realizations.rejectRealization(host(), *realization)), true);
  EXPECT_EQ(sd::stockDocuments("realizations")[0]["status"], "rejected");
  const auto sent = sd::postedBodies(QStringLiteral("/realizationReject"));
  ASSERT_EQ(sent.size(), 1u);
  // Both flags belong to the read side, so a decision must not send them back to the cloud.
  EXPECT_FALSE(sent[0]["realization"].contains("paid"));
  EXPECT_FALSE(sent[0]["realization"].contains("useRetailPricesInIngredients"));
}

TEST_F(StockDocumentRepositoriesTest, ALaterListLoadCancelsAPendingTransferLoad) {
  // The delay holds the transfer answer back long enough for the second load to start while the
  // first is pending.
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {.delayMs = 1500});
  std::optional<ListLoad<stock::TransferList>> first;
  // The lambda has a name because its coroutine reaches the captures through the closure, which
  // must live until the task is done.
  auto drive = [&]() -> QCoro::Task<void> {
    QCoro::Task<ListLoad<stock::TransferList>> load = state->loadTransfers();
    first = co_await std::move(load);
  };
  // A QCoro task starts running when it is called, so the transfer load is already under way
  // before the next line. Driving the second load then lets the first one end as well.
  QCoro::Task<void> running = drive();
  const auto second = driveOnFakeClock(clock, state->loadRealizations());
  ASSERT_TRUE(first);
  // A cancelled load also has an empty value, so a caller must look at `cancelled` before it takes
  // the list for an empty period.
  EXPECT_TRUE(first->cancelled);
  EXPECT_TRUE(first->value.empty());
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->cancelled);
  EXPECT_EQ(second->value.size(), 2u);
}

}  // namespace
}  // namespace zelmora::testing
