// The shift calculations: paid amounts, gift shares, money returned, full
// returns, the payment breakdown, the hourly and the product sales.

#include "shift_reports/report_records.h"

#include "records/reservation.h"
#include "services/sales_reports/shift_hourly_sales.h"
#include "services/sales_reports/shift_payment_breakdown.h"
#include "services/sales_reports/shift_product_sales.h"
#include "utils/sales_report_time.h"

#include <gtest/gtest.h>

namespace zelmora::testing::reports {
namespace {

namespace sr = sales_reports;

TEST(SalesCalculations, CentsRoundHalfAwayAfterTheMultiplication) {
  struct Case {
    double units;
    qint64 cents;
  };
  // Rounding works on the product as a double: 0.285 × 100 is 28.499999999999996 and gives 28,
  // while 2.675 × 100 comes to 267.5 and gives 268. Negative halves go away from zero too, so -0.5
  // gives -1.
  const Case cases[] = {{0.285, 28}, {-0.285, -28}, {2.675, 268}, {1234.56, 123456}, {-0.005, -1}};
  for (const Case& c : cases) EXPECT_EQ(sr::centsOf(c.units), c.cents) << c.units;
}

TEST(SalesCalculations, GroupPaidGiftAndReturnedGift) {
  // With no paid total the tenders are added up, 100 + 50.5. Once they are gone as well the result
  // is 0.
  auto tenders = reportGroup(1, std::nullopt, {{"cash", 100}, {"card", 50.5}});
  EXPECT_DOUBLE_EQ(sr::salesGroupPaid(*tenders), 150.5);
  tenders->paymentMethods.reset();
  EXPECT_DOUBLE_EQ(sr::salesGroupPaid(*tenders), 0);

  struct Case {
    double paid;
    qint64 gift;
    double returned;
    qint64 giftCents;
    qint64 giftReturnedCents;
  };
  // The returned part of the certificate is gift × returned / paid: 300 × 5 / 10 gives 150 cents,
  // and 1 × 0.01 / 0.02 gives half a cent, which becomes 1.
  const Case cases[] = {
      {300.00, 50000, 0, 30000, 0},   // clamped to what was paid
      {300.00, -10, 0, 0, 0},         // never negative
      {0, 500, 0, 0, 0},              // nothing paid, no gift
      {0.02, 1, 0.01, 1, 1},          // the half rounds up
      {10.00, 300, 5.00, 300, 150},   // in proportion to the return
      {10.00, 300, 50.00, 300, 300},  // a return above the paid amount counts up to it
  };
  for (const Case& c : cases) {
    auto g = reportGroup(1, c.paid, {});
    g->giftCertificateCents = c.gift;
    // A zero leaves the field unset, so those cases cover a group with no return recorded.
    if (c.returned > 0) g->fiscalReturnAmount = sales::Number(c.returned);
    EXPECT_EQ(sr::salesGroupGiftCents(*g), c.giftCents) << c.paid << " " << c.gift;
    EXPECT_EQ(sr::salesGroupGiftReturnedCents(*g), c.giftReturnedCents) << c.paid << " " << c.returned;
  }
}

TEST(SalesCalculations, MoneyReturnedAndFullReturns) {
  // A group paid wholly by certificate and returned in full returns no money.
  auto gift = reportGroup(1, 100, {{"prepaid", 100}});
  gift->giftCertificateCents = 10000;
  gift->fiscalReturnAmount = sales::Number(100.0);
  auto c = reportCheck(QStringLiteral("g"), DateTime::utc(2026, 3, 5, 8), {gift}, {});
  // The return falls on the certificate in proportion, here all of it, so no money went out. The
  // credit is the full 100 without the flag; with it, the returned certificate is taken off and 0
  // is left.
  EXPECT_DOUBLE_EQ(sr::salesMoneyReturned(*c), 0);
  EXPECT_DOUBLE_EQ(sr::salesGiftCredit(*c), 100);
  EXPECT_DOUBLE_EQ(sr::salesGiftCredit(*c, true), 0);
  // A return on the check alone counts up to what the check was paid.
  auto plain = reportCheck(QStringLiteral("p"), DateTime::utc(2026, 3, 5, 8), {reportGroup(1, 80, {})}, {});
  plain->fiscalReturnAmount = sales::Number(100.0);
  EXPECT_DOUBLE_EQ(sr::salesMoneyReturned(*plain), 80);
  // The limit is the check's own paid total and not the sum of its groups: the group still says
  // 80, yet the result drops to 0.
  plain->checkPaidTotal.reset();
  EXPECT_DOUBLE_EQ(sr::salesMoneyReturned(*plain), 0);

  struct Case {
    const char* what;
    double checkReturn;
    double paid;
    std::vector<std::pair<double, double>> lines;  // value, line return
    bool full;
  };
  // Line returns come first: when each line is covered, a check return of 50 out of 200 is still a
  // full return, and one cent open on a line is enough to deny it. Without line returns the
  // check's return is compared with its paid total, with a small tolerance that takes 199.99999995
  // as 200. With no return on the check the answer is no, even if the lines are covered.
  const Case cases[] = {
      {"every line covered by its own return", 50, 200, {{100, 100}, {100, 100}}, true},
      {"0.01 left on one line", 199.99, 200, {{100, 100}, {100, 99.99}}, false},
      {"no line returns, the check's return reaches its paid total", 199.99999995, 200, {{100, 0}, {100, 0}}, true},
      {"no line returns, below the paid total", 150, 200, {{100, 0}, {100, 0}}, false},
      {"no return on the check", 0, 200, {{100, 100}, {100, 100}}, false},
  };
  for (const Case& k : cases) {
    std::vector<std::shared_ptr<sales::Product>> lines;
    int n = 0;
    for (const auto& [value, returned] : k.lines) {
      auto line = reportLine(QString::number(++n), value, 1);
      if (returned > 0) line->fiscalReturnAmount = sales::Number(returned);
      lines.push_back(line);
    }
    // Neither of these two lines has a return, so treating them as uncovered would turn the first
    // case to false.
    lines.push_back(reportLine(QStringLiteral("zero"), 0, 3));        // price 0: ignored
    lines.push_back(reportLine(QStringLiteral("none"), 100, 0));      // quantity 0: ignored
    // The single group carries the paid total, which reportCheck passes on to the check for the
    // comparison.
    auto check = reportCheck(QStringLiteral("f"), DateTime::utc(2026, 3, 5, 8), {reportGroup(1, k.paid, {})}, lines);
    if (k.checkReturn > 0) check->fiscalReturnAmount = sales::Number(k.checkReturn);
    EXPECT_EQ(sr::salesCheckFullyReturned(*check), k.full) << k.what;
  }
}

// Deleted checks and those of another organization drop out whole; in the rest, groups are picked
// by shift name. Closing is not required: the open check, with no paid amount, still gives its
// group.
TEST(SalesCalculations, ShiftPaymentGroupsKeepOnlyTheShiftsGroups) {
  auto split = reportCheck(QStringLiteral("split"), DateTime::utc(2026, 3, 5, 8),
                           {reportGroup(1, 10, {}), reportGroup(2, 20, {}, QStringLiteral("S0")), reportGroup(3, 30, {})}, {});
  auto deleted = reportCheck(QStringLiteral("deleted"), DateTime::utc(2026, 3, 5, 8), {reportGroup(1, 10, {})}, {});
  deleted->deleted = true;
  auto other = reportCheck(QStringLiteral("other"), DateTime::utc(2026, 3, 5, 8), {reportGroup(1, 10, {})}, {});
  other->organizationId = QStringLiteral("org2");
  auto open = reportCheck(QStringLiteral("open"), std::nullopt, {reportGroup(1, std::nullopt, {})}, {});
  const auto pairs = sr::shiftPaymentGroups({split, deleted, other, open}, *reportShift());
  // Two groups of split and one of open, in the order of the input. The indexing below needs all
  // three.
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].group->fiscalGroupNumber.toInt(), 1);
  EXPECT_EQ(pairs[1].group->fiscalGroupNumber.toInt(), 3);
  EXPECT_EQ(pairs[2].check->checkTechnicalName, "open");
}

