#include "payment/payment_fixture.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/gift_endpoints.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/payment/gift_payment_steps.h"
#include "support/cloud_stand_in_settings.h"

namespace zelmora::payment::testing {
namespace {

using standin::HttpAnswer;

// The gift-certificate steps through the pay action, against the cloud
// stand-in's gift payments: a check of 15.00 of which the guest's
// certificates pay 10.00 and cash the rest.
class GiftPayCheckTest : public PaymentTest {
 protected:
  void SetUp() override {
    cloud::InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(cloudApi.start(), 0);
    gifts = standin::installGiftEndpoints(cloudApi);
    // The settings are reached through free functions and outlast the fixture, so they are saved
    // before being replaced and put back in TearDown.
    savedSettings = cloud::cloudSettings();
    // Every API on the one stand-in.
    cloud::setCloudSettings(zelmora::testing::standInCloudSettings(cloudApi, cloudApi, cloudApi));
    PaymentTest::SetUp();
  }
  void TearDown() override {
    zelmora::testing::waitUntil([&] { return !state->giftCancellationRunning(); });
    PaymentTest::TearDown();
    cloud::setCloudSettings(savedSettings);
  }

  std::shared_ptr<sales::Check> giftCheck() {
    auto check = venueCheck(QStringLiteral("check-1"), {{1, unit1, {{15}}}});
    check->clientId = QStringLiteral("guest-1");
    // The gift is in cents while line prices are in whole units: 1000 here against a line of 15,
    // which leaves 5.00 to pay.
    check->appliedGiftCents = 1000;
    keep(check);
    return check;
  }
  // Lists the actions in the order the requests came. Comparing the whole list also shows that no
  // further request was sent.
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const auto& request : gifts->requests) out.push_back(request["action"].get<std::string>());
    return out;
  }
  // Pays the check with the bank question answered `answer`; answers the questions asked.
  int payAnswering(PaymentPageState& page, BankResultAnswer answer) {
    // The count is what the caller gets back. Zero means the pay action did not need the cashier's
    // word, and `answer` then played no part.
    int questions = 0;
    page.ui.askBankResult = [&questions, answer](QString title, QString) -> QCoro::Task<BankResultAnswer> {
      ++questions;
      EXPECT_EQ(title, QStringLiteral("Проверьте банковскую оплату"));
      co_return answer;
    };
    pay(page);
    return questions;
  }
  // Holds the operations of earlier payments in the same test too, so the table test compares with
  // a count taken before paying.
  std::vector<Json> payments() { return operations("CHECK_PAY"); }

  standin::CloudStandIn cloudApi;
  // Shared with the installed endpoint: tests script the answers to reservations through
  // `reserveStates` and read what arrived from `requests`.
  std::shared_ptr<standin::GiftPayments> gifts;
  cloud::CloudSettings savedSettings;
};

TEST_F(GiftPayCheckTest, TheGiftShareIsAFixedCertificateTenderAndIsPaidAsPrepaid) {
  auto check = giftCheck();
  PaymentPageState& page = open(check);
  ASSERT_NE(page.activeFiscalGroup, nullptr);
  // 15.00 less the 10.00 of certificates. The cash part is worked out from this remainder, not
  // from the whole line.
  EXPECT_EQ(page.amountDueText, QStringLiteral("5.0"));
  std::shared_ptr<sales::PaymentMethod> certificate;
  for (const auto& m : page.paymentMethods)
    if (m->technicalName == QLatin1String("idgen")) certificate = m;
  ASSERT_NE(certificate, nullptr);
  EXPECT_DOUBLE_EQ(certificate->appliedAmount->toDouble(), 10.0);
  EXPECT_TRUE(page.giftSeam.isFixedGiftMethod(*certificate));

  // The answer is a dummy: a reservation granted at once raises no question.
  EXPECT_EQ(payAnswering(page, BankResultAnswer::close), 0);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
  EXPECT_EQ(actions(), (std::vector<std::string>{"reserve"}));
  const auto paid = payments();
  ASSERT_EQ(paid.size(), 1u);
  const Json& group = paid[0]["operationData"]["check"]["fiscalGroups"][0];
  EXPECT_EQ(group["giftCertificateCents"], 1000);
  // The same request id in the queued payment and in the reservation ties the two together.
  EXPECT_EQ(group["giftRedemptionRequestId"], gifts->requests[0]["requestId"]);
  EXPECT_EQ(group["paymentMethods"]["prepaid"].get<double>(), 10.0);
  EXPECT_EQ(group["paymentMethods"]["cash"].get<double>(), 5.0);
  // `idgen` is the tender's name on the page; in the queued operation the same 10.00 goes under
  // `prepaid`. Together with 5.00 in cash it makes up the 15.00.
  EXPECT_FALSE(group["paymentMethods"].contains("idgen"));
}

