/*
 * Drives a prepayment through payments, its advance receipt and its refunds by feeding it JSON
 * operations, and checks the state or the exact refusal text after them. An accepted operation
 * yields the prepayment to continue from, and a repeat that changes nothing yields the same
 * object. Tests therefore keep several earlier states and branch from any of them. The scripted
 * tests go through refusalOf and step, which walk combines, while the random walks call
 * applyAttemptOperation directly and catch the refusal as an exception. The sums rest on a
 * prepayment of 1000 cents in cash and 2000 by card.
 */
#include "prepayment_test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace zelmora;
using namespace zelmora::sales;
using namespace zelmora::sales::testing;

namespace {

// One step of a walk: the operation, the refusal ("" accepted), then the status,
// and whether the very same object comes back.
struct Step {
  const char* op;
  const char* refusal;
  // Null skips the status check. Refused steps use it, since walk moves on before looking at their
  // status.
  const char* status;
  // Compared by pointer, so true demands that the operation left no new object behind, as when a
  // confirmed result is delivered twice.
  bool same = false;
};

// Runs the steps in order, each from the state the last accepted one left. A refused step does not
// move p, so the next line of a script still applies to the state before the refusal.
void walk(ReservationPrepaymentPtr p, std::initializer_list<Step> steps) {
  for (const Step& s : steps) {
    const QString refusal = refusalOf(p, s.op);
    EXPECT_EQ(refusal, QString::fromUtf8(s.refusal)) << s.op;
    // Covers expected and unexpected refusals alike: the mismatch is already recorded above, and
    // calling step on a refused operation would have no next state to check.
    if (!refusal.isEmpty()) continue;
    const auto next = step(p, s.op);
    EXPECT_EQ(next == p, s.same) << s.op;
    if (s.status) {
      EXPECT_EQ(next->status, QString::fromUtf8(s.status)) << s.op;
    }
    // Every accepted state must survive being written and read back, including whatever fields
    // this step has just added.
    EXPECT_EQ(jsonText(ReservationPrepayment::fromJson(next->toJson())->toJson()), jsonText(next->toJson()));
    p = next;
  }
}

// Carries a shift and a tax value that cardB leaves out, so a test can see that they are stored
// with the attempt.
const char* cardA = R"({"action":"start_payment","requestId":"A","paymentMethod":"card","shiftTechnicalName":"s1","businessUnitNds":20})";
const char* cardB = R"({"action":"start_payment","requestId":"B","paymentMethod":"card"})";
// Matches cardB by requestId and method, and its 2000 cents are the full card share. The walk
// below shows that 1999 cents, or no bankPaymentRRN, is not enough.
const char* cardBConfirmed =
    R"({"action":"payment_result","requestId":"B","paymentMethod":"card","status":"confirmed","evidence":{"source":"bank","amountCents":2000,"bankPaymentRRN":"rrn1"}})";
const char* cashC = R"({"action":"start_payment","requestId":"C","paymentMethod":"cash"})";
const char* cashCConfirmed =
    R"({"action":"payment_result","requestId":"C","paymentMethod":"cash","status":"confirmed","evidence":{"source":"manual","amountCents":1000}})";

// A fully paid prepayment with 2000 by card and 1000 in cash, 3000 in all. Each start must come
// before its result, because a result is refused when its method has no matching attempt.
ReservationPrepaymentPtr paidTracked() {
  auto p = trackedPrepayment();
  for (const char* op : {cardB, cardBConfirmed, cashC, cashCConfirmed}) p = step(p, op);
  return p;
}

}  // namespace

