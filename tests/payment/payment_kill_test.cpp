// A worker process pays checks against the relay-box and cloud stand-ins of
// this process and is killed (SIGKILL) at named points of a payment (the gift
// attempt stored, CHECK_PAY on disk, the check stored, the receipt requested,
// the register answered, the printed mark on disk), while the cloud holds its
// gift reservation, and at random moments. After a fresh worker has paid what
// was left: every check is closed with exactly one CHECK_PAY, no group is
// paid twice, the certificates are reserved under one request only, and no
// receipt is printed twice.

#include "payment/payment_fixture.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/gift_endpoints.h"
#include "services/checks/fiscal_reprint.h"
#include "support/kill_worker_runs.h"

#include <QRandomGenerator>

#include <map>

namespace zelmora::payment::testing {
namespace {

constexpr int killChecks = 4;
// Of its 15.00 the guest's certificates pay 10.00, cash the rest.
const QString killGiftCheck = QStringLiteral("kill-2");

class PaymentKillTest : public PaymentTest {
 protected:
  void SetUp() override {
    ASSERT_NE(cloudApi.start(), 0);
    // The gift payments as the cloud keeps them; the first "reserve" of a run
    // may be held back so that the worker can be killed while it waits.
    cloudApi.route("POST", QStringLiteral("/giftCheckPayment"), [this](const standin::HttpRequest& r) {
      const std::size_t before = gifts.requests.size();
      standin::HttpAnswer answer = gifts.answer(r);
      if (holdFirstReserveMs > 0 && gifts.requests.size() > before &&
          gifts.requests.back().value("action", std::string()) == "reserve") {
        answer.delayMs = holdFirstReserveMs;
        holdFirstReserveMs = 0;
      }
      return answer;
    });
    PaymentTest::SetUp();
  }

  void prepareChecks() {
    for (int i = 1; i <= killChecks; ++i) {
      const QString name = QStringLiteral("kill-") + QString::number(i);
      std::shared_ptr<sales::Check> check;
      if (name == killGiftCheck) {
        check = venueCheck(name, {{1, unit1, {{15}}}});
        check->clientId = QStringLiteral("guest-1");
        check->appliedGiftCents = 1000;
      } else if (i % 2) {
        check = venueCheck(name, {{1, unit1, {{100.0 * i, 1}}}, {2, unit2, {{55.5, 2}}}});
      } else {
        check = venueCheck(name, {{1, unit1, {{42.25, 4}}}});
      }
      keep(check);
    }
  }
  // A fresh venue for the next case.
  void resetVenue() {
    releaseStore();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    registers().printedReceipts.clear();
    if (auto receiver = standin::relayBoxOperations(relay)) receiver->received.clear();
    gifts = standin::GiftPayments();
    holdFirstReserveMs = 0;
    reopenStore();
  }
  std::vector<Json> giftRequests(const char* action) const {
    std::vector<Json> out;
    for (const Json& request : gifts.requests)
      if (request.value("checkTechnicalName", std::string()) == u8(killGiftCheck) &&
          request.value("action", std::string()) == action)
        out.push_back(request);
    return out;
  }
  void releaseStore() {
    pages.clear();
    host.reset();
    zelmora::testing::closeTerminalStore(state, store);
  }
  void reopenStore() {
    zelmora::testing::reopenTerminalStore(store, state, dir.path());
    runVoidTask(setUpVenue(*state));
    setVenueDevices(*state, relay.port());
    runVoidTask(state->loadLocalChecksFromStorage());
    host = std::make_unique<StatePaymentHost>(*state);
  }

  using Worker = zelmora::testing::WorkerRun;
  Worker runWorker(const std::function<bool(const QString&)>& killWhen, qint64 killAfterMs = -1,
                   const std::function<bool()>& killIf = {}, int holdAfterLineMs = 0) {
    std::function<bool(const QStringList&)> now;
    if (killIf) now = [&](const QStringList&) { return killIf(); };
    return zelmora::testing::runKillableWorker(QStringLiteral(PAYMENT_KILL_WORKER),
                                               {dir.path(), QString::number(relay.port()), QString::number(killChecks),
                                                cloudApi.host(), standin::CloudStandIn::certificatePath()},
                                               {killWhen, killAfterMs, now, holdAfterLineMs}, 90000);
  }

