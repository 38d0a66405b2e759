/*
 * Runs the gift reservation by itself, without a pay page, and compares its outcome with the
 * requests the cloud got and the group left in the store. A test stores a check, gets a separate
 * working copy that already looks paid, and hands that copy to the step with callbacks that count.
 * The stored group tells what would survive the run, the working copy what the pay action was
 * editing. Some checks start with a bank step left open by an earlier attempt, which changes both
 * the questions asked and what a failure may undo.
 */
#include "payment_change/payment_change_fixture.h"

#include "services/payment/gift_payment_steps.h"
#include "services/queue/gift_certificates_repository.h"
#include "support/fake_clock_drive.h"
#include "support/named_check.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmora::testing {
namespace {

using payment::GiftBankAnswer;
using payment::GiftStepOutcome;
using standin::HttpAnswer;

class GiftStepsTest : public PaymentChangeFixture {
 protected:
  // A check of 15.00 of which 10.00 come from the guest's gift certificates, the rest in cash.
  std::shared_ptr<sales::Check> giftCheck(const QString& name, bool bankPending) {
    auto check = zelmora::testing::namedCheck(name, QStringLiteral("demo"), QStringLiteral("org-1"));
    check->clientId = QStringLiteral("guest-1");
    check->appliedGiftCents = 1000;
    check->productsOrdered = {line("soup", 15)};
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = sales::Number(1);
    group->businessUnitId = QStringLiteral("bu-1");
    // The traces of an earlier attempt: its request id, its share, the open bank step, and a split
    // of 5.00 on the card. That split differs from the cash entered now, so a test can tell which
    // of the two was kept.
    if (bankPending) {
      group->giftRedemptionRequestId = QStringLiteral("req-earlier");
      group->giftCertificateCents = 1000;
      group->giftBankPending = true;
      sales::TenderMap split;
      split.set(QStringLiteral("card"), sales::Number(5));
      group->giftPendingPaymentMethods = split;
    }
    check->fiscalGroups = {group};
    // Stored before the working copy is filled in, so the store starts without a paid total.
    EXPECT_TRUE(runVoidTask(state->updateInLocalChecks(check)));
    // Calls already under way are let through first; the clock is a fake one and moves when told
    // to.
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(5);
    // The pay action has written the share and the tenders into the working copy.
    auto working = check->makeCopy();
    // The copy needs groups of its own. The tenders and paid total written below must not show in
    // the stored group, which the tests expect to be unpaid.
    auto g = working->fiscalGroups.front();
    g->giftCertificateCents = 1000;
    sales::TenderMap tenders;
    tenders.set(QStringLiteral("prepaid"), sales::Number(10.0));
    tenders.set(QStringLiteral("cash"), sales::Number(5.0));
    g->paymentMethods = tenders;
    g->paidTotal = sales::Number(15.0);
    return working;
  }