TEST(PrepaymentAttempt, TwoMethodsWithAFailedCardAndItsRetry) {
  // An attempt goes from uncertain to failed or confirmed. A failed attempt does not free its id:
  // cardA is refused again even after the failure, and only cardB with a new id restarts the card.
  // Confirming the card leaves the whole prepayment uncertain, because the cash is still owed; it
  // turns confirmed with cashCConfirmed. Once confirmed, the same result is accepted without
  // change, but one with another bankPaymentRRN is refused.
  walk(trackedPrepayment(),
       {
           {R"({"action":"payment_result","requestId":"C","paymentMethod":"cash","status":"confirmed","evidence":{"source":"manual","amountCents":1000}})",
            "Результат не относится к текущей попытке оплаты.", nullptr},
           {cardA, "", "uncertain"},
           {cardA, "Проверьте результат предыдущей операции перед повтором.", nullptr},
           {R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"failed","evidence":{"source":"bank"}})",
            "Укажите подтверждённую причину отказа.", nullptr},
           {R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"failed","evidence":{"resultCode":"not_received","amountCents":0}})",
            "", "failed"},
           {cardA, "Проверьте результат предыдущей операции перед повтором.", nullptr},
           {cardB, "", "uncertain"},
           {R"({"action":"payment_result","requestId":"B","paymentMethod":"card","status":"confirmed","evidence":{"source":"bank","amountCents":1999,"bankPaymentRRN":"rrn1"}})",
            "Не хватает подтверждения оплаты или фискального чека.", nullptr},
           {R"({"action":"payment_result","requestId":"B","paymentMethod":"card","status":"confirmed","evidence":{"source":"bank","amountCents":2000}})",
            "Не хватает подтверждения оплаты или фискального чека.", nullptr},
           {cardBConfirmed, "", "uncertain"},
           {cardBConfirmed, "", "uncertain", true},
           {R"({"action":"payment_result","requestId":"B","paymentMethod":"card","status":"confirmed","evidence":{"source":"bank","amountCents":2000,"bankPaymentRRN":"rrn2"}})",
            "Подтверждённый результат операции нельзя изменить.", nullptr},
           {R"({"action":"start_fiscal","requestId":"pp1"})", "Чек предоплаты можно напечатать после получения всей оплаты.",
            nullptr},
           {cashC, "", "uncertain"},
           {cashCConfirmed, "", "confirmed"},
       });
  // The walk looks only at the overall status, so the stored card attempt is inspected here on a
  // separate prepayment.
  auto p = trackedPrepayment();
  for (const char* op : {cardA}) p = step(p, op);
  const Json card = (*p->paymentResults)["card"];
  EXPECT_EQ(card["shiftTechnicalName"], "s1");
  EXPECT_EQ(card["businessUnitNds"], 20);
  // The operation has no time in it; the stamp comes from the time step supplies, which has to be
  // fixed for this comparison to hold.
  EXPECT_EQ(card["updatedDateTime"], "2024-03-05T12:00:00.000Z");
  p = step(step(p, R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"failed","evidence":{"resultCode":"x"}})"),
           cardB);
  // The retry replaces the card's entry, yet the id of the failed attempt A is kept in the list of
  // the new attempt B.
  EXPECT_EQ((*p->paymentResults)["card"]["previousRequestIds"], Json::array({"A"}));
}

TEST(PrepaymentAttempt, AdvanceReceipt) {
  // The receipt covers the whole prepayment, 2000 by card plus 1000 in cash, and needs both
  // fiscalNumber and fiscalSign. The walk refuses the same evidence without the sign.
  const char* fiscalOk =
      R"({"action":"fiscal_result","requestId":"pp1","status":"confirmed","evidence":{"source":"fiscal","amountCents":3000,"fiscalNumber":"1","fiscalSign":"2"}})";
  const char* fiscalFailed =
      R"({"action":"fiscal_result","requestId":"pp1","status":"failed","evidence":{"source":"fiscal","resultCode":"paper"}})";
  // start_fiscal only checks that printing is allowed and hands back the same object. A failed
  // receipt leaves the payment confirmed and can still be followed by a confirmed one, but after
  // that a failure is refused. The order of the last four steps matters for this.
  walk(paidTracked(), {
                          {R"({"action":"start_fiscal","requestId":"pp1"})", "", "confirmed", true},
                          {R"({"action":"fiscal_result","requestId":"pp1","status":"confirmed","evidence":{"source":"fiscal","amountCents":3000,"fiscalNumber":"1"}})",
                           "Не хватает подтверждения оплаты или фискального чека.", nullptr},
                          {fiscalFailed, "", "confirmed"},
                          {fiscalOk, "", "confirmed"},
                          {fiscalFailed, "Подтверждённый результат операции нельзя изменить.", nullptr},
                          {fiscalOk, "", "confirmed", true},
                      });
  // The walk compares the payment's status, not the receipt's, so the receipt's own fields are
  // checked here. The result is accepted with no start_fiscal before it.
  const auto printed = step(paidTracked(), fiscalOk);
  EXPECT_EQ(printed->fiscalStatus, "confirmed");
  EXPECT_EQ((*printed->fiscalResult)["status"], "confirmed");
}

