// A worker process returns two teas of a stored check against this process's
// stand-ins and is killed (SIGKILL) after the bank refund is recorded, after
// the online refund is recorded, and after the receipt is recorded. A second
// worker, the terminal after its restart, presses return again: the card and
// the online payment go back once, one receipt prints and one return is
// recorded.

#include "fiscal_return_fixture.h"

#include "support/kill_worker_runs.h"

namespace zelmora::fiscal_return::testing {
namespace {

class FiscalReturnKillTest : public FiscalReturnFixture {
 protected:
  void releaseStore() { zelmora::testing::closeTerminalStore(state, store); }
  void reopenStore() { zelmora::testing::reopenTerminalWithChecks(store, state, dir.path()); }
  std::size_t marksAtRelayBox(const QString& check) const {
    std::size_t n = 0;
    if (auto received = standin::relayBoxOperations(const_cast<standin::RelayBoxStandIn&>(relayBox))) {
      for (const auto& op : received->received)
        if (op.value("type", std::string()) == "MARK_CHECK_FISCAL_RETURNED" &&
            op.value("checkTechnicalName", std::string()) == check.toStdString())
          ++n;
    }
    return n;
  }
  QStringList workerLines;  // of the running worker
  using Worker = zelmora::testing::WorkerRun;
  Worker runWorker(const QString& check, const std::function<bool()>& killWhen) {
    auto now = [&](const QStringList& lines) {
      workerLines = lines;
      return killWhen && killWhen();
    };
    return zelmora::testing::runKillableWorker(
        QStringLiteral(FISCAL_RETURN_KILL_WORKER),
        {dir.path(), QString::number(relayBox.port()), mobile.host(), standin::CloudStandIn::certificatePath(), check},
        {{}, -1, now}, 90000, 2);
  }
};

TEST_F(FiscalReturnKillTest, ARestartedPressNeverRefundsTwiceNorRecordsTwice) {
  struct Case {
    const char* when;
    const char* check;
    std::function<void()> prepare;
    std::function<bool()> killWhen;
  };
  const Case cases[] = {
      {"after the bank refund is recorded", "kill-a",
       [this] { online->queued.push_back({200, 0, true}); },
       [this] { return !online->requests.empty(); }},
      {"after the online refund is recorded", "kill-b",
       [this] {
         registers->receiptScripts.push_back({standin::RelayBoxRegisters::ReceiptOutcome::silence, 0, false, {}});
       },
       [this] { return !registers->commandsTo(QStringLiteral("/printFiscalReturn")).empty(); }},
      // "ended": the receipt printed and the return is on the check and in the queue.
      {"after the receipt is recorded", "kill-c", [] {},
       [this] { return workerLines.contains(QStringLiteral("ended")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const QString name = QString::fromLatin1(c.check);
    // A fresh start for each case: stand-ins' journals emptied, the check stored anew.
    relay->starts.clear();
    online->requests.clear();
    online->refunds.clear();
    online->queued.clear();
    registers->printedReceipts.clear();
    registers->commands.clear();
    registers->receiptScripts.clear();
    runVoidTask(state->updateInLocalChecks(closedCheck(name)));
    c.prepare();
    releaseStore();

    const Worker first = runWorker(name, [&] { return c.killWhen(); });
    EXPECT_TRUE(first.killed) << first.lines.join(u'\n').toStdString();
    registers->receiptScripts.clear();
    online->queued.clear();
    const Worker second = runWorker(name, {});
    EXPECT_EQ(second.exitCode, 0) << second.lines.join(u'\n').toStdString();
    EXPECT_TRUE(second.lines.contains(QStringLiteral("done")));

    EXPECT_EQ(bankRefunds(), 1u) << "the card part went back once";
    EXPECT_EQ(online->refunds.size(), 1u) << "the online part went back once";
    EXPECT_DOUBLE_EQ(online->refundedFor(name), 15.0);
    for (std::size_t i = 1; i < online->requests.size(); ++i)
      EXPECT_EQ(online->requests[i]["requestId"], online->requests[0]["requestId"]) << "an unanswered refund keeps its id";
    EXPECT_EQ(receipts("/printFiscalReturn").size(), 1u);

    reopenStore();
    EXPECT_EQ(marksAtRelayBox(name) + [&] {
      std::size_t n = 0;
      for (const auto& op : state->getPendingOperations())
        if (op.type == u"MARK_CHECK_FISCAL_RETURNED" && op.checkTechnicalName == name) ++n;
      return n;
    }(), 1u) << "one return recorded";
    const auto stored = state->getLocalCheckByTechnicalName(name);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->fiscalReturnAmount->toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(stored->fiscalGroups[0]->bankReturnAmount->toDouble(), 20.0);
  }
}

}  // namespace
}  // namespace zelmora::fiscal_return::testing