// Common set-up of the breakdown tests: cash and card count as income, tips do not. No method is
// named prepaid, so tests with that tender show how one outside the list is treated.
class Breakdown : public ::testing::Test {
 protected:
  // defaultVat is the code for groups that name none. reportGroup sets 4 itself, so for groups it
  // comes into play where a test clears businessUnitNds.
  sr::ShiftPaymentBreakdown of(const sr::CheckList& checks, std::optional<double> defaultVat = 4.0,
                               const sr::ReservationList& reservations = {}) {
    return sr::calculateShiftPaymentBreakdown(checks, *shift, methods, defaultVat, reservations);
  }
  std::shared_ptr<sales::Check> paid(const QString& name, std::shared_ptr<sales::FiscalGroup> group) {
    return reportCheck(name, DateTime::utc(2026, 3, 5, 8), {std::move(group)}, {});
  }
  std::shared_ptr<sales::Shift> shift = reportShift();
  sr::PaymentMethodList methods = {reportMethod("cash", QStringLiteral("Наличные"), true, 1),
                                   reportMethod("card", QStringLiteral("Карта"), true, 2),
                                   reportMethod("tips", QStringLiteral("Чаевые"), false, 3)};
};

TEST_F(Breakdown, ReturnsShareEveryTenderAndCashIsTheRest) {
  // Half of the 1000 is returned, so card keeps 300 of its 600, and cash is the 500 left less
  // those 300.
  auto g = reportGroup(1, 1000, {{"card", 600}, {"cash", 400}});
  g->fiscalReturnAmount = sales::Number(500.0);
  // This group has a card tender but no paid total, and the next one is returned in full. Neither
  // adds money, and neither check is counted.
  auto unpaid = reportGroup(1, std::nullopt, {{"card", 100}});
  auto returned = reportGroup(1, 100, {{"card", 100}});
  returned->fiscalReturnAmount = sales::Number(100.0);
  const auto b = of({paid("a", g), paid("u", unpaid), paid("r", returned)});
  EXPECT_DOUBLE_EQ(*b.amountsByMethod.find(QStringLiteral("card")), 300);
  EXPECT_DOUBLE_EQ(*b.amountsByMethod.find(QStringLiteral("cash")), 200);
  EXPECT_DOUBLE_EQ(*b.amountsByMethod.find(QStringLiteral("tips")), 0) << "every method starts at 0";
  EXPECT_DOUBLE_EQ(b.totalAmount, 500);
  EXPECT_EQ(b.fiscalSection.checkKeys.size(), 1u);
  EXPECT_EQ(b.checkCount(), 1u);
}