  struct Run {
    // The result of the step, with counts of how often it asked the cashier, put the entered
    // tenders back and reported a stored check.
    payment::GiftStepResult result;
    int questions = 0;
    int restores = 0;
    int stores = 0;
  };
  // The run stopped failed and tells the cashier `text`.
  static void expectFailed(const Run& r, const QString& text) {
    EXPECT_EQ(r.result.outcome, GiftStepOutcome::failed);
    EXPECT_EQ(r.result.errorText, text);
  }
  // The cloud refuses the next reservation with the error `code`.
  void refuseNextReservation(const char* code) {
    // Queued for one request. A later `cancel` on the same path is answered by the gift endpoint
    // itself.
    cloudApi.http().queue("POST", QStringLiteral("/giftCheckPayment"),
                          HttpAnswer::json(QByteArray(R"({"error":")") + code + R"("})", 403));
  }
  // Fills in the step, runs it to its end and returns what it did. The callbacks write into `r` by
  // reference, so the run has to end within this function.
  Run run(const std::shared_ptr<sales::Check>& working, bool withBank, GiftBankAnswer answer) {
    Run r;
    payment::GiftReservationStep step;
    step.host = host.get();
    step.repository = &repository;
    step.apiHost = host->mobileApiHost().value_or(QString());
    step.check = working;
    step.group = working->fiscalGroups.front();
    step.giftCents = 1000;
    step.withBankTerminal = withBank;
    // The tenders as the cashier entered them, without the gift share. They turn up in the stored
    // group as the pending split.
    step.enteredTenders.set(QStringLiteral("cash"), sales::Number(5.0));
    step.enteredTenders.set(QStringLiteral("card"), sales::Number(0));
    // Gives the same answer however often it is asked; the count shows whether it was needed.
    step.askBankResult = [&r, answer]() -> QCoro::Task<GiftBankAnswer> {
      ++r.questions;
      co_return answer;
    };
    step.stored = [&r](std::shared_ptr<sales::Check>) { ++r.stores; };
    step.restoreTenders = [&r] { ++r.restores; };
    auto running = payment::runGiftReservation(std::move(step));
    std::optional<payment::GiftStepResult> result = runTask(std::move(running));
    EXPECT_TRUE(result);
    // Without a result the expectation above has failed, and `r.result` keeps its default.
    if (result) r.result = *result;
    return r;
  }

  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const auto& request : gifts->requests) out.push_back(request["action"].get<std::string>());
    return out;
  }
  // Reads the stored check, not the working copy. Null when no check has that name, so tests
  // assert the group before using it.
  std::shared_ptr<sales::FiscalGroup> storedGroup(const QString& name) const {
    const auto check = state->getLocalCheckByTechnicalName(name);
    return check ? check->fiscalGroups.front() : nullptr;
  }

  queue::GiftCertificatesRepository repository;
};

TEST_F(GiftStepsTest, TheAttemptIsStoredBeforeTheCloudHearsOfIt) {
  auto working = giftCheck(QStringLiteral("check-1"), false);
  const Run r = run(working, true, GiftBankAnswer::close);
  EXPECT_EQ(r.result.outcome, GiftStepOutcome::proceed);
  // With a bank terminal the granted reservation is followed by `start_bank`, and the caller may
  // then go on to the card.
  EXPECT_EQ(actions(), (std::vector<std::string>{"reserve", "start_bank"}));
  EXPECT_EQ(r.questions, 0);

  ASSERT_EQ(gifts->requests.size(), 2u);
  const auto& reserve = gifts->requests[0];
  std::vector<std::string> keys;
  for (auto it = reserve.begin(); it != reserve.end(); ++it) keys.push_back(it.key());
  // The expected keys are not in alphabetical order, so this pins the order in which the fields
  // are written as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"action", "checkTechnicalName", "fiscalGroupNumber", "requestId",
                                            "clientId", "amountCents", "totalCents", "products"}));
  EXPECT_EQ(reserve["amountCents"], 1000);
  // The total is the full 15.00 of the check, not the 5.00 left after the gift.
  EXPECT_EQ(reserve["totalCents"], 1500);
  EXPECT_EQ(reserve["clientId"], "guest-1");
  EXPECT_EQ(reserve["products"], Json::parse(R"([{"realId":"soup","giftCertificate":false}])"));
  const std::string requestId = reserve["requestId"].get<std::string>();
  EXPECT_EQ(requestId.size(), 36u);
  // The bank step names the reservation it belongs to by the same id.
  EXPECT_EQ(gifts->requests[1]["requestId"], requestId);

  // The stored attempt shows the reservation, the bank step under way, and no payment.
  const auto stored = storedGroup(QStringLiteral("check-1"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->giftRedemptionRequestId, QString::fromStdString(requestId));
  EXPECT_EQ(stored->giftCertificateCents, 1000);
  EXPECT_TRUE(stored->giftBankPending);
  EXPECT_FALSE(stored->paidTotal.has_value());
  // The working copy carried prepaid and cash as if paid. The stored attempt must not; the entered
  // tenders are kept apart as pending.
  EXPECT_FALSE(stored->paymentMethods && !stored->paymentMethods->empty());
  ASSERT_TRUE(stored->giftPendingPaymentMethods);
  EXPECT_DOUBLE_EQ(stored->giftPendingPaymentMethods->find(QStringLiteral("cash"))->toDouble(), 5.0);
  EXPECT_EQ(r.stores, 2);
}

