// The cloud's side of the reconciliation against the cloud stand-in: shift
// numbers in batches, the two fallback copies and the finances tab's lists.

#include "shift_sync/shift_sync_fixture.h"

#include "services/shifts/shifts_repository.h"

using namespace zelmora;
using namespace zelmora::testing;
using standin::HttpAnswer;
using standin::jsonAnswer;

namespace {

class CloudReconciliation : public ShiftSyncFixture {
 protected:
  void SetUp() override {
    ShiftSyncFixture::SetUp();
    cloudShifts().issueNumbers = false;
  }
  // The sizes of the numbers requests, a retry of the same names counted once.
  std::vector<size_t> numberRequestSizes() {
    std::vector<size_t> out;
    const auto& all = cloudShifts().numberRequests;
    // A retry is recognised by having the same names as the request directly before it, so a batch
    // of 50 tried three times counts as one 50. Two refreshes in a row asking for the same single
    // batch would merge as well, so the list has to be cleared between runs.
    for (size_t i = 0; i < all.size(); ++i)
      if (i == 0 || all[i] != all[i - 1]) out.push_back(all[i].size());
    return out;
  }
  int storedNumbers() {
    int n = 0;
    for (const QString& name : storedShiftNames())
      if (!storedShift(name)["shiftNumber"].is_null()) ++n;
    return n;
  }
};

// Pads to three digits, 7 giving "s007", so that text order equals numeric order for 0 to 999.
// Without the padding "s10" would sort before "s2", and the second batch would not begin with
// "s100".
QString shiftName(int i) { return QStringLiteral("s%1").arg(i, 3, 10, QChar(u'0')); }

}  // namespace

TEST_F(CloudReconciliation, NumbersAreAskedInBatchesAndAFailedBatchDiscardsAll) {
  for (int i = 0; i < 250; ++i) storeShift(shiftName(i), QStringLiteral("bu1"), clock.nowUtc());
  for (int i = 0; i < 250; ++i) cloudShifts().numbers[shiftName(i).toStdString()] = 1000 + i;

  // The first two requests are answered, while the third and later ones fail, so retries of the
  // last batch fail too. The refresh therefore has to hold back the 200 numbers it already
  // received until the last batch has answered.
  cloudShifts().failNumbersRequestsFrom = 3;
  runWhileTimePasses(state->refreshShiftNumbers());
  EXPECT_EQ(numberRequestSizes(), (std::vector<size_t>{100, 100, 50}));
  EXPECT_EQ(cloudShifts().numberRequests[1].front(), "s100") << "batches keep the order of the names";
  EXPECT_EQ(storedNumbers(), 0) << "the numbers of the first two batches are discarded too";
  EXPECT_FALSE(state->shiftNumbersRefreshRunning());

  cloudShifts().failNumbersRequestsFrom = 0;
  cloudShifts().numberRequests.clear();
  ASSERT_TRUE(runVoidTask(state->refreshShiftNumbers()));
  EXPECT_EQ(numberRequestSizes(), (std::vector<size_t>{100, 100, 50}));
  EXPECT_EQ(storedNumbers(), 250);
  EXPECT_EQ(storedShift(shiftName(249))["shiftNumber"], 1249);
  EXPECT_EQ(storedShift(shiftName(249))["shiftNumberSource"], "cloud");
  EXPECT_EQ(state->getCurrentShifts().back()->shiftNumber, sales::Number(1249)) << "the stored mark reads back";

  cloudShifts().numberRequests.clear();
  // Shifts that already have a cloud number are left out of the question, and with no names left
  // no request is sent.
  ASSERT_TRUE(runVoidTask(state->refreshShiftNumbers()));
  EXPECT_TRUE(cloudShifts().numberRequests.empty()) << "nothing left to ask";
}

