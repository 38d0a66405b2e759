/*
 * Runs the stored queue of pending operations through adding, updating, removing, reopening and
 * sign-out. SetUp stores terminal id T-9, make() reads it back from the state for each new
 * operation, and the checks then compare what the state lists with what lies in
 * pendingOperationsBox. The box key joins the terminal id and the operation's technical name, so
 * the terminal id has to be stored before the first add. A listener counts change notices across a
 * whole test.
 */
#include "support/app_state_fixture.h"

#include "records/pending_operation.h"
#include "support/fake_clock_drive.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

class QueueAddTest : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // The remembered instants are static and outlive one fixture, so a test starts without those
    // of the test before it.
    PendingOperation::forgetCreationInstants();
    runVoidTask(box("cloudInformationBox").safePut(QStringLiteral("terminalId"), store::Value("T-9")));
    state->addListener([this] { ++notices; });
  }
  // Steps the fake clock by 1 ms before creating, so two operations of one type, like the
  // CLOSE_SHIFT pair below, do not share a clock reading.
  PendingOperation make(const char* type) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    return PendingOperation::generateNewPendingOperation(Json::object(), std::nullopt, state->storedTerminalId(),
                                                         QString::fromLatin1(type));
  }
  int notices = 0;
};

TEST_F(QueueAddTest, AddsAreStoredUnderTerminalAndTechnicalName) {
  const auto a = make("OPEN_SHIFT");
  ASSERT_TRUE(runVoidTask(state->addToPendingOperations(a)));
  EXPECT_EQ(notices, 1);
  const auto b = make("EXECUTE_TRANSACTION");
  ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(b)));
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(state->pendingOperationKey(b), QStringLiteral("T-9_") + b.operationTechnicalName);
  const Json stored = box("pendingOperationsBox").getJson(state->pendingOperationKey(b));
  EXPECT_EQ(stored, b.toJson());
  EXPECT_EQ(state->getPendingOperations().size(), 2u);
  EXPECT_TRUE(state->pendingOperationsExist());

  state->addMultiplePendingOps({make("CLOSE_SHIFT"), make("CLOSE_SHIFT")});
  // The batch of two raises a single notice, 2 to 3, while the queue grows by two, from 2 to 4.
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(state->getPendingOperations().size(), 4u);
}

TEST_F(QueueAddTest, DurableAddSurvivesReopeningTheBox) {
  const auto op = make("CHECK_PAY");
  ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(op)));
  // After the reopening, the listing has to come from what the durable add wrote.
  runVoidTask(store->closeBox(QStringLiteral("pendingOperationsBox")));
  runTask(store->openBox(QStringLiteral("pendingOperationsBox")));
  const auto ops = state->getPendingOperations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].toJson(), op.toJson());
}

TEST_F(QueueAddTest, UpdateAndRemove) {
  auto op = make("OPEN_SHIFT");
  ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(op)));
  op.status = PendingOperation::statusLoading;
  ASSERT_TRUE(runVoidTask(state->updatePendingOperation(op)));
  EXPECT_EQ(box("pendingOperationsBox").getJson(state->pendingOperationKey(op))["status"], "loading");
  ASSERT_TRUE(runVoidTask(state->removeFromPendingOperations(op)));
  EXPECT_FALSE(state->pendingOperationsExist());
  // A removed operation is never written back.
  ASSERT_TRUE(runVoidTask(state->updatePendingOperation(op)));
  EXPECT_FALSE(box("pendingOperationsBox").containsKey(state->pendingOperationKey(op)));
}

TEST_F(QueueAddTest, StoredQueueKeepsNewOperationsAfterItAfterAClockSetBack) {
  // An operation stored by an earlier run, an hour ahead of the clock now.
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(3'600'000);
  const auto earlier = make("OPEN_SHIFT");
  ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(earlier)));
  PendingOperation::forgetCreationInstants();  // as after a restart
  // 3,600,000 ms forward equals 3,600,000,000 us back. From a start t, earlier is made at t +
  // 3,600,001 ms and later at a clock reading of t + 2 ms, so the order holds only if the stored
  // operation is taken into account.
  clock.setNowUs(clock.nowUs() - 3'600'000'000);
  EXPECT_TRUE(state->pendingOperationsExist());
  state->getPendingOperations();  // the listing notes what is stored
  const auto later = make("CLOSE_SHIFT");
  EXPECT_GT(*later.localCreatedDateTime, *earlier.localCreatedDateTime);
}

TEST_F(QueueAddTest, QueueSurvivesSignOut) {
  ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(make("CHECK_PAY"))));
  state->_clearAreasOnSignOut();
  EXPECT_TRUE(state->pendingOperationsExist());
}

}  // namespace
}  // namespace zelmora::testing