TEST_F(GiftStepsTest, TheCloudsAnswerAndTheCashiersAnswerDecideTheRun) {
  struct Case {
    const char* what;
    const char* reserveState;
    bool bankPendingAtStart;
    bool withBank;
    GiftBankAnswer answer;
    GiftStepOutcome outcome;
    std::vector<std::string> actions;
    int questions;
    bool bankPendingAfter;
  };
  // The cashier is asked when the cloud says `collecting`, or when the stored group has an open
  // bank step, even if the cloud says `reserved`. After a failed card payment, `declined` comes
  // before a new `start_bank`, and without a terminal the run stops at `declined`. The last column
  // shows that an answer of closed or went through leaves the open-step mark as it was at the
  // start.
  const Case cases[] = {
      {"reserved, paid without the bank", "reserved", false, false, GiftBankAnswer::close, GiftStepOutcome::proceed,
       {"reserve"}, 0, false},
      {"collecting: the earlier card payment went through", "collecting", false, true,
       GiftBankAnswer::paymentWentThrough, GiftStepOutcome::approvedEarlier, {"reserve"}, 1, false},
      {"collecting: it did not, the card goes again", "collecting", false, true, GiftBankAnswer::paymentFailed,
       GiftStepOutcome::proceed, {"reserve", "declined", "start_bank"}, 1, true},
      {"collecting: it did not, paid without the bank", "collecting", false, false, GiftBankAnswer::paymentFailed,
       GiftStepOutcome::proceed, {"reserve", "declined"}, 1, false},
      {"collecting: the cashier closes the question", "collecting", false, true, GiftBankAnswer::close,
       GiftStepOutcome::closed, {"reserve"}, 1, false},
      {"an open bank step is asked about again", "reserved", true, true, GiftBankAnswer::close,
       GiftStepOutcome::closed, {"reserve"}, 1, true},
      {"an open bank step that went through", "reserved", true, true, GiftBankAnswer::paymentWentThrough,
       GiftStepOutcome::approvedEarlier, {"reserve"}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("check-%1").arg(int(&c - cases));
    // Requests gather over the whole test, so they are cleared for each case, and the scripted
    // state is set before the run reads it.
    gifts->requests.clear();
    gifts->reserveStates = {c.reserveState};
    auto working = giftCheck(name, c.bankPendingAtStart);
    const Run r = run(working, c.withBank, c.answer);
    EXPECT_EQ(r.result.outcome, c.outcome);
    EXPECT_EQ(actions(), c.actions);
    EXPECT_EQ(r.questions, c.questions);
    // Putting the entered tenders back belongs to a failed run. Closing the question is not a
    // failure, so nothing is put back there either.
    EXPECT_EQ(r.restores, 0);
    EXPECT_FALSE(r.result.cancellationQueued);
    const auto stored = storedGroup(name);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->giftBankPending, c.bankPendingAfter);
    EXPECT_FALSE(stored->giftCancellationPending);
    EXPECT_FALSE(stored->paidTotal.has_value());
    if (c.bankPendingAtStart) {
      // The earlier attempt keeps its request id and its tender split.
      EXPECT_EQ(stored->giftRedemptionRequestId, QStringLiteral("req-earlier"));
      // The cloud is asked about the earlier reservation, not a new one; a fresh id would leave
      // the first reservation standing beside it.
      EXPECT_EQ(gifts->requests[0]["requestId"], "req-earlier");
      ASSERT_TRUE(stored->giftPendingPaymentMethods);
      EXPECT_DOUBLE_EQ(stored->giftPendingPaymentMethods->find(QStringLiteral("card"))->toDouble(), 5.0);
    }
  }
}