TEST_F(Breakdown, ATenderThatIsNotIncomeLowersRevenueAndTax) {
  const auto b = of({paid("a", reportGroup(1, 120, {{"tips", 20}, {"cash", 100}}))});
  // The tip is reported by method but gets no row in the fiscal section, and both the total and
  // the VAT turnover are 120 less 20.
  EXPECT_DOUBLE_EQ(*b.amountsByMethod.find(QStringLiteral("tips")), 20);
  EXPECT_EQ(b.fiscalSection.methodRows.find(QStringLiteral("tips")), nullptr);
  EXPECT_DOUBLE_EQ(*b.amountsByMethod.find(QStringLiteral("cash")), 100);
  EXPECT_DOUBLE_EQ(b.totalAmount, 100);
  ASSERT_EQ(b.vatRows.size(), 1u);
  EXPECT_EQ(b.vatRows[0].second.turnoverCents, 10000);
}

TEST_F(Breakdown, PrepaidSharesCountAboveTheGiftCertificateOnly) {
  // Of the 80 prepaid, 30 came by certificate, which leaves 50 as prepayment applied. The prepaid
  // tender appears under no method, so the total holds just the 20 in cash.
  auto g = reportGroup(1, 100, {{"prepaid", 80}, {"cash", 20}});
  g->giftCertificateCents = 3000;
  const auto b = of({paid("a", g)});
  EXPECT_EQ(b.amountsByMethod.find(QStringLiteral("prepaid")), nullptr);
  EXPECT_EQ(b.prepaymentsAppliedCents, 5000);
  EXPECT_DOUBLE_EQ(b.totalAmount, 20);
  auto all = reportGroup(1, 100, {{"prepaid", 100}});
  all->giftCertificateCents = 10000;
  EXPECT_EQ(of({paid("b", all)}).prepaymentsAppliedCents, 0) << "never below 0";
}

