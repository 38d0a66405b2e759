// The card's texts and tables, the shift's register, the cash form's amount
// rule and the page's panel width, read straight from the rules.

#include "keyboard/text_editing.h"
#include "l10n/localization.h"
#include "records/printer_device.h"
#include "records/shift.h"
#include "screens/current_shift/current_shift_rules.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

namespace cs = ui::current_shift;

// The function-local static is filled on the first call and lives until the program ends, so the
// reference handed back stays valid for any test that keeps it.
const l10n::AppLocalizations& russianCatalog() {
  static const auto catalog = l10n::lookupAppLocalizations(l10n::Locale(QStringLiteral("ru")));
  return *catalog;
}

// Keeps row order and drops the bold flag, so one ElementsAre can check labels, values and order
// together. Boldness has to be checked apart, as the payment table test does.
std::vector<std::pair<QString, QString>> labelsAndValues(const std::vector<cs::ShiftRow>& rows) {
  std::vector<std::pair<QString, QString>> out;
  for (const auto& r : rows) out.emplace_back(r.label, r.value);
  return out;
}

// Turns each underscore into U+00A0, so nb("1_000,00 ₸") has a no-break space between the groups
// but an ordinary space before the sign. An expected text written with plain spaces between groups
// would look the same in a failure message and still not match.
QString nb(const char* text) { return QString::fromUtf8(text).replace(u'_', QChar(0x00A0)); }

// Stands in for the loaded payment methods. The lambda holds its own copy of the list, so it stays
// usable after this function returns. It searches in order, and an unknown technical name gives
// nullopt, which is how the "crypto" income below ends up without a row.
cs::PaymentRowInputs loadedMethods(std::vector<std::pair<QString, QString>> methods) {
  cs::PaymentRowInputs inputs;
  inputs.paymentMethodName = [methods](const QString& technicalName) -> std::optional<QString> {
    for (const auto& [tech, name] : methods)
      if (tech == technicalName) return name;
    return std::nullopt;
  };
  return inputs;
}

