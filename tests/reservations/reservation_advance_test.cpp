// The payment screen's advance mode against the terminal's reservation store
// and the register stand-in: the walk over the methods with their request
// ids, the bank sheet's outcomes, the cashier's answers for unrecorded
// results, the receipts, refunds and their cancellation. The test plays the
// screen and the bank sheet (approve under an RRN, decline).

#include "reservations/prepayment_fixture.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "services/payment/payment_page_state.h"
#include "state/payment/state_payment_host.h"

#include <QTimer>

#include <deque>

using namespace zelmora;
using namespace zelmora::reservations::testing;
using zelmora::payment::AdvanceCheckAnswer;
using zelmora::payment::BankSheetRequest;
using zelmora::payment::PaymentPageInputs;
using zelmora::payment::PaymentPageState;
using zelmora::reservations::PrepaymentStepValues;

namespace {

// One scripted answer of the bank sheet. The openBankSheet hook takes one from the front of the
// bank queue for each sheet, and rrn only counts when approve is true.
struct BankOutcome {
  bool approve = true;
  QString rrn = QStringLiteral("RRN-PAY");
};

// Opens payment pages whose dialogs, questions and bank sheet are answered from the queues below
// and recorded in the lists below. Several pages can be opened in one test, and they all share the
// same state, queues and counters, so a later page meets whatever an earlier one left behind.
class ReservationAdvance : public PrepaymentFixture {
 protected:
  void SetUp() override {
    PrepaymentFixture::SetUp();
    payment::testing::setVenueDevices(*state, relay.port(), true);
    host = std::make_shared<StatePaymentHost>(*state);
    sharedStore = std::make_shared<TerminalReservationsRepository>(*state);
  }
  // The pages hold the host and the shared store, and both of those were built on the fixture's
  // state. They are let go in that order, before the base fixture takes down its own part.
  void TearDown() override {
    pages.clear();
    host.reset();
    sharedStore.reset();
    PrepaymentFixture::TearDown();
  }

  // Reads the reservation again on every call, so a check sees what the store holds now and not a
  // copy kept by a page. Null when the call gave no answer.
  std::shared_ptr<sales::Reservation> reservation() {
    auto answer = drive(store->loadReservationById(host_(), reservationId));
    return answer ? answer->reservation : nullptr;
  }
  // The host member of this class hides the base class's host() method, so the base has to be
  // named here and the rest of the class calls host_() for the address.
  QString host_() const { return PrepaymentFixture::host(); }