TEST_F(Breakdown, GiftGroupsSplitTheirReturnThroughThePaymentArea) {
  // 100 paid: 40 by certificate (prepaid), 60 by card; 50 returned. The
  // certificate takes 20 of the return, the card 30.
  auto g = reportGroup(1, 100, {{"prepaid", 40}, {"card", 60}});
  g->giftCertificateCents = 4000;
  g->fiscalReturnAmount = sales::Number(50.0);
  const auto b = of({paid("a", g)});
  // 60 less its 30 of the return. Cash is worked out as the rest, so a wrong split between
  // certificate and card could show up there as something other than 0.
  EXPECT_DOUBLE_EQ(*b.amountsByMethod.find(QStringLiteral("card")), 30);
  EXPECT_DOUBLE_EQ(*b.amountsByMethod.find(QStringLiteral("cash")), 0);
  EXPECT_EQ(b.prepaymentsAppliedCents, 0);  // 2000 prepaid left + 2000 gift returned − 4000 gift
}

TEST_F(Breakdown, NonFiscalGroupsPayNoTax) {
  auto g = reportGroup(1, 100, {{"card", 100}});
  g->fiscalization = false;
  // In a fiscal group code 7 leaves the VAT incomplete, as VatIsRoundedOncePerGroup shows. With
  // fiscalization off it has no effect: no VAT row and no incomplete flag, while the 100 still
  // counts in the total.
  g->businessUnitNds = sales::Number(qint64(7));
  const auto b = of({paid("a", g)});
  EXPECT_DOUBLE_EQ(b.nonFiscalAmount, 100);
  EXPECT_DOUBLE_EQ(b.totalAmount, 100);
  EXPECT_EQ(b.nonFiscalSection.amountCents(), 10000);
  EXPECT_TRUE(b.vatRows.empty());
  EXPECT_FALSE(b.vatIncomplete);
}

TEST_F(Breakdown, VatIsRoundedOncePerGroup) {
  struct Case {
    std::vector<double> groups;
    std::optional<qint64> code;  // none: the group names none
    std::optional<double> defaultVat;
    std::optional<qint64> vatCents;  // none: incomplete
    std::size_t rows;
  };
  // Code 4 gives a sixth of the amount and code 3 an eleventh: 1099 / 6 is 183 and 1100 / 11 is
  // 100. Two groups of 1005 give 167.5 each, rounded to 168, so 336; rounding their sum once would
  // give 335. Codes 1 and 2 both give a VAT of 0, but only 2 gets a row. Code 7, or no code and no
  // default, leaves the VAT unset.
  const Case cases[] = {
      {{10.99}, 4, 4.0, 183, 1},         {{11.00}, 3, 4.0, 100, 1},
      {{10.05, 10.05}, 4, 4.0, 336, 1},  {{10.00}, 1, 4.0, 0, 0},
      {{10.00}, 7, 4.0, std::nullopt, 0}, {{10.00}, std::nullopt, std::nullopt, std::nullopt, 0},
      {{10.00}, std::nullopt, 2.0, 0, 1},
  };
  for (const Case& c : cases) {
    sr::CheckList checks;
    for (double amount : c.groups) {
      auto g = reportGroup(1, amount, {{"cash", amount}});
      // reportGroup has already set code 4, so it is cleared first to let a case name none.
      g->businessUnitNds.reset();
      if (c.code) g->businessUnitNds = sales::Number(*c.code);
      // The running count gives the checks of one case distinct names.
      checks.push_back(paid(QString::number(checks.size()), g));
    }
    const auto b = of(checks, c.defaultVat);
    EXPECT_EQ(b.vatAmountCents(), c.vatCents) << c.groups[0];
    EXPECT_EQ(b.vatRows.size(), c.rows) << c.groups[0];
  }
}

