// What the editor's prepayment section shows for the states a prepayment
// goes through: labels, method marks, the offered actions and hints on its
// own and on another terminal, refund rows and the add button.

#include "screens/reservation_add/reservation_prepayments_rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zelmora;
using namespace zelmora::ui;

namespace {

// Builds one stored prepayment whose total is the sum of its methods, so the two can't disagree:
// cash 50000 and card 50000 give amountCents 100000, and an empty object gives 0. Amounts must be
// JSON numbers, or get throws. The receipt starts as not printed (fiscalStatus pending, no
// fiscalResult); a test that needs it printed overwrites both fields.
Json prepaymentJson(const char* status, Json methods, Json results, const char* terminal = "T-1") {
  qint64 amount = 0;
  for (auto it = methods.begin(); it != methods.end(); ++it) amount += it.value().get<qint64>();
  return Json{{"prepaymentTechnicalName", "p1"}, {"businessUnitId", "bu-1"},   {"businessUnitInn", "7701000000"},
              {"amountCents", amount},           {"currency", "RUB"},          {"status", status},
              {"createdDateTime", "2024-03-05T09:00:00.000Z"},                   {"paymentMethodsCents", methods},
              {"staffName", "Анна"},               {"terminalId", terminal},     {"fiscalization", true},
              {"paymentResults", results},       {"fiscalStatus", "pending"},  {"fiscalResult", nullptr}};
}

Json confirmedResult() { return Json{{"status", "confirmed"}, {"requestId", "q"}}; }

// Goes through Reservation::fromJson rather than filling a record by hand, so the rules see
// prepayments as the record reads them from JSON. The blocks are later indexed in the order given
// here.
std::shared_ptr<const sales::Reservation> reservationWith(std::vector<Json> prepayments) {
  Json r{{"_id", "r1"},
         {"organizationId", "org-1"},
         {"status", "confirmed"},
         {"startDateTime", "2024-03-05T18:00:00.000Z"},
         {"prepayments", Json::array()}};
  for (Json& p : prepayments) r["prepayments"].push_back(std::move(p));
  return sales::Reservation::fromJson(r, QStringLiteral("r1"));
}

// Describes an editor that may edit, on a terminal of the right venue. The default "T-1" is also
// the default owner in prepaymentJson, so passing "T-2" to just one of the two makes the
// prepayment another terminal's. A null reservation stands for a new one.
PrepaymentSectionInputs onTerminal(std::shared_ptr<const sales::Reservation> r, const char* terminal = "T-1") {
  PrepaymentSectionInputs in;
  in.reservation = std::move(r);
  in.terminalMatch = true;
  in.canEdit = true;
  in.terminalId = QString::fromLatin1(terminal);
  return in;
}

}  // namespace

