/*
 * Checks the discount report from its JSON rows down to the printer's bytes. wrapReportText is
 * tried alone first. formatDiscountReport then turns rows into lines of at most 48 characters,
 * each with a centred flag, and buildDiscountReportBytes adds the printer commands and the
 * encoding to such rows. Rows that break the format, an encoding the profile lacks and a character
 * the code page lacks end in a PrintingError, so no partial report comes out.
 */
#include "services/printing/capability_profile.h"
#include "services/printing/discount_report.h"
#include "services/printing/printing_error.h"
#include "utils/json.h"

#include <gtest/gtest.h>

namespace zelmora::printing {
namespace {

// Decodes UTF-8 before repeating, so a Cyrillic letter counts as one character in the widths
// below, not as two bytes.
QString repeated(const char* word, int times) { return QString::fromUtf8(word).repeated(times); }

// Runs of spaces, tabs and newlines count as one space and the ends are trimmed before the width
// is applied. Empty text still gives one empty line, so a blank row keeps its place on paper.
TEST(DiscountReport, WrapCutsAtTheLastSpaceThatFitsElseHard) {
  struct Case {
    QString text;
    int width;
    QStringList expected;
  };
  // The last case shows both cuts: "a" stands alone because the only space that fits follows it,
  // then the 50 letters have no space and are cut hard into 48 and 2.
  const Case cases[] = {
      {QString(), 48, {QString()}},
      {QStringLiteral("  a \t b\n\nc  "), 48, {QStringLiteral("a b c")}},
      {QStringLiteral("aaaa bbbb"), 4, {QStringLiteral("aaaa"), QStringLiteral("bbbb")}},  // space right after the width
      {QStringLiteral("aa bb cc"), 5, {QStringLiteral("aa bb"), QStringLiteral("cc")}},
      {repeated("x", 50), 48, {repeated("x", 48), QStringLiteral("xx")}},
      {QStringLiteral("a ") + repeated("y", 50), 48, {QStringLiteral("a"), repeated("y", 48), QStringLiteral("yy")}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapReportText(c.text, c.width), c.expected) << c.text.toStdString();
}

// A table row is 48 wide: 30 for the name and its gap, 5 for the right-aligned count, a space, and
// 12 for the right-aligned value. A long name wraps inside its own column, so the numbers stay on
// the first line.
TEST(DiscountReport, RowsInFortyEightColumns) {
  struct Case {
    const char* name;
    QString rows;
    std::vector<PrintedLine> expected;
  };
  // Thirty characters leave room for a space and 17 more: 30 + 1 + 17 = 48. An 18-character value
  // would make 49, so it moves to its own line behind 30 spaces.
  const QString label30 = repeated("л", 30);
  // A count over 5 or a value over 12 characters would break the columns, so the name gets its own
  // line and the numbers become a pair. "Чеков: 123456" is 13 characters and "10.00" is 5, which
  // leaves 30 spaces between them.
  const Case cases[] = {
      {"separator needs no text", QStringLiteral(R"([{"type":"separator"}])"), {{QString(48, u'-'), false}}},
      {"empty text is one empty line", QStringLiteral(R"([{"type":"text","text":""}])"), {{QString(), false}}},
      {"centred text", QStringLiteral(R"([{"type":"text","text":"Отчёт  по\tскидкам","alignment":"center"}])"),
       {{QStringLiteral("Отчёт по скидкам"), true}}},
      {"other alignment is left", QStringLiteral(R"([{"type":"text","text":"x","alignment":"right"}])"),
       {{QStringLiteral("x"), false}}},
      {"pair of 30 + 1 + 17 fits",
       QStringLiteral(R"([{"type":"pair","text":")") + label30 + QStringLiteral(R"(","value":")") + repeated("9", 17) +
           QStringLiteral(R"("}])"),
       {{label30 + QString(1, u' ') + repeated("9", 17), false}}},
      {"pair with an 18-character value goes right-aligned below",
       QStringLiteral(R"([{"type":"pair","text":")") + label30 + QStringLiteral(R"(","value":")") + repeated("9", 18) +
           QStringLiteral(R"("}])"),
       {{label30, false}, {QString(30, u' ') + repeated("9", 18), false}}},
      {"table row in columns", QStringLiteral(R"([{"type":"table","text":"Скидка на второй капучино по будним дням","count":"12","value":"1500.00"}])"),
       {{QStringLiteral("Скидка на второй капучино по") + QString(1, u' ') + QStringLiteral(" ") +
             QStringLiteral("   12") + u' ' + QStringLiteral("     1500.00"),
         false},
        {QStringLiteral("будним дням"), false}}},
      {"table row with a 6-character count becomes a pair",
       QStringLiteral(R"([{"type":"table","text":"Скидка","count":"123456","value":"10.00"}])"),
       {{QStringLiteral("Скидка"), false},
        {QStringLiteral("Чеков: 123456") + QString(48 - 13 - 5, u' ') + QStringLiteral("10.00"), false}}},
      {"table row with a 13-character value becomes a pair",
       QStringLiteral(R"([{"type":"table","text":"Скидка","count":"1","value":"1234567890.00"}])"),
       {{QStringLiteral("Скидка"), false},
        {QStringLiteral("Чеков: 1") + QString(48 - 8 - 13, u' ') + QStringLiteral("1234567890.00"), false}}},
  };
  for (const Case& c : cases) {
    const std::vector<PrintedLine> got = formatDiscountReport(c.rows);
    // Stops the test on a different number of lines, since the loop below indexes `expected` by
    // the size of `got`.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.expected[i].text) << c.name << " line " << i;
      EXPECT_EQ(got[i].centered, c.expected[i].centered) << c.name << " line " << i;
      EXPECT_LE(got[i].text.size(), 48) << c.name;
    }
  }
  // The table row's first line is exactly 48 characters.
  EXPECT_EQ(formatDiscountReport(QStringLiteral(R"([{"type":"table","text":"a","count":"1","value":"2"}])"))[0].text.size(),
            48);
}

