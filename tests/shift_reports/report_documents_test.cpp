// The four report documents of one shift, row by row: sales in two hours,
// a line discount and a check surcharge, a prepayment and its refund, a
// returned group and a non-fiscal group.

#include "shift_reports/report_records.h"

#include "records/reservation.h"
#include "services/sales_reports/shift_hourly_sales.h"
#include "services/sales_reports/shift_payment_breakdown.h"
#include "services/sales_reports/shift_product_sales.h"
#include "services/sales_reports/shift_report_layouts.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zelmora::testing::reports {
namespace {

namespace sr = sales_reports;

// The device clock is in Yekaterinburg (+5), the venue in Moscow (+3): the
// discount and revenue reports read the device, the sales reports the venue.
class ReportDocuments : public ::testing::Test {
 protected:
  // Builds one shift with four checks and one prepayment, chosen so that each report has to count
  // or leave out something different. The sums in the tests below all follow from these records,
  // so a changed amount here moves several expected rows.
  void SetUp() override {
    _savedTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Yekaterinburg");
    ::tzset();
    shift = reportShift();
    context.terminalName = QStringLiteral("Касса 1");
    context.staffName = QStringLiteral("Анна");
    // 15:00 UTC is 20:00 on the device and 18:00 at the venue; each report's heading shows which
    // of the two it reads.
    context.now = DateTime::utc(2026, 3, 5, 15, 0);
    context.organizationTimeZone = QStringLiteral("Europe/Moscow");
    methods = {reportMethod("cash", QStringLiteral("Наличные"), true, 1),
               reportMethod("card", QStringLiteral("Карта"), true, 2),
               reportMethod("prepaid", QStringLiteral("Предоплата"), false, 3)};

    // A: 09:10 Moscow, a lunch discount on its line and a service surcharge on the check.
    auto borscht = reportLine(QStringLiteral("Борщ"), 500, 2);
    // Two portions at 500 reduced to 450 give a discount of 100, written as 10000 because discount
    // amounts are in cents while prices are not. The line comes to 900.
    borscht->priceWithDiscounts = sales::Number(450.0);
    borscht->appliedDiscount = reportDiscount(QStringLiteral("d-lunch"), QStringLiteral("Обед"),
                                              QStringLiteral("percentage"), 10, 10000);
    // The group's 990 is the discounted 900 plus the surcharge of 90, split into 600 by card and
    // 390 in cash. Paying one check in two ways tests that totals count it once.
    auto a = reportCheck(QStringLiteral("A"), DateTime::utc(2026, 3, 5, 6, 10),
                         {reportGroup(1, 990, {{"card", 600}, {"cash", 390}})}, {borscht});
    // A surcharge is a discount with negative values: -10 percent and -9000 cents print as +10%
    // and 90,00.
    a->appliedDiscounts = sales::DiscountList{reportDiscount(QStringLiteral("d-service"), QStringLiteral("Сервисный сбор"),
                                                             QStringLiteral("check_percentage"), -10, -9000)};
    // B: 12:40 Moscow, partly paid by a reservation prepayment; its automated discount is not counted.
    auto hedgehog = reportLine(QStringLiteral("Ёжик"), 150, 2);
    // One syrup goes with each of the two portions, so it counts as 2 and adds 20. With 300 for
    // the dish that makes 320, the sum of the prepaid 100 and the cash 220.
    addOption(*hedgehog, QStringLiteral("Сироп"), 10, 1);
    auto b = reportCheck(QStringLiteral("B"), DateTime::utc(2026, 3, 5, 9, 40),
                         {reportGroup(1, 320, {{"prepaid", 100}, {"cash", 220}})}, {hedgehog});
    // The last argument marks the discount as automated. Its 500 cents must not appear in the
    // discount report, and the group's 320 is not reduced by it.
    b->appliedDiscount = reportDiscount(QStringLiteral("d-auto"), QStringLiteral("Авто"), QStringLiteral("reduction"), 5,
                                        500, true);
    // C: 12:50 Moscow, returned in full.
    auto tea = reportLine(QStringLiteral("Чай"), 200, 1);
    // The return is recorded on the line, on the group and on the check. The reports start from
    // different levels, and each has to see that nothing of C is left.
    tea->fiscalReturnAmount = sales::Number(200.0);
    auto returnedGroup = reportGroup(1, 200, {{"cash", 200}});
    returnedGroup->fiscalReturnAmount = sales::Number(200.0);
    auto c = reportCheck(QStringLiteral("C"), DateTime::utc(2026, 3, 5, 9, 50), {returnedGroup}, {tea});
    c->fiscalReturnAmount = sales::Number(200.0);
    // D: 09:30 Moscow, a non-fiscal group paid by card.
    auto coffee = reportLine(QStringLiteral("Кофе"), 150, 1);
    auto berry = reportLine(QStringLiteral("Ежевика"), 50, 1);
    // The spaces around the article test that it is trimmed: the row must read "A-1 Ежевика".
    berry->article = QStringLiteral(" A-1 ");
    auto nonFiscal = reportGroup(1, 200, {{"card", 200}});
    // Switching this off moves the card payment of 200 to the non-fiscal part of the revenue
    // report. The sale still counts in the other three reports.
    nonFiscal->fiscalization = false;
    auto d = reportCheck(QStringLiteral("D"), DateTime::utc(2026, 3, 5, 6, 30), {nonFiscal}, {coffee, berry});
    checks = {a, b, c, d};

    // A cash prepayment collected in the shift and part of it refunded.
    Json prepayment = {
        {"prepaymentTechnicalName", "P1"},
        {"businessUnitId", "bu1"},
        {"businessUnitInn", "7701"},
        {"amountCents", 50000},
        {"currency", "RUB"},
        {"status", "confirmed"},
        {"createdDateTime", "2026-03-05T09:00:00.000Z"},
        {"refundedCents", 10000},
        {"fiscalization", true},
        {"fiscalStatus", "pending"},
        {"paymentMethodsCents", {{"cash", 50000}}},
        {"paymentResults", {{"cash", {{"requestId", "q1"}, {"status", "confirmed"}, {"shiftTechnicalName", "S1"}, {"businessUnitNds", 4}}}}},
        {"refunds", Json::array({Json{{"requestId", "R1"},
                                      {"paymentMethodsCents", {{"cash", 10000}}},
                                      {"paymentResults",
                                       {{"cash", {{"requestId", "q1"}, {"status", "confirmed"}, {"shiftTechnicalName", "S1"}, {"businessUnitNds", 4}}}}}}})}};
    // The prepayment hangs on a reservation and not on a check, so it reaches only the calculation
    // that is given the reservations, the payment breakdown.
    Json reservation = {{"organizationId", "org1"}, {"startDateTime", "2026-03-05T10:00:00.000Z"},
                        {"prepayments", Json::array({prepayment})}};
    reservations = {sales::Reservation::fromJson(reservation, QStringLiteral("r1"))};
  }
  void TearDown() override {
    // A null saved value means that TZ was not set before, so it is removed again and not set to
    // an empty string. The zone is process-wide and would otherwise leak into later tests.
    if (_savedTz.isNull()) qunsetenv("TZ");
    else qputenv("TZ", _savedTz);
    ::tzset();
  }