  // The screen on the advance check, as the editor opens it.
  PaymentPageState& open(std::optional<Json> prepayment = {}, bool refund = false,
                         std::optional<QString> refundName = {}) {
    const auto r = reservation();
    auto check = std::make_shared<sales::Check>();
    check->checkHumanName = QStringLiteral("Аванс");
    // A stored advance is opened under its own technical name. A new one takes the reservation's,
    // or an empty name if it has none, and for that the reservation must have loaded.
    check->checkTechnicalName = prepayment ? qs((*prepayment)["prepaymentTechnicalName"].get<std::string>())
                                           : r->reservationTechnicalName.value_or(QString());
    check->cloudPrefix = payment::testing::venuePrefix;
    check->organizationId = payment::testing::venueOrganization;
    check->fiscalGroups.push_back(sales::FiscalGroup::generateNewFiscalGroup(
        unit1, std::nullopt, std::nullopt, std::nullopt, sales::Number(1), std::nullopt, std::nullopt));
    PaymentPageInputs inputs;
    inputs.check = check;
    inputs.reservation = r;
    inputs.prepayment = std::move(prepayment);
    inputs.returnPrepayment = refund;
    // Empty for a refund that starts afresh. A name takes up the refund already recorded under it,
    // which is how a test goes on with an earlier page's refund.
    inputs.refundTechnicalName = std::move(refundName);
    inputs.reservationsRepository = sharedStore;
    auto page = std::make_shared<PaymentPageState>(host, std::move(inputs));
    // The hooks from here on capture the fixture by pointer, so a page must not outlive it;
    // TearDown clears the pages for that reason. The dialogs return at once, as if the cashier had
    // closed them.
    page->ui.showErrorDialog = [this](QString text) -> QCoro::Task<void> {
      errors.push_back(text);
      co_return;
    };
    page->ui.showWarningDialog = [this](QString text) -> QCoro::Task<void> {
      warnings.push_back(text);
      co_return;
    };
    page->ui.closePage = [this] { ++closed; };
    page->ui.askAdvanceCheck = [this](bool refund, QString amount, QString method) -> QCoro::Task<AdvanceCheckAnswer> {
      // Recorded as kind, amount and method, for example "payment 1000.00 Наличные".
      questions.push_back((refund ? QStringLiteral("refund ") : QStringLiteral("payment ")) + amount + u' ' + method);
      // A question with no scripted answer counts as cancel, so an unexpected one shows up in the
      // list without approving anything or blocking the test.
      const AdvanceCheckAnswer answer = answers.empty() ? AdvanceCheckAnswer::cancel : answers.front();
      if (!answers.empty()) answers.pop_front();
      co_return answer;
    };
    page->ui.confirmReceiptMissing = [this](QString) -> QCoro::Task<bool> {
      ++receiptQuestions;
      co_return receiptMissing;
    };
    std::weak_ptr<PaymentPageState> weak = page;
    page->ui.openBankSheet = [this](BankSheetRequest request) {
      sheets.push_back(request);
      // A sheet with no scripted outcome declines, so a charge succeeds only where the test has
      // queued an approval.
      const BankOutcome outcome = bank.empty() ? BankOutcome{false, {}} : bank.front();
      if (!bank.empty()) bank.pop_front();
      // The sheet runs after the caller waits for it, as the real one does.
      QTimer::singleShot(0, [request, outcome]() {
        // The lambda captures nothing and takes both values as parameters, because parameters are
        // kept in the coroutine's own frame. Captures would belong to the lambda object, which is
        // gone when the timer callback returns while the coroutine may still be suspended.
        auto run = [](BankSheetRequest r, BankOutcome o) -> QCoro::Task<void> {
          if (o.approve) {
            auto approving = r.approved(o.rrn, QStringLiteral("AUTH1"));
            co_await std::move(approving);
          } else if (r.declined) {
            auto declining = r.declined();
            co_await std::move(declining);
          }
          // The page hears that the sheet has closed only after its approval or decline handler
          // has run to the end.
          if (r.closed) r.closed(QString());
        };
        // QCoro starts the coroutine with the call and lets it run on after the Task object is
        // destroyed, so the result can be dropped here.
        auto task = run(request, outcome);
        Q_UNUSED(task);
      });
    };
    page->open();
    // The list keeps the page alive until TearDown, so the returned reference stays good even when
    // later pages make the vector grow.
    pages.push_back(page);
    return *page;
  }
  // Replaces the amount of the named method's row; a name that matches no row changes nothing. The
  // field is written directly, so the total has to be recalculated by hand.
  void setRow(PaymentPageState& page, const char* name, double amount) {
    for (auto& m : page.paymentMethods)
      if (m->technicalName == QLatin1String(name)) m->appliedAmount = sales::Number(amount);
    page.calculateTotalAppliedAmount();
  }
  // Runs the payment to its end on the fake clock, with a bound of 60 seconds, so waits inside it
  // cost no real time.
  void payOn(PaymentPageState& page) { zelmora::testing::driveVoidOnFakeClock(clock, page.payReservationAdvance(), {20, std::chrono::seconds(60)}); }
  // The first stored advance, read afresh, or a null value if there is none. The tests keep one
  // advance per reservation, so the first is the one they mean.
  Json prepayment() {
    const auto r = reservation();
    for (const auto& p : sales::reservationPrepayments(*r))
      if (p) return p->toJson();
    return Json();
  }
  // The actions of the queued prepayment steps, in order ("start_payment cash", ...).
  std::vector<std::string> steps() {
    std::vector<PendingOperation> ops = state->getPendingOperations();
    zelmora::sortOldestFirst(ops);
    std::vector<std::string> out;
    for (const auto& op : ops) {
      // A creation is shown with its split in cents, such as create {"cash":100000,"card":50000}.
      // Operations of other types fall out at the next line.
      if (op.type == QLatin1String("CREATE_RESERVATION_PREPAYMENT")) out.push_back("create " + op.data()["prepayment"]["paymentMethodsCents"].dump());
      if (op.type != QLatin1String("UPDATE_RESERVATION_PREPAYMENT")) continue;
      // Method and status are added only where the step has them: a start gives "start_payment
      // cash", a result "payment_result cash confirmed", and the receipt, which belongs to no
      // method, "fiscal_result confirmed".
      std::string step = op.data().value("action", std::string());
      if (op.data()["paymentMethod"].is_string()) step += " " + op.data()["paymentMethod"].get<std::string>();
      if (op.data()["status"].is_string()) step += " " + op.data()["status"].get<std::string>();
      out.push_back(step);
    }
    return out;
  }