TEST_F(CloudReconciliation, OnlyPositiveNumbersOfAskedNamesAreTaken) {
  storeShift(QStringLiteral("A"), QStringLiteral("bu1"), clock.nowUtc());
  storeShift(QStringLiteral("B"), QStringLiteral("bu1"), clock.nowUtc());
  storeShift(QStringLiteral("C"), QStringLiteral("bu1"), clock.nowUtc());
  storeShift(QStringLiteral("D"), QStringLiteral("bu1"), clock.nowUtc());
  // E lies under this organization's key but carries another cloud prefix. It is still asked
  // about, as the query below shows, and its number 8 is refused when the reply is applied.
  Json e = shiftJson(QStringLiteral("E"));
  e["cloudPrefix"] = "other-cloud";
  putShiftJson(kShiftsOrg + u"_E", e);
  // A gets zero, B a negative number and C a number written as text, so none of the three is
  // stored. Elements are judged one by one: the bad ones do not stop D from ending at 6.
  const Json numbers = Json::array({Json{{"shiftTechnicalName", "A"}, {"shiftNumber", 0}},
                                    Json{{"shiftTechnicalName", "B"}, {"shiftNumber", -3}},
                                    Json{{"shiftTechnicalName", "C"}, {"shiftNumber", "12"}},
                                    Json{{"shiftTechnicalName", "D"}, {"shiftNumber", 5}},
                                    Json{{"shiftTechnicalName", "D"}, {"shiftNumber", 6}},
                                    Json{{"shiftTechnicalName", "E"}, {"shiftNumber", 8}},
                                    Json{{"shiftTechnicalName", "not-asked"}, {"shiftNumber", 9}}});
  mobile.http().queue("GET", QStringLiteral("/shift"), jsonAnswer(Json{{"statusCode", 200}, {"shiftNumbers", numbers}}));
  ASSERT_TRUE(runVoidTask(state->refreshShiftNumbers()));
  EXPECT_TRUE(storedShift(QStringLiteral("A"))["shiftNumber"].is_null());
  EXPECT_TRUE(storedShift(QStringLiteral("B"))["shiftNumber"].is_null());
  EXPECT_TRUE(storedShift(QStringLiteral("C"))["shiftNumber"].is_null());
  EXPECT_EQ(storedShift(QStringLiteral("D"))["shiftNumber"], 6) << "a later element overwrites";
  EXPECT_TRUE(storedShift(QStringLiteral("E"))["shiftNumber"].is_null()) << "a shift of another cloud";
  EXPECT_TRUE(box(store::boxes::currentShiftsBox).getJson(QString(kShiftsOrg + u"_not-asked")).is_null());

  const auto requests = mobile.http().requestsTo(QStringLiteral("/shift"));
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests.last().query.queryItemValue(QStringLiteral("numbersOnly")), "true");
  // The names travel as a JSON array in a single query item. Full decoding matters because the
  // default form of queryItemValue may leave some characters percent-encoded, and the comparison
  // would then fail.
  EXPECT_EQ(requests.last().query.queryItemValue(QStringLiteral("shiftTechnicalNames"), QUrl::FullyDecoded),
            R"(["A","B","C","D","E"])");

  // A reply whose statusCode is not 200 gives nothing.
  mobile.http().queue("GET", QStringLiteral("/shift"), jsonAnswer(Json{{"statusCode", 500}, {"shiftNumbers", numbers}}));
  storeShift(QStringLiteral("A"), QStringLiteral("bu1"), clock.nowUtc());
  ASSERT_TRUE(runVoidTask(state->refreshShiftNumbers()));
  EXPECT_TRUE(storedShift(QStringLiteral("A"))["shiftNumber"].is_null());
}

TEST_F(CloudReconciliation, TheRefreshRunsOnceAtATimeAndDropsAnotherSessionsAnswer) {
  storeShift(QStringLiteral("A"), QStringLiteral("bu1"), clock.nowUtc());
  cloudShifts().numbers["A"] = 7;
  // The answer carries a valid number for A, so the null checked below comes from the change of
  // organization and not from an unusable reply.
  HttpAnswer late = jsonAnswer(Json{{"statusCode", 200},
                                    {"shiftNumbers", Json::array({Json{{"shiftTechnicalName", "A"}, {"shiftNumber", 7}}})}});
  late.delayMs = 300;
  mobile.http().queue("GET", QStringLiteral("/shift"), late);
  // The task starts running at the call, before it is awaited, so the running flag is already set
  // on the next line.
  QCoro::Task<void> first = state->refreshShiftNumbers();
  EXPECT_TRUE(state->shiftNumbersRefreshRunning());
  ASSERT_TRUE(runVoidTask(state->refreshShiftNumbers()));  // returns at once
  // The terminal is moved to another organization while the answer is on its way.
  put("terminalOrganization", "org-2");
  // The first refresh ends normally and clears its flag even though its answer is dropped; a flag
  // left set would block later refreshes.
  ASSERT_TRUE(runVoidTask(std::move(first)));
  EXPECT_FALSE(state->shiftNumbersRefreshRunning());
  EXPECT_EQ(requests("/shift"), 1);
  EXPECT_TRUE(storedShift(QStringLiteral("A"))["shiftNumber"].is_null());

  // Back in the organization A was stored under, A is asked about again. The queued answer is used
  // up, so the numbers now come from cloudShifts().numbers.
  put("terminalOrganization", standin::demo::organizationId);
  // The remembered closed shifts are asked about too and get their numbers.
  auto closed = sales::Shift::fromJson(closedJson(QStringLiteral("Z")), std::nullopt);
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({closed})));
  cloudShifts().numbers["Z"] = 3;
  ASSERT_TRUE(runVoidTask(state->refreshShiftNumbers()));
  EXPECT_EQ(storedShift(QStringLiteral("A"))["shiftNumber"], 7);
  const auto latest = state->getLatestClosedShifts();
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0]->shiftTechnicalName, "Z");
  EXPECT_EQ(latest[0]->shiftNumber, sales::Number(3));
}