TEST(PrepaymentSectionRules, VisibilityAndTheAddButton) {
  struct Case {
    bool noReservation;
    bool terminalMatch;
    bool prepaymentsOnly;
    bool visible;
    bool mayAdd;
    const char* what;
  };
  // With no prepayments to show, the section depends on the flags alone: without a terminal match
  // it is hidden, while prepayments-only mode keeps it visible, though empty, and takes the add
  // button away.
  const Case cases[] = {
      {true, true, false, true, true, "a new reservation on a terminal of its venue"},
      {false, false, false, false, false, "a device without a terminal token, no prepayments"},
      {false, true, true, true, false, "prepayments only, none yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepaymentSectionInputs in = onTerminal(c.noReservation ? nullptr : reservationWith({}));
    in.terminalMatch = c.terminalMatch;
    in.prepaymentsOnly = c.prepaymentsOnly;
    const PrepaymentSection s = prepaymentSection(in);
    EXPECT_EQ(s.visible, c.visible);
    EXPECT_EQ(s.mayAdd, c.mayAdd);
    EXPECT_TRUE(s.blocks.empty());
  }
  // An unfinished prepayment keeps the add button inert, as saving does.
  PrepaymentSectionInputs uncertain = onTerminal(reservationWith(
      {prepaymentJson("uncertain", Json{{"cash", 100000}}, Json{{"cash", {{"status", "uncertain"}, {"requestId", "q"}}}})}));
  // mayAdd and addEnabled are separate answers: here adding is offered in principle, but the
  // button does not react until the uncertain payment is settled.
  EXPECT_TRUE(prepaymentSection(uncertain).mayAdd);
  EXPECT_FALSE(prepaymentSection(uncertain).addEnabled);
  PrepaymentSectionInputs saving = onTerminal(reservationWith({}));
  // Work in progress also stops the actions of the blocks, not just adding.
  saving.idle = false;
  EXPECT_FALSE(prepaymentSection(saving).addEnabled);
  EXPECT_FALSE(prepaymentSection(saving).actionsEnabled);
}

TEST(PrepaymentSectionRules, StateLabelsMarksAndTheMainAction) {
  struct Case {
    Json prepayment;
    const char* terminal;
    PrepaymentStateLabel label;
    std::vector<bool> marks;
    PrepaymentMainAction action;
    bool hint;
    const char* what;
  };
  // The label follows the method results rather than the status text: "pending" with both methods
  // confirmed is paid, and only the receipt is left to print. "uncertain" with cash alone
  // confirmed is not finished and can be continued. Seen from T-2, a prepayment of T-1 gets the
  // hint in place of the action. Marks are compared by position, cash before card, as listed here.
  const Json both{{"cash", 50000}, {"card", 50000}};
  const Case cases[] = {
      {prepaymentJson("pending", both, Json{{"cash", confirmedResult()}, {"card", confirmedResult()}}), "T-1",
       PrepaymentStateLabel::paid, {true, true}, PrepaymentMainAction::printReceipt, false,
       "every method in: the record reads it as paid, its receipt missing"},
      {prepaymentJson("uncertain", both, Json{{"cash", confirmedResult()}}), "T-1", PrepaymentStateLabel::notFinished,
       {true, false}, PrepaymentMainAction::continuePayment, false, "one method unconfirmed"},
      {prepaymentJson("uncertain", both, Json{{"cash", {{"status", "uncertain"}, {"requestId", "q"}}}}), "T-2",
       PrepaymentStateLabel::notFinished, {false, false}, PrepaymentMainAction::none, true,
       "an uncertain one seen on another terminal"},
      {prepaymentJson("failed", both,
                      Json{{"cash", {{"status", "failed"}, {"requestId", "q"}}},
                           {"card", {{"status", "failed"}, {"requestId", "q2"}}}}),
       "T-1",
       PrepaymentStateLabel::notFinished, {false, false}, PrepaymentMainAction::continuePayment, false, "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PrepaymentSection s = prepaymentSection(onTerminal(reservationWith({c.prepayment}), c.terminal));
    ASSERT_EQ(s.blocks.size(), 1u);
    const PrepaymentBlock& b = s.blocks[0];
    EXPECT_EQ(b.state, c.label);
    std::vector<bool> marks;
    for (const auto& m : b.methods) marks.push_back(m.confirmed);
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(b.mainAction, c.action);
    EXPECT_EQ(b.continueHint, c.hint);
  }
}

TEST(PrepaymentSectionRules, AppliedRefundedAndTheRefundRows) {
  Json paid = prepaymentJson("confirmed", Json{{"cash", 500000}}, Json{{"cash", confirmedResult()}});
  paid["fiscalStatus"] = "confirmed";
  paid["fiscalResult"] = Json{{"status", "confirmed"}, {"requestId", "p1"}, {"evidence", {{"fiscalNumber", "15"}}}};
  // Of 500000 received, 200000 went to a check, so 300000 remains to apply or refund. The total
  // and the per-check amounts are set together to keep the record consistent. With the receipt
  // confirmed as well, no main action is left.
  paid["appliedCents"] = 200000;
  paid["appliedChecks"] = Json{{"chk", 200000}};
  {
    const PrepaymentSection s = prepaymentSection(onTerminal(reservationWith({paid})));
    const PrepaymentBlock& b = s.blocks[0];
    EXPECT_EQ(b.fiscalNumber, QStringLiteral("15"));
    EXPECT_EQ(b.mainAction, PrepaymentMainAction::none);
    EXPECT_TRUE(b.amountsLine);
    EXPECT_EQ(b.remainingCents, 300000);
    EXPECT_TRUE(b.refundButton);
    EXPECT_EQ(s.receivedCents, 500000);
    EXPECT_TRUE(s.summary);
    EXPECT_EQ(s.availableCents, 300000);
    // The same prepayment on another terminal: the refund button gives way to a hint.
    const PrepaymentSection other = prepaymentSection(onTerminal(reservationWith({paid}), "T-2"));
    EXPECT_FALSE(other.blocks[0].refundButton);
    EXPECT_TRUE(other.blocks[0].refundHint);
  }
  struct Case {
    Json refund;
    bool listed;
    qint64 cents;
    bool awaitingReceipt;
    bool refundButton;
    const char* what;
  };
  // An open refund is listed with its full 100000. A cancelled one counts only what was paid out:
  // cash 30000 confirmed, card 70000 failed, so 30000, listed until its receipt is printed. An
  // open refund blocks a new one, although 400000 would be left; a cancelled one does not.
  const Case cases[] = {
      {Json{{"requestId", "r1"}, {"amountCents", 100000}, {"paymentMethodsCents", {{"cash", 100000}}},
            {"status", "pending"}, {"paymentResults", Json::object()}, {"fiscalPrinted", false}},
       true, 100000, false, false, "an open refund: continued, no new refund"},
      {Json{{"requestId", "r1"}, {"amountCents", 100000}, {"paymentMethodsCents", {{"cash", 30000}, {"card", 70000}}},
            {"status", "pending"}, {"cancelled", true},
            {"paymentResults", {{"cash", confirmedResult()}, {"card", {{"status", "failed"}, {"requestId", "x"}}}}},
            {"fiscalPrinted", false}},
       true, 30000, true, true, "cancelled after paying out part, receipt not printed"},
      {Json{{"requestId", "r1"}, {"amountCents", 100000}, {"paymentMethodsCents", {{"cash", 30000}, {"card", 70000}}},
            {"status", "pending"}, {"cancelled", true},
            {"paymentResults", {{"cash", confirmedResult()}, {"card", {{"status", "failed"}, {"requestId", "x"}}}}},
            {"fiscalPrinted", true}},
       false, 0, false, true, "its receipt printed: no longer listed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json p = paid;
    p["appliedCents"] = 0;
    p["appliedChecks"] = Json::object();
    p["refunds"] = Json::array({c.refund});
    // Set by hand to match the confirmed cash part, which leaves 500000 - 30000 = 470000 to
    // refund.
    if (c.refund.contains("cancelled")) p["refundedCents"] = 30000;
    const PrepaymentSection s = prepaymentSection(onTerminal(reservationWith({p})));
    const PrepaymentBlock& b = s.blocks[0];
    // Must stop the test on a mismatch, since refunds[0] is read next.
    ASSERT_EQ(b.refunds.size(), c.listed ? 1u : 0u);
    if (c.listed) {
      EXPECT_EQ(b.refunds[0].cents, c.cents);
      EXPECT_EQ(b.refunds[0].awaitingReceipt, c.awaitingReceipt);
      EXPECT_TRUE(b.refunds[0].button);
    }
    EXPECT_EQ(b.refundButton, c.refundButton);
  }
  // Refunded in full: nothing left to refund.
  Json whole = paid;
  whole["appliedCents"] = 0;
  whole["appliedChecks"] = Json::object();
  whole["refundedCents"] = 500000;
  EXPECT_FALSE(prepaymentSection(onTerminal(reservationWith({whole}))).blocks[0].refundButton);

  // Prepayments only: refunds stay, the payment's own actions and hints go.
  Json unpaid = prepaymentJson("pending", Json{{"cash", 5000}}, Json::object(), "T-2");
  // A name of its own, because prepaymentJson calls each one "p1" and this reservation holds two.
  unpaid["prepaymentTechnicalName"] = "p2";
  PrepaymentSectionInputs only = onTerminal(reservationWith({paid, unpaid}));
  only.prepaymentsOnly = true;
  const PrepaymentSection s = prepaymentSection(only);
  EXPECT_FALSE(s.mayAdd);
  // 300000 of the first prepayment is still unapplied, so its refund stays on offer in this mode.
  EXPECT_TRUE(s.blocks[0].refundButton);
  EXPECT_EQ(s.blocks[1].mainAction, PrepaymentMainAction::none);
  EXPECT_FALSE(s.blocks[1].continueHint);
}
