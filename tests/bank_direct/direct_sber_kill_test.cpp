// Worker processes pay on the Sber stand-in of this process and are killed
// (SIGKILL) at each durable step of the run, as the stand-in takes the request
// or has just answered, and at random moments; a fresh worker then pays the
// same check and another on the same terminal. Whatever the moment: at most
// one purchase request per operation reached the terminal, every approval
// ends booked once, voided through the queue or archived, and nothing is
// booked that the terminal did not approve.

#include "bank_terminals/sber_terminal_stand_in.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "services/bank/bank_operation_sync_store.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <map>
#include <set>

namespace zelmora::bank::testing {
namespace {

using zelmora::testing::pumpEvents;
using zelmora::testing::runVoidTask;

// Each round starts a worker process on a store directory shared by all rounds, ends it at a
// chosen moment, then runs a second worker that must finish unaided. runWorker keeps this
// process's event loop turning meanwhile, because the terminal the workers pay on lives here. The
// test body opens the store itself once the rounds are over, when no worker can still be writing.
// It then compares, by RRN, the terminal's own operations with the booked fiscal groups and the
// archived records, in both directions.
class DirectSberKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(terminal.listen(), 0);
    // The script is set once and holds for all rounds, so a kill after the request leaves an
    // approval that the final comparison must account for.
    terminal.setScript(QStringLiteral("PUR"), {.approve = true, .interimMessages = 1});
  }

  // Runs one worker; `killAt` a step name, "request", "answer", a number of
  // milliseconds, or empty. Answers whether it was killed.
  bool runWorker(const QString& killAt, const QStringList& checks, bool cancel = false) {
    QProcess worker;
    QStringList args{QStringLiteral("--store"), dir.path(), QStringLiteral("--port"), QString::number(terminal.port())};
    // toInt gives 0 for text that is no number, so what remains after the two named moments is a
    // step name. "processing" gives 0 and goes to the worker as --kill; "740" gives 740 and is
    // timed in the loop below.
    bool stepKill = !killAt.isEmpty() && killAt != u"request" && killAt != u"answer" && killAt.toInt() == 0;
    if (stepKill) args << QStringLiteral("--kill") << killAt;
    if (cancel) args << QStringLiteral("--cancel");
    for (const QString& c : checks) args << QStringLiteral("--check") << c;
    // Both output streams are read as one, so the "killed at" line is found whichever stream the
    // worker wrote it to.
    worker.setProcessChannelMode(QProcess::MergedChannels);
    worker.start(QStringLiteral(BANK_DIRECT_WORKER), args);
    EXPECT_TRUE(worker.waitForStarted(5000));
    ++workers;
    const int requestsBefore = purchaseRequests();
    QElapsedTimer since;
    since.start();
    qint64 requestAt = -1;
    bool killed = false;
    while (worker.state() != QProcess::NotRunning && since.elapsed() < 60000) {
      pumpEvents(std::chrono::milliseconds(1));
      const bool newRequest = purchaseRequests() > requestsBefore;
      if (newRequest && requestAt < 0) requestAt = since.elapsed();
      // "answer" means 40 ms after the request was first seen, so requestAt keeps the first
      // sighting. The numeric test needs a value above 0, which keeps step names and the empty
      // string from firing it.
      const bool now = (killAt == u"request" && newRequest) ||
                       (killAt == u"answer" && requestAt >= 0 && since.elapsed() - requestAt >= 40) ||
                       (killAt.toInt() > 0 && since.elapsed() >= killAt.toInt());
      if (now) {
        worker.kill();  // SIGKILL
        worker.waitForFinished(5000);
        killed = true;
        break;
      }
    }
    if (worker.state() != QProcess::NotRunning) worker.waitForFinished(60000);
    const QString output = QString::fromUtf8(worker.readAll());
    // A step kill happens inside the worker and shows here as a crash exit. A timed kill that
    // comes after the worker's normal end finds nothing to stop and counts as no kill.
    if (!killed) killed = worker.exitStatus() == QProcess::CrashExit;
    if (!killed) {
      EXPECT_EQ(worker.exitCode(), 0) << output.toStdString();
    }
    // The step is counted from the worker's own line, so a crash elsewhere is not taken for
    // reaching it.
    if (stepKill && output.contains(QStringLiteral("killed at ") + killAt)) ++stepKills[killAt];
    return killed;
  }

  int purchaseRequests() const {
    int n = 0;
    for (const auto& r : terminal.received()) n += r.operation == u"PUR" ? 1 : 0;
    return n;
  }

  QTemporaryDir dir;
  standin::SberTerminalStandIn terminal;
  int workers = 0;
  std::map<QString, int> stepKills;
};