TEST(PrepaymentAttempt, RefusalsOfBadOperations) {
  struct Case {
    ReservationPrepaymentPtr p;
    const char* op;
    const char* refusal;
  };
  // The texts of 257 and 129 characters are known only to be too long; these cases do not show
  // where the limit lies.
  const std::string longText(257, 'x');
  // The cases keep bare c_str() pointers into this string and the next, so both must outlive the
  // loop and stay unmodified.
  const std::string evidenceTooLong = R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"failed","evidence":{"resultCode":")" + longText + R"("}})";
  const std::string idTooLong = R"({"action":"start_payment","paymentMethod":"card","requestId":")" + std::string(129, 'i') + R"("})";
  // Shared by all the result cases below. This works because a refusal changes nothing, which the
  // last check of the test confirms.
  const auto started = step(trackedPrepayment(), cardA);
  // The cases on started vary one part of a result at a time: its status, the type, length, keys
  // or amount of its evidence, its requestId, and its source. With source "cash" even the right
  // 2000 cents are refused.
  const Case cases[] = {
      {confirmedPrepayment(), cardA, "Попытка внесения предоплаты не найдена."},
      {trackedPrepayment(), R"({"action":"pay","requestId":"A"})", "Некорректная операция предоплаты."},
      {trackedPrepayment(), idTooLong.c_str(), "Некорректная операция предоплаты."},
      {trackedPrepayment(), R"({"action":"start_payment","requestId":"A","paymentMethod":"qr"})",
       "Способ оплаты не входит в начатую предоплату."},
      {started, R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"done","evidence":{}})",
       "Некорректный результат предоплаты."},
      {started, R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"failed","evidence":"x"})",
       "Некорректный результат предоплаты."},
      {started, evidenceTooLong.c_str(), "Некорректное подтверждение предоплаты."},
      {started, R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"failed","evidence":{"resultCode":"x","note":"y"}})",
       "Некорректное подтверждение предоплаты."},
      {started, R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"failed","evidence":{"resultCode":"x","amountCents":-1}})",
       "Некорректное подтверждение предоплаты."},
      {started, R"({"action":"payment_result","requestId":"Z","paymentMethod":"card","status":"failed","evidence":{"resultCode":"x"}})",
       "Результат не относится к текущей попытке оплаты."},
      {started, R"({"action":"payment_result","requestId":"A","paymentMethod":"card","status":"confirmed","evidence":{"source":"cash","amountCents":2000}})",
       "Не хватает подтверждения оплаты или фискального чека."},
      {confirmedPrepayment(), R"({"action":"refund","paymentMethodsCents":{"cash":1}})", "Некорректная операция возврата предоплаты."},
      {confirmedPrepayment(), R"({"action":"start_payment","requestId":"A","paymentMethod":"cash","refundTechnicalName":"none"})",
       "Возврат предоплаты недоступен."},
  };
  for (const Case& c : cases) EXPECT_EQ(refusalOf(c.p, c.op), QString::fromUtf8(c.refusal)) << c.op;
  // A step that is refused leaves the prepayment as it was.
  EXPECT_EQ((*started->paymentResults)["card"]["status"], "uncertain");
}