TEST_F(GiftPayCheckTest, EachAnswerToTheBankQuestionEndsTheRunItsOwnWay) {
  struct Case {
    const char* what;
    const char* reserveState;
    BankResultAnswer answer;
    int questions;
    std::size_t payments;
    std::vector<std::string> actions;
  };
  // Columns after the answer: questions asked, payments queued, requests sent. A declined bank
  // payment still ends in one queued payment, because the reservation stands and the run goes on
  // after `declined`.
  const Case cases[] = {
      {"settled: nothing more to pay", "settled", BankResultAnswer::close, 0, 0, {"reserve"}},
      {"collecting, the card went through", "collecting", BankResultAnswer::paid, 1, 1, {"reserve"}},
      {"collecting, it did not", "collecting", BankResultAnswer::notPaid, 1, 1, {"reserve", "declined"}},
      {"collecting, closed", "collecting", BankResultAnswer::close, 1, 0, {"reserve"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gifts->requests.clear();
    gifts->reserveStates = {c.reserveState};
    errors.clear();
    // The index comes from the address of `c`, which works because `c` is a reference into the
    // array. A name per case keeps one case's stored attempt out of the next.
    auto check = venueCheck(QStringLiteral("check-%1").arg(int(&c - cases)), {{1, unit1, {{15}}}});
    check->clientId = QStringLiteral("guest-1");
    check->appliedGiftCents = 1000;
    keep(check);
    const std::size_t before = payments().size();
    const int closedBefore = closed;
    PaymentPageState& page = open(check);
    EXPECT_EQ(payAnswering(page, c.answer), c.questions);
    EXPECT_EQ(payments().size() - before, c.payments);
    EXPECT_EQ(actions(), c.actions);
    if (c.payments == 1) {
      EXPECT_EQ(closed, closedBefore + 1);  // the only group is paid: the screen closes
    } else {
      EXPECT_FALSE(page.paymentInProgress);
      EXPECT_EQ(closed, closedBefore);
    }
    // Wrapped in std::string to compare the text; two `const char*` would be compared by address.
    if (std::string(c.reserveState) == "settled") {
      EXPECT_EQ(errors, (std::vector<QString>{QStringLiteral(
                            "Не удалось завершить оплату: Эта оплата уже подтверждена. Обновите чек из облака. "
                            "Повторная оплата не требуется.")}));
    } else {
      EXPECT_TRUE(errors.empty());
    }
    const auto kept = stored(check->checkTechnicalName);
    ASSERT_TRUE(kept);
    // None of the four endings asks for a cancellation, not even the two that leave the check
    // unpaid.
    EXPECT_FALSE(kept->fiscalGroups.front()->giftCancellationPending);
    if (c.payments == 0) {
      // The screen shows the stored attempt: the reservation stands, nothing is paid.
      const auto shown = payment::giftGroup(page);
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(shown->giftRedemptionRequestId.has_value());
      EXPECT_FALSE(shown->paidTotal.has_value());
    }
    EXPECT_EQ(kept->fiscalGroups.front()->paidTotal.has_value(), c.payments == 1);
  }
}

TEST_F(GiftPayCheckTest, AFailedReservationIsCancelledAndTheCheckStaysUnpaid) {
  // One refusal is queued, for the reservation. The cancellation that follows goes to the same
  // path and has to get through, or the wait below would run out.
  cloudApi.http().queue("POST", QStringLiteral("/giftCheckPayment"),
                        HttpAnswer::json(R"({"error":"GIFT_PAYMENT_OTHER_TERMINAL"})", 403));
  auto check = giftCheck();
  PaymentPageState& page = open(check);
  payAnswering(page, BankResultAnswer::close);
  EXPECT_EQ(errors, (std::vector<QString>{
                        QStringLiteral("Не удалось завершить оплату: Оплата сертификатом уже начата на другом терминале.")}));
  EXPECT_FALSE(page.paymentInProgress);
  EXPECT_TRUE(payments().empty());
  // The pay action returns before the cancellation is done. Its end shows in the stored group:
  // both the request id and the pending flag are gone.
  ASSERT_TRUE(zelmora::testing::waitUntil([&] {
    const auto kept = stored(QStringLiteral("check-1"));
    return kept && !kept->fiscalGroups.front()->giftRedemptionRequestId &&
           !kept->fiscalGroups.front()->giftCancellationPending;
  }));
  EXPECT_EQ(actions().back(), "cancel");
  EXPECT_FALSE(stored(QStringLiteral("check-1"))->fiscalGroups.front()->paidTotal.has_value());
}

TEST_F(GiftPayCheckTest, ACancellationStillBeingStoredWhenTheScreenGoesGoesOnWithoutIt) {
  auto check = giftCheck();
  // A request id written by hand stands for a reservation made earlier, so there is something to
  // cancel without paying first.
  check->fiscalGroups.front()->giftRedemptionRequestId = QStringLiteral("gift-request-late");
  keep(check);
  PaymentPageState& page = open(check);
  const auto kept = stored(QStringLiteral("check-1"));
  QCoro::Task<void> queueing = page.giftSeam.queueGiftCancellation(kept, kept->fiscalGroups.front());
  // If the store had already finished, the screen would go after the work was done and the test
  // would prove nothing.
  ASSERT_FALSE(queueing.isReady());  // the check is being stored
  // The screen goes, and with it its seams and the lambda the queueing runs from.
  pages.clear();
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return queueing.isReady(); }));
  // The cancellation goes on by itself and ends the reservation.
  ASSERT_TRUE(zelmora::testing::waitUntil([&] {
    const auto now = stored(QStringLiteral("check-1"));
    return now && !now->fiscalGroups.front()->giftRedemptionRequestId && !now->fiscalGroups.front()->giftCancellationPending;
  }));
  // A single `cancel` and no `reserve`, since the pay action was not run here.
  EXPECT_EQ(actions(), (std::vector<std::string>{"cancel"}));
  EXPECT_FALSE(stored(QStringLiteral("check-1"))->fiscalGroups.front()->paidTotal.has_value());
}

}  // namespace
}  // namespace zelmora::payment::testing