TEST_F(Breakdown, PrepaymentsOfTheShiftAndTheirRefunds) {
  // The outcome for one tender, with the shift that took the money. That shift name decides
  // whether the money counts here.
  auto result = [](const char* status, const char* shiftName) {
    return Json{{"requestId", "q1"}, {"status", status}, {"shiftTechnicalName", shiftName}, {"businessUnitNds", 4}};
  };
  auto prepayment = [&](const char* name, const char* unit, Json results, Json refunds) {
    // Part of the money is still open, so none of them is confirmed as a whole.
    return Json{{"prepaymentTechnicalName", name}, {"businessUnitId", unit}, {"businessUnitInn", "7701"},
                {"amountCents", 50000}, {"currency", "RUB"}, {"status", "uncertain"},
                {"createdDateTime", "2026-03-05T09:00:00.000Z"}, {"fiscalization", true}, {"fiscalStatus", "pending"},
                {"paymentMethodsCents", {{"cash", 30000}, {"card", 20000}}}, {"paymentResults", std::move(results)},
                {"refunds", std::move(refunds)}};
  };
  // P1 counts its confirmed 30000 in cash and not the uncertain 20000 by card, and its confirmed
  // refund gives the same 30000 back. P2 was taken in S0 and P3 belongs to bu2, so neither reaches
  // this shift.
  Json list = Json::array(
      {prepayment("P1", "bu1", {{"cash", result("confirmed", "S1")}, {"card", result("uncertain", "S1")}},
                  Json::array({Json{{"requestId", "R1"},
                                    {"paymentMethodsCents", {{"cash", 30000}}},
                                    {"paymentResults", {{"cash", result("confirmed", "S1")}}}}})),
       prepayment("P2", "bu1", {{"cash", result("confirmed", "S0")}}, Json::array()),
       prepayment("P3", "bu2", {{"cash", result("confirmed", "S1")}}, Json::array())});
  auto reservation = sales::Reservation::fromJson(
      Json{{"organizationId", "org1"}, {"startDateTime", "2026-03-05T10:00:00.000Z"}, {"prepayments", list}},
      QStringLiteral("r1"));
  const auto b = of({}, 4.0, {reservation});
  // Received and refunded are kept as two separate sums, while the cash amount and the VAT
  // turnover net them to 0.
  EXPECT_EQ(b.prepaymentsReceivedCents, 30000);
  EXPECT_EQ(b.prepaymentsRefundedCents, 30000);
  EXPECT_DOUBLE_EQ(b.cashAmount, 0);
  const sr::ShiftPaymentRow* cash = b.fiscalSection.methodRows.find(QStringLiteral("cash"));
  // The row stays although it nets to 0, and it keeps the key of the collection. The pointer is
  // checked before it is read.
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->cents, 0);
  EXPECT_EQ(cash->checkKeys.keys(), std::vector<QString>{QStringLiteral("prepayment:P1:collection")});
  EXPECT_EQ(b.checkCount(), 1u) << "the refund does not count a check";
  EXPECT_EQ(b.vatTurnoverCents(), 0);

  // A shift without a business unit takes the prepayments of every unit.
  shift->businessUnitId.reset();
  // P3's 30000 joins P1's. P2 is still left out, as its shift is S0.
  EXPECT_EQ(of({}, 4.0, {reservation}).prepaymentsReceivedCents, 60000);
}