TEST(PrepaymentAttempt, RefundMethodsAndEvidence) {
  // Builds 31 methods, m0 to m30, at one cent each. The total is only 31 cents, so the refusal is
  // not about too little money being left.
  std::string many = R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{)";
  for (int i = 0; i < 31; ++i) many += (i ? "," : "") + std::string("\"m") + std::to_string(i) + "\":1";
  many += "}}";
  const char* bad = "Проверьте сумму и способы возврата предоплаты.";
  struct Case {
    // Owns its text, unlike the pointer in the previous test's cases, so the operation built at
    // run time can be copied in.
    std::string op;
    const char* refusal;
  };
  // Cents must be a positive JSON integer, so 0 and 100.0 both fail. The huge amount gets the
  // general refusal and not the one about the remaining balance that 3001 gets, so it is stopped
  // before the balance is compared. Bank evidence needs a reference: the same 100 cents are
  // refused without it and accepted with it in the last case. Card is refused on its own limit,
  // although 100 cents are available overall.
  const Case cases[] = {
      {many, bad},
      {R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"ca.sh":100}})", bad},
      {R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"ca$h":100}})", bad},
      {R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"prepaid":100}})", bad},
      {R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"cash":0}})", bad},
      {R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"cash":100.0}})", bad},
      {R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100000000001},"evidence":{"source":"manual","amountCents":100000000001}})", bad},
      {R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100},"evidence":{"source":"manual","amountCents":99}})", bad},
      {R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100},"evidence":{"source":"bank","amountCents":100}})", bad},
      {R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100},"evidence":{"source":"fiscal","amountCents":100}})", bad},
      {R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100},"evidence":{"source":"manual","amountCents":100,"fiscalSign":"1"}})", bad},
      {R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":3001},"evidence":{"source":"manual","amountCents":3001}})",
       "Сумма возврата превышает доступный остаток предоплаты."},
      {R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"card":100}})", "Сумма возврата превышает оплату этим способом."},
      {R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100},"evidence":{"source":"bank","amountCents":100,"reference":"x"}})", ""},
  };
  // Each case gets a new prepayment, so an accepted refund cannot reduce what the other cases have
  // available.
  for (const Case& c : cases) EXPECT_EQ(refusalOf(confirmedPrepayment(), c.op.c_str()), QString::fromUtf8(c.refusal)) << c.op;
  EXPECT_EQ(refusalOf(trackedPrepayment(), R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100},"evidence":{"source":"manual","amountCents":100}})"),
            "Сумма возврата превышает доступный остаток предоплаты.")
      << "an unconfirmed prepayment";
}

