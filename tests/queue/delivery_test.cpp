#include "queue_fixture.h"

#include "models/app_state_model.h"
#include "services/queue/operations_repository.h"

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;

class DeliveryTest : public QueueFixture {};

TEST_F(DeliveryTest, RefusalPutsTheOperationBackAndStopsTheRun) {
  const auto a = addDurable();
  const auto b = addDurable();
  const auto c = addDurable();
  cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"success"})"));
  cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"ok"})"));
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));

  const auto sent = cloudApi.http().requestsTo(QStringLiteral("/operation"));
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(bodyOf(sent[0])["operation"]["operationTechnicalName"], u8(a.operationTechnicalName));
  EXPECT_EQ(bodyOf(sent[1])["operation"]["operationTechnicalName"], u8(b.operationTechnicalName));
  EXPECT_EQ(bodyOf(sent[0])["operation"]["status"], "loading");
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("targetCloudPrefix")), QStringLiteral("demo"));
  EXPECT_EQ(queuedNames(), (std::vector<QString>{b.operationTechnicalName, c.operationTechnicalName}));
  const Json stored = box("pendingOperationsBox").getJson(QString(QStringLiteral("T-1_") + b.operationTechnicalName));
  EXPECT_EQ(stored["status"], "pending");
  EXPECT_TRUE(stored["executionDateTime"].is_null());
  EXPECT_FALSE(state->boxConnectionAlive());
  EXPECT_FALSE(state->uploadRunning());

  // The next run starts again from the oldest: B, then C.
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_TRUE(queuedNames().empty());
  ASSERT_EQ(cloudReceiver->received.size(), 2u);
  EXPECT_EQ(cloudReceiver->received[0]["operationTechnicalName"], u8(b.operationTechnicalName));
  EXPECT_EQ(cloudReceiver->received[1]["operationTechnicalName"], u8(c.operationTechnicalName));
}

TEST_F(DeliveryTest, OnlyAnExplicitSuccessRemovesAnOperation) {
  struct Case {
    const char* body;
    int status;
    bool accepted;
  };
  const Case cases[] = {
      {R"({"result":"success"})", 200, true},
      {R"({"result":"success","error":null})", 200, true},
      {R"({"error":null,"result":"success","extra":[1]})", 200, true},
      {R"({"result":"ok"})", 200, false},
      {R"({"result":"SUCCESS"})", 200, false},
      {R"({"result":"success","error":"X"})", 200, false},
      {R"({"result":"success","error":false})", 200, false},
      {R"({})", 200, false},
      {R"("success")", 200, false},
      {R"("CONNECTION_ERROR")", 200, false},
      {R"(null)", 200, false},
      {R"([{"result":"success"}])", 200, false},
      {R"(not json)", 200, false},
      {R"({"result":"success"})", 500, false},
      {R"({"result":"success"})", 404, false},
  };
  for (const Case& c : cases) {
    runVoidTask(state->wipeAllPendingOperations());
    const auto op = addDurable();
    cloudApi.http().clearRequests();
    cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(c.body, c.status));
    state->setBoxConnectionAlive(true);
    ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
    EXPECT_EQ(state->pendingOperationsExist(), !c.accepted) << c.status << " " << c.body;
    EXPECT_EQ(state->boxConnectionAlive(), c.accepted) << c.body;
    // Sent once: the client never repeats an operation behind the queue's back.
    EXPECT_EQ(cloudApi.http().requestsTo(QStringLiteral("/operation")).size(), 1) << c.status << " " << c.body;
  }
}

TEST_F(DeliveryTest, DeadlineAbortsTheRequestAndEndsTheRun) {
  const auto op = addDurable();
  HttpAnswer silent;
  silent.neverAnswer = true;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), silent);
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_EQ(queuedNames(), std::vector<QString>{op.operationTechnicalName});
  EXPECT_EQ(box("pendingOperationsBox").getJson(QString(QStringLiteral("T-1_") + op.operationTechnicalName))["status"],
            "pending");
  EXPECT_EQ(cloudApi.http().requestsTo(QStringLiteral("/operation")).size(), 1);
  EXPECT_TRUE(cloudReceiver->received.empty());
}

TEST_F(DeliveryTest, EmptyQueueAndOverlappingRuns) {
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_TRUE(cloudApi.http().requestsTo(QStringLiteral("/operation")).isEmpty());

  addDurable();
  addDurable();
  HttpAnswer slow = HttpAnswer::json(R"({"result":"success"})");
  slow.delayMs = 200;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), slow);
  QCoro::Task<void> first = state->completePendingOperations();
  EXPECT_TRUE(state->uploadRunning());
  // A run started meanwhile returns at once and sends nothing of its own.
  ASSERT_TRUE(runVoidTask(state->completePendingOperations(), std::chrono::milliseconds(100)));
  ASSERT_TRUE(runAdvancing(std::move(first)));
  EXPECT_EQ(cloudApi.http().requestsTo(QStringLiteral("/operation")).size(), 2);
  EXPECT_FALSE(state->pendingOperationsExist());
}

TEST_F(DeliveryTest, OtherTerminalsEntriesAreNeitherListedNorSentButWiped) {
  const auto mine = addDurable();
  putText("terminalId", "T-2");
  const auto theirs = addDurable();
  putText("terminalId", "T-1");
  EXPECT_EQ(queuedNames(), std::vector<QString>{mine.operationTechnicalName});
  cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"ok"})"));
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_FALSE(state->pendingOperationsExist());
  EXPECT_TRUE(box("pendingOperationsBox").containsKey(QString(QStringLiteral("T-2_") + theirs.operationTechnicalName)));
  runVoidTask(state->wipeAllPendingOperations());
  EXPECT_EQ(box("pendingOperationsBox").length(), 0);
}

TEST_F(DeliveryTest, RemovedOperationIsNotWrittenBackByTheRun) {
  const auto op = addDurable();
  HttpAnswer slow = HttpAnswer::json(R"({"result":"ok"})");
  slow.delayMs = 150;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), slow);
  QCoro::Task<void> run = state->completePendingOperations();
  ASSERT_TRUE(waitUntil([&] { return !cloudApi.http().requestsTo(QStringLiteral("/operation")).isEmpty(); }));
  runVoidTask(state->wipeAllPendingOperations());
  ASSERT_TRUE(runAdvancing(std::move(run)));
  EXPECT_EQ(box("pendingOperationsBox").length(), 0);
}

TEST_F(DeliveryTest, UnreadableEntryDoesNotBlockTheQueue) {
  runVoidTask(box("pendingOperationsBox").safePut(QStringLiteral("T-1_broken"), store::Value::fromJson(Json::parse(R"({"type":5})"))));
  const auto op = addDurable();
  EXPECT_EQ(queuedNames(), std::vector<QString>{op.operationTechnicalName});
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_EQ(cloudReceiver->received.size(), 1u);
  EXPECT_TRUE(box("pendingOperationsBox").containsKey(QStringLiteral("T-1_broken")));  // kept, not lost
}

}  // namespace
}  // namespace zelmora::testing