// One bad row fails the whole report, even after a good one. An empty array is refused too, and
// numbers are not turned into text: count and value must come as strings.
TEST(DiscountReport, MalformedRowsFail) {
  const char* cases[] = {
      "",
      "{}",
      "[]",
      "[1]",
      R"([{"text":"x"}])",
      R"([{"type":"heading","text":"x"}])",
      R"([{"type":"text","text":5}])",
      R"([{"type":"pair","text":"x","value":10}])",
      R"([{"type":"table","text":"x","value":"1","count":3}])",
      R"([{"type":"separator"},{"type":"text","text":["x"]}])",
      // A key the row's type requires, missing or null.
      R"([{"type":"text"}])",
      R"([{"type":"pair","text":"a"}])",
      R"([{"type":"pair","value":"1"}])",
      R"([{"type":"pair","text":"a","value":null}])",
      R"([{"type":"table","text":"a","count":"1"}])",
      R"([{"type":"table","text":"a","value":"1"}])",
      R"([{"type":"table","count":"1","value":"1"}])",
      R"([{"type":"text","text":"a"},{"type":"table","text":"a","count":null,"value":"1"}])",
  };
  // A row with a member nested past the readers' bound.
  const std::string deep = std::string(maxJsonDepth + 8, '[') + std::string(maxJsonDepth + 8, ']');
  // The row is otherwise a valid text row, so the nesting in its extra member is what gets it
  // refused.
  const std::string tooDeep = R"([{"type":"text","text":"a","x":)" + deep + "}]";
  std::vector<const char*> all(std::begin(cases), std::end(cases));
  // The list holds a bare pointer into `tooDeep`, which therefore has to stay alive and unchanged
  // until the loop ends.
  all.push_back(tooDeep.c_str());
  for (const char* rows : all) {
    // Caught by hand because the message is compared as well as the type. ADD_FAILURE is reached
    // when nothing was thrown.
    try {
      formatDiscountReport(QString::fromUtf8(rows));
      ADD_FAILURE() << rows;
    } catch (const PrintingError& e) {
      EXPECT_STREQ(e.what(), "Некорректные данные отчета по скидкам.") << rows;
    }
  }
}

TEST(DiscountReport, BytesInTheCodePageOrUtf8) {
  const CapabilityProfile profile = CapabilityProfile::load();
  const QString rows = QStringLiteral(R"([{"type":"text","text":"Итог","alignment":"center"},{"type":"text","text":""}])");
  // Bold off, normal size, font A. This is sent again for every line, after its alignment.
  const QByteArray style = QByteArray::fromHex("1b4500" "1d2100" "1b4d00");
  // The code table is selected for each line, even the empty one: 0x11 is 17, the profile's number
  // for CP866. Five line feeds before the cut move the last line on.
  const QByteArray cp866 = QByteArray::fromHex("1b40") + QByteArray::fromHex("1b6101") + style +
                           QByteArray::fromHex("1b7411") + QByteArray("\x88\xe2\xae\xa3") + '\n' +
                           QByteArray::fromHex("1b6100") + style + QByteArray::fromHex("1b7411") + '\n' +
                           QByteArray(5, '\n') + QByteArray::fromHex("1d5600");
  EXPECT_EQ(buildDiscountReportBytes(rows, QStringLiteral("CP866"), profile).toHex(), cp866.toHex());
  // In UTF-8 the same job has no code table command, and the text goes out as its UTF-8 bytes.
  const QByteArray utf8 = QByteArray::fromHex("1b40") + QByteArray::fromHex("1b6101") + style +
                          QStringLiteral("Итог").toUtf8() + '\n' + QByteArray::fromHex("1b6100") + style + '\n' +
                          QByteArray(5, '\n') + QByteArray::fromHex("1d5600");
  EXPECT_EQ(buildDiscountReportBytes(rows, QStringLiteral("UTF8"), profile).toHex(), utf8.toHex());
  // Neither a table the profile lacks nor a character CP866 lacks, here the euro sign, is replaced
  // by something similar: both throw.
  EXPECT_THROW(buildDiscountReportBytes(rows, QStringLiteral("KOI8"), profile), PrintingError);
  EXPECT_THROW(buildDiscountReportBytes(QStringLiteral(R"([{"type":"text","text":"€"}])"), QStringLiteral("CP866"), profile),
               PrintingError);
}

}  // namespace
}  // namespace zelmora::printing