TEST(ShiftCardTexts, MoneyTitleAndDates) {
  // 0.125 is exact in binary, so it is a true tie: 0,13 shows that halves round away from zero,
  // where rounding to even would give 0,12. CHF shows that a currency without a sign of its own is
  // written by its code.
  struct Case {
    double amount;
    const char* code;
    const char* text;  // "_" stands for the no-break group separator
  } const cases[] = {
      {0, "RUB", "0,00 ₽"},          {1234567.891, "RUB", "1_234_567,89 ₽"}, {-500, "RUB", "-500,00 ₽"},
      {0.125, "USD", "0,13 $"},      {999.5, "EUR", "999,50 €"},              {12, "CHF", "12,00 CHF"},
      {1000, "KZT", "1_000,00 ₸"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cs::moneyText(c.amount, QString::fromLatin1(c.code)), nb(c.text)) << c.amount << " " << c.code;

  // A shift without a number gets the bare title, with no dangling "№".
  sales::Shift shift;
  EXPECT_EQ(cs::shiftTitle(shift, russianCatalog()), QStringLiteral("Кассовая смена"));
  shift.shiftNumber = sales::Number(qint64(12));
  EXPECT_EQ(cs::shiftTitle(shift, russianCatalog()), QStringLiteral("Кассовая смена № 12"));

  // One moment read with two locales: the month name changes, while the two-digit day, the comma
  // and the time stay as they are.
  const DateTime noon = DateTime::local(2024, 3, 5, 12, 7);
  EXPECT_EQ(cs::dateText(noon, QLocale(QLocale::Russian, QLocale::Russia)), QStringLiteral("05 марта, 12:07"));
  EXPECT_EQ(cs::dateText(noon, QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("05 March, 12:07"));
}

// The totals and the income entries for the same method are given different amounts where it
// matters, so a row's value tells which field it was read from.
TEST(ShiftCardTexts, ThePaymentTableAndItsRowRules) {
  sales::Shift shift;
  shift.totalCheckSum = sales::Number(qint64(5300));
  shift.nonFiscalRevenue = sales::Number(qint64(300));
  shift.totalPrepayments = sales::Number(qint64(700));
  shift.totalPrepaymentRefunds = sales::Number(qint64(0));
  shift.totalAppliedPrepayment = sales::Number(qint64(0));
  shift.totalCashPlan = sales::Number(qint64(2000));
  shift.totalAppliedCertificate = sales::Number(qint64(250));
  // These amounts feed the expected cash row: 1000 at the start + 2000 cash plan + 300 in − 200
  // out = 3100. The payout is taken by its size; subtracting the stored −200 as it stands would
  // give 3500.
  shift.startedCash = sales::Number(qint64(1000));
  shift.totalTransactionsIn = sales::Number(qint64(300));
  shift.totalTransactionsOut = sales::Number(qint64(-200));  // a closed copy keeps it negative
  // A new Shift has no income map, so one must be created before the first set() call.
  shift.income = std::make_shared<sales::IncomeMap>();
  // Read in any order; shown by technical name.
  shift.income->set(QStringLiteral("qr"), sales::Number(qint64(400)));
  // Although a loaded method has this name, no "Предоплата" row is expected. The 700 is shown
  // once, in the prepayment row that comes from the shift's totals.
  shift.income->set(QStringLiteral("prepaid"), sales::Number(qint64(700)));
  // This 999 must not show up anywhere: the certificate row takes 250 from totalAppliedCertificate
  // and marks it "(не уч.)".
  shift.income->set(QStringLiteral("idgen"), sales::Number(qint64(999)));
  // A deliberately wrong amount. If the cash row were read from the income map, it would show 1,00
  // instead of 2 000,00.
  shift.income->set(QStringLiteral("cash"), sales::Number(qint64(1)));
  // The key is present but has no amount, which is different from a missing key: the method still
  // gets its row, with 0,00.
  shift.income->set(QStringLiteral("card"), std::nullopt);
  shift.income->set(QStringLiteral("crypto"), sales::Number(qint64(50)));  // no loaded method of that name

  const auto inputs = loadedMethods({{QStringLiteral("cash"), QStringLiteral("Наличные")},
                                     {QStringLiteral("card"), QStringLiteral("Карта")},
                                     {QStringLiteral("qr"), QStringLiteral("СБП")},
                                     {QStringLiteral("idgen"), QStringLiteral("Подарочный сертификат")},
                                     {QStringLiteral("prepaid"), QStringLiteral("Предоплата")}});
  const auto rows = cs::paymentRows(shift, russianCatalog(), inputs);
  using Row = std::pair<QString, QString>;
  // The method rows stand in the order card, cash, idgen, qr. They come after the revenue and
  // prepayment rows and before the cash movements.
  EXPECT_THAT(labelsAndValues(rows),
              ::testing::ElementsAre(Row{"Выручка", nb("5_300,00 ₽")}, Row{"Нефискальная выручка", nb("300,00 ₽")},
                                     Row{"Внесено предоплат", nb("700,00 ₽")},  // refunds and applied are 0: hidden
                                     Row{"Карта", nb("0,00 ₽")},                // an absent amount is 0
                                     Row{"Наличные", nb("2_000,00 ₽")},         // the cash plan, not its income
                                     Row{"Подарочный сертификат", nb("250,00 ₽ (не уч.)")},
                                     Row{"СБП", nb("400,00 ₽")},
                                     Row{"Внесения", nb("300,00 ₽")}, Row{"Изъятия", nb("200,00 ₽")},
                                     Row{"Нал. в кассе (расчётно)", nb("3_100,00 ₽")}));
  // Bold: the revenue rows and the expected cash.
  std::vector<bool> bold;
  // The flags line up with the ten rows above by position, so the bold ones are rows 0, 1 and 9.
  for (const auto& r : rows) bold.push_back(r.bold);
  EXPECT_THAT(bold, ::testing::ElementsAre(true, true, false, false, false, false, false, false, false, true));

  // No income map and no starting cash: only the fixed rows, the cash from the plan alone.
  sales::Shift bare;
  // The method names are still loaded here, yet none gets a row without an income map. The last
  // row is 40 because missing starting cash and missing movements count as 0.
  bare.totalCashPlan = sales::Number(qint64(40));
  const auto bareRows = cs::paymentRows(bare, russianCatalog(), inputs);
  // Stops the test on a wrong count, since back() on an empty vector is undefined.
  ASSERT_EQ(bareRows.size(), 5u);
  EXPECT_EQ(bareRows.back().value, nb("40,00 ₽"));
}

TEST(ShiftCardTexts, TheClosedShiftTable) {
  sales::Shift shift;
  // A row appears just for a figure that is set: closed cash alone gives one row, cash and card
  // give two, and an empty shift gives none.
  shift.closedCash = sales::Number(qint64(4500));
  EXPECT_THAT(labelsAndValues(cs::closedShiftRows(shift, russianCatalog(), u"RUB")),
              ::testing::ElementsAre(std::pair<QString, QString>{"Закрыто наличными", nb("4_500,00 ₽")}));
  shift.closedCard = sales::Number(8500.5);
  EXPECT_EQ(cs::closedShiftRows(shift, russianCatalog(), u"RUB").size(), 2u);
  EXPECT_TRUE(cs::closedShiftRows(sales::Shift{}, russianCatalog(), u"RUB").empty());

  // A closed shift shows its difference: started 1000, counted 1500, in 200,
  // out 100, card 600, checks 2000.
  sales::Shift closed;
  // The closing time is what brings in the difference row. The shift above has closed cash and
  // card but no closing time, and it stays at two rows.
  closed.closedDateTime = appClock().now();
  closed.startedCash = sales::Number(qint64(1000));
  closed.closedCash = sales::Number(qint64(1500));
  closed.totalTransactionsIn = sales::Number(qint64(200));
  closed.totalTransactionsOut = sales::Number(qint64(100));
  closed.closedCard = sales::Number(qint64(600));
  closed.totalCheckSum = sales::Number(qint64(2000));
  // Cash taken is 1500 − 1000 − 200 + 100 = 400. With 600 by card the fact is 1000, and against
  // checks of 2000 the difference is −1000.
  const auto rows = cs::closedShiftRows(closed, russianCatalog(), u"RUB");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].label, QStringLiteral("Разница (факт − план)"));
  EXPECT_EQ(rows[2].value, cs::moneyText(-1000.0, u"RUB"));
  EXPECT_TRUE(rows[2].bold);
}

