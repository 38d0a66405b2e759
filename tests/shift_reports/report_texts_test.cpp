// The texts of the report rows and the discount report's cases.

#include "shift_reports/report_records.h"

#include "services/sales_reports/shift_product_sales.h"
#include "services/sales_reports/shift_report_layouts.h"

#include <gtest/gtest.h>

namespace zelmora::testing::reports {
namespace {

namespace sr = sales_reports;

TEST(ReportTexts, MoneyQuantityAndShiftNumber) {
  struct MoneyCase {
    qint64 cents;
    const char* text;
  };
  // Thousands are grouped, the decimal mark is a comma and two decimals are kept even for zero, so
  // 5 cents give 0,05.
  const MoneyCase money[] = {{123456, "1 234,56"}, {-5000, "-50,00"}, {0, "0,00"}, {5, "0,05"},
                             {100000000, "1 000 000,00"}, {-123456789, "-1 234 567,89"}};
  for (const MoneyCase& c : money) EXPECT_EQ(sr::shiftReportMoneyText(c.cents), QString::fromUtf8(c.text)) << c.cents;
  // Unset cents mean an amount that cannot be told, which must read differently from 0,00.
  EXPECT_EQ(sr::shiftReportMoneyText(std::optional<qint64>()), "н/д");

  struct QuantityCase {
    double quantity;
    const char* text;
  };
  // Quantities keep up to three decimals and drop trailing zeros: 0.3333 gives 0,333 and 0.0005
  // rounds up to 0,001. Unlike money, 1234.5 is not grouped.
  const QuantityCase quantities[] = {{2, "2"}, {1.5, "1,5"}, {0.3333, "0,333"}, {1234.5, "1234,5"}, {0.0005, "0,001"}};
  for (const QuantityCase& c : quantities)
    EXPECT_EQ(sr::shiftReportQuantityText(c.quantity), QString::fromUtf8(c.text)) << c.quantity;

  // A whole number prints the same whether held as an integer or a double, and a fraction keeps
  // its dot, unlike the comma of quantities. An unset number gives no text at all.
  EXPECT_EQ(sr::shiftNumberText(sales::Number(qint64(12))), "12");
  EXPECT_EQ(sr::shiftNumberText(sales::Number(12.0)), "12");
  EXPECT_EQ(sr::shiftNumberText(sales::Number(12.5)), "12.5");
  EXPECT_EQ(sr::shiftNumberText(std::nullopt), std::nullopt);
  // Lower case and е for ё put the name among the other words in е; by code point ё would come
  // after я.
  EXPECT_EQ(sr::shiftReportSortKey(QStringLiteral("Ёжик")), "ежик");
}

TEST(ReportTexts, RuleTexts) {
  struct Case {
    const char* type;
    double amount;
    const char* currency;
    const char* text;
  };
  // A positive amount takes money off and shows a minus; a negative one is a surcharge and shows a
  // plus. fix_price differs: 99.9 is the price itself, while -20 adds 20 to each unit. CHF shows
  // its code where RUB and USD show a sign, and the type bonus has an empty text.
  const Case cases[] = {
      {"percentage", 10, "RUB", "-10%"},           {"check_percentage", 7.5, "RUB", "-7,5% на чек"},
      {"reduction", 150, "RUB", "-150 ₽ на чек"},  {"fix_price", 99.9, "RUB", "цена 99,9 ₽/ед."},
      {"fix_price", -20, "RUB", "+20 ₽/ед."},      {"percentage", -5, "RUB", "+5%"},
      {"reduction", 3, "USD", "-3 $ на чек"},      {"reduction", 3, "CHF", "-3 CHF на чек"},
      {"bonus", 10, "RUB", ""},
  };
  for (const Case& c : cases) {
    const auto d = reportDiscount(QString(), QStringLiteral("x"), QString::fromLatin1(c.type), c.amount, 100);
    EXPECT_EQ(sr::shiftDiscountRuleText(*d, QString::fromLatin1(c.currency)), QString::fromUtf8(c.text))
        << c.type << " " << c.amount;
  }
}

// Width decides the layout: the 12 characters of 1 000 000,00 still fit a table row, while the 13
// of 10 000 000,00 move to a pair row under the name. The quantity 1234,5 forces the same split
// although its amount is short.
TEST(ReportTexts, ALongQuantityOrAmountTakesTwoRows) {
  sr::ShiftProductSales sales;
  // Rows are put straight into the result, without calculateShiftProductSales, so the layout gets
  // exactly these numbers.
  auto add = [&](const char* name, double quantity, double amount) {
    sr::ProductSalesRow row;
    row.name = QString::fromUtf8(name);
    row.quantity = quantity;
    row.amount = amount;
    sales.productRows.emplace_back(row.name, row);
  };
  add("А", 1234.5, 10);
  add("Б", 1, 1000000);
  add("В", 1, 10000000);
  sr::ShiftReportContext context;
  context.now = DateTime::utc(2026, 3, 5, 12);
  const QStringList rows = layoutRows(sr::shiftProductSalesReportRows(sales, *reportShift(), context));
  const QStringList expected = {QStringLiteral("text|t=А"), QStringLiteral("pair|t=Кол-во: 1234,5|v=10,00"),
                                QStringLiteral("table|t=Б|c=1|v=1 000 000,00"), QStringLiteral("text|t=В"),
                                QStringLiteral("pair|t=Кол-во: 1|v=10 000 000,00")};
  const qsizetype first = rows.indexOf(expected[0]);
  // indexOf gives -1 when the name row is missing, and the slice below would then start in the
  // wrong place. Rows before and after the five are not compared.
  ASSERT_GE(first, 0);
  expectRows(rows.mid(first, expected.size()), expected);
}

// Runs the discount report on the checks of a test and reads single rows of it. GoogleTest makes a
// new fixture for each test, so a change to the shift or context does not reach the next one.
class DiscountCases : public ::testing::Test {
 protected:
  QStringList rowsOf(const sr::CheckList& checks) {
    return layoutRows(sr::shiftDiscountReportRows(checks, *shift, context));
  }
  // The label must match the whole text field, as a bar closes it on both sides. The first
  // matching row wins, and its last field comes back with the key letter, as in v=12,50%.
  QString valueOf(const QStringList& rows, const QString& label) {
    for (const QString& row : rows)
      if (row.contains(u"|t=" + label + u'|')) return row.section(u'|', -1);
    return QStringLiteral("<none>");
  }
  // The one cash group has number 1, the default of reportLine. paid is taken as given and not
  // worked out from the lines or their discounts.
  std::shared_ptr<sales::Check> check(const QString& name, std::vector<std::shared_ptr<sales::Product>> lines,
                                      double paid) {
    return reportCheck(name, DateTime::utc(2026, 3, 5, 8), {reportGroup(1, paid, {{"cash", paid}})}, std::move(lines));
  }
  std::shared_ptr<sales::Shift> shift = reportShift();
  sr::ShiftReportContext context = [] {
    sr::ShiftReportContext c;
    c.now = DateTime::utc(2026, 3, 5, 12);
    return c;
  }();
};

// The base is the sales before discounts: 12.50 over 100 gives 12,50%, where the 87.50 paid would
// give 14,29%.
TEST_F(DiscountCases, AnAverageIsTheNetDiscountOverTheSales) {
  auto line = reportLine(QStringLiteral("x"), 100, 1);
  line->appliedDiscount = reportDiscount(QStringLiteral("d"), QStringLiteral("Скидка"), QStringLiteral("percentage"), 12.5, 1250);
  const auto rows = rowsOf({check(QStringLiteral("a"), {line}, 87.5)});
  EXPECT_EQ(valueOf(rows, QStringLiteral("Средняя скидка по заказам со скидкой/надбавкой:")), "v=12,50%");
  EXPECT_EQ(valueOf(rows, QStringLiteral("Средняя скидка по всем заказам:")), "v=12,50%");
}

TEST_F(DiscountCases, GroupsByDiscountAndKind) {
  // Each line gets a discount object of its own. The three applications of 10.00 make one row of
  // 30,00 with count 1, because the count is of checks and not of lines.
  auto lunch = [] {
    return reportDiscount(QStringLiteral("d1"), QStringLiteral("Обед"), QStringLiteral("percentage"), 10, 1000);
  };
  std::vector<std::shared_ptr<sales::Product>> lines;
  for (int i = 0; i < 3; ++i) {
    lines.push_back(reportLine(QString::number(i), 100, 1));
    lines.back()->appliedDiscount = lunch();
  }
  // The same id applied as a surcharge makes a group of its own; a zero application makes none.
  auto surcharge = reportDiscount(QStringLiteral("d1"), QStringLiteral("Обед"), QStringLiteral("percentage"), -10, -500);
  auto zero = reportDiscount(QStringLiteral("d2"), QStringLiteral("Ноль"), QStringLiteral("percentage"), 10, 0);
  auto automated = reportDiscount(QStringLiteral("d3"), QStringLiteral("Авто"), QStringLiteral("reduction"), 10, 1000, true);
  auto listed = reportDiscount(QStringLiteral("d3"), QStringLiteral("Авто"), QStringLiteral("reduction"), 10, 1000, true);
  auto a = check(QStringLiteral("a"), lines, 260);
  a->appliedDiscounts = sales::DiscountList{surcharge, zero, listed};
  // The same d3 discount stands here and in the list, yet its row shows 10,00 and not 20,00: it is
  // counted once.
  a->appliedDiscount = automated;
  auto b = check(QStringLiteral("b"), {reportLine(QStringLiteral("y"), 100, 1)}, 100);
  b->appliedDiscounts = sales::DiscountList{zero};
  const auto rows = rowsOf({a, b});
  EXPECT_TRUE(rows.contains(QStringLiteral("table|t=- Обед (-10%)|c=1|v=30,00")));
  EXPECT_TRUE(rows.contains(QStringLiteral("table|t=+ Обед (+10%)|c=1|v=5,00")));
  EXPECT_TRUE(rows.contains(QStringLiteral("table|t=- Авто (-10 ₽ на чек)|c=1|v=10,00"))) << "listed, though automated";
  EXPECT_FALSE(rows.join(u'\n').contains(QStringLiteral("Ноль")));
  // 30 of Обед and 10 of Авто. The surcharge of 5 does not lower this total, though it does lower
  // the averages.
  EXPECT_EQ(valueOf(rows, QStringLiteral("Всего скидок:")), "v=40,00");
  // Only "a" had an application: 4000 − 500 over its 30000 cents.
  EXPECT_EQ(valueOf(rows, QStringLiteral("Средняя скидка по заказам со скидкой/надбавкой:")), "v=11,67%");
  // Here b's 100.00 joins the base: 3500 over 40000 cents.
  EXPECT_EQ(valueOf(rows, QStringLiteral("Средняя скидка по всем заказам:")), "v=8,75%");
}

TEST_F(DiscountCases, UndeterminedAmountsStayUndetermined) {
  // A check with a group of another shift: its check-level application amounts cannot be told.
  auto line = reportLine(QStringLiteral("x"), 100, 1);
  line->appliedDiscount = reportDiscount(QStringLiteral("l"), QStringLiteral("Линия"), QStringLiteral("percentage"), 10, 1000);
  // x belongs to group 1 of this shift and y to group 2 of S0. The 7.00 taken off the check as a
  // whole covers both, with nothing to say how much of it is this shift's.
  auto split = reportCheck(QStringLiteral("split"), DateTime::utc(2026, 3, 5, 8),
                           {reportGroup(1, 90, {{"cash", 90}}), reportGroup(2, 50, {{"cash", 50}}, QStringLiteral("S0"))},
                           {line, reportLine(QStringLiteral("y"), 50, 1, 2)});
  split->appliedDiscounts = sales::DiscountList{
      reportDiscount(QStringLiteral("c"), QStringLiteral("Чек"), QStringLiteral("check_percentage"), 5, 700)};
  auto rows = rowsOf({split});
  EXPECT_TRUE(rows.contains(QStringLiteral("table|t=- Чек (-5% на чек)|c=1|v=н/д")));
  EXPECT_TRUE(rows.contains(QStringLiteral("table|t=- Линия (-10%)|c=1|v=10,00"))) << "its line of this shift keeps its amount";
  EXPECT_EQ(valueOf(rows, QStringLiteral("Всего продаж (без скид.)")), "v=100,00") << "this shift's line still counts";
  // One amount that cannot be told makes the sum and the averages built on it unknown too, rather
  // than too low.
  EXPECT_EQ(valueOf(rows, QStringLiteral("Всего скидок:")), "v=н/д");
  EXPECT_EQ(valueOf(rows, QStringLiteral("Средняя скидка по заказам со скидкой/надбавкой:")), "v=н/д");
  EXPECT_EQ(valueOf(rows, QStringLiteral("Средняя скидка по всем заказам:")), "v=н/д");

  // A group returned by amount only: the check's sales cannot be told.
  auto byAmount = check(QStringLiteral("r"), {reportLine(QStringLiteral("z"), 100, 1)}, 100);
  // The 30 sits on the group and names no line, so what is left of the lines cannot be worked out.
  byAmount->fiscalGroups[0]->fiscalReturnAmount = sales::Number(30.0);
  rows = rowsOf({byAmount});
  EXPECT_EQ(valueOf(rows, QStringLiteral("Всего продаж (без скид.)")), "v=н/д");
  EXPECT_EQ(valueOf(rows, QStringLiteral("Средняя скидка по всем заказам:")), "v=н/д");
  // Returned in full by amount: not counted at all.
  byAmount->fiscalGroups[0]->fiscalReturnAmount = sales::Number(100.0);
  // A full return leaves nothing in doubt, so the value is a known zero and not н/д.
  EXPECT_EQ(valueOf(rowsOf({byAmount}), QStringLiteral("Всего продаж (без скид.)")), "v=0,00");
}

TEST_F(DiscountCases, RemainingQuantities) {
  struct Case {
    const char* what;
    double quantity;
    std::optional<double> price;
    double returnAmount;
    double returnQuantity;
    std::optional<double> remaining;
  };
  // A quantity return is subtracted and stops at 0. An amount return is turned into units by the
  // unit price: 50 of 100 is half a unit, so 3 leaves 2.5. Without a price for that division, or
  // with a negative quantity, there is no answer.
  const Case cases[] = {
      {"nothing returned", 3, 100, 0, 0, 3},
      {"returned by quantity", 3, 100, 0, 1, 2},
      {"more returned than sold", 3, 100, 0, 5, 0},
      {"returned by amount: a fraction", 3, 100, 50, 0, 2.5},
      {"returned by amount without a price", 3, std::nullopt, 50, 0, std::nullopt},
      {"a negative quantity", -1, 100, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    auto line = reportLine(QStringLiteral("x"), c.price, c.quantity);
    if (c.returnAmount > 0) line->fiscalReturnAmount = sales::Number(c.returnAmount);
    if (c.returnQuantity > 0) line->fiscalReturnQuantity = sales::Number(c.returnQuantity);
    const auto remaining = sr::shiftDiscountRemainingQuantity(*line);
    // Presence has to agree first, because c.remaining is dereferenced below on the strength of
    // remaining alone.
    ASSERT_EQ(remaining.has_value(), c.remaining.has_value()) << c.what;
    if (remaining) {
      EXPECT_DOUBLE_EQ(*remaining, *c.remaining) << c.what;
    }
  }
  // With an option the unit price is the line's plus the option's.
  auto line = reportLine(QStringLiteral("x"), 100, 2);
  // The option counts twice per unit: 100 + 2 × 25 is 150, so a return of 150 takes one of the two
  // units.
  addOption(*line, QStringLiteral("Сыр"), 25, 2);
  line->fiscalReturnAmount = sales::Number(150.0);
  EXPECT_DOUBLE_EQ(*sr::shiftDiscountRemainingQuantity(*line), 1);

  // A partly returned line still counts with a fractional quantity, its application undetermined.
  auto partly = reportLine(QStringLiteral("p"), 100, 3);
  partly->fiscalReturnAmount = sales::Number(50.0);
  // The 30.00 was applied to three units. The 2.5 left are worth 250,00 in the sales, but the part
  // of the discount that still stands is not known.
  partly->appliedDiscount = reportDiscount(QStringLiteral("d"), QStringLiteral("Скидка"), QStringLiteral("percentage"), 10, 3000);
  auto c = check(QStringLiteral("c"), {partly}, 250);
  const auto rows = rowsOf({c});
  EXPECT_EQ(valueOf(rows, QStringLiteral("Всего продаж (без скид.)")), "v=250,00");
  EXPECT_TRUE(rows.contains(QStringLiteral("table|t=- Скидка (-10%)|c=1|v=н/д")));
}

}  // namespace
}  // namespace zelmora::testing::reports
