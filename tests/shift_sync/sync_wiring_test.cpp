// The sync passes run the reconciliation: the small pass waits for the relay
// box's shifts and then their transactions under its gate, the medium pass
// starts the number refresh, the full pass loads the transaction categories
// and wipes old transactions at its end.

#include "shift_sync/shift_sync_fixture.h"
#include "support/fake_clock_drive.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class SyncWiring : public ShiftSyncFixture {};

}  // namespace

TEST_F(SyncWiring, SmallPassTakesShiftsThenTransactionsOnlyWhenQuietAndQueueEmpty) {
  // A is known to both sides and gone to the terminal alone, so the removal of gone at the end
  // shows that the reconciliation really ran.
  storeShift(QStringLiteral("A"), QStringLiteral("bu1"), clock.nowUtc());
  storeShift(QStringLiteral("gone"), QStringLiteral("bu1"), clock.nowUtc());
  boxShifts().putShift(shiftJson(QStringLiteral("A")));
  boxShifts().putTransaction(transactionJson("t1", "A", 100, "in"));

  queueOperation();
  ASSERT_TRUE(runVoidTask(state->_smallSync()));
  EXPECT_EQ(boxRequests("/shiftCheckStateWithInformationForTerminal"), 0) << "an operation waits for delivery";
  awaitDeliveryRun();  // the pass started it; the relay box takes the operation
  ASSERT_FALSE(state->pendingOperationsExist());

  // The queue is empty by now, so this fresh edit is the one thing left to hold the pass back.
  state->setLastUpdateTime(appClock().now());
  ASSERT_TRUE(runVoidTask(state->_smallSync()));
  EXPECT_EQ(boxRequests("/shiftCheckStateWithInformationForTerminal"), 0) << "a local edit is under 3 s old";

  zelmora::testing::awaitCallsBeforeFakeStep();
  // One millisecond past the three seconds for which an edit blocks the pass.
  clock.advanceMs(3001);
  ASSERT_TRUE(runVoidTask(state->_smallSync()));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(storedShiftNames(), (std::vector<QString>{"A"}));
  EXPECT_FALSE(storedTransaction(QStringLiteral("t1")).is_null());
  const auto requests = relay.http().requests();
  // -1 means the path was not requested. The loop keeps the last index of each path, so the check
  // below compares the latest shift request with the latest transaction request.
  int shiftAt = -1, transactionAt = -1;
  for (int i = 0; i < requests.size(); ++i) {
    if (requests[i].path == u"/shiftCheckStateWithInformationForTerminal") shiftAt = i;
    if (requests[i].path == u"/transaction") transactionAt = i;
  }
  ASSERT_GE(shiftAt, 0);
  EXPECT_GT(transactionAt, shiftAt) << "the transaction step follows the shift step";
  EXPECT_FALSE(state->smallSyncRunning());
}

TEST_F(SyncWiring, MediumPassStartsTheNumberRefreshWithoutWaiting) {
  storeShift(QStringLiteral("A"), QStringLiteral("bu1"), clock.nowUtc());
  standin::HttpAnswer slow = standin::jsonAnswer(
      Json{{"statusCode", 200}, {"shiftNumbers", Json::array({Json{{"shiftTechnicalName", "A"}, {"shiftNumber", 4}}})}});
  // Half a second is long enough to tell: a pass that awaited the answer would return with the
  // refresh already over, and the check below would fail.
  slow.delayMs = 500;
  mobile.http().queue("GET", QStringLiteral("/shift"), slow);
  ASSERT_TRUE(runVoidTask(state->_mediumSync()));
  EXPECT_TRUE(state->shiftNumbersRefreshRunning()) << "the pass did not wait for the numbers";
  // The number reaches the store with the late answer, so the store is read after the refresh has
  // ended.
  ASSERT_TRUE(waitUntil([&] { return !state->shiftNumbersRefreshRunning(); }));
  EXPECT_EQ(storedShift(QStringLiteral("A"))["shiftNumber"], 4);
}

TEST_F(SyncWiring, FullPassLoadsCategoriesAndWipesOldTransactions) {
  // Four days, 345600 s, lie beyond the three-day limit of 259200 s; the one-hour-old transaction
  // lies well within it.
  storeTransaction(QStringLiteral("old"), 10, QStringLiteral("in"), std::nullopt, clock.now().addSeconds(-4 * 86400));
  storeTransaction(QStringLiteral("new"), 10, QStringLiteral("in"), std::nullopt, clock.now().addSeconds(-3600));
  ASSERT_NO_FATAL_FAILURE(fullPass());
  // Polls, because the wipe may still be running when the pass returns; the survival of new means
  // something once old is gone.
  ASSERT_TRUE(waitUntil([&] { return storedTransaction(QStringLiteral("old")).is_null(); }));
  EXPECT_FALSE(storedTransaction(QStringLiteral("new")).is_null());
  EXPECT_EQ(requests("/transactionCategory"), 1);
  ASSERT_EQ(state->transactionCategories().size(), 3u);
  EXPECT_EQ(state->getTransactionCategoryNameById(QStringLiteral("demo-tc-2")), "Инкассация");
  EXPECT_EQ(state->getTransactionCategoriesHash(), "tc-1");
}