TEST_F(GiftStepsTest, ASettledPaymentStopsTheRunWithoutCancellingIt) {
  // The cloud already counts this payment as done, so the run fails for the cashier but must not
  // undo the payment.
  gifts->reserveStates = {"settled"};
  auto working = giftCheck(QStringLiteral("check-1"), false);
  const Run r = run(working, true, GiftBankAnswer::close);
  expectFailed(r, QStringLiteral("Не удалось завершить оплату: Эта оплата уже подтверждена. Обновите "
                                 "чек из облака. Повторная оплата не требуется."));
  EXPECT_FALSE(r.result.cancellationQueued);
  // The entered tenders are put back once, although nothing is cancelled: the two do not go
  // together.
  EXPECT_EQ(r.restores, 1);
  EXPECT_EQ(actions(), (std::vector<std::string>{"reserve"}));
  const auto stored = storedGroup(QStringLiteral("check-1"));
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->giftCancellationPending);
  // The id stays in the store, so the attempt can still be matched with the payment the cloud has
  // confirmed.
  EXPECT_TRUE(stored->giftRedemptionRequestId.has_value());
}

TEST_F(GiftStepsTest, AFailedReservationQueuesItsCancellation) {
  // Has to be queued before the run, whose first request takes it.
  refuseNextReservation("INSUFFICIENT_GIFT_BALANCE");
  auto working = giftCheck(QStringLiteral("check-1"), false);
  const Run r = run(working, false, GiftBankAnswer::close);
  expectFailed(r, QStringLiteral("Не удалось завершить оплату: Недостаточно средств на подарочных сертификатах. "
                                 "Обновите баланс."));
  EXPECT_TRUE(r.result.cancellationQueued);
  EXPECT_EQ(r.restores, 1);
  // Taken from the working copy, where the step wrote it. The stored id disappears once the
  // cancellation is through.
  const std::string requestId = u8(*working->fiscalGroups.front()->giftRedemptionRequestId);
  // The cancellation run goes on by itself and clears the attempt once the cloud took it.
  ASSERT_TRUE(waitUntil([&] {
    const auto stored = storedGroup(QStringLiteral("check-1"));
    // Both have to be gone: the flag marks a cancellation still to be done, and the id marks the
    // attempt itself.
    return stored && !stored->giftRedemptionRequestId && !stored->giftCancellationPending;
  }));
  ASSERT_FALSE(gifts->requests.empty());
  EXPECT_EQ(gifts->requests.back()["action"], "cancel");
  EXPECT_EQ(gifts->requests.back()["requestId"], requestId);
  // The cloud cancelled the very reservation this run had tried to make, and did so once.
  EXPECT_EQ(gifts->cancelled.count(requestId), 1u);
}

TEST_F(GiftStepsTest, AFailureAfterAnOpenBankStepCancelsNothing) {
  // The refusal comes while the result of the earlier card payment is unknown. Cancelling then
  // could release the gift share of a payment whose card part went through.
  refuseNextReservation("GIFT_PAYMENT_IN_PROGRESS");
  auto working = giftCheck(QStringLiteral("check-1"), true);
  const Run r = run(working, true, GiftBankAnswer::close);
  expectFailed(r, QStringLiteral("Не удалось завершить оплату: Сначала необходимо проверить результат банковской оплаты."));
  EXPECT_FALSE(r.result.cancellationQueued);
  // The refused reservation ends the run before the cashier is asked, although a bank step is
  // open.
  EXPECT_EQ(r.questions, 0);
  const auto stored = storedGroup(QStringLiteral("check-1"));
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->giftCancellationPending);
  EXPECT_TRUE(stored->giftBankPending);
  // Id and open-step mark are as before the run, so a later attempt can take up the same
  // reservation.
  EXPECT_EQ(stored->giftRedemptionRequestId, QStringLiteral("req-earlier"));
}

}  // namespace
}  // namespace zelmora::testing