  // A worker killed the `occurrence`-th time it says `point`, then finished.
  void killAtStepAndFinish(const char* point, int occurrence, int holdAfterLineMs = 0) {
    prepareChecks();
    releaseStore();
    int seen = 0;
    const Worker killed = runWorker(
        [&](const QString& line) { return line == QLatin1String(point) && ++seen == occurrence; }, -1, {},
        holdAfterLineMs);
    EXPECT_TRUE(killed.killed) << killed.lines.join(u'\n').toStdString();
    finishAndCheck(point);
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
    // The certificates: every "reserve" (a repeat after a restart too) names
    // the one request the payment carries, so the cloud holds one reservation
    // and charges it once; nothing was cancelled.
    const std::vector<Json> reserves = giftRequests("reserve");
    ASSERT_FALSE(reserves.empty());
    const Json requestId = reserves.front()["requestId"];
    for (const Json& reserve : reserves) {
      EXPECT_EQ(reserve["requestId"], requestId);
      EXPECT_EQ(reserve["amountCents"], 1000);
    }
    EXPECT_TRUE(giftRequests("cancel").empty());
    EXPECT_TRUE(giftRequests("declined").empty());
    for (const Json& op : operations("CHECK_PAY")) {
      if (qs(op.value("checkTechnicalName", std::string())) != killGiftCheck) continue;
      const Json& group = op["operationData"]["check"]["fiscalGroups"][0];
      EXPECT_EQ(group["giftRedemptionRequestId"], requestId);
      EXPECT_EQ(group["giftCertificateCents"], 1000);
      EXPECT_EQ(group["paymentMethods"]["prepaid"].get<double>(), 10.0);
      EXPECT_EQ(group["paymentMethods"]["cash"].get<double>(), 5.0);
    }
  }

  standin::GiftPayments gifts;
  int holdFirstReserveMs = 0;
  standin::CloudStandIn cloudApi;  // its route reads the two above
};

TEST_F(PaymentKillTest, KilledAtNamedPointsNoCheckIsChargedOrPrintedTwice) {
  struct Case {
    const char* point;
    int occurrence;
  };
  const Case cases[] = {
      {"step giftAttemptStored", 1}, {"step checkPayDurable", 1},     {"step checkStored", 1},
      {"step receiptRequested", 2},  {"step registerAnswered", 1},    {"step registerAnswered", 3},
      {"step markPrintedDurable", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + " #" + std::to_string(c.occurrence));
    // The worker holds after each step, so the kill lands at the step itself.
    killAtStepAndFinish(c.point, c.occurrence, 150);
    resetVenue();
  }
}

TEST_F(PaymentKillTest, KilledWhileTheReceiptIsRecordedTheCheckKeepsWhatTheRegisterPrinted) {
  // After the register's answer is on disk: the restart finds the receipt in
  // the check and the one mark that reports it, and nothing invites a reprint.
  struct Case {
    const char* point;
    int occurrence;
  };
  const Case cases[] = {
      {"step receiptNoted", 1},       {"step receiptNoted", 2},       {"step printedCheckStored", 1},
      {"step printedCheckStored", 3}, {"step markPrintedDurable", 1}, {"step markPrintedDurable", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + " #" + std::to_string(c.occurrence));
    // The worker holds after each step, so the kill lands at the step itself.
    killAtStepAndFinish(c.point, c.occurrence, 150);
    ASSERT_FALSE(registers().printedReceipts.empty());
    for (const auto& receipt : registers().printedReceipts) {
      SCOPED_TRACE(receipt.checkTechnicalName.toStdString());
      auto check = stored(receipt.checkTechnicalName);
      ASSERT_NE(check, nullptr);
      const QString shift = qs(receipt.body.value("shiftTechnicalName", std::string()));
      std::shared_ptr<sales::FiscalGroup> group;
      for (const auto& g : check->fiscalGroups)
        if (g->shiftTechnicalName == shift) group = g;
      ASSERT_NE(group, nullptr);
      EXPECT_TRUE(group->fiscalPrinted.value_or(false)) << "the printed receipt is in the check";
      EXPECT_EQ(group->fiscalNumber, QString::number(receipt.documentNumber));
      int marks = 0;
      for (const Json& op : operations("MARK_CHECK_FISCAL_PRINTED"))
        if (qs(op.value("checkTechnicalName", std::string())) == receipt.checkTechnicalName &&
            qs(op["operationData"].value("fiscalNumber", std::string())) == group->fiscalNumber)
          ++marks;
      EXPECT_EQ(marks, 1) << "one mark reports the receipt";
    }
    for (int i = 1; i <= killChecks; ++i) {
      auto check = stored(QStringLiteral("kill-") + QString::number(i));
      ASSERT_NE(check, nullptr);
      EXPECT_TRUE(checks::fiscalGroupsToPrint(*check).empty()) << "nothing left for a reprint";
    }
    resetVenue();
  }
}

TEST_F(PaymentKillTest, KilledWhileTheCloudHoldsTheReserveTheRestartReservesUnderTheSameRequest) {
  prepareChecks();
  releaseStore();
  holdFirstReserveMs = 5000;
  const Worker killed = runWorker(nullptr, -1, [&] { return !giftRequests("reserve").empty(); });
  EXPECT_TRUE(killed.killed) << killed.lines.join(u'\n').toStdString();
  EXPECT_FALSE(killed.lines.contains(QStringLiteral("paid ") + killGiftCheck));
  finishAndCheck("reserve held");
  // The restart asked again, under the stored attempt's request.
  EXPECT_EQ(giftRequests("reserve").size(), 2u);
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
    resetVenue();
  }
}

}  // namespace
}  // namespace zelmora::payment::testing
