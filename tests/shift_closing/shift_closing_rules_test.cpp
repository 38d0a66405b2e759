// The pure rules of a shift's closing: its cash difference, the forms'
// validity, the InPas totals frame and its receipt text.

#include "records/shift.h"
#include "services/bank/bank_totals.h"
#include "state/shifts/shift_closing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmora::testing {
namespace {

// Checks the closing's calculations and text rules on plain values, with no state object, clock or
// network. The lack tests fill a shift by hand, with incomeOf() supplying its income by payment
// method, and compare one signed sum. The form tests cover what may be typed and when a form may
// be confirmed. The InPas tests cover both directions of a settlement: the bytes sent and the text
// taken from the answer.
std::shared_ptr<sales::IncomeMap> incomeOf(std::initializer_list<std::pair<const char*, double>> rows) {
  auto income = std::make_shared<sales::IncomeMap>();
  for (const auto& [method, amount] : rows) income->set(QString::fromLatin1(method), sales::Number(amount));
  return income;
}

// The cash part is counted - started - in - out, here 1500 - 1000 - 200 + 100 = 400. Card money
// less checks is 600 - 2000 = -1400, so the lack is -1000. If counted or started cash is missing,
// the whole cash part drops out and -1400 remains. An open shift with integrated terminals adds
// the card income to the card total: 400 + 1200 - 2000 = -400.
TEST(ShiftLack, CountedMinusExpectedMoney) {
  struct Case {
    const char* what;
    std::optional<double> started;
    std::optional<double> counted;
    std::optional<double> card;
    bool closed;
    bool integratedWhileOpen;
    double lack;
  };
  // Started 1000, in 200, out 100 (stored -100), checks 2000 of which cash 1400 and card 600.
  const Case cases[] = {
      {"the closed shift with its card total", 1000, 1500, 600, true, false, -1000},
      {"closed without a card total: card from income", 1000, 1500, std::nullopt, true, false, -1000},
      {"open, integrated terminals: card from income and the card total", 1000, 1500, 600, false, true, -400},
      {"open without terminals: the entered card total only", 1000, 1500, 600, false, false, -1000},
      {"no counted cash: no cash part", 1000, std::nullopt, 600, true, false, -1400},
      {"no started cash: no cash part", std::nullopt, 1500, 600, true, false, -1400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sales::Shift shift;
    if (c.started) shift.startedCash = sales::Number(*c.started);
    if (c.counted) shift.closedCash = sales::Number(*c.counted);
    if (c.card) shift.closedCard = sales::Number(*c.card);
    // A closing time is what makes the shift count as closed; the cases for an open shift leave it
    // unset.
    if (c.closed) shift.closedDateTime = DateTime::fromMicrosecondsSinceEpoch(1709636829120000, true);
    shift.totalTransactionsIn = sales::Number(qint64(200));
    shift.totalTransactionsOut = sales::Number(qint64(-100));
    shift.totalCheckSum = sales::Number(qint64(2000));
    // The "idgen" and "prepaid" sums must not count as received money; with them the first case
    // would give -880 instead of -1000.
    shift.income = incomeOf({{"cash", 1400}, {"card", 600}, {"idgen", 50}, {"prepaid", 70}});
    EXPECT_DOUBLE_EQ(shift_closing::shiftLack(shift, c.integratedWhileOpen), c.lack);
  }
}

// 250.5 by "sbp" plus a card total of 0, less 300 of checks, gives -49.5. The stored zero counts
// as a card total: were it taken as missing, the card income of 40 would turn the result into
// -9.5.
TEST(ShiftLack, OtherMethodsCountAsExpectedMoneyReceived) {
  sales::Shift shift;
  shift.closedDateTime = DateTime::fromMicrosecondsSinceEpoch(1709636829120000, true);
  shift.closedCard = sales::Number(qint64(0));
  shift.totalCheckSum = sales::Number(qint64(300));
  shift.income = incomeOf({{"sbp", 250.5}, {"card", 40}});
  EXPECT_DOUBLE_EQ(shift_closing::shiftLack(shift, false), -49.5);
}

// Comma and point both serve as the decimal separator, at most one is allowed, and it may stand at
// the end: "1500." reads as 1500. A separator without digits, a sign or an empty text is refused.
TEST(ShiftForms, MoneyEntryAndValidity) {
  struct Case {
    const char* text;
    bool accepted;
    std::optional<double> number;
  };
  const Case cases[] = {
      {"1500,5", true, 1500.5}, {"1500.", true, 1500}, {"0", true, 0},        {"", false, std::nullopt},
      {",", false, std::nullopt}, {"1,2,3", false, std::nullopt}, {"1.2.", false, std::nullopt}, {"-5", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(shift_closing::isMoneyEntryText(text), c.accepted);
    // Parsing is compared only for accepted texts; the null string is checked separately after the
    // loop.
    if (!c.accepted) continue;
    const auto parsed = shift_closing::parseMoneyEntry(text);
    ASSERT_EQ(parsed.has_value(), c.number.has_value());
    if (parsed) {
      EXPECT_DOUBLE_EQ(parsed->toDouble(), *c.number);
    }
  }
  EXPECT_FALSE(shift_closing::parseMoneyEntry(QString()));

  const std::optional<sales::Number> some = sales::Number(qint64(1));
  const std::optional<sales::Number> none;
  EXPECT_TRUE(shift_closing::checkOpeningValidity(some));
  EXPECT_FALSE(shift_closing::checkOpeningValidity(none));
  struct Closing {
    std::optional<sales::Number> cash, card;
    bool integrated, valid;
  };
  // Counted cash is required with or without integrated terminals. The card total may be missing
  // only with integrated terminals, since they supply it.
  const Closing closings[] = {
      {some, some, false, true}, {some, none, false, false}, {some, none, true, true}, {none, some, true, false},
  };
  for (const auto& c : closings) {
    EXPECT_EQ(shift_closing::checkClosingValidity(c.cash, c.card, c.integrated), c.valid);
  }
}

TEST(InPasTotals, TheTotalsFrameToTheByte) {
  const QByteArray expected = QByteArray::fromHex(
      "022a0019020035391b080030303031323334355917004546543a53573a5a656c6d6f72613b3b3b53413a3b323ba825");
  // Compared as hex text so that a mismatch prints readable bytes.
  EXPECT_EQ(bank::inPasTotalsFrame(QStringLiteral("00012345")).toHex(), expected.toHex());
  // Without a terminal id the field is left out.
  const QByteArray bare = bank::inPasTotalsFrame(std::nullopt);
  // With the id this byte is 0x2a, or 42. Leaving the field out must lower it by 11, eight of
  // which are the id's characters, so the length has to be computed from the fields present.
  EXPECT_EQ(quint8(bare.at(1)), 31);
  EXPECT_EQ(bare.indexOf(char(0x1b)), -1);
}

// The field is cut at "~" into pieces and each piece at "^"; the third part is taken with its
// blanks kept. Blank pieces are skipped and a piece with fewer than three parts gives "No Value",
// so "a^b^THIRD^d~   ~x^y~" becomes "THIRDNo Value".
TEST(InPasTotals, ReceiptTextOfField90) {
  struct Case {
    const char* what;
    std::optional<QString> field90;
    QString text;
  };
  const Case cases[] = {
      {"four parts, blanks, two parts", QStringLiteral("a^b^THIRD^d~   ~x^y~"), QStringLiteral("THIRDNo Value")},
      {"pieces joined without separator", QStringLiteral("0^ИТОГ^ 1 ^~1^SUM^200.00"), QStringLiteral(" 1 200.00")},
      {"no field 90", std::nullopt, QString()},
      {"empty pieces only", QStringLiteral("~~"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Another field is present in each case, so a missing field 90 is tested on an answer that is
    // not empty.
    std::map<int, QString> fields{{25, QStringLiteral("59")}};
    if (c.field90) fields[90] = *c.field90;
    EXPECT_EQ(bank::inPasTotalsReceiptText(fields), c.text);
  }
}

}  // namespace
}  // namespace zelmora::testing