  std::shared_ptr<StatePaymentHost> host;
  std::shared_ptr<TerminalReservationsRepository> sharedStore;
  std::vector<std::shared_ptr<PaymentPageState>> pages;
  // Each sheet request in the order it was opened, kept after its outcome has been used up.
  std::vector<BankSheetRequest> sheets;
  std::deque<BankOutcome> bank;
  std::deque<AdvanceCheckAnswer> answers;
  QStringList errors, warnings, questions;
  // The standing answer to the missing receipt question. Unlike the bank outcomes and the
  // cashier's answers it is not used up, so it holds until the test changes it.
  bool receiptMissing = false;
  int receiptQuestions = 0;
  // Counts closings over all pages of a test, so a second page that closes brings it to 2.
  int closed = 0;
};

}  // namespace

TEST_F(ReservationAdvance, ANewAdvanceInCashAndCardWalksTheMethodsAndPrintsOnce) {
  PaymentPageState& page = open();
  setRow(page, "cash", 1000);
  setRow(page, "card", 500);
  setRow(page, "cash", 1000.004);  // a fraction of a cent is no cent
  // The last setRow replaced the first cash amount. 1000.004 is 100000.4 cents and counts as
  // 100000, which with 50000 for the card makes 150000.
  EXPECT_EQ(page.advanceAmountCents(), 150000);
  bank.push_back({true, QStringLiteral("RRN-PAY")});
  payOn(page);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
  EXPECT_EQ(closed, 1);
  // Each start is recorded before its result, so a break between the two leaves a trace of an open
  // attempt. The receipt step comes only after both methods are confirmed.
  EXPECT_EQ(steps(), (std::vector<std::string>{R"(create {"cash":100000,"card":50000})", "start_payment cash",
                                               "payment_result cash confirmed", "start_payment card",
                                               "payment_result card confirmed", "fiscal_result confirmed"}));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].operationCode, "PUR");
  // The sheet is given the amount in whole currency units, while the stored split is in cents:
  // 50000 there is 500.0 here.
  EXPECT_EQ(sheets[0].amount, 500.0);
  EXPECT_FALSE(sheets[0].dismissible);
  EXPECT_EQ(sheets[0].advanceReservationId, reservationId);
  EXPECT_EQ(sheets[0].check->checkTechnicalName, page.advanceTechnicalName);
  const Json p = prepayment();
  EXPECT_EQ(p["status"], "confirmed");
  EXPECT_EQ(p["fiscalStatus"], "confirmed");
  EXPECT_EQ(p["paymentResults"]["card"]["evidence"]["bankPaymentRRN"], "RRN-PAY");
  // The reference in the evidence is the request id of the attempt, which ties the bank's answer
  // to the step that asked for it. Each method has an id of its own.
  EXPECT_EQ(p["paymentResults"]["card"]["requestId"], p["paymentResults"]["card"]["evidence"]["reference"]);
  EXPECT_NE(p["paymentResults"]["card"]["requestId"], p["paymentResults"]["cash"]["requestId"]);
  ASSERT_EQ(receipts().size(), 1u);
  // One receipt covers both methods, again in whole units.
  EXPECT_EQ(receipts()[0].body["paymentMethods"].dump(), R"({"cash":1000.0,"card":500.0})");

  // A second press on a finished advance closes at once, nothing charged or printed.
  PaymentPageState& again = open(p);
  payOn(again);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(sheets.size(), 1u);
  EXPECT_EQ(receipts().size(), 1u);
}