  // The nine rows that open every report. The two times are parameters because the discount and
  // revenue reports print device time and the other two venue time.
  QStringList header(const QString& title, const QString& started, const QString& now) const {
    return {u"text|t=" + title + u"|a=center",
            QStringLiteral("text|t=|a=left"),
            QStringLiteral("pair|t=Терминал:|v=Касса 1"),
            QStringLiteral("pair|t=Юр. лицо:|v=ООО Ромашка"),
            QStringLiteral("pair|t=Кассовая смена:|v=12"),
            u"pair|t=Смена открыта:|v=" + started,
            u"pair|t=Текущее время:|v=" + now,
            QStringLiteral("pair|t=Текущий пользователь:|v=Анна"),
            QStringLiteral("separator")};
  }

  std::shared_ptr<sales::Shift> shift;
  // Tests change the context and the shift freely, since the test framework makes a new fixture
  // object for each test.
  sr::ShiftReportContext context;
  sr::PaymentMethodList methods;
  sr::CheckList checks;
  sr::ReservationList reservations;
  QByteArray _savedTz;
};

TEST_F(ReportDocuments, DiscountReport) {
  // Device time: the shift started at 06:00 UTC, which is 11:00 here.
  QStringList expected = header(QStringLiteral("Отчет по скидкам и надбавкам"), QStringLiteral("05.03.2026 11:00"),
                                QStringLiteral("05.03.2026 20:00"));
  // Sales before discounts are 1000 for A, 320 for B and 200 for D, so 1520; the returned C is
  // left out. Adding the surcharge of 90 gives 1610, and taking off the discount of 100 gives
  // 1510. Only A has a counted discount: its net 10 is 1,00% of its own 1000 and 0,66% of all
  // 1520.
  expected << QStringLiteral("pair|t=Всего продаж (без скид.)|v=1 520,00") << QStringLiteral("separator")
           << QStringLiteral("table|t=Тип|c=Чеков|v=Сумма") << QStringLiteral("separator")
           << QStringLiteral("text|t=Надбавки:|a=left")
           << QStringLiteral("table|t=+ Сервисный сбор (+10% на чек)|c=1|v=90,00") << QStringLiteral("separator")
           << QStringLiteral("pair|t=Итого (продажи с надб.):|v=1 610,00") << QStringLiteral("separator")
           << QStringLiteral("text|t=Скидки:|a=left") << QStringLiteral("table|t=- Обед (-10%)|c=1|v=100,00")
           << QStringLiteral("separator") << QStringLiteral("pair|t=Итого (продажи с надб./скид.):|v=1 510,00")
           << QStringLiteral("separator") << QStringLiteral("table|t=Всего надбавок:|c=1|v=90,00")
           << QStringLiteral("table|t=Всего скидок:|c=1|v=100,00") << QStringLiteral("separator")
           << QStringLiteral("pair|t=Средняя скидка по заказам со скидкой/надбавкой:|v=1,00%")
           << QStringLiteral("pair|t=Средняя скидка по всем заказам:|v=0,66%") << QStringLiteral("separator")
           << QStringLiteral("text|t=|a=left") << QStringLiteral("text|t=ВСЕ СУММЫ В РУБЛЯХ|a=left");
  // This report works from the checks directly, whereas the other three lay out a result
  // calculated beforehand.
  expectRows(layoutRows(sr::shiftDiscountReportRows(checks, *shift, context)), expected);
}

TEST_F(ReportDocuments, RevenueReport) {
  // The breakdown is kept in a variable because the test checks it twice: as printed rows and as
  // the plain numbers below.
  const sr::ShiftPaymentBreakdown breakdown =
      sr::calculateShiftPaymentBreakdown(checks, *shift, methods, 4.0, reservations);
  QStringList expected = header(QStringLiteral("Выручка по типам оплат с налогами"),
                                QStringLiteral("05.03.2026 11:00"), QStringLiteral("05.03.2026 20:00"));
  // Cash is 390 from A, 220 from B and the prepayment's 500 less the refunded 100, so 1010. With
  // 600 by card the fiscal total is 1610. The tax is contained in that sum: 1610 * 20 / 120 =
  // 268,33. The total counts 3 and not 4, because A appears under both cash and card. The
  // non-fiscal 200 of D carries no tax and brings the whole to 1810.
  expected << QStringLiteral("text|t=Фискальные типы оплат:|a=left") << QStringLiteral("separator")
           << QStringLiteral("table|t=Тип оплаты|c=Чеков|v=Сумма") << QStringLiteral("separator")
           << QStringLiteral("table|t=Наличные|c=3|v=1 010,00") << QStringLiteral("table|t=Карта|c=1|v=600,00")
           << QStringLiteral("separator") << QStringLiteral("table|t=Итого (Фискальные типы)|c=3|v=1 610,00")
           << QStringLiteral("text|t=|a=left") << QStringLiteral("text|t=В том числе НДС:|a=left")
           << QStringLiteral("separator") << QStringLiteral("text|t=НДС 20%:|a=left")
           << QStringLiteral("pair|t=Оборот|v=1 610,00") << QStringLiteral("pair|t=Сумма налога|v=268,33")
           << QStringLiteral("pair|t=Итого оборот с НДС|v=1 610,00") << QStringLiteral("pair|t=Итого НДС|v=268,33")
           << QStringLiteral("separator") << QStringLiteral("text|t=Нефискальные типы оплат:|a=left")
           << QStringLiteral("separator") << QStringLiteral("table|t=Тип оплаты|c=Чеков|v=Сумма")
           << QStringLiteral("separator") << QStringLiteral("table|t=Карта|c=1|v=200,00") << QStringLiteral("separator")
           << QStringLiteral("table|t=Итого (Нефискальные типы)|c=1|v=200,00") << QStringLiteral("separator")
           << QStringLiteral("table|t=Итого (Все типы оплат)|c=4|v=1 810,00")
           << QStringLiteral("pair|t=Внесено предоплат:|v=500,00") << QStringLiteral("pair|t=Возвращено предоплат:|v=100,00")
           << QStringLiteral("pair|t=Зачтено предоплат:|v=100,00") << QStringLiteral("separator")
           << QStringLiteral("text|t=|a=left") << QStringLiteral("text|t=ВСЕ СУММЫ В РУБЛЯХ|a=left");
  expectRows(layoutRows(sr::shiftRevenueReportRows(breakdown, {"cash", "card", "prepaid"}, 0, *shift, context)), expected);

  // What the open shift's stored totals are made of.
  EXPECT_DOUBLE_EQ(*breakdown.amountsByMethod.find(QStringLiteral("cash")), 390 + 220 + 500 - 100);
  EXPECT_DOUBLE_EQ(*breakdown.amountsByMethod.find(QStringLiteral("card")), 600 + 200);
  // Money is revenue when the prepayment is collected, so the 100 that B pays from it is not
  // counted again. The method has no entry at all, not a zero one; it shows only in the row of
  // prepayments set off.
  EXPECT_EQ(breakdown.amountsByMethod.find(QStringLiteral("prepaid")), nullptr);
  EXPECT_DOUBLE_EQ(breakdown.totalAmount, 1810);
  // The non-fiscal 200 was paid by card, so it is part of the total and not of the cash amount.
  EXPECT_DOUBLE_EQ(breakdown.cashAmount, 1010);
  EXPECT_DOUBLE_EQ(breakdown.nonFiscalAmount, 200);
}

TEST_F(ReportDocuments, HourlyReport) {
  // The venue's zone decides which hour a check falls into, so it is passed to the calculation as
  // well as to the heading.
  const sr::ShiftHourlySales hourly =
      sr::calculateShiftHourlySales(checks, *shift, context.now, context.organizationTimeZone);
  QStringList expected = header(QStringLiteral("Выручка почасовая"), QStringLiteral("05.03.2026 09:00"),
                                QStringLiteral("05.03.2026 18:00"));
  // A with 990 and D with 200 share the hour from 09:00, and B is alone at 12:00 because C was
  // returned. Hours without sales are printed as zero between the others, but the list ends with
  // the last hour that had sales, although it is already 18:00. The total of 1510 equals the final
  // sum of the discount report.
  expected << QStringLiteral("table|t=Период|c=Чеков|v=Выручка") << QStringLiteral("separator")
           << QStringLiteral("text|t=05.03.2026|a=left") << QStringLiteral("table|t=09:00-09:59|c=2|v=1 190,00")
           << QStringLiteral("table|t=10:00-10:59|c=0|v=0,00") << QStringLiteral("table|t=11:00-11:59|c=0|v=0,00")
           << QStringLiteral("table|t=12:00-12:59|c=1|v=320,00") << QStringLiteral("separator")
           << QStringLiteral("table|t=Итого|c=3|v=1 510,00") << QStringLiteral("separator")
           << QStringLiteral("text|t=|a=left") << QStringLiteral("text|t=ВСЕ СУММЫ В РУБЛЯХ|a=left");
  expectRows(layoutRows(sr::shiftHourlyRevenueReportRows(hourly, *shift, context)), expected);
}

TEST_F(ReportDocuments, ProductSalesReport) {
  // No zone is needed here: products are not grouped by hour, and the heading takes the zone from
  // the context.
  const sr::ShiftProductSales sales = sr::calculateShiftProductSales(checks, *shift, context.now);
  QStringList expected =
      header(QStringLiteral("Продажи блюд"), QStringLiteral("05.03.2026 09:00"), QStringLiteral("05.03.2026 18:00"));
  // Dishes are sorted by name with Ё treated as Е, so Ёжик follows Ежевика; by character code it
  // would come before Борщ. The article is printed but does not affect the order, and a modifier
  // stays right under its dish. The total of 1420 is the 1510 of the hourly report without the
  // surcharge of 90, which belongs to the check and to no line.
  expected << QStringLiteral("table|t=Блюдо / модификатор|c=Кол.|v=Сумма") << QStringLiteral("separator")
           << QStringLiteral("table|t=Борщ|c=2|v=900,00") << QStringLiteral("table|t=A-1 Ежевика|c=1|v=50,00")
           << QStringLiteral("table|t=Ёжик|c=2|v=300,00") << QStringLiteral("table|t=М: Сироп|c=2|v=20,00")
           << QStringLiteral("table|t=Кофе|c=1|v=150,00") << QStringLiteral("separator")
           << QStringLiteral("pair|t=Блюд:|v=6") << QStringLiteral("pair|t=Модификаторов:|v=2")
           << QStringLiteral("pair|t=Итого:|v=1 420,00") << QStringLiteral("separator") << QStringLiteral("text|t=")
           << QStringLiteral("text|t=ВСЕ СУММЫ В РУБЛЯХ");
  expectRows(layoutRows(sr::shiftProductSalesReportRows(sales, *shift, context)), expected);
}

// An empty shift still gives four complete reports: zero totals are printed, and empty sections
// say so in words.
TEST_F(ReportDocuments, NoSalesInTheShift) {
  const sr::CheckList none;
  const auto discountRows = layoutRows(sr::shiftDiscountReportRows(none, *shift, context));
  // The averages print a dash because there are no sales to divide by, while the sums and counts
  // print zero.
  for (const char* row : {"pair|t=Всего продаж (без скид.)|v=0,00", "text|t=Нет|a=left",
                          "pair|t=Итого (продажи с надб.):|v=0,00", "pair|t=Итого (продажи с надб./скид.):|v=0,00",
                          "table|t=Всего надбавок:|c=0|v=0,00", "table|t=Всего скидок:|c=0|v=0,00",
                          "pair|t=Средняя скидка по заказам со скидкой/надбавкой:|v=—",
                          "pair|t=Средняя скидка по всем заказам:|v=—"}) {
    EXPECT_TRUE(discountRows.contains(QString::fromUtf8(row))) << row;
  }
  // One of these rows stands under the surcharges and one under the discounts.
  EXPECT_EQ(discountRows.count(QStringLiteral("text|t=Нет|a=left")), 2);

  const auto breakdown = sr::calculateShiftPaymentBreakdown(none, *shift, methods, 4.0, {});
  const auto revenueRows = layoutRows(sr::shiftRevenueReportRows(breakdown, {"cash", "card"}, 0, *shift, context));
  // Here the two belong to the fiscal and the non-fiscal payments.
  EXPECT_EQ(revenueRows.count(QStringLiteral("text|t=Нет|a=left")), 2);
  for (const char* row : {"table|t=Итого (Фискальные типы)|c=0|v=0,00", "pair|t=Итого оборот с НДС|v=0,00",
                          "pair|t=Итого НДС|v=0,00", "table|t=Итого (Все типы оплат)|c=0|v=0,00"}) {
    EXPECT_TRUE(revenueRows.contains(QString::fromUtf8(row))) << row;
  }
  // With no prepayments their three rows are left out instead of printed as zero. The search uses
  // the word's stem, which all three labels share.
  EXPECT_FALSE(revenueRows.join(u'\n').contains(QStringLiteral("предоплат")));

  const auto productRows =
      layoutRows(sr::shiftProductSalesReportRows(sr::calculateShiftProductSales(none, *shift, context.now), *shift, context));
  for (const char* row : {"text|t=Нет продаж", "pair|t=Блюд:|v=0", "pair|t=Модификаторов:|v=0", "pair|t=Итого:|v=0,00"})
    EXPECT_TRUE(productRows.contains(QString::fromUtf8(row))) << row;
  const auto hourlyRows = layoutRows(sr::shiftHourlyRevenueReportRows(
      sr::calculateShiftHourlySales(none, *shift, context.now, context.organizationTimeZone), *shift, context));
  // The hourly report puts this row in place of the list of hours and still closes with a zero
  // total.
  EXPECT_TRUE(hourlyRows.contains(QStringLiteral("text|t=Нет продаж|a=left")));
  EXPECT_TRUE(hourlyRows.contains(QStringLiteral("table|t=Итого|c=0|v=0,00")));
}

// The closing line names the account's currency: a dollar account's reports
// must not claim that their sums are in roubles.
TEST_F(ReportDocuments, TheFooterNamesTheAccountsCurrency) {
  // Pairs a currency code with the exact closing line it must give.
  struct Case {
    const char* code;
    const char* line;
  };
  // The last code is not a known currency: the line then names the code itself, so an unlisted
  // currency is never passed off as roubles.
  const Case cases[] = {{"RUB", "ВСЕ СУММЫ В РУБЛЯХ"},       {"USD", "ВСЕ СУММЫ В ДОЛЛАРАХ США"},
                        {"EUR", "ВСЕ СУММЫ В ЕВРО"},         {"KZT", "ВСЕ СУММЫ В ТЕНГЕ"},
                        {"TRY", "ВСЕ СУММЫ В ТУРЕЦКИХ ЛИРАХ"}, {"GBP", "ВСЕ СУММЫ В ФУНТАХ СТЕРЛИНГОВ"},
                        {"AED", "ВСЕ СУММЫ В ДИРХАМАХ ОАЭ"},   {"XYZ", "ВСЕ СУММЫ В ВАЛЮТЕ XYZ"}};
  // None of the calculations takes the currency, so they are made once. It enters only through the
  // context when the rows are laid out, and amounts are not converted.
  const auto breakdown = sr::calculateShiftPaymentBreakdown(checks, *shift, methods, 4.0, reservations);
  const auto sales = sr::calculateShiftProductSales(checks, *shift, context.now);
  const auto hourly = sr::calculateShiftHourlySales(checks, *shift, context.now, context.organizationTimeZone);
  for (const Case& c : cases) {
    context.currencyCode = QString::fromLatin1(c.code);
    const QString line = QString::fromUtf8(c.line);
    EXPECT_EQ(layoutRows(sr::shiftDiscountReportRows(checks, *shift, context)).last(), u"text|t=" + line + u"|a=left")
        << c.code;
    // The list of methods can be empty because only the last row is compared.
    EXPECT_EQ(layoutRows(sr::shiftRevenueReportRows(breakdown, {}, 0, *shift, context)).last(), u"text|t=" + line + u"|a=left")
        << c.code;
    EXPECT_EQ(layoutRows(sr::shiftHourlyRevenueReportRows(hourly, *shift, context)).last(), u"text|t=" + line + u"|a=left")
        << c.code;
    // The product report's text rows carry no alignment, so its expected line lacks the part the
    // other three have.
    EXPECT_EQ(layoutRows(sr::shiftProductSalesReportRows(sales, *shift, context)).last(), u"text|t=" + line) << c.code;
  }
}

TEST_F(ReportDocuments, WithoutAZoneTheSalesReportsReadUtc) {
  // No zone, an empty name and a name that does not exist must all lead to UTC. Falling back to
  // the device's zone would print the start as 11:00 and not 06:00.
  for (const std::optional<QString>& zone : {std::optional<QString>(), std::optional<QString>(QString()),
                                             std::optional<QString>(QStringLiteral("Nowhere/Atlantis"))}) {
    context.organizationTimeZone = zone;
    // The zone goes both into the context for the heading and into the calculation for the hours.
    // Setting only one would print a heading that disagrees with its rows.
    const auto rows = layoutRows(sr::shiftHourlyRevenueReportRows(
        sr::calculateShiftHourlySales(checks, *shift, context.now, zone), *shift, context));
    EXPECT_TRUE(rows.contains(QStringLiteral("pair|t=Смена открыта:|v=05.03.2026 06:00")));
    EXPECT_TRUE(rows.contains(QStringLiteral("pair|t=Текущее время:|v=05.03.2026 15:00")));
    // The same sums as at 09:00 Moscow time, now under 06:00: A closed at 06:10 UTC and D at
    // 06:30.
    EXPECT_TRUE(rows.contains(QStringLiteral("table|t=06:00-06:59|c=2|v=1 190,00")));
    // B at 09:40 UTC stands alone here, as the returned C at 09:50 is left out in any zone.
    EXPECT_TRUE(rows.contains(QStringLiteral("table|t=09:00-09:59|c=1|v=320,00")));
  }
}

TEST_F(ReportDocuments, UnknownValuesPrintAsNotAvailable) {
  // Every optional value the heading uses is cleared. The current time is not among them, so its
  // row must still show a real time.
  context.terminalName.reset();
  context.staffName.reset();
  shift->businessUnitName.reset();
  shift->shiftNumber.reset();
  shift->startedDateTime.reset();
  const auto rows = layoutRows(sr::shiftDiscountReportRows(checks, *shift, context));
  for (const char* row : {"pair|t=Терминал:|v=н/д", "pair|t=Юр. лицо:|v=н/д", "pair|t=Кассовая смена:|v=н/д",
                          "pair|t=Смена открыта:|v=н/д", "pair|t=Текущее время:|v=05.03.2026 20:00",
                          "pair|t=Текущий пользователь:|v=н/д"}) {
    EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row;
  }
  // An unknown staff name prints as "н/д" in the rows but is an empty string in the document's own
  // field, so code that reads the field must not expect the printed text.
  const auto document = sr::shiftReportDocument(sr::shiftDiscountReportRows(checks, *shift, context), context);
  EXPECT_EQ(document.staffName, QString());
  const Json json = document.toJson();
  ASSERT_EQ(json.size(), 2u);
  // The rows are saved as a string that itself contains a JSON array, so a reader has to parse
  // twice: first the document, then this field.
  EXPECT_TRUE(json["reportRows"].is_string());
  EXPECT_TRUE(parseJson(json["reportRows"].get<std::string>()).is_array());
}

}  // namespace
}  // namespace zelmora::testing::reports
