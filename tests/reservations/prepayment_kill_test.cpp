// A worker process takes an advance and is killed (SIGKILL) at the moments
// money or a receipt is out of the terminal's hands: after the bank approved
// a card part and before its result is recorded, and after the register took
// the receipt command and before its answer came. After a restart nothing is
// charged or printed a second time unless the cashier says so.

#include "reservations/reservation_kill_venue.h"

#include "cloud/cloud_stand_in.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "support/app_state_fixture.h"
#include "support/kill_worker_runs.h"

namespace zelmora::reservations::testing {
namespace {

using zelmora::testing::WorkerKill;
using zelmora::testing::WorkerRun;

class PrepaymentKillTest : public zelmora::testing::AppStateFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(cloudApi.start(), 0);
    AppStateFixture::SetUp();
    standin::installRegisteredRelayBoxEndpoints(relay);
    ASSERT_NE(relay.start(), 0);
    registers().add(payment::testing::register1, QStringLiteral("ATOL"));
    registers().add(payment::testing::register2, QStringLiteral("ATOL"));
    registers().printsReceipts = true;
    zelmora::testing::closeTerminalStore(state, store);  // the workers own the folder
  }
  standin::RelayBoxRegisters& registers() { return standin::relayBoxRegisters(relay); }

  WorkerRun runWorker(const char* mode, const WorkerKill& kill = {}) {
    return zelmora::testing::runKillableWorker(
        QStringLiteral(PREPAYMENT_KILL_WORKER),
        {dir.path(), QString::number(relay.port()), cloudApi.host(), standin::CloudStandIn::certificatePath(),
         QString::fromLatin1(mode)},
        kill, 90000);
  }
  static QString lastState(const WorkerRun& run) {
    for (auto it = run.lines.crbegin(); it != run.lines.crend(); ++it)
      if (it->startsWith(QStringLiteral("state "))) return *it;
    return QStringLiteral("(no state) ") + run.lines.join(u'|');
  }

  standin::CloudStandIn cloudApi;
  standin::RelayBoxStandIn relay;
};

TEST_F(PrepaymentKillTest, ACardApprovedBeforeItsResultIsRecordedIsNeverChargedAgain) {
  WorkerKill kill;
  kill.atLine = [](const QString& line) { return line == QLatin1String("card approved"); };
  kill.holdAfterLineMs = 300;
  const WorkerRun killed = runWorker("card", kill);
  ASSERT_TRUE(killed.killed) << killed.lines.join(u'\n').toStdString();

  // The restarted terminal finds the card part uncertain and may not start it anew.
  const WorkerRun restarted = runWorker("card");
  ASSERT_EQ(restarted.exitCode, 0) << restarted.lines.join(u'\n').toStdString();
  EXPECT_TRUE(restarted.lines.contains(QStringLiteral("retry 400"))) << restarted.lines.join(u'\n').toStdString();
  EXPECT_FALSE(restarted.lines.contains(QStringLiteral("card approved"))) << "no second charge";
  EXPECT_EQ(lastState(restarted), QStringLiteral("state uncertain pending 400"));
}

TEST_F(PrepaymentKillTest, AReceiptSentBeforeItsAnswerIsPrintedAgainOnlyOnTheCashiersWord) {
  // The register prints at once and answers late: the kill lands in between.
  registers().receiptScripts.push_back({.delayMs = 3000});
  WorkerKill kill;
  kill.now = [this](const QStringList&) { return registers().printedReceipts.size() == 1; };
  const WorkerRun killed = runWorker("receipt", kill);
  ASSERT_TRUE(killed.killed) << killed.lines.join(u'\n').toStdString();
  ASSERT_TRUE(killed.lines.contains(QStringLiteral("receipt receiptRequested")));
  ASSERT_EQ(registers().printedReceipts.size(), 1u);

  const WorkerRun restarted = runWorker("receipt");
  ASSERT_EQ(restarted.exitCode, 0) << restarted.lines.join(u'\n').toStdString();
  EXPECT_EQ(lastState(restarted), QStringLiteral("state confirmed pending 409 asked"));
  EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCheck")).size(), 1u) << "nothing printed unasked";

  const WorkerRun confirmed = runWorker("missing");
  ASSERT_EQ(confirmed.exitCode, 0) << confirmed.lines.join(u'\n').toStdString();
  EXPECT_EQ(lastState(confirmed), QStringLiteral("state confirmed confirmed 200"));
  EXPECT_EQ(registers().printedReceipts.size(), 2u);

  // Printed and recorded: a further request prints nothing.
  const WorkerRun after = runWorker("missing");
  EXPECT_EQ(lastState(after), QStringLiteral("state confirmed confirmed 200"));
  EXPECT_EQ(registers().printedReceipts.size(), 2u);
}

}  // namespace
}  // namespace zelmora::reservations::testing
