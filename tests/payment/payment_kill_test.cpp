// A worker process pays checks against the relay-box stand-in of this process
// and is killed (SIGKILL) at named points of a payment (CHECK_PAY on disk,
// the check stored, the receipt requested, the register answered, the printed
// mark on disk) and at random moments. After a fresh worker has paid what was
// left: every check is closed with exactly one CHECK_PAY, no group is paid
// twice, and no receipt is printed twice.

#include "payment/payment_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <map>

namespace zelmora::payment::testing {
namespace {

constexpr int killChecks = 4;

class PaymentKillTest : public PaymentTest {
 protected:
  void prepareChecks() {
    for (int i = 1; i <= killChecks; ++i) {
      const QString name = QStringLiteral("kill-") + QString::number(i);
      auto check = i % 2 ? venueCheck(name, {{1, unit1, {{100.0 * i, 1}}}, {2, unit2, {{55.5, 2}}}})
                         : venueCheck(name, {{1, unit1, {{42.25, 4}}}});
      keep(check);
    }
  }
  void releaseStore() {
    pages.clear();
    host.reset();
    state.reset();
    AppStateModel::setInstance(nullptr);
    store.reset();
    store::Store::setInstance(nullptr);
  }
  void reopenStore() {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    runVoidTask(store::StorageCleanup::openBoxes(*store));
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    runVoidTask(setUpVenue(*state));
    setVenueDevices(*state, relay.port());
    runVoidTask(state->loadLocalChecksFromStorage());
    host = std::make_unique<StatePaymentHost>(*state);
  }

  struct Worker {
    int exitCode = -1;
    bool killed = false;
    QStringList lines;
  };
  Worker runWorker(const std::function<bool(const QString&)>& killWhen, qint64 killAfterMs = -1) {
    Worker result;
    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QStringLiteral(PAYMENT_KILL_WORKER),
                 {dir.path(), QString::number(relay.port()), QString::number(killChecks)});
    EXPECT_TRUE(worker.waitForStarted(5000));
    QElapsedTimer since;
    since.start();
    QByteArray pending;
    while (worker.state() != QProcess::NotRunning && since.elapsed() < 90000) {
      spinRealMs(1);
      pending += worker.readAllStandardOutput();
      bool kill = killAfterMs >= 0 && since.elapsed() >= killAfterMs;
      for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
        const QString line = QString::fromUtf8(pending.left(nl));
        pending.remove(0, nl + 1);
        result.lines << line;
        kill = kill || (killWhen && killWhen(line));
      }
      if (kill) {
        worker.kill();
        result.killed = true;
        break;
      }
    }
    worker.waitForFinished(10000);
    pending += worker.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n'))
      if (!line.isEmpty()) result.lines << QString::fromUtf8(line);
    for (int i = 0; i < 20; ++i) spinRealMs(1);
    result.exitCode = result.killed ? -1 : worker.exitCode();
    return result;
  }

  // After the kill: a fresh worker pays what is left; then the invariants.
  void finishAndCheck(const char* what) {
    SCOPED_TRACE(what);
    const Worker finisher = runWorker(nullptr);
    ASSERT_EQ(finisher.exitCode, 0) << finisher.lines.join(u'\n').toStdString();
    ASSERT_TRUE(finisher.lines.contains(QStringLiteral("done")));
    reopenStore();
    EXPECT_TRUE(state->getPendingOperations().empty()) << "the queue was delivered";
    std::map<QString, int> pays;
    for (const Json& op : operations("CHECK_PAY")) ++pays[qs(op.value("checkTechnicalName", std::string()))];
    std::map<std::pair<QString, QString>, int> receipts;
    for (const auto& receipt : registers().printedReceipts)
      ++receipts[{receipt.checkTechnicalName, qs(receipt.body.value("shiftTechnicalName", std::string()))}];
    for (const auto& [key, count] : receipts)
      EXPECT_EQ(count, 1) << "receipt printed twice: " << key.first.toStdString() << " " << key.second.toStdString();
    for (int i = 1; i <= killChecks; ++i) {
      const QString name = QStringLiteral("kill-") + QString::number(i);
      auto check = stored(name);
      ASSERT_NE(check, nullptr);
      EXPECT_TRUE(check->closedDateTime) << name.toStdString();
      EXPECT_EQ(pays[name], 1) << name.toStdString();
      for (const auto& group : check->fiscalGroups) EXPECT_TRUE(group->paidTotal) << name.toStdString();
    }
  }
};

TEST_F(PaymentKillTest, KilledAtNamedPointsNoCheckIsChargedOrPrintedTwice) {
  struct Case {
    const char* point;
    int occurrence;
  };
  const Case cases[] = {
      {"step checkPayDurable", 1}, {"step checkStored", 1},      {"step receiptRequested", 2},
      {"step registerAnswered", 1}, {"step registerAnswered", 3}, {"step markPrintedDurable", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + " #" + std::to_string(c.occurrence));
    prepareChecks();
    releaseStore();
    int seen = 0;
    const Worker killed = runWorker([&](const QString& line) { return line == QLatin1String(c.point) && ++seen == c.occurrence; });
    EXPECT_TRUE(killed.killed) << killed.lines.join(u'\n').toStdString();
    finishAndCheck(c.point);
    // A fresh venue for the next case.
    releaseStore();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    registers().printedReceipts.clear();
    if (auto receiver = standin::relayBoxOperations(relay)) receiver->received.clear();
    reopenStore();
  }
}

TEST_F(PaymentKillTest, KilledAtRandomMomentsNoCheckIsChargedOrPrintedTwice) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    prepareChecks();
    releaseStore();
    const qint64 at = QRandomGenerator::global()->bounded(150, 1500);
    const Worker killed = runWorker(nullptr, at);
    Q_UNUSED(killed);
    finishAndCheck("random");
    releaseStore();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    registers().printedReceipts.clear();
    if (auto receiver = standin::relayBoxOperations(relay)) receiver->received.clear();
    reopenStore();
  }
}

}  // namespace
}  // namespace zelmora::payment::testing
