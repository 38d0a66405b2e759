// Which action buttons an expanded card shows: the predicate tables of the
// rows on a tablet and a phone, the staff member's rights against what the
// check store refuses, and the fiscal-loading check.

#include "payment/payment_fixture.h"

#include "records/business_unit.h"
#include "records/fiscal_group.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/checks/check_card_actions.h"

namespace zelmora::payment::testing {
namespace {

namespace actions = ui::check_actions;

// Runs the action-row and deletion predicates directly against the payment fixture's state,
// without building any card widget. Each test takes a check from paid() or venueCheck(), changes
// the fields or state it is about, and compares the button names that come back. rows() passes the
// check, a screen mode and the refundable prepayment in cents to actionRows, and all() flattens
// the result when the grouping into rows does not matter. SetUp stores a terminal token first,
// because the rows come back empty without one. Rights given through grant() stay on the signed-in
// staff member for the rest of the test.
class CheckActionsRulesTest : public PaymentTest {
 protected:
  void SetUp() override {
    PaymentTest::SetUp();
    ASSERT_TRUE(runVoidTask(putInfo(QStringLiteral("terminalToken"), QStringLiteral("tt"))));
  }
  // Works on copies of the staff member and of the rights JSON, then sets the new member in the
  // state, so neither the object the state held nor its shared JSON is changed in place. Rights
  // already present are kept, and a member with no rights object starts from an empty one.
  void grant(const char* right) {
    auto staff = state->getAuthenticatedStaffMember()->makeCopy();
    Json modules = staff->accessModules ? *staff->accessModules : Json::object();
    modules[right] = true;
    staff->accessModules = std::make_shared<Json>(modules);
    state->setAuthenticatedStaffMember(staff);
  }
  std::vector<QStringList> rows(const sales::Check& check, const char* mode = "tabletLandscape", qint64 cents = 0) {
    return actions::actionRows(*state, check, QString::fromLatin1(mode), cents);
  }
  static QStringList all(const std::vector<QStringList>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r;
    return out;
  }
  // A closed cash check with lines of 300 and 200. The tender, the group's paid total and the
  // check's paid total are all 500, so a test that changes one of them has to keep the others in
  // step. It is built in memory and returned for the test to change.
  std::shared_ptr<sales::Check> paid(const QString& name) {
    auto check = venueCheck(name, {{1, unit1, {{300}, {200}}}});
    check->fiscalGroups[0]->paymentMethods->set(QStringLiteral("cash"), sales::Number(500.0));
    check->fiscalGroups[0]->paidTotal = sales::Number(500.0);
    check->fiscalGroups[0]->fiscalPrinted = true;
    check->fiscalGroups[0]->fiscalNumber = QStringLiteral("7");
    check->checkPaidTotal = sales::Number(500.0);
    check->closedDateTime = appClock().now();
    return check;
  }
};

TEST_F(CheckActionsRulesTest, RowsTable) {
  const QString yes = QStringLiteral("return,correction,paymentChange,delete");
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> change;
    const char* shown;  // the buttons, in row order
  };
  // Marks both lines returned at their full price, 300 and 200, and the check at their sum of 500.
  // The sum is written as a constant and fits only the check that paid() builds.
  const auto returnAll = [](sales::Check& c) {
    for (auto& l : c.productsOrdered) l->fiscalReturnAmount = sales::Number(l->price->toDouble());
    c.fiscalReturnAmount = sales::Number(500.0);
  };
  const Case cases[] = {
      {"a paid check", [](sales::Check&) {}, "correction,paymentChange,return"},
      {"closed and deleted: nothing", [](sales::Check& c) { c.deleted = true; }, ""},
      {"every line returned in full", returnAll, ""},
      {"returned, with a zero-priced line half returned",
       [&](sales::Check& c) {
         returnAll(c);
         // The copy is taken after returnAll, so it carries the first line's returned amount and
         // has to drop it. At a price of zero an amount cannot show what is left to return. The
         // quantities can: 2 sold and 1 returned leave 1, which is why "return" is offered again
         // although the other lines are finished.
         auto free = c.productsOrdered.front()->makeCopy();
         free->price = sales::Number(0.0);
         free->priceWithDiscounts = sales::Number(0.0);
         free->setQuantity(sales::Number(qint64(2)));
         free->fiscalReturnQuantity = sales::Number(qint64(1));
         free->fiscalReturnAmount.reset();
         c.productsOrdered.push_back(free);
       },
       "correction,return"},
      {"paid partly by gift certificate", [](sales::Check& c) { c.appliedGiftCents = 100; }, "correction,return"},
      {"bill printed, still open",
       [](sales::Check& c) {
         // Undoes each payment mark that paid() set, on the check and on its group, so that only
         // the printed bill and the opener remain.
         c.closedDateTime.reset();
         c.checkPaidTotal.reset();
         c.fiscalGroups[0]->paidTotal.reset();
         c.fiscalGroups[0]->fiscalPrinted.reset();
         c.fiscalGroups[0]->fiscalNumber.reset();
         c.fiscalGroups[0]->paymentMethods = sales::TenderMap();
         c.precheckPrintedDateTime = appClock().now();
         c.openedById = QStringLiteral("staff-1");
       },
       "open"},
      {"a receipt missing", [](sales::Check& c) { c.fiscalGroups[0]->fiscalPrinted = false; }, "fiscal,correction,paymentChange,return"},
  };
  // Each case starts from a new paid check, so one change cannot leak into the next. The joined
  // string also fixes the order of the buttons. In the last case the fiscal number "7" is still
  // set, so "fiscal" follows the printed flag and not the number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto check = paid(QStringLiteral("rows"));
    c.change(*check);
    EXPECT_EQ(all(rows(*check)).join(QLatin1Char(',')), QString::fromLatin1(c.shown));
  }
  Q_UNUSED(yes);
}