TEST(PrepaymentAttempt, StartRefundReservesAndCancelReleases) {
  const char* r1 = R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"cash":1500},"terminalId":"t1"})";
  const auto base = confirmedPrepayment(1000);
  EXPECT_EQ(base->availableCents(), 2000);
  const auto started = step(base, r1);
  // Starting a refund only reserves its cents: 2000 - 1500 leaves 500, while refundedCents stays 0
  // until money is reported as paid out.
  EXPECT_EQ(started->availableCents(), 500);
  EXPECT_EQ(started->refundedCents, 0);
  EXPECT_EQ(started->refunds[0]["status"], "pending");
  EXPECT_EQ(started->refunds[0]["terminalId"], "t1");
  EXPECT_EQ(step(started, r1), started) << "the same refund again";
  // Reusing an id is harmless only with the same content. Here 1400 in place of 1500 is refused,
  // not taken as a correction.
  EXPECT_EQ(refusalOf(started, R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"cash":1400}})"),
            "Подтверждённый возврат нельзя изменить.");
  // 600 would fit the original 2000 but not the 500 left beside the reservation, so a pending
  // refund already counts against new ones.
  EXPECT_EQ(refusalOf(started, R"({"action":"start_refund","requestId":"r2","paymentMethodsCents":{"cash":600}})"),
            "Сумма возврата превышает доступный остаток предоплаты.");
  EXPECT_EQ(refusalOf(started, R"({"action":"refund_printed","requestId":"r1"})"), "Сначала завершите возврат денег.");
  EXPECT_EQ(refusalOf(started, R"({"action":"refund_printed","requestId":"r9"})"), "Возврат предоплаты не найден.");
  EXPECT_EQ(refusalOf(started, R"({"action":"cancel_refund","requestId":"r9"})"), "Сначала проверьте результат банковского возврата.");
  // Cancelling returns the 1500 reserved cents, 500 + 1500 = 2000. A second cancel gives back the
  // same object, and the cancelled refund can no longer be paid out.
  const auto cancelled = step(started, R"({"action":"cancel_refund","requestId":"r1"})");
  EXPECT_EQ(cancelled->availableCents(), 2000);
  EXPECT_EQ(step(cancelled, R"({"action":"cancel_refund","requestId":"r1"})"), cancelled);
  EXPECT_EQ(refusalOf(cancelled, R"({"action":"start_payment","requestId":"x","paymentMethod":"cash","refundTechnicalName":"r1"})"),
            "Возврат предоплаты недоступен.");

  // Branches from base, so the reservation above plays no part. A refund operation records money
  // already handed over: 700 count as refunded at once and 2000 - 700 = 1300 remain.
  const auto recorded = step(base, R"({"action":"refund","requestId":"r3","paymentMethodsCents":{"cash":700},"evidence":{"source":"manual","amountCents":700}})");
  EXPECT_EQ(recorded->refundedCents, 700);
  EXPECT_EQ(recorded->availableCents(), 1300);
  const auto printed = step(recorded, R"({"action":"refund_printed","requestId":"r3"})");
  EXPECT_EQ(printed->refunds[0]["fiscalPrinted"], true);
  EXPECT_EQ(step(printed, R"({"action":"refund_printed","requestId":"r3"})"), printed);
}

TEST(PrepaymentAttempt, RefundPayoutMethodByMethod) {
  const auto paid = paidTracked();
  const auto started = step(paid, R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"card":500,"cash":300}})");
  // 3000 received less the reserved 500 + 300 leaves 2200.
  EXPECT_EQ(started->availableCents(), 2200);
  const auto cardOut = step(started, R"({"action":"start_payment","requestId":"q1","paymentMethod":"card","refundTechnicalName":"r1"})");
  EXPECT_EQ(cardOut->refunds[0]["status"], "uncertain");
  // While the card payout is uncertain the money may already have left, so the reservation cannot
  // be given back.
  EXPECT_EQ(refusalOf(cardOut, R"({"action":"cancel_refund","requestId":"r1"})"), "Сначала проверьте результат банковского возврата.");
  const char* cardDone = R"({"action":"payment_result","requestId":"q1","paymentMethod":"card","refundTechnicalName":"r1","status":"confirmed","evidence":{"source":"bank","amountCents":500,"reference":"ref"}})";
  const auto cardConfirmed = step(cardOut, cardDone);
  EXPECT_EQ(cardConfirmed->refundedCents, 500);
  // Confirmation moves 500 from reserved to refunded, so the available sum does not change: 3000 -
  // 500 - 300 = 2200.
  EXPECT_EQ(cardConfirmed->availableCents(), 2200);
  EXPECT_EQ(step(cardConfirmed, cardDone), cardConfirmed);
  // Cash fails and is then restarted while its cents are still available.
  auto cash = step(cardConfirmed, R"({"action":"start_payment","requestId":"q2","paymentMethod":"cash","refundTechnicalName":"r1"})");
  cash = step(cash, R"({"action":"payment_result","requestId":"q2","paymentMethod":"cash","refundTechnicalName":"r1","status":"failed","evidence":{"resultCode":"no_cash"}})");
  EXPECT_EQ(cash->availableCents(), 2500) << "a failed payout releases its cents";
  const auto restarted = step(cash, R"({"action":"start_payment","requestId":"q3","paymentMethod":"cash","refundTechnicalName":"r1"})");
  // The restart takes its 300 again, 2500 - 300 = 2200, so it needs the money to be still there.
  EXPECT_EQ(restarted->availableCents(), 2200);
  // The 500 paid by card stay refunded after the cancellation, which is why this refund can still
  // have its receipt, unlike one where nothing was paid out.
  const auto cancelled = step(cash, R"({"action":"cancel_refund","requestId":"r1"})");
  EXPECT_EQ(refusalOf(cancelled, R"({"action":"refund_printed","requestId":"r1"})"), "") << "cancelled after a confirmed method";
  EXPECT_EQ(refusalOf(cardOut, R"({"action":"refund","requestId":"q1","paymentMethodsCents":{"cash":100},"refundTechnicalName":"r1","evidence":{}})"),
            "Возврат предоплаты недоступен.");

  // With the cash used up by a check, a failed cash payout cannot be restarted.
  Json used = cash->toJson();
  // Of 3000 received, 500 are refunded and 2500 now applied, so nothing is left for the 300 in
  // cash. The check entry carries the same 2500 to agree with the total.
  used["appliedCents"] = 2500;
  used["appliedChecks"] = Json{{"c1", 2500}};
  const auto usedUp = ReservationPrepayment::fromJson(used);
  EXPECT_EQ(refusalOf(usedUp, R"({"action":"start_payment","requestId":"q3","paymentMethod":"cash","refundTechnicalName":"r1"})"),
            "Сумма возврата превышает доступный остаток предоплаты.");
}