TEST_F(ReservationAdvance, AnAmountOutOfBoundsSendsNothing) {
  // Zero lies below the permitted range and 1000000001 above it. Both are turned away before the
  // advance is created, so the queue checked after the loop is still empty and neither page has
  // closed.
  for (double amount : {0.0, 1000000001.0}) {
    SCOPED_TRACE(amount);
    PaymentPageState& page = open();
    setRow(page, "cash", amount);
    payOn(page);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.back(), "Проверьте сумму предоплаты и способы оплаты.");
  }
  EXPECT_TRUE(steps().empty());
  EXPECT_EQ(closed, 0);
}

TEST_F(ReservationAdvance, AnUnrecordedResultIsNeverChargedAgainUnasked) {
  // Both methods are started and neither gets a result, which is the state left by a screen that
  // stopped halfway through each payment.
  ASSERT_EQ(create(150000, Json{{"cash", 100000}, {"card", 50000}})["statusCode"], 200);
  ASSERT_EQ(step("start_payment", "q-cash", {.paymentMethod = QStringLiteral("cash")})["statusCode"], 200);
  ASSERT_EQ(step("start_payment", "q-card", {.paymentMethod = QStringLiteral("card")})["statusCode"], 200);

  // The cash result: "Отмена" changes nothing, "Деньги не получены" records the failure.
  answers = {AdvanceCheckAnswer::cancel};
  PaymentPageState& first = open(prepayment());
  payOn(first);
  // One question only: cancelling at the cash stops the walk, so the card is not reached.
  EXPECT_EQ(questions, QStringList{QStringLiteral("payment 1000.00 Наличные")});
  EXPECT_EQ(prepayment()["paymentResults"]["cash"]["status"], "uncertain");
  answers = {AdvanceCheckAnswer::moneyNotMoved};
  PaymentPageState& second = open(prepayment());
  payOn(second);
  const Json failed = prepayment()["paymentResults"]["cash"];
  EXPECT_EQ(failed["status"], "failed");
  // The failure closes the attempt it belongs to. The next try at the cash has to go under a new
  // id, which is checked further down.
  EXPECT_EQ(failed["requestId"], "q-cash") << "the result's own request id";
  EXPECT_EQ(failed["evidence"]["resultCode"], "not_received");

  // The card result on a terminal that cannot be asked: refused before any charge.
  answers = {AdvanceCheckAnswer::moneyMoved};
  PaymentPageState& third = open(prepayment());
  payOn(third);
  ASSERT_FALSE(errors.isEmpty());
  EXPECT_EQ(errors.back(), "Результат оплаты неизвестен. Сверьте получение денег перед продолжением; повторное "
                           "списание заблокировано.");
  EXPECT_TRUE(sheets.empty());
  EXPECT_EQ(prepayment()["paymentResults"]["cash"]["status"], "confirmed") << "the cash was taken on a new attempt";
  EXPECT_NE(prepayment()["paymentResults"]["cash"]["requestId"], "q-cash");
  EXPECT_EQ(closed, 0);
}