// The steps build on each other: the first two expectations need a member without checksRemoval,
// and those after grant() need it to stay granted.
TEST_F(CheckActionsRulesTest, DeletionFollowsTheRightsAndTheStore) {
  auto empty = venueCheck(QStringLiteral("empty"), {{1, unit1, {}}});
  EXPECT_TRUE(actions::canDeleteCheck(*state, *empty)) << "an empty open check, without checksRemoval";
  auto withLine = venueCheck(QStringLiteral("line"), {{1, unit1, {{100}}}});
  EXPECT_FALSE(actions::canDeleteCheck(*state, *withLine)) << "one line hides it from that member";
  grant("checksRemoval");
  EXPECT_TRUE(actions::canDeleteCheck(*state, *withLine));
  auto check = paid(QStringLiteral("paid"));
  EXPECT_FALSE(actions::canDeleteCheck(*state, *check)) << "the store refuses a paid check not returned, whatever the rights";
  // The return is recorded on the lines, on the check and on the fiscal group, 500 in total on
  // each level.
  for (auto& l : check->productsOrdered) l->fiscalReturnAmount = sales::Number(l->price->toDouble());
  check->fiscalReturnAmount = sales::Number(500.0);
  check->fiscalGroups[0]->fiscalReturnAmount = sales::Number(500.0);
  EXPECT_TRUE(actions::canDeleteCheck(*state, *check)) << "returned in full it may go";
  state->setFiscalLoadingForCheckTechnicalName(check->checkTechnicalName);
  EXPECT_FALSE(actions::canDeleteCheck(*state, *check));
  // Cleared so that the refusal of the next check can come only from its cloud prefix. That check
  // is otherwise like the empty one accepted at the start.
  state->setFiscalLoadingForCheckTechnicalName(std::nullopt);
  auto foreign = venueCheck(QStringLiteral("foreign"), {{1, unit1, {}}});
  foreign->cloudPrefix = QStringLiteral("elsewhere");
  EXPECT_FALSE(actions::canDeleteCheck(*state, *foreign)) << "a check of another venue";
}

TEST_F(CheckActionsRulesTest, FiscalLoadingHidesTheDestructiveButtons) {
  grant("checksRemoval");
  auto check = paid(QStringLiteral("loading"));
  // With the receipt missing the card would offer "fiscal" as well, so the empty result shows that
  // loading hides that button too, along with correction, payment change and return.
  check->fiscalGroups[0]->fiscalPrinted = false;
  state->setFiscalLoadingForCheckTechnicalName(check->checkTechnicalName);
  EXPECT_TRUE(all(rows(*check)).isEmpty());
  state->setFiscalLoadingForCheckTechnicalName(std::nullopt);
}

TEST_F(CheckActionsRulesTest, PaymentChangeForbiddenByTheOrganization) {
  auto check = paid(QStringLiteral("forbidden"));
  EXPECT_FALSE(actions::isPaymentChangeForbidden(*state, *check));
  // The first expectation gives the baseline with the flag unset. The organization is then copied
  // and set as the whole list, so the changed flag is the one difference between the two calls.
  auto org = state->organizations().front()->makeCopy();
  org->paymentChangeForbidden = true;
  state->setOrganizations({org});
  EXPECT_TRUE(actions::isPaymentChangeForbidden(*state, *check));
  EXPECT_FALSE(all(rows(*check)).contains(QStringLiteral("paymentChange")));
}

// The same check is laid out three times. With 0 cents the last row holds "return" alone, with
// 5000 the tablet adds the refund to that row, and the phone gives the refund a row of its own
// above "return". The size is asserted first because the indexes after it would otherwise read
// past the end.
TEST_F(CheckActionsRulesTest, PrepaymentRefundStandsOnItsOwnRowOnAPhone) {
  auto check = paid(QStringLiteral("refund"));
  check->reservationId = QStringLiteral("res-1");
  EXPECT_EQ(rows(*check, "tabletPortrait", 0).back(), QStringList{QStringLiteral("return")})
      << "hidden until the reservation reports refundable cents";
  EXPECT_EQ(rows(*check, "tabletPortrait", 5000).back(),
            (QStringList{QStringLiteral("return"), QStringLiteral("prepaymentRefund")}));
  const auto phone = rows(*check, "phonePortrait", 5000);
  ASSERT_EQ(phone.size(), 3u);
  EXPECT_EQ(phone[1], QStringList{QStringLiteral("prepaymentRefund")});
  EXPECT_EQ(phone[2], QStringList{QStringLiteral("return")});
}

TEST_F(CheckActionsRulesTest, WithoutATerminalTokenNoButtonOfTheCard) {
  // Overwrites the token stored by SetUp. The paid check would show three buttons with it, and the
  // right is granted, so neither the check nor the rights explain the empty rows.
  ASSERT_TRUE(runVoidTask(putInfo(QStringLiteral("terminalToken"), QString())));
  grant("checksRemoval");
  auto check = paid(QStringLiteral("phone"));
  EXPECT_TRUE(all(rows(*check)).isEmpty());
}

}  // namespace
}  // namespace zelmora::payment::testing
