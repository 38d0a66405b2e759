// The figures of the finances tab's shift card, read straight from the shift,
// its organization, the loaded information and the payment methods.

#include "records/organization.h"
#include "records/payment_method.h"
#include "records/shift.h"
#include "services/sales_reports/shift_card_figures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using sales_reports::ShiftCardFigures;
using sales_reports::ShiftCardPaymentRow;
using Rows = std::vector<ShiftCardPaymentRow>;

// Feeds hand-built shifts through sales_reports::shiftCardFigures and checks the resulting money
// figures and payment rows. Shifts start as JSON: shiftOf lays a test's fields over a minimal open
// shift, and it is the closedDateTime in exampleClosed that makes a shift closed. Most tests copy
// that example, change or erase a field and rebuild the shift, since shiftOf takes its fields by
// value and later edits don't reach a shift already built. The method list and the organization
// are the other inputs, and the loaded information matters only while the shift is open.
std::shared_ptr<sales::Shift> shiftOf(Json fields) {
  Json json{{"cloudPrefix", "demo"}, {"organizationId", "org-1"}, {"shiftTechnicalName", "shift-1"},
            {"startedDateTime", "2024-03-05 07:00:00.000"}};
  for (const auto& [key, value] : fields.items()) json[key] = value;
  return sales::Shift::fromJson(json, std::nullopt, true);
}

// The closed shift of the card's worked example.
Json exampleClosed() {
  return Json{{"closedDateTime", "2024-03-05 19:00:00.000"},
              {"totalCheckSum", 1000},
              {"totalCashPlan", 600},
              {"startedCash", 100},
              {"closedCash", 700},
              {"totalTransactionsIn", 50},
              {"totalTransactionsOut", -30},
              {"closedCard", 350},
              {"income", Json{{"cash", 600}, {"card", 350}, {"qr", 20}}}};
}

// Builds the payment methods in the order given, which matters because a closed shift without
// income lists its rows in that order. The name repeats the technical name, so the expected rows
// need only one string whichever of the two a row carries.
std::vector<std::shared_ptr<sales::PaymentMethod>> methods(std::initializer_list<std::pair<const char*, bool>> list) {
  std::vector<std::shared_ptr<sales::PaymentMethod>> out;
  for (const auto& [tech, enabled] : list) {
    auto m = std::make_shared<sales::PaymentMethod>();
    m->technicalName = QString::fromLatin1(tech);
    m->name = m->technicalName;
    m->enabled = enabled;
    out.push_back(m);
  }
  return out;
}

// Shared by the tests and built once before they run. The pointers lead to mutable objects, so a
// test needing a disabled method or another order builds its own list instead of changing this
// one.
const auto appMethods = methods({{"cash", true}, {"card", true}, {"qr", true}, {"idgen", true}, {"prepaid", true}});

// Passing std::nullopt leaves the integration unset, which the tests expect to count as no
// integration, the same as false.
sales::Organization organization(std::optional<bool> bankTerminals) {
  sales::Organization o;
  o.id = QStringLiteral("org-1");
  o.bankTerminalsIntegration = bankTerminals;
  return o;
}

TEST(ShiftCardFigures, TheWorkedClosedShift) {
  const auto shift = shiftOf(exampleClosed());
  const sales::Organization plain = organization(std::nullopt);
  // The cast gives both list elements one type; a bare nullptr beside &plain would leave the
  // loop's list type undeducible. Both passes expect equal figures: no organization counts as one
  // without the integration.
  for (const sales::Organization* org : {static_cast<const sales::Organization*>(nullptr), &plain}) {
    const ShiftCardFigures f = sales_reports::shiftCardFigures(*shift, org, std::nullopt, appMethods);
    EXPECT_FALSE(f.open);
    EXPECT_DOUBLE_EQ(f.deposits, 50);
    // Stored as -30 but expected as 30: a closed shift's withdrawals lose their sign, so the
    // formulas subtract a positive amount.
    EXPECT_DOUBLE_EQ(f.withdrawals, 30);
    // Cash taken during the shift: closed 700 - started 100 - deposits 50 + withdrawals 30 = 580.
    EXPECT_DOUBLE_EQ(f.cashDifference, 580);
    EXPECT_DOUBLE_EQ(f.otherTenders, 20);
    // Cash 580 + closing card 350 + other tenders 20 = 950, which against the revenue of 1000
    // gives the shortage of -50. A negative value means money is missing.
    EXPECT_DOUBLE_EQ(f.actual, 950);
    EXPECT_DOUBLE_EQ(f.shortage, -50);
    EXPECT_DOUBLE_EQ(f.roundedShortage, -50);
    // Both flows add deposits and take off withdrawals: 1000 + 50 - 30 = 1020 planned, 950 + 50 -
    // 30 = 970 actual.
    EXPECT_DOUBLE_EQ(f.plannedFlow, 1020);
    EXPECT_DOUBLE_EQ(f.actualFlow, 970);
    // Each row holds the planned amount, then the actual one. Only cash differs here, and the
    // actual amounts add up to the 950 above.
    EXPECT_EQ(f.paymentRows, (Rows{{"cash", 600, 580}, {"card", 350, 350}, {"qr", 20, 20}}));
  }
}