TEST_F(DirectSberKillTest, AKilledPaymentIsNeverChargedTwiceNorLost) {
  struct Round {
    QString killAt;
    bool cancel = false;
  };
  // Six of these are steps inside the worker; "request" and "answer" are timed by runWorker. The
  // "cancelled" step needs a run that is being cancelled, hence its flag.
  std::vector<Round> rounds = {{QStringLiteral("queued")},    {QStringLiteral("processing")},
                               {QStringLiteral("request")},   {QStringLiteral("answer")},
                               {QStringLiteral("success")},   {QStringLiteral("committed")},
                               {QStringLiteral("cleared")},   {QStringLiteral("cancelled"), true}};
  // bounded(1200) yields 0 to 1199, so the delays run from 150 to 1349 ms and are never 0, which
  // runWorker would read as a step name.
  for (int i = 0; i < 6; ++i) rounds.push_back({QString::number(150 + QRandomGenerator::global()->bounded(1200))});
  int kills = 0;
  int n = 0;
  for (const Round& round : rounds) {
    ++n;
    const QString check = QStringLiteral("K-%1").arg(n);
    const QString other = QStringLiteral("O-%1").arg(n);
    SCOPED_TRACE(round.killAt.toStdString());
    if (runWorker(round.killAt, {check}, round.cancel)) ++kills;
    // The killed check comes first, so this worker meets the record left behind; the other check
    // then shows that the terminal is not held by it.
    EXPECT_FALSE(runWorker(QString(), {check, other})) << "the fresh worker ends by itself";
  }

  // What the terminal and the store say once every worker is gone.
  store::Store store(dir.path());
  store::Store::setInstance(&store);
  runVoidTask(store::StorageCleanup::openBoxes(store));
  store::Box& checks = *store.box(QString::fromLatin1(store::boxes::allLocalChecksBox));
  store::Box& info = *store.box(QString::fromLatin1(store::boxes::cloudInformationBox));
  std::map<QString, int> booked;  // RRN → checks booking it
  for (const store::Key& key : checks.keys()) {
    const Json map = checks.getJson(key);
    const Json& groups = books::memberOrNull(map, "fiscalGroups");
    for (const Json& g : groups) {
      if (const auto rrn = books::textAt(g, "bankPaymentRRN")) ++booked[*rrn];
    }
  }
  std::set<QString> archived;
  for (const store::Key& key : info.keys()) {
    // Integer keys are ruled out before text() is asked for.
    if (!key.isInt() && key.text().startsWith(QStringLiteral("resolvedDirectSberOperation_"))) {
      if (const auto rrn = books::textAt(info.getJson(key), "rrn")) archived.insert(*rrn);
    }
  }
  std::map<QByteArray, int> requestsPerId;
  for (const auto& r : terminal.received()) {
    // Requests without the tag share the empty key, so two of them would also fail the count of
    // one below.
    if (r.operation == u"PUR") ++requestsPerId[r.tags.count(QStringLiteral("5F0A")) ? r.tags.at(QStringLiteral("5F0A")) : QByteArray()];
  }
  for (const auto& [id, count] : requestsPerId) EXPECT_EQ(count, 1) << "request id " << id.toHex().toStdString();
  int approvals = 0;
  int bookedCount = 0;
  int voided = 0;
  for (const auto& op : terminal.operations()) {
    if (op.operation != u"PUR" || !op.approved) continue;
    ++approvals;
    // Asking count first keeps operator[] from adding a zero entry to `booked`, which a later loop
    // walks.
    const int times = booked.count(op.rrn) ? booked[op.rrn] : 0;
    EXPECT_LE(times, 1) << op.rrn.toStdString();
    if (times == 1) {
      EXPECT_FALSE(op.cancelled) << "booked and voided: " << op.rrn.toStdString();
    }
    EXPECT_TRUE(times == 1 || op.cancelled || archived.count(op.rrn)) << "approval lost: " << op.rrn.toStdString();
    bookedCount += times;
    voided += op.cancelled ? 1 : 0;
  }
  // The reverse direction: the loop above starts from approvals and would miss a booking whose RRN
  // the terminal never issued.
  for (const auto& [rrn, times] : booked) {
    const auto ops = terminal.operations();
    const bool approvedHere = std::any_of(ops.begin(), ops.end(), [&](const auto& op) {
      return op.operation == u"PUR" && op.approved && op.rrn == rrn;
    });
    EXPECT_TRUE(approvedHere) << "booked without an approval: " << rrn.toStdString();
  }
  QStringList byStep;
  for (const auto& [step, count] : stepKills) byStep << QStringLiteral("%1 %2").arg(count).arg(step);
  std::cout << "kill test: " << workers << " workers, " << kills << " kills (" << byStep.join(QStringLiteral(", ")).toStdString()
            << "), " << purchaseRequests() << " purchase requests, " << approvals << " approvals: " << bookedCount
            << " booked, " << voided << " voided, " << archived.size() << " archived" << std::endl;
  // The six are queued, processing, success, committed, cleared and cancelled. A step that was
  // renamed or no longer reached would otherwise leave its round passing without a kill.
  EXPECT_EQ(int(stepKills.size()), 6) << "every step in the run was reached";
  // The store is local to this test, so the global pointer must go before it is destroyed.
  store::Store::setInstance(nullptr);
}

}  // namespace
}  // namespace zelmora::bank::testing
