#include "queue_fixture.h"

#include "cloud/gift_endpoints.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/product.h"
#include "records/product_date_times_object.h"
#include "services/check_editing/check_lines.h"
#include "services/queue/gift_certificates_repository.h"
#include "support/fake_clock_drive.h"
#include "support/named_check.h"

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;

// Checks of the terminal's organization with fiscal groups paid (or being
// paid) by gift certificate, against the cloud stand-in's gift payments.
class GiftCancellationTest : public QueueFixture {
 protected:
  void SetUp() override {
    QueueFixture::SetUp();
    gifts = standin::installGiftEndpoints(cloudApi);
  }

  // Filled by position in the tests, so the order of the fields matters: {"req-1", true, false,
  // true} is a bank part pending, not paid, cancellation pending. Fields left out keep their
  // defaults.
  struct GroupSetup {
    const char* requestId = "req-1";
    bool bankPending = false;
    bool paid = false;
    bool cancellationPending = false;
  };
  std::shared_ptr<sales::Check> storeCheck(const QString& name, GroupSetup g) {
    auto check = zelmora::testing::namedCheck(name, QStringLiteral("demo"), QStringLiteral("org-1"));
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = sales::Number(1);
    group->paymentMethods = sales::TenderMap{};
    // A null id leaves the optional unset, which stands for a group with no gift payment under
    // way.
    if (g.requestId) group->giftRedemptionRequestId = QString::fromLatin1(g.requestId);
    group->giftCertificateCents = 150000;
    // An empty map still counts as set, so a test can tell that a finished cancellation removed
    // it.
    group->giftPendingPaymentMethods = sales::TenderMap{};
    group->giftBankPending = g.bankPending;
    group->giftCancellationPending = g.cancellationPending;
    // The same amount as the 150000 cents above, in whole units: 150000 / 100 = 1500.
    if (g.paid) group->paidTotal = sales::Number(1500);
    check->fiscalGroups.push_back(group);
    EXPECT_TRUE(runVoidTask(state->updateInLocalChecks(check)));
    return check;
  }
  // Looks the group up in the state again, so a test sees what a run left there and not the object
  // it stored itself. Gives null when the check is unknown or has no groups.
  std::shared_ptr<sales::FiscalGroup> storedGroup(const QString& name) {
    const auto check = state->getLocalCheckByTechnicalName(name);
    return check && !check->fiscalGroups.empty() ? check->fiscalGroups.front() : nullptr;
  }
  bool resume() { return runAdvancing(awaitPending(state->resumeGiftPaymentCancellations())); }
  // Turns the shared pending result into the task that runAdvancing takes. The parameter is held
  // by value, so the coroutine keeps it alive until the wait ends.
  static QCoro::Task<void> awaitPending(store::Pending<void> run) { co_await run; }
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const auto& r : gifts->requests) out.push_back(r["action"].get<std::string>());
    return out;
  }

  std::shared_ptr<standin::GiftPayments> gifts;
};

TEST_F(GiftCancellationTest, OnlyAnUnpaidGroupWithItsOwnRequestIdIsQueued) {
  struct Case {
    GroupSetup group;
    const char* requestId;
    bool queued;
  };
  const Case cases[] = {
      {{"req-1", false, false}, "req-1", true},
      {{"req-1", false, false}, "req-2", false},  // another request
      {{"req-1", false, true}, "req-1", false},   // paid meanwhile
      {{nullptr, false, false}, "req-1", false},  // no gift payment under way
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QStringLiteral("check-%1").arg(++n);
    storeCheck(name, c.group);
    ASSERT_TRUE(runVoidTask(
        state->queueGiftPaymentCancellation(name, sales::Number(1), QString::fromLatin1(c.requestId))));
    // The call succeeds in all four cases; a cancellation that does not apply is passed over
    // without an error, so the flag has to be looked at.
    EXPECT_EQ(storedGroup(name)->giftCancellationPending, c.queued) << n;
    // Stored, not only in memory.
    const Json stored = box("allLocalChecksBox").getJson(QString(QStringLiteral("org-1_") + name));
    // The default of false makes an absent key count as not queued.
    EXPECT_EQ(stored["fiscalGroups"][0].value("giftCancellationPending", false), c.queued) << n;
  }
  ASSERT_TRUE(resume());
  // Four checks are stored by now and one of them was marked, so one cancel goes out. It has no
  // bank part, hence no decline before it.
  EXPECT_EQ(actions(), std::vector<std::string>{"cancel"});
}

