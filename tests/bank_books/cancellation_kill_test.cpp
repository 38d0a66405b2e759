// Worker processes step direct cancellation tasks against the Sber stand-in
// of this process and are killed (SIGKILL) at the worst moments: as the
// cancellation reaches the terminal (right after cancellationPrepared is on
// disk), just after the terminal answered, and at random. Fresh workers carry
// on. No purchase is reversed twice and every task ends complete or in review.

#include "bank_books_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <iostream>
#include <map>

namespace zelmora::bank::testing {
namespace {

constexpr auto killWorkerDirVariable = "ZELMORA_BANK_BOOKS_WORKER_DIR";

// The worker: resume passes on the system clock until no task is open.
TEST(BankBooksKillWorker, Run) {
  const QString folder = qEnvironmentVariable(killWorkerDirVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the kill test's worker";
  store::Store store(folder);
  store::Store::setInstance(&store);
  runVoidTask(store::StorageCleanup::openBoxes(store));
  for (int pass = 0; pass < 60; ++pass) {
    runVoidTask(SberCancellationService::shared().resume({}), std::chrono::seconds(120));
    bool open = false;
    for (const Json& t : SberCancellationService::shared().tasks()) {
      open = open || t["state"] == "pending" || t["state"] == "checking";
    }
    if (!open) break;
  }
  store::Store::setInstance(nullptr);
}

class CancellationKillTest : public BankBooksFixture {};

TEST_F(CancellationKillTest, KilledWorkersNeverReverseAPurchaseTwice) {
  std::vector<quint32> purchases;
  for (int i = 0; i < 4; ++i) {
    const quint32 id = purchase(10000 + i, QStringLiteral("K-%1").arg(i));
    purchases.push_back(id);
    Json record = journal(QStringLiteral("k-%1").arg(i), id, 10000 + i, QStringLiteral("K-%1").arg(i), 60000);
    // The stand-in runs on the real clock of the worker: a journal of now.
    record["createdDateTime"] = u8(DateTime::fromMicrosecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() * 1000, true).toIso8601());
    runVoidTask(SberCancellationService::shared().queueDirect(device, record));
  }
  drain(10);
  store.reset();
  store::Store::setInstance(nullptr);

  int kills = 0;
  int workers = 0;
  bool finished = false;
  const char* modes[] = {"at the cancellation", "after the answer", "at random"};
  int killsByMode[3] = {0, 0, 0};
  for (int round = 0; round < 16 && !finished; ++round) {
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(killWorkerDirVariable), dir.path());
    worker.setProcessEnvironment(env);
    worker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BankBooksKillWorker.Run")});
    ASSERT_TRUE(worker.waitForStarted(5000));
    ++workers;
    const int mode = round % 3;
    const int voidsBefore = received(QStringLiteral("VOI"));
    const qint64 randomMs = 300 + QRandomGenerator::global()->bounded(2500);
    QElapsedTimer since;
    since.start();
    qint64 answeredAt = -1;
    while (worker.state() != QProcess::NotRunning) {
      spinRealMs(1);
      const bool newVoid = received(QStringLiteral("VOI")) > voidsBefore;
      bool kill = false;
      if (mode == 0 && newVoid) kill = true;
      if (mode == 1 && newVoid && answeredAt < 0) answeredAt = since.elapsed();
      if (mode == 1 && answeredAt >= 0 && since.elapsed() - answeredAt >= 40) kill = true;
      if (mode == 2 && since.elapsed() >= randomMs) kill = true;
      if (kill) {
        worker.kill();  // SIGKILL
        worker.waitForFinished(5000);
        ++kills;
        ++killsByMode[mode];
        break;
      }
      if (since.elapsed() > 60000) break;
    }
    if (worker.state() != QProcess::NotRunning) worker.waitForFinished(60000);
    finished = worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0;
  }
  std::cout << "kill test: " << workers << " workers, " << kills << " kills (" << killsByMode[0] << " " << modes[0]
            << ", " << killsByMode[1] << " " << modes[1] << ", " << killsByMode[2] << " " << modes[2] << "), "
            << received(QStringLiteral("VOI")) << " cancellations received" << std::endl;
  EXPECT_TRUE(finished) << "no worker ran the queue to its end";

  openStore();
  std::map<QString, int> reversals;
  for (const auto& op : terminal.operations()) {
    if (op.operation == u"VOI" && op.approved) ++reversals[op.originalRrn];
  }
  for (const auto& [rrn, count] : reversals) EXPECT_LE(count, 1) << rrn.toStdString();
  for (int i = 0; i < 4; ++i) {
    const Json t = get(QStringLiteral("sberCancellation_k-%1").arg(i));
    EXPECT_TRUE(t["state"] == "complete" || t["state"] == "review") << t.dump();
    if (t["state"] == "complete") {
      EXPECT_EQ(t["resolution"], "reversed") << t.dump();
    }
    EXPECT_TRUE(terminal.operation(purchases[size_t(i)])->cancelled) << i;
  }
}

}  // namespace
}  // namespace zelmora::bank::testing