// With the other example fields fixed, the shortage is closedCash - 750, so 750.49 leaves 0.49 and
// rounds to 0, while 749.5 leaves -0.5 and rounds to -1.
TEST(ShiftCardFigures, ShortageRoundsToWholeUnitsHalvesAwayFromZero) {
  struct Case {
    double closedCash;
    double rounded;
  } const cases[] = {{750.49, 0}, {749.51, 0}, {750.5, 1}, {749.5, -1}, {700, -50}, {760, 10}};
  for (const Case& c : cases) {
    Json fields = exampleClosed();
    fields["closedCash"] = c.closedCash;
    const auto shift = shiftOf(fields);
    const ShiftCardFigures f = sales_reports::shiftCardFigures(*shift, nullptr, std::nullopt, appMethods);
    EXPECT_DOUBLE_EQ(f.roundedShortage, c.rounded) << c.closedCash;
  }
}

// Card money must be counted once. When closedCard is present it enters the actual sum by itself,
// so the other tenders leave the card income out; with the integration and no closedCard, the card
// income joins them instead: 350 + 20 = 370.
TEST(ShiftCardFigures, OtherTendersFollowTheBankTerminalIntegration) {
  struct Case {
    const char* what;
    std::optional<bool> bankTerminals;
    bool closedCard;
    double otherTenders;
    double cardActual;
  } const cases[] = {
      // Integration and no closing card amount: every tender but cash, certificates and prepayments.
      {"integration, no closed card", true, false, 370, 350},
      {"integration with a closed card", true, true, 0, 350},
      {"no integration, closed card", false, true, 20, 350},
      {"no integration, no closed card", std::nullopt, false, 0, 0},
  };
  for (const Case& c : cases) {
    Json fields = exampleClosed();
    // The 40 of "idgen" and 70 of "prepaid" are there to be ignored: if either leaked into the
    // other tenders, the expected 370 and 20 would be exceeded.
    fields["income"] = Json{{"cash", 600}, {"card", 350}, {"qr", 20}, {"idgen", 40}, {"prepaid", 70}};
    if (!c.closedCard) fields.erase("closedCard");
    const auto shift = shiftOf(fields);
    const sales::Organization org = organization(c.bankTerminals);
    const ShiftCardFigures f = sales_reports::shiftCardFigures(*shift, &org, std::nullopt, appMethods);
    EXPECT_DOUBLE_EQ(f.otherTenders, c.otherTenders) << c.what;
    EXPECT_DOUBLE_EQ(f.actual, c.otherTenders + 580 + (c.closedCard ? 350 : 0)) << c.what;
    // Stops before the index below can run past the rows. Index 1 is the card because rows follow
    // the income's own order, cash first.
    ASSERT_GE(f.paymentRows.size(), 2u) << c.what;
    // Without closedCard the card's actual amount comes from income only under the integration
    // (350); otherwise it is 0, though income still holds 350.
    EXPECT_DOUBLE_EQ(f.paymentRows[1].actual, c.cardActual) << c.what;
  }
}

TEST(ShiftCardFigures, PaymentRowsWithoutIncomeSkipUnknownAndPrepaid) {
  // Closed without income: the enabled methods in their order, "prepaid" left out.
  Json fields = exampleClosed();
  fields.erase("income");
  fields["totalAppliedCertificate"] = 15;
  auto shift = shiftOf(fields);
  const auto list = methods({{"cash", true}, {"sbp", false}, {"card", true}, {"idgen", true}, {"prepaid", true}, {"qr", true}});
  ShiftCardFigures f = sales_reports::shiftCardFigures(*shift, nullptr, std::nullopt, list);
  // With income gone, the planned cash of 600 matches totalCashPlan, the certificate total of 15
  // fills both "idgen" amounts, and the card has no plan but keeps its closing 350. The disabled
  // "sbp" gets no row.
  EXPECT_EQ(f.paymentRows, (Rows{{"cash", 600, 580}, {"card", 0, 350}, {"idgen", 15, 15, true}, {"qr", 0, 0}}));

  // Income entries that are no payment method of the app, and "prepaid", are not shown.
  fields["income"] = Json{{"cash", 600}, {"bonus", 10}, {"prepaid", 5}, {"idgen", 15}, {"card", nullptr}};
  shift = shiftOf(fields);
  f = sales_reports::shiftCardFigures(*shift, nullptr, std::nullopt, appMethods);
  // A null income entry still earns its row, in its income position, with a plan of 0; its actual
  // 350 comes from closedCard.
  EXPECT_EQ(f.paymentRows, (Rows{{"cash", 600, 580}, {"idgen", 15, 15, true}, {"card", 0, 350}}));
}

