// A worker process drives a check payment through its relay payment record
// against the relay-box stand-in of this process and is killed (SIGKILL):
// right after the record's check-payment operation is on disk and before the
// record is committed, and at random moments. A fresh worker's background
// pass finishes the payment: the operation is queued once under its own key
// and reaches the relay box once, the check is stored paid with the relay
// box's RRN, and the card is charged in one relay session.

#include "bank_relay_fixture.h"

#include "support/kill_worker_runs.h"

#include <QRandomGenerator>

namespace zelmora::bank::testing {
namespace {

class RelayKillTest : public BankRelayFixture {
 protected:
  // Closes this process's store so a worker can open it.
  void releaseStore() { zelmora::testing::closeTerminalStore(state, store); }
  void reopenStore() { zelmora::testing::reopenTerminalWithChecks(store, state, dir.path()); }

  using Worker = zelmora::testing::WorkerRun;
  // Runs a worker; `killWhen` sees every line and answers true to kill it there.
  // A kill after `killAfterMs` counts from the payment's start, whatever the worker's start-up took.
  Worker runWorker(const char* mode, const std::function<bool(const QString&)>& killWhen, qint64 killAfterMs = -1) {
    zelmora::testing::WorkerKill kill;
    kill.atLine = killWhen;
    kill.afterMs = killAfterMs;
    kill.afterMsFrom = [](const QString& line) { return line == QLatin1String("paying"); };
    return zelmora::testing::runKillableWorker(QStringLiteral(RELAY_KILL_WORKER),
                                               {dir.path(), QString::number(relayBox.port()), QString::fromLatin1(mode)},
                                               kill, 60000);
  }

  // `processing` answers before the approval: the payment takes about a second of steps.
  void preparePayment(int processing = 2) {
    auto paid = check(QStringLiteral("kill-check"), true);
    paid->fiscalGroups.pop_back();
    runVoidTask(state->updateInLocalChecks(paid, true));
    relay->script.startAnswer = RelayJson{{"status", "queued"}};
    relay->script.statuses.assign(std::size_t(processing), RelayJson{{"status", "processing"}, {"statusText", "Приложите карту"}});
    relay->script.statuses.push_back(RelayJson{{"status", "success"}, {"rrn", "KILL-RRN"}, {"authCode", "KA1"}});
  }

  // What every round must end with.
  void expectPaidOnce(const QString& session, const QString& operation) {
    reopenStore();
    EXPECT_TRUE(recovery().pending().empty()) << "the settled record is forgotten";
    const auto local = state->getLocalCheckByTechnicalName(QStringLiteral("kill-check"));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->fiscalGroups[0]->bankPaymentRRN, QStringLiteral("KILL-RRN"));
    EXPECT_EQ(local->fiscalGroups[0]->bankPaymentAuthCode, QStringLiteral("KA1"));
    EXPECT_TRUE(state->getPendingOperations().empty()) << "delivered";
    auto receiver = standin::relayBoxOperations(relayBox);
    ASSERT_TRUE(receiver);
    int arrivals = 0;
    for (const auto& op : receiver->received) {
      if (op.value("operationTechnicalName", "") == operation.toStdString()) ++arrivals;
    }
    EXPECT_EQ(arrivals, 1) << "the check payment reached the relay box once";
    EXPECT_EQ(receiver->duplicates, 0);
    EXPECT_EQ(relay->sessions.size(), 1u) << "one relay session: one charge";
    EXPECT_EQ(relay->sessions.begin()->first, session.toStdString());
  }
};

TEST_F(RelayKillTest, KilledBetweenTheQueuedOperationAndTheCommit) {
  preparePayment();
  releaseStore();
  QString session;
  QString operation;
  const Worker paying = runWorker("pay", [&](const QString& line) {
    if (line.startsWith(QStringLiteral("prepared "))) session = line.mid(9);
    if (line.startsWith(QStringLiteral("queued "))) {
      operation = line.mid(7);
      return true;
    }
    return false;
  });
  ASSERT_TRUE(paying.killed) << paying.lines.join(u'\n').toStdString();
  ASSERT_FALSE(operation.isEmpty());
  {
    reopenStore();
    const auto record = recovery().load(session);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["status"], "success");
    EXPECT_EQ((*record)["committed"], false) << "killed before the commit";
    EXPECT_EQ((*record)["pendingLocalCommit"], true);
    EXPECT_EQ(state->getPendingOperations().size(), 1u);
    EXPECT_TRUE(state->isCheckPaymentPending(QStringLiteral("kill-check")));
    releaseStore();
  }
  const Worker resuming = runWorker("resume", {});
  ASSERT_EQ(resuming.exitCode, 0) << resuming.lines.join(u'\n').toStdString();
  EXPECT_TRUE(resuming.lines.contains(QStringLiteral("queued ") + operation)) << "queued again under the same key";
  EXPECT_EQ(relay->startsOf(session.toStdString()), 1) << "an approved payment is never started again";
  expectPaidOnce(session, operation);
}

TEST_F(RelayKillTest, KilledAtRandomMoments) {
  preparePayment(12);
  releaseStore();
  QString session;
  QString operation;
  int kills = 0;
  for (int round = 0; round < 8; ++round) {
    const qint64 killAt = 30 + QRandomGenerator::global()->bounded(700);
    const Worker paying = runWorker("pay", [&](const QString& line) {
      if (line.startsWith(QStringLiteral("prepared "))) {
        const QString s = line.mid(9);
        EXPECT_TRUE(session.isEmpty() || s == session) << "a later worker takes the same record";
        session = s;
      }
      if (line.startsWith(QStringLiteral("queued "))) operation = line.mid(7);
      return false;
    }, killAt);
    kills += paying.killed ? 1 : 0;
    if (!paying.killed) break;  // the payment finished before the kill
  }
  EXPECT_GT(kills, 0);
  const Worker resuming = runWorker("resume", [&](const QString& line) {
    if (line.startsWith(QStringLiteral("queued "))) {
      EXPECT_TRUE(operation.isEmpty() || line.mid(7) == operation) << "one operation, one key";
      operation = line.mid(7);
    }
    return false;
  });
  ASSERT_EQ(resuming.exitCode, 0) << resuming.lines.join(u'\n').toStdString();
  ASSERT_FALSE(session.isEmpty());
  ASSERT_FALSE(operation.isEmpty());
  expectPaidOnce(session, operation);
}

}  // namespace
}  // namespace zelmora::bank::testing