// The cloud's list replaces the local one: A is updated, B is added, "gone" is removed because the
// cloud does not list it, and the closed shift in the reply is not stored among the open ones.
TEST_F(CloudReconciliation, ShiftFallbackReplacesTheOpenShiftsKeepingCloudNumbers) {
  Json a = shiftJson(QStringLiteral("A"));
  a["shiftNumber"] = 41;
  a["shiftNumberSource"] = "cloud";
  putShiftJson(kShiftsOrg + u"_A", a);
  storeShift(QStringLiteral("gone"), QStringLiteral("bu2"), clock.nowUtc());
  // The cloud's copy of A brings an _id but no number. Finding both "id-a" and 41 afterwards shows
  // that the copy replaced the stored shift while the marked number was carried over.
  Json cloudA = shiftJson(QStringLiteral("A"));
  cloudA["_id"] = "id-a";
  Json cloudB = shiftJson(QStringLiteral("B"), "bu2");
  cloudB["shiftNumber"] = 12;  // numbers of the cloud's own list need no mark
  cloudShifts().shifts = {cloudA, cloudB, closedJson(QStringLiteral("closed"))};
  ASSERT_TRUE(runVoidTask(state->loadShiftsFallbackFromRemoteAndPerformChanges()));
  EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"A", "B"}));
  EXPECT_EQ(storedShift(QStringLiteral("A"))["shiftNumber"], 41);
  EXPECT_EQ(storedShift(QStringLiteral("A"))["_id"], "id-a");
  EXPECT_EQ(storedShift(QStringLiteral("B"))["shiftNumber"], 12);

  for (int attempt = 0; attempt < 3; ++attempt) {
    mobile.http().queue("GET", QStringLiteral("/shiftFallback"), jsonAnswer(Json{{"error", "x"}}, 500));
  }
  runWhileTimePasses(state->loadShiftsFallbackFromRemoteAndPerformChanges());
  EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"A", "B"})) << "a failed load changes nothing";
}

// The totals are counted again from the stored transactions, so those already
// in a shift's totals are not added a second time.
TEST_F(CloudReconciliation, TransactionFallbackRecountsTheShiftTotals) {
  Json a = shiftJson(QStringLiteral("A"));
  a["totalTransactionsIn"] = 100;  // t1, already stored, is in the totals
  putShiftJson(kShiftsOrg + u"_A", a);
  putShiftJson(kShiftsOrg + u"_B", shiftJson(QStringLiteral("B"), "bu2"));
  ASSERT_TRUE(runVoidTask(box(store::boxes::currentTransactionsBox)
                              .safePut(QString(kShiftsOrg + u"_t1"), store::Value::fromJson(transactionJson("t1", "A", 100, "in")))));
  // t1 is already stored and t2 is new, so A must end at 100 + 50.25 = 150.25; adding the reply to
  // the old total would give 250.25. B keeps 30 in and 12.1 out apart. t5 names a shift that is
  // not open, so it is not stored, which leaves four transactions.
  cloudShifts().transactions = {transactionJson("t1", "A", 100, "in"), transactionJson("t2", "A", 50.25, "in"),
                                transactionJson("t3", "B", 30, "in"), transactionJson("t4", "B", 12.1, "out"),
                                transactionJson("t5", "elsewhere", 999, "in")};
  ASSERT_TRUE(runVoidTask(state->loadTransactionsFallbackFromRemoteAndPerformChanges()));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(storedShift(QStringLiteral("A"))["totalTransactionsIn"].get<double>(), 150.25);
  EXPECT_EQ(storedShift(QStringLiteral("A"))["totalTransactionsOut"].get<double>(), 0);
  EXPECT_EQ(storedShift(QStringLiteral("B"))["totalTransactionsIn"].get<double>(), 30);
  EXPECT_EQ(storedShift(QStringLiteral("B"))["totalTransactionsOut"].get<double>(), 12.1);
  EXPECT_EQ(state->getLocalTransactions().size(), 4u);
  const auto posted = mobile.http().requestsTo(QStringLiteral("/transactionFallback"));
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(parseJson(posted.last().body), Json::parse(R"({"shiftTechnicalNames":["A","B"]})"));

  // Run twice: nothing is counted twice.
  ASSERT_TRUE(runVoidTask(state->loadTransactionsFallbackFromRemoteAndPerformChanges()));
  EXPECT_EQ(storedShift(QStringLiteral("A"))["totalTransactionsIn"].get<double>(), 150.25);
}