// No closedDateTime, so the shift is open. Its stored deposits, withdrawals and income are filled
// in on purpose, to prove they are not used when nothing is loaded.
TEST(ShiftCardFigures, OpenShiftReadsTheLoadedInformationOrFallsBack) {
  const auto shift = shiftOf(Json{{"totalCheckSum", 400},
                                  {"totalCashPlan", 150},
                                  {"startedCash", 100},
                                  {"totalTransactionsIn", 70},
                                  {"totalTransactionsOut", 20},
                                  {"totalPrepayments", 0},
                                  {"income", Json{{"cash", 150}, {"card", 250}}}});
  // Nothing loaded (a failed fetch): the stored revenue, no deposits, withdrawals or income rows.
  ShiftCardFigures f = sales_reports::shiftCardFigures(*shift, nullptr, std::nullopt, appMethods);
  EXPECT_TRUE(f.open);
  EXPECT_DOUBLE_EQ(f.revenue, 400);
  EXPECT_DOUBLE_EQ(f.cashPlan, 150);
  EXPECT_DOUBLE_EQ(f.deposits, 0);
  EXPECT_DOUBLE_EQ(f.withdrawals, 0);
  EXPECT_FALSE(f.income);
  EXPECT_TRUE(f.paymentRows.empty());
  // Cash plan 150 + started cash 100. Using the stored 70 and 20 would give 300.
  EXPECT_DOUBLE_EQ(f.expectedCash, 250);

  // Loaded: every figure from the reply, missing ones 0, withdrawals as they come.
  const Json info{{"totalCheckSum", 900}, {"totalCashPlan", 300}, {"totalTransactionsIn", 40},
                  {"totalTransactionsOut", 25}, {"totalPrepayments", 60},
                  {"income", Json{{"cash", 300}, {"qr", 600}}}};
  f = sales_reports::shiftCardFigures(*shift, nullptr, info, appMethods);
  EXPECT_DOUBLE_EQ(f.revenue, 900);
  EXPECT_DOUBLE_EQ(f.nonFiscal, 0);
  EXPECT_DOUBLE_EQ(f.prepayments, 60);
  EXPECT_DOUBLE_EQ(f.deposits, 40);
  EXPECT_DOUBLE_EQ(f.withdrawals, 25);
  // The 100 is the shift's own startedCash, as the reply carries none; the rest is loaded, giving
  // 415.
  EXPECT_DOUBLE_EQ(f.expectedCash, 300 + 100 + 40 - 25);
  EXPECT_DOUBLE_EQ(f.plannedFlow, 900 + 40 - 25);
  // An open shift has no closing cash, so the cash row's actual is 0, while "qr" repeats its
  // income as actual.
  EXPECT_EQ(f.paymentRows, (Rows{{"cash", 300, 0}, {"qr", 600, 600}}));

  // A closed shift never reads the information.
  Json closedFields = exampleClosed();
  const auto closed = shiftOf(closedFields);
  EXPECT_DOUBLE_EQ(sales_reports::shiftCardFigures(*closed, nullptr, info, appMethods).revenue, 1000);
}

// A missing amount must not be read as zero: without startedCash that would give 700 - 50 + 30 =
// 680, and without closedCash -120. The difference is 0 instead, leaving other tenders 20 and card
// 350 in the actual sum.
TEST(ShiftCardFigures, MissingCashFieldsGiveNoDifference) {
  for (const char* missing : {"startedCash", "closedCash"}) {
    Json fields = exampleClosed();
    fields.erase(missing);
    const auto shift = shiftOf(fields);
    const ShiftCardFigures f = sales_reports::shiftCardFigures(*shift, nullptr, std::nullopt, appMethods);
    EXPECT_DOUBLE_EQ(f.cashDifference, 0) << missing;
    EXPECT_DOUBLE_EQ(f.actual, 20 + 350) << missing;
  }
}

}  // namespace
}  // namespace zelmora::testing