TEST_F(GiftCancellationTest, BankPartIsDeclinedBeforeThePaymentIsCancelled) {
  struct Case {
    bool bankPending;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {true, {"declined", "cancel"}},
      {false, {"cancel"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The request list lives as long as the test, so each case starts it empty. The check of the
    // earlier case is still stored but no longer pending, and adds nothing.
    gifts->requests.clear();
    const QString name = QStringLiteral("check-%1").arg(++n);
    storeCheck(name, {"req-1", c.bankPending, false, true});
    ASSERT_TRUE(resume());
    EXPECT_EQ(actions(), c.actions) << n;
    const auto group = storedGroup(name);
    EXPECT_FALSE(group->giftRedemptionRequestId) << n;
    EXPECT_EQ(group->giftCertificateCents, 0) << n;
    EXPECT_FALSE(group->giftPendingPaymentMethods) << n;
    EXPECT_FALSE(group->giftBankPending) << n;
    EXPECT_FALSE(group->giftCancellationPending) << n;
    ASSERT_FALSE(gifts->requests.empty()) << n;
    // The last request is the cancel in both cases, with or without a decline ahead of it.
    EXPECT_EQ(gifts->requests.back()["checkTechnicalName"], u8(name));
    EXPECT_EQ(gifts->requests.back()["fiscalGroupNumber"], 1);
    EXPECT_EQ(gifts->requests.back()["requestId"], "req-1");
    // Done: a later run sends nothing.
    gifts->requests.clear();
    ASSERT_TRUE(resume());
    EXPECT_TRUE(gifts->requests.empty()) << n;
  }
}

TEST_F(GiftCancellationTest, DeclinedThenFailedCancelIsRetriedFromTheCancel) {
  storeCheck(QStringLiteral("check-1"), {"req-1", true, false, true});
  cloudApi.http().queue("POST", QStringLiteral("/giftCheckPayment"), HttpAnswer::json(R"({"result":"success"})"));
  cloudApi.http().queue("POST", QStringLiteral("/giftCheckPayment"),
                        HttpAnswer::json(R"({"error":"GIFT_PAYMENT_IN_PROGRESS"})", 400));
  ASSERT_TRUE(resume());
  auto group = storedGroup(QStringLiteral("check-1"));
  EXPECT_FALSE(group->giftBankPending);  // the decline is kept
  EXPECT_TRUE(group->giftCancellationPending);
  EXPECT_TRUE(group->giftRedemptionRequestId);

  // Lets calls already under way settle before the clock jumps, so that the jump does not run into
  // their deadlines.
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(60000);  // past the pause after the failure
  ASSERT_TRUE(resume());
  // One entry, since the first two requests were answered from the queue. Had the decline not been
  // stored, the second run would have sent "declined" again before the cancel.
  EXPECT_EQ(actions(), std::vector<std::string>{"cancel"});
  EXPECT_FALSE(storedGroup(QStringLiteral("check-1"))->giftCancellationPending);
}

TEST_F(GiftCancellationTest, AlreadyCancelledIsDone) {
  for (const bool bankPending : {false, true}) {
    const QString name = bankPending ? QStringLiteral("check-bank") : QStringLiteral("check-plain");
    storeCheck(name, {bankPending ? "req-b" : "req-p", bankPending, false, true});
    gifts->cancelled.insert(bankPending ? "req-b" : "req-p");
    ASSERT_TRUE(resume());
    const auto group = storedGroup(name);
    EXPECT_FALSE(group->giftCancellationPending) << bankPending;
    EXPECT_FALSE(group->giftRedemptionRequestId) << bankPending;
    EXPECT_EQ(group->giftCertificateCents, 0) << bankPending;
  }
  // The plain check learns of it from its cancel. The check with a bank part learns of it from its
  // decline and finishes there, without sending a cancel.
  EXPECT_EQ(actions(), (std::vector<std::string>{"cancel", "declined"}));
}

// The pause doubles after each failure: 5 s, 10 s, then 20 s, which puts the attempts at 0, 0 + 5
// = 5, 5 + 10 = 15 and 15 + 20 = 35 s. Passes that fall inside a pause send nothing and still end
// normally.
TEST_F(GiftCancellationTest, FailedAttemptsWaitAGrowingPause) {
  storeCheck(QStringLiteral("check-1"), {"req-1", false, false, true});
  cloudApi.http().on("POST", QStringLiteral("/giftCheckPayment"), HttpAnswer::json(R"({"error":"X"})", 400));
  const qint64 startMs = clock.nowMs();
  // Resumed at every small-pass due time (2.5 s); attempts at 0, 5, 15, 35 s.
  std::vector<qint64> attemptsAt;
  for (qint64 at = 0; at <= 40000; at += 2500) {
    // Set from the start time and not advanced step by step, so anything that moved the clock
    // during a pass does not add up. The factor turns milliseconds into microseconds.
    clock.setNowUs((startMs + at) * 1000);
    const auto before = cloudApi.http().requestsTo(QStringLiteral("/giftCheckPayment")).size();
    // Uses runVoidTask because runAdvancing would move the clock by itself and blur the times
    // being measured.
    ASSERT_TRUE(runVoidTask(awaitPending(state->resumeGiftPaymentCancellations())));
    if (cloudApi.http().requestsTo(QStringLiteral("/giftCheckPayment")).size() > before) attemptsAt.push_back(at);
  }
  EXPECT_EQ(attemptsAt, (std::vector<qint64>{0, 5000, 15000, 35000}));
  EXPECT_TRUE(storedGroup(QStringLiteral("check-1"))->giftCancellationPending);
}

TEST_F(GiftCancellationTest, CallersWhileARunIsGoingShareIt) {
  storeCheck(QStringLiteral("check-1"), {"req-1", false, false, true});
  HttpAnswer slow = HttpAnswer::json(R"({"result":"success"})");
  // Keeps the first run busy long enough for the second call to meet it.
  slow.delayMs = 150;
  cloudApi.http().queue("POST", QStringLiteral("/giftCheckPayment"), slow);
  store::Pending<void> first = state->resumeGiftPaymentCancellations();
  store::Pending<void> second = state->resumeGiftPaymentCancellations();
  // Both handles point at one shared state, so waiting for the second alone also waits for the
  // first.
  EXPECT_EQ(first.state(), second.state());
  ASSERT_TRUE(runAdvancing(awaitPending(second)));
  EXPECT_FALSE(state->giftCancellationRunning());
  EXPECT_EQ(gifts->requests.size() + 1, cloudApi.http().requestsTo(QStringLiteral("/giftCheckPayment")).size());
  EXPECT_FALSE(storedGroup(QStringLiteral("check-1"))->giftCancellationPending);
}

// Check marks recorded from the checks journal.
class CheckMarksTest : public GiftCancellationTest {};

TEST_F(CheckMarksTest, FiscalReturnIsQueuedDurablyAndCancelsReturnedKitchenLines) {
  auto line = std::make_shared<sales::Product>();
  line->realId = QStringLiteral("p1");
  line->uniqueIdInCheck = QStringLiteral("u1");
  line->servingNumber = sales::Number(1);
  line->tablePersonNumber = sales::Number(1);
  line->setQuantity(sales::Number(2));
  // Must equal the id that the code under test builds from the line: product id, id in the check,
  // the two numbers set to 1 above, then the modifier signature. With another id the kitchen
  // record would not be found.
  const QString kitchenId = QStringLiteral("p1-u1-1-1-") + check_editing::buildModifierSignature(line->modifiers);
  struct Case {
    std::vector<std::shared_ptr<sales::Product>> returned;
    double cancelledBefore;
    std::optional<double> cancelledAfter;  // none: no kitchenCancelledQuantities key
  };
  // A copy of the product itself, so the new id leaves the shared line untouched.
  auto fiscalPart = std::make_shared<sales::Product>(*line);
  fiscalPart->uniqueIdInCheck = QStringLiteral("u1:fiscal:1");
  auto nothingReturned = std::make_shared<sales::Product>(*line);
  nothingReturned->setQuantity(sales::Number(0));
  // The line returns 2 and the record holds 3. From 0 cancelled the result is 0 + 2 = 2; from 2 it
  // would be 4 and is held at 3.
  const Case cases[] = {
      {{}, 0, std::nullopt},
      {{nothingReturned}, 0, std::nullopt},
      {{line}, 0, 2},
      {{line}, 2, 3},        // kept within the record's quantity
      {{fiscalPart}, 0, 2},  // a fiscal part finds the record of its line
  };
  int n = 0;
  for (const Case& c : cases) {
    // Operations left by the previous case would break the count of exactly one below.
    runVoidTask(state->wipeAllPendingOperations());
    const QString name = QStringLiteral("check-%1").arg(++n);
    // Changes below go to a copy, so the stored check gets its new operation number from the call
    // under test alone.
    auto check = storeCheck(name, {"req-1", false, true, false})->makeCopy();
    check->checkOperationNumber = sales::Number(4);
    auto record = std::make_shared<sales::ProductDateTimesObject>();
    record->uniqueId = kitchenId;
    record->name = QStringLiteral("Суп");
    record->quantity = sales::Number(3);
    record->cancelledQuantity = sales::Number(c.cancelledBefore);
    check->productsDateTimes.push_back(record);
    state->setFiscalLoadingForCheckTechnicalName(name);
    // Nothing accepts operations now: the one made stays queued.
    cloudApi.http().on("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"ok"})"));
    ASSERT_TRUE(runAdvancing(state->markFiscalReturnForCheck(check, check->fiscalGroups.front(), sales::Number(1500),
                                                             true, c.returned)));
    const auto ops = state->getPendingOperations();
    ASSERT_EQ(ops.size(), 1u) << n;
    EXPECT_EQ(ops[0].type, QStringLiteral("MARK_CHECK_FISCAL_RETURNED"));
    // The mark takes the next number after the check's 4, and the operation, the check inside it
    // and the stored check all have to agree on 5.
    EXPECT_EQ(ops[0].checkOperationNumber->toInt(), 5);
    const Json& data = *ops[0].operationData;
    EXPECT_EQ(data["checkTechnicalName"], u8(name));
    EXPECT_EQ(data["fiscalGroupNumber"], 1);
    EXPECT_EQ(data["returnAmount"], 1500);
    EXPECT_EQ(data["fiscalCorrection"], true);
    EXPECT_EQ(data["check"]["checkOperationNumber"], 5);
    if (c.cancelledAfter) {
      ASSERT_TRUE(data.contains("kitchenCancelledQuantities")) << n;
      // The value is the new total for the record, not the amount added: the case that starts at 2
      // expects 3, not 1.
      EXPECT_EQ(data["kitchenCancelledQuantities"][u8(kitchenId)].get<double>(), *c.cancelledAfter) << n;
    } else {
      EXPECT_FALSE(data.contains("kitchenCancelledQuantities")) << n;
    }
    EXPECT_EQ(state->getLocalCheckByTechnicalName(name)->checkOperationNumber->toInt(), 5);
    EXPECT_FALSE(state->fiscalLoadingForCheckTechnicalName());
    awaitDeliveryRun();  // the run it started
  }
}

TEST_F(CheckMarksTest, PrecheckPrintedAgainIsQueuedAndDelivered) {
  auto check = storeCheck(QStringLiteral("check-1"), {nullptr, false, true, false})->makeCopy();
  ASSERT_TRUE(runAdvancing(state->recordPrecheckPrinting(check)));
  // The delivery run it started hands the operation to the cloud.
  ASSERT_TRUE(waitUntil([&] { return cloudReceiver->received.size() == 1; }));
  const Json& op = cloudReceiver->received[0];
  EXPECT_EQ(op["type"], "CHECK_PRINT_PRECHECK");
  // The check had no operation number yet, so counting starts at 1.
  EXPECT_EQ(op["checkOperationNumber"], 1);
  EXPECT_EQ(op["operationData"]["historyPrint"], true);
  EXPECT_EQ(op["operationData"]["checkTechnicalName"], "check-1");
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("check-1"))->checkOperationNumber->toInt(), 1);
  // The cloud having the operation does not mean the run is over; the queue is looked at once the
  // run has ended.
  awaitDeliveryRun();
  EXPECT_FALSE(state->pendingOperationsExist());
}

}  // namespace
}  // namespace zelmora::testing