// The devices differ from a match in one respect each: the type, the unit or the organization.
// "other org" stands last, so a search that ignored the organization would return it instead of
// "second".
TEST(ShiftCardRules, TheShiftsRegisterIsTheLastMatchOfTheTerminalOrganization) {
  auto device = [](const char* name, const char* type, const char* unit, const char* org) {
    return sales::PrinterDevice::fromJson(
        Json{{"name", name}, {"type", type}, {"businessUnitId", unit}, {"organizationId", org}}, std::nullopt);
  };
  sales::Shift shift;
  shift.businessUnitId = QStringLiteral("bu1");
  const std::vector<cs::DevicePtr> devices = {
      device("first", "ATOL", "bu1", "org"),   device("printer", "POS_PRINTER", "bu1", "org"),
      device("second", "SHTRIKH", "bu1", "org"), device("other unit", "ATOL", "bu2", "org"),
      device("other org", "ATOL", "bu1", "org2"),
  };
  const auto found = cs::shiftRegister(devices, shift, QStringLiteral("org"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, QStringLiteral("second"));
  EXPECT_FALSE(cs::shiftRegister(devices, shift, QStringLiteral("org3")));
  // Without a terminal organization nothing is found, even though several devices match the
  // shift's unit.
  EXPECT_FALSE(cs::shiftRegister(devices, shift, std::nullopt));
}

// The field's pattern and the amount reader are checked on the same texts, because both must agree
// on what an amount is. Sending has a further condition: "0" can be typed and read, but is not
// executable.
TEST(ShiftCardRules, TheAmountTakesAtMostTwoDecimalsAndMustBeAboveZero) {
  const keyboard::InputFilter filter(QString::fromLatin1(cs::transactionAmountPattern));
  struct Case {
    const char* text;
    bool typed;  // the field takes the text
    std::optional<sales::Number> amount;
    bool executable;
  } const cases[] = {
      {"150", true, sales::Number(qint64(150)), true},  // sent as the integer
      {"150,5", true, sales::Number(150.5), true},
      {"150.5", true, sales::Number(150.5), true},
      {"150,12", true, sales::Number(150.12), true},
      {"150,125", false, {}, false},  // no third decimal
      {"150.", true, sales::Number(150.0), true},
      {"0", true, sales::Number(qint64(0)), false},  // 0 is held but cannot be sent
      {"0,00", true, sales::Number(0.0), false},
      {"0,5", true, sales::Number(0.5), true},
      {"1,2,3", false, {}, false},
      {",5", false, {}, false},
      {"12a", false, {}, false},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(filter.accepts(text), c.typed) << c.text;
    // The reader is also called on texts the field would not take, so it has to turn them down by
    // itself, as with "150,125".
    const auto amount = cs::readTransactionAmount(text);
    EXPECT_EQ(amount, c.amount) << c.text;
    // Both sides must hold a number before they are dereferenced; a mismatch has already been
    // reported above. The kind matters besides the value: "150" reads as an integer, "150." as a
    // real number.
    if (amount && c.amount) {
      EXPECT_EQ(amount->isInteger(), c.amount->isInteger()) << c.text;
    }
    EXPECT_EQ(cs::isExecutableAmount(amount), c.executable) << c.text;
  }
  EXPECT_FALSE(cs::readTransactionAmount(QString()));
}

// The X report is offered for an open shift and left out for a closed one; the other kinds keep
// the same order in both lists.
TEST(ShiftPageRules, ReportKindsAndTheLeftPanel) {
  std::vector<std::string> open, closed;
  for (const auto& k : cs::reportKinds(true)) open.push_back(k.key);
  for (const auto& k : cs::reportKinds(false)) closed.push_back(k.key);
  EXPECT_THAT(open, ::testing::ElementsAre("x", "discounts", "revenue", "hourly", "products"));
  EXPECT_THAT(closed, ::testing::ElementsAre("discounts", "revenue", "hourly", "products"));

  // On phones the panel fills the whole width even when the layout is wide, as 844 of 844 shows.
  // On tablets it takes a part of it.
  struct Case {
    const char* mode;
    bool wide;
    double width;
    double panel;
  } const cases[] = {
      {"phonePortrait", false, 390, 390}, {"phoneLandscape", true, 844, 844},
      {"tabletLandscape", true, 1280, 497}, {"tabletPortrait", false, 800, 385},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(cs::leftPanelWidth(QString::fromLatin1(c.mode), c.wide, c.width), c.panel) << c.mode;
  // The layout does not depend on orientation alone: 1100 by 1400 is taller than it is broad and
  // still counts as wide, while 800 by 1280 does not.
  EXPECT_TRUE(cs::isWideLayout(1280, 800));
  EXPECT_TRUE(cs::isWideLayout(1100, 1400));
  EXPECT_FALSE(cs::isWideLayout(800, 1280));
}

}  // namespace
}  // namespace zelmora::testing