TEST_F(ReservationAdvance, APaidAdvanceWithoutItsReceiptOnlyPrints) {
  ASSERT_EQ(create(5000, Json{{"cash", 5000}})["statusCode"], 200);
  // payByHand makes fatal assertions of its own, and those only leave the helper. The wrapper ends
  // this test too when one of them fails.
  ASSERT_NO_FATAL_FAILURE(payByHand("cash", 5000, "q"));
  // One silence for one print command. The next command gets the register's ordinary answer, which
  // the third page relies on.
  registers().receiptScripts.push_back({.outcome = standin::RelayBoxRegisters::ReceiptOutcome::silence});
  PaymentPageState& page = open(prepayment());
  payOn(page);
  ASSERT_FALSE(errors.isEmpty());
  EXPECT_EQ(errors.back(), "При печати фискального чека произошла ошибка.");
  EXPECT_EQ(closed, 0);

  // No answer came: the screen prints again only once the cashier found no receipt.
  receiptMissing = false;
  PaymentPageState& second = open(prepayment());
  payOn(second);
  EXPECT_EQ(receiptQuestions, 1);
  // Still the one command the register left unanswered: with the cashier not confirming that the
  // receipt is missing, nothing more is sent.
  EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCheck")).size(), 1u);
  // Now the cashier confirms that no receipt came out, so a second command goes to the register
  // and the advance is finished.
  receiptMissing = true;
  PaymentPageState& third = open(prepayment());
  payOn(third);
  EXPECT_EQ(receiptQuestions, 2);
  EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCheck")).size(), 2u);
  EXPECT_EQ(prepayment()["fiscalStatus"], "confirmed");
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(sheets.empty());
  EXPECT_EQ(steps().size(), 4u) << "create, start, result, receipt: nothing paid twice";
}