TEST(HourlySales, HoursInTheVenuesZoneWithTheGapsFilled) {
  const auto shift = reportShift();
  // Moscow is three hours ahead of UTC, so the hour is moved back by 3; h has to be 3 or more to
  // stay within the day.
  auto at = [](int h, int m, int s) { return DateTime::utc(2026, 3, 5, h - 3, m, s); };  // Moscow wall clock
  // One second apart, 13:59:59 and 14:00:00 fall in different hours. The check named late closes
  // one second after the 16:00:00 passed to the calculation and is left out.
  sr::CheckList checks = {
      reportCheck(QStringLiteral("a"), at(13, 59, 59), {reportGroup(1, 10, {{"cash", 10}})}, {}),
      reportCheck(QStringLiteral("b"), at(10, 15, 0), {reportGroup(1, 20, {{"cash", 20}})}, {}),
      reportCheck(QStringLiteral("c"), at(14, 0, 0), {reportGroup(1, 30, {{"cash", 30}})}, {}),
      reportCheck(QStringLiteral("late"), at(16, 0, 1), {reportGroup(1, 40, {{"cash", 40}})}, {}),
  };
  checks.push_back(checks[0]);  // the same check twice counts once
  const auto hourly = sr::calculateShiftHourlySales(checks, *shift, at(16, 0, 0), QStringLiteral("Europe/Moscow"));
  std::vector<std::pair<int, qint64>> rows;
  // -1 marks an amount that cannot be told, so it does not pass for the 0 of an empty hour.
  for (const auto& [hour, row] : hourly.hourRows) rows.emplace_back(hour.hour(), row.amountCents.value_or(-1));
  // Hours stand in the order their first check was met, 13, 10, 14, and the empty ones between the
  // earliest and the latest are added at the end. The comparison covers the order too, so sorting
  // hourRows would break it.
  const std::vector<std::pair<int, qint64>> expected = {{13, 1000}, {10, 2000}, {14, 3000}, {11, 0}, {12, 0}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(hourly.checkCount(), 3u);
  EXPECT_EQ(hourly.amountCents(), 6000);
}

TEST(HourlySales, ASplitCheckCountsOnlyItsShiftsPart) {
  const auto shift = reportShift();
  auto mine = reportGroup(1, 100, {{"cash", 100}});
  auto other = reportGroup(2, 50, {{"cash", 50}}, QStringLiteral("S0"));
  auto check = reportCheck(QStringLiteral("split"), DateTime::utc(2026, 3, 5, 8),
                           {mine, other}, {reportLine(QStringLiteral("x"), 100, 1, 1), reportLine(QStringLiteral("y"), 50, 1, 2)});
  // Its return sits on its groups: this shift's part is counted.
  mine->fiscalReturnAmount = sales::Number(40.0);
  check->fiscalReturnAmount = sales::Number(40.0);
  // 100 less the 40 returned on its own group; the 50 of S0 does not come in.
  auto hourly = sr::calculateShiftHourlySales({check}, *shift, DateTime::utc(2026, 3, 5, 12), std::nullopt);
  EXPECT_EQ(hourly.amountCents(), 6000);
  // Its return sits on the check alone: the hour cannot be told, the check still counts.
  mine->fiscalReturnAmount.reset();
  hourly = sr::calculateShiftHourlySales({check}, *shift, DateTime::utc(2026, 3, 5, 12), std::nullopt);
  // The 40 on the check could belong to either group, so the amount is unset rather than 100 or
  // 60.
  EXPECT_EQ(hourly.amountCents(), std::nullopt);
  EXPECT_EQ(hourly.checkCount(), 1u);
}

TEST(HourlySales, ReportTimeOfAnInstantInAZone) {
  const DateTime instant = DateTime::utc(2026, 7, 1, 12, 30);
  struct Case {
    std::optional<QString> zone;
    int hour;
  };
  // No zone, an empty name and an unknown one all leave the time in UTC. In July Berlin is on
  // summer time, two hours ahead, and Tokyo is nine ahead: 12:30 becomes 14:30 and 21:30.
  const Case cases[] = {{std::nullopt, 12}, {QString(), 12}, {QStringLiteral("Not/AZone"), 12},
                        {QStringLiteral("Europe/Berlin"), 14}, {QStringLiteral("Asia/Tokyo"), 21}};
  for (const Case& c : cases) EXPECT_EQ(salesReportTime(instant, c.zone).hour(), c.hour) << c.zone.value_or("-").toStdString();
}

TEST(ProductSales, ReductionIsSharedEquallyUpToEachLinesRoom) {
  struct Case {
    std::vector<double> weights;
    double reduction;
    std::vector<double> shares;
  };
  // Shares are equal and not by weight: 200 over 900 and 100 gives 100 each. A line takes no more
  // than its weight and the rest moves on: with 900 and 50 the second stops at 50 and the first
  // takes 150. Weight 0 takes nothing and does not thin the other shares. What exceeds all the
  // weights is dropped, as with 100 over 10 and 20.
  const Case cases[] = {{{0, 50, 50}, 30, {0, 15, 15}}, {{10, 20}, 100, {10, 20}}, {{5, 5, 5}, 0, {0, 0, 0}},
                        {{900, 100}, 200, {100, 100}}, {{900, 50}, 200, {150, 50}}};
  for (const Case& c : cases) {
    const auto shares = sr::allocateSalesReduction(c.weights, c.reduction);
    ASSERT_EQ(shares.size(), c.shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.shares[i], 1e-9) << c.reduction;
  }
}

TEST(ProductSales, BonusesComeOffTheLinesUpToTheExcess) {
  const auto shift = reportShift();
  struct Case {
    double bonus;
    double first;
    double second;
  };
  // Lines worth 900 and 100 in a check paid 800.
  const Case cases[] = {{200, 800, 0}, {300, 800, 0}, {50, 875, 75}};
  // The lines exceed the paid 800 by 200, which limits the bonus: 200 and 300 both take 100 off
  // each line, while 50 takes 25 off each.
  for (const Case& c : cases) {
    auto check = reportCheck(QStringLiteral("b"), DateTime::utc(2026, 3, 5, 8), {reportGroup(1, 800, {{"cash", 800}})},
                             {reportLine(QStringLiteral("Стейк"), 900, 1), reportLine(QStringLiteral("Салат"), 100, 1)});
    check->appliedBonus = sales::Number(c.bonus);
    const auto sales = sr::calculateShiftProductSales({check}, *shift, DateTime::utc(2026, 3, 5, 12));
    ASSERT_EQ(sales.productRows.size(), 2u);
    EXPECT_NEAR(sales.productRows[0].second.amount, c.first, 1e-9) << c.bonus;
    EXPECT_NEAR(sales.productRows[1].second.amount, c.second, 1e-9) << c.bonus;
  }
}

TEST(ProductSales, LinesReturnsModifiersAndRows) {
  const auto shift = reportShift();
  // Half of the 200 is returned, which leaves one unit worth 100. The soup below is returned in
  // full and gets no row.
  auto half = reportLine(QStringLiteral("Пицца"), 100, 2);
  half->fiscalReturnAmount = sales::Number(100.0);
  auto full = reportLine(QStringLiteral("Суп"), 50, 1);
  full->fiscalReturnAmount = sales::Number(50.0);
  auto noPrice = reportLine(QStringLiteral("Без цены"), std::nullopt, 1);
  // The discounted price does not stand in for the missing price, so this line gets no row.
  noPrice->priceWithDiscounts = sales::Number(10.0);
  auto withSyrup = reportLine(QStringLiteral("Латте"), 10, 3);
  addOption(*withSyrup, QStringLiteral("Сироп"), 2, 2);
  // Applied 0 times, so it makes no modifier row.
  addOption(*withSyrup, QStringLiteral("Сахар"), 1, 0);
  auto otherShift = reportLine(QStringLiteral("Чужое"), 10, 1, 2);
  // 142 is pizza 100, latte 30 and syrup 12. Чужое sits in the group of S0 and is dropped.
  auto check = reportCheck(QStringLiteral("c"), DateTime::utc(2026, 3, 5, 8),
                           {reportGroup(1, 142, {{"cash", 142}}), reportGroup(2, 10, {{"cash", 10}}, QStringLiteral("S0"))},
                           {half, full, noPrice, withSyrup, otherShift});
  auto again = reportCheck(QStringLiteral("d"), DateTime::utc(2026, 3, 5, 9), {reportGroup(1, 30, {{"cash", 30}})},
                           {reportLine(QStringLiteral("Латте большой"), 30, 1)});
  // Rows are keyed by realId, so this line joins the latte row in spite of its other name.
  again->productsOrdered[0]->realId = withSyrup->realId;
  // check is passed twice and counts once; otherwise the pizza would show 2 units.
  const auto sales = sr::calculateShiftProductSales({check, again, check}, *shift, DateTime::utc(2026, 3, 5, 12));
  ASSERT_EQ(sales.productRows.size(), 2u);
  const auto& pizza = sales.productRows[0].second;
  EXPECT_EQ(pizza.name, "Пицца");
  EXPECT_DOUBLE_EQ(pizza.quantity, 1);
  EXPECT_DOUBLE_EQ(pizza.amount, 100);
  const auto& latte = sales.productRows[1].second;
  EXPECT_EQ(latte.name, "Латте большой") << "the last line seen names the row";
  EXPECT_DOUBLE_EQ(latte.quantity, 4);
  // 3 × 10 from the first check and 30 from the second. The syrup's 12 is kept in the modifier and
  // not in this amount.
  EXPECT_DOUBLE_EQ(latte.amount, 60);
  ASSERT_EQ(latte.modifiers.size(), 1u);
  // 2 per latte times the 3 of the first check; the second has no options.
  EXPECT_DOUBLE_EQ(latte.modifiers.find(QStringLiteral("Сироп"))->quantity, 6);
  EXPECT_DOUBLE_EQ(latte.modifiers.find(QStringLiteral("Сироп"))->amount, 12);
  // 100 + 60 + 12: the modifiers come in on top of the product rows.
  EXPECT_EQ(sales.amountCents(), 17200);
}

}  // namespace
}  // namespace zelmora::testing::reports