// Random walks over payments, receipts, refunds and cancellations: every
// result reads back unchanged and the money never goes below zero or above
// what was received.
TEST(PrepaymentAttempt, RandomWalksKeepTheBooks) {
  // The fixed seed makes a failing walk repeat exactly. Adding or removing a draw shifts every
  // later choice.
  std::mt19937 random(20261216);
  const char* methods[] = {"cash", "card"};
  const char* statuses[] = {"confirmed", "failed", "uncertain"};
  bool sawReserved = false, sawPayout = false, sawReceipt = false;
  for (int walkIndex = 0; walkIndex < 200; ++walkIndex) {
    auto p = trackedPrepayment();
    for (int i = 0; i < 150; ++i) {
      // Gives 0 to n - 1. Used as a condition, pick(4) is true about three times in four. Plain
      // modulo gives the same values with every standard library, which the library's
      // distributions do not promise.
      const auto pick = [&](int n) { return int(random() % unsigned(n)); };
      std::string method = methods[pick(2)];
      // Only three refund names for 150 steps, so the walks often reuse one and meet repeated,
      // changed and cancelled refunds.
      const std::string refund = "r" + std::to_string(pick(3));
      // Payouts mostly go to a method the refund has.
      for (const Json& r : p->refunds)
        if (r["requestId"] == refund && r.contains("paymentResults") && pick(4)) method = r["paymentMethodsCents"].begin().key();
      // A fresh id for a start; for a result mostly the id of the method's current attempt.
      std::string id = "q" + std::to_string(i);
      if (pick(4)) {
        const Json* results = p->paymentResults.get();
        for (const Json& r : p->refunds)
          if (r["requestId"] == refund && r.contains("paymentResults")) results = &r["paymentResults"];
        // With no results yet, or none for this method, the id stays fresh. A refund's own results
        // take the place of the prepayment's, so plain payments sometimes get an id that belongs
        // to a payout.
        if (results && results->contains(method)) id = (*results)[method]["requestId"].get<std::string>();
      }
      const qint64 methodCents = method == "cash" ? 1000 : 2000;
      Json op;
      switch (pick(8)) {
        case 0: op = {{"action", "start_payment"}, {"requestId", id}, {"paymentMethod", method}}; break;
        case 1: {
          const std::string status = statuses[pick(3)];
          Json evidence = status == "confirmed" ? Json{{"source", "manual"}, {"amountCents", methodCents}}
                                                 : Json{{"resultCode", "x"}};
          op = {{"action", "payment_result"}, {"requestId", id}, {"paymentMethod", method}, {"status", status},
                {"evidence", evidence}};
          break;
        }
        case 2:
          // The evidence holds receipt fields and a resultCode together, so one object serves
          // whichever status is drawn. 3000 is the sum of both methods.
          op = {{"action", "fiscal_result"}, {"requestId", "pp1"}, {"status", statuses[pick(3)]},
                {"evidence", {{"source", "fiscal"}, {"amountCents", 3000}, {"fiscalNumber", "1"}, {"fiscalSign", "2"}, {"resultCode", "x"}}}};
          break;
        // Draws 100 to 1200 cents, so a cash refund can exceed the 1000 paid in cash and meet the
        // refusal for that.
        case 3: op = {{"action", "start_refund"}, {"requestId", refund}, {"paymentMethodsCents", {{method, 100 * (1 + pick(12))}}}}; break;
        case 4: {
          const qint64 cents = 100 * (1 + pick(12));
          op = {{"action", "refund"}, {"requestId", refund}, {"paymentMethodsCents", {{method, cents}}},
                {"evidence", {{"source", "manual"}, {"amountCents", cents}}}};
          break;
        }
        case 5: op = {{"action", "cancel_refund"}, {"requestId", refund}}; break;
        case 6: op = {{"action", "start_payment"}, {"requestId", id}, {"paymentMethod", method}, {"refundTechnicalName", refund}}; break;
        default: {
          const std::string status = statuses[pick(3)];
          qint64 cents = 100 * (1 + pick(12));  // mostly the refund's own cents, now and then not
          for (const Json& r : p->refunds)
            if (r["requestId"] == refund && r["paymentMethodsCents"].contains(method) && pick(4))
              cents = r["paymentMethodsCents"][method].get<qint64>();
          op = {{"action", "payment_result"}, {"requestId", id}, {"paymentMethod", method}, {"refundTechnicalName", refund},
                {"status", status}, {"evidence", {{"source", "manual"}, {"amountCents", cents}, {"resultCode", "x"}}}};
        }
      }
      ReservationPrepaymentPtr next;
      try {
        next = applyAttemptOperation(p, op, stepNow());
      } catch (const ReservationFormatError&) {
        // A refusal is a normal outcome here and p stays as it was. Any other exception escapes
        // and fails the test.
        continue;
      }
      p = next;
      sawReserved = sawReserved || p->reservedRefundCents() > 0;
      sawReceipt = sawReceipt || p->fiscalStatus == u"confirmed";
      // A refund without paymentResults is skipped before refundCollectedCents is called on it.
      for (const Json& r : p->refunds)
        sawPayout = sawPayout || (r.contains("paymentResults") && ReservationPrepayment::refundCollectedCents(r) > 0);
      const Json written = p->toJson();
      ASSERT_EQ(jsonText(ReservationPrepayment::fromJson(written)->toJson()), jsonText(written)) << jsonText(op);
      // Asserted after each accepted step, so the test stops at the first bad state and prints it.
      ASSERT_GE(p->availableCents(), 0) << jsonText(written);
      // Refunded, applied and reserved cents all draw on the same received money, so they are
      // bounded as a sum and not one by one.
      ASSERT_LE(p->refundedCents + p->appliedCents + p->reservedRefundCents(), p->receivedCents()) << jsonText(written);
    }
  }
  // If nearly every operation were refused, the checks inside the loop would hardly run and the
  // test would still pass. These flags, gathered over all 200 walks, rule that out.
  EXPECT_TRUE(sawReserved) << "the walks reach reserved refunds";
  EXPECT_TRUE(sawPayout) << "the walks reach refund payouts";
  EXPECT_TRUE(sawReceipt) << "the walks reach receipts";
}