TEST_F(ReservationAdvance, ARefundPaysTheCardFirstAndEndsAtWhatWasPaidOut) {
  PaymentPageState& pay = open();
  setRow(pay, "cash", 300);
  setRow(pay, "card", 700);
  bank.push_back({true, QStringLiteral("RRN-PAY")});
  payOn(pay);
  ASSERT_EQ(prepayment()["status"], "confirmed") << errors.join(u'|').toStdString();

  PaymentPageState& refund = open(prepayment(), true);
  // The RRN of the stored card payment is carried over to the refund's fiscal group.
  EXPECT_EQ(refund.activeFiscalGroup->bankPaymentRRN, "RRN-PAY");
  // A new refund begins with everything that is still available, here 300 and 700, or 100000
  // cents.
  EXPECT_EQ(refund.advanceAmountCents(), 100000);
  EXPECT_EQ(refund.advanceAvailableCents(), 100000);
  EXPECT_FALSE(refund.advanceRefundCancellable()) << "nothing started yet";
  bank.push_back({false, {}});  // the card refund is declined
  payOn(refund);
  EXPECT_TRUE(errors.isEmpty()) << "a card refund the bank did not confirm ends quietly";
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[1].operationCode, "REF");
  EXPECT_EQ(sheets[1].amount, 700.0);
  // The sheet's check goes under the refund's technical name and not the advance's.
  EXPECT_EQ(sheets[1].check->checkTechnicalName, refund.refundTechnicalName);
  auto entry = refund.advanceRefund();
  ASSERT_TRUE(entry);
  // The refund keeps the split it was started with even though the card part failed. With the card
  // asked first, the decline left the cash untouched and without a result.
  EXPECT_EQ((*entry)["paymentMethodsCents"].dump(), R"({"cash":30000,"card":70000})");
  EXPECT_EQ((*entry)["paymentResults"]["card"]["status"], "failed");
  EXPECT_FALSE((*entry)["paymentResults"].contains("cash")) << "the card goes first";
  EXPECT_TRUE(refund.advanceRefundCancellable());
  EXPECT_TRUE(refund.advanceInputsLocked()) << "a started refund keeps its amounts";

  // An earlier run paid the cash out: the refund ends at the 300 with its receipt.
  PrepaymentStepValues cash{.paymentMethod = QStringLiteral("cash"), .refundTechnicalName = refund.refundTechnicalName};
  // The refund's name in the values directs the step to that refund, and the last argument names
  // the advance. The same values are used again for the result once evidence and status are filled
  // in.
  ASSERT_EQ(step("start_payment", "rq-cash", cash, refund.advanceTechnicalName)["statusCode"], 200);
  cash.evidence = Json{{"source", "manual"}, {"amountCents", 30000}};
  cash.status = QStringLiteral("confirmed");
  ASSERT_EQ(step("payment_result", "rq-cash", cash, refund.advanceTechnicalName)["statusCode"], 200);
  PaymentPageState& ending = open(prepayment(), true, refund.refundTechnicalName);
  EXPECT_TRUE(ending.advanceRefundCancellable());
  // The amount is still the full 1000.00 the refund was started for; only cancelling brings it
  // down to what was paid out.
  EXPECT_EQ(ending.advanceAmountCents(), 100000);
  zelmora::testing::driveVoidOnFakeClock(clock, ending.cancelAdvanceRefund(), {20, std::chrono::seconds(60)});
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
  EXPECT_EQ(closed, 2);
  ASSERT_EQ(receipts().size(), 2u);
  EXPECT_EQ(receipts()[1].path, "/printFiscalReturn");
  // The return receipt shows the 300 in cash that was handed over and leaves out the 700 the bank
  // declined.
  EXPECT_EQ(receipts()[1].body["paymentMethods"].dump(), R"({"cash":300.0})");
  const Json p = prepayment();
  EXPECT_EQ(p["refundedCents"], 30000);
  // A cancelled refund still counts for the money that moved: 30000 cents stay refunded, and its
  // receipt is marked as printed.
  EXPECT_EQ(p["refunds"][0]["cancelled"], true);
  EXPECT_EQ(p["refunds"][0]["fiscalPrinted"], true);
}

TEST_F(ReservationAdvance, ACardRefundApprovedUnderAnotherRrnIsRecordedAndNeverAskedAgain) {
  PaymentPageState& pay = open();
  setRow(pay, "card", 700);
  bank.push_back({true, QStringLiteral("RRN-PAY")});
  payOn(pay);
  ASSERT_EQ(prepayment()["status"], "confirmed") << errors.join(u'|').toStdString();

  PaymentPageState& refund = open(prepayment(), true);
  // The bank approves, but under an RRN other than that of the payment. The money has moved, so
  // the page gives one warning and no error, and the refund is recorded as confirmed.
  bank.push_back({true, QStringLiteral("RRN-OTHER")});
  payOn(refund);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
  ASSERT_EQ(warnings.size(), 1) << prepayment().dump() << " sheets " << sheets.size();
  const Json p = prepayment();
  ASSERT_EQ(p["refunds"].size(), 1u);
  EXPECT_EQ(p["refunds"][0]["status"], "confirmed");
  // The evidence keeps the RRN the bank answered with, not the one of the original payment.
  EXPECT_EQ(p["refunds"][0]["paymentResults"]["card"]["evidence"]["bankPaymentRRN"], "RRN-OTHER");
  EXPECT_EQ(p["refundedCents"], 70000);
  EXPECT_EQ(p["refunds"][0]["fiscalPrinted"], true);
  const std::size_t sheetsBefore = sheets.size();
  // The stored refund's request id serves as the name under which the page takes it up again.
  PaymentPageState& again = open(p, true, qs(p["refunds"][0]["requestId"].get<std::string>()));
  payOn(again);
  EXPECT_EQ(sheets.size(), sheetsBefore) << "an approved refund is never asked of the bank again";
}