// Two loads overlap, and the one started later must win. The superseded one reports itself as
// cancelled with an empty value, and its caller leaves the finances list alone.
TEST_F(CloudReconciliation, OnlyTheNewestShiftListLoadReachesTheFinancesList) {
  Json x = shiftJson(QStringLiteral("X"));
  Json y = shiftJson(QStringLiteral("Y"));
  HttpAnswer slow = jsonAnswer(Json{{"statusCode", 200}, {"shifts", Json::array({x})}});
  slow.delayMs = 300;
  // Queued answers are handed out in order, so the first load gets the slow X and the second the
  // quick Y.
  mobile.http().queue("GET", QStringLiteral("/shift"), slow);
  mobile.http().queue("GET", QStringLiteral("/shift"), jsonAnswer(Json{{"statusCode", 200}, {"shifts", Json::array({y})}}));
  std::vector<std::vector<QString>> delivered;
  // Parameters are copied into the coroutine's own frame and stay valid across co_await, whereas
  // captures would live in the lambda object and depend on its lifetime.
  auto tab = [](AppStateModel* s, std::vector<std::vector<QString>>* out) -> QCoro::Task<void> {
    QCoro::Task<ListLoad<AppStateShifts::ShiftList>> loading = s->loadShifts();
    ListLoad<AppStateShifts::ShiftList> load = co_await std::move(loading);
    std::vector<QString> names;
    if (load.cancelled) names.push_back(QStringLiteral("(cancelled)"));
    for (const auto& shift : load.value) names.push_back(shift->shiftTechnicalName);
    out->push_back(names);
    // A superseded load leaves the list as it is.
    if (!load.cancelled) s->setShifts(std::move(load.value));
  };
  QCoro::Task<void> first = tab(state.get(), &delivered);
  pumpEvents(std::chrono::milliseconds(50));
  QCoro::Task<void> second = tab(state.get(), &delivered);
  ASSERT_TRUE(runVoidTask(std::move(second)));
  ASSERT_TRUE(runVoidTask(std::move(first)));
  pumpEvents(std::chrono::milliseconds(400));  // the slow answer arrives and is dropped
  // The cancelled entry stands first, so the superseded load returned without waiting out its 300
  // ms answer.
  EXPECT_EQ(delivered, (std::vector<std::vector<QString>>{{"(cancelled)"}, {"Y"}}));
  ASSERT_EQ(state->shifts().size(), 1u);
  EXPECT_EQ(state->shifts()[0]->shiftTechnicalName, "Y");

  const auto asked = mobile.http().requestsTo(QStringLiteral("/shift")).last().query;
  EXPECT_EQ(asked.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded), "2024-03-05 00:00:00.000");
  EXPECT_EQ(asked.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded), "2024-03-05 23:59:59.999");
  EXPECT_FALSE(asked.queryItemValue(QStringLiteral("deviceTimezone")).isEmpty());
}

// A successful load replaces the finances list, even with an empty one, so a failed load must not
// be mistaken for an empty answer.
TEST_F(CloudReconciliation, FinanceTransactionsAreReplacedWholeAndKeptOnFailure) {
  cloudShifts().transactions = {transactionJson("t1", "A", 10, "in"), transactionJson("t2", "A", 5, "out")};
  ASSERT_TRUE(runVoidTask(state->loadTransactions()));
  ASSERT_EQ(state->transactions().size(), 2u);
  const Json body = parseJson(mobile.http().requestsTo(QStringLiteral("/transaction")).last().body);
  // Null names leave the question open to all shifts of the day, unlike the fallback, which names
  // the open ones.
  EXPECT_TRUE(body["shiftTechnicalNames"].is_null());
  EXPECT_EQ(body["startDate"], "2024-03-05 00:00:00.000");
  EXPECT_EQ(body["endDate"], "2024-03-05 23:59:59.999");

  for (int attempt = 0; attempt < 3; ++attempt) {
    mobile.http().queue("POST", QStringLiteral("/transaction"), jsonAnswer(Json{{"error", "x"}}, 500));
  }
  runWhileTimePasses(state->loadTransactions());
  EXPECT_EQ(state->transactions().size(), 2u) << "a failure keeps the list";

  cloudShifts().transactions = {};
  ASSERT_TRUE(runVoidTask(state->loadTransactions()));
  EXPECT_TRUE(state->transactions().empty());
}
