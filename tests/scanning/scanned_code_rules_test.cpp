// The scanned-code rules as tables: the 37-character rebuild, reading by
// length, the GTIN, camera bytes and the clean-up of shown texts.
#include "services/scanning/scanned_code_rules.h"

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using namespace zelmora::scanning;

const QString rulesGs = QString(QChar(0x1D));

// The characters at 0-1 and 16-17 are replaced whatever they were, here xx and yy, by 01 and 21.
// The result is 2 + 14 + 2 + 13 characters, the separator at index 31, then the last six: 38 in
// all. Other lengths come back unchanged.
TEST(ScannedCodeRules, ThirtySevenCharactersAreRebuiltWithAIsAndASeparator) {
  struct Case {
    const char* name;
    QString code;
    QString expected;
  };
  //                    [0,2) [2,16)          [16,18) [18,31)        [31,37)
  const QString code37 = QStringLiteral("xx04601234567890yyABCDEFGHIJKLMabcdef");
  const Case cases[] = {
      {"37 characters", code37, QStringLiteral("0104601234567890") + QStringLiteral("21ABCDEFGHIJKLM") + rulesGs +
                                    QStringLiteral("abcdef")},
      {"36 characters pass", code37.left(36), code37.left(36)},
      {"38 characters pass", code37 + u"z", code37 + u"z"},
      {"empty passes", QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString rebuilt = rebuildMarkingCode37(c.code);
    EXPECT_EQ(rebuilt, c.expected);
    if (c.code.size() == 37) {
      EXPECT_EQ(rebuilt.size(), 38);
      EXPECT_EQ(rebuilt.at(31), QChar(0x1D));
    }
  }
}

TEST(ScannedCodeRules, CodesAreReadByTheirLength) {
  struct Case {
    const char* name;
    QString code;
    // An empty optional means that the code has no such key, which differs from a weight of 0.
    std::optional<QString> itemCode;
    std::optional<qint64> weight;
    std::optional<QString> barcode;
    std::optional<QString> gtin;
  };
  // 2200123005004 splits into the prefix 22, item 00123, weight 00500 and a last digit 4, giving
  // 500. When the five weight characters are not all ASCII digits, the weight stays empty but the
  // item code and barcode are still read.
  const Case cases[] = {
      {"weight EAN-13", u"2200123005004"_qs, u"00123"_qs, 500, u"2200123005004"_qs, {}},
      {"weight of zeros", u"2212345000001"_qs, u"12345"_qs, 0, u"2212345000001"_qs, {}},
      {"weight not digits", u"22123450A5001"_qs, u"12345"_qs, {}, u"22123450A5001"_qs, {}},
      // Arabic-Indic digits are digits to Unicode, not to a scale.
      {"weight in other digits", u"2212345\u0661\u0662\u0663\u0664\u06655"_qs, u"12345"_qs, {},
       u"2212345\u0661\u0662\u0663\u0664\u06655"_qs, {}},
      {"weight with a sign", u"2212345+12345"_qs, u"12345"_qs, {}, u"2212345+12345"_qs, {}},
      {"EAN-8", u"46012345"_qs, {}, {}, u"46012345"_qs, {}},
      {"UPC-A has no key", u"012345678905"_qs, {}, {}, {}, {}},
      {"bare GTIN-14", u"04601234567890"_qs, {}, {}, {}, u"04601234567890"_qs},
      {"GS1 with AI 01", u"0104601234567890215abcdef"_qs + rulesGs + u"93dGVz"_qs, {}, {}, {}, u"04601234567890"_qs},
      {"37 characters read from their leading 01", u"0104601234567890215ABCDEFGHIJKL93abcd"_qs, {}, {}, {},
       u"04601234567890"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScannedCodeKeys keys = readScannedCode(c.code);
    EXPECT_EQ(keys.itemCode, c.itemCode);
    EXPECT_EQ(keys.weight, c.weight);
    EXPECT_EQ(keys.barcode, c.barcode);
    EXPECT_EQ(keys.gtin, c.gtin);
    // A code counts as a marking code exactly when a GTIN was found, so a bare GTIN-14 does too.
    EXPECT_EQ(keys.isMarkingCode(), c.gtin.has_value());
  }
}

TEST(ScannedCodeRules, TheGtinComesFromTheAiOrFromFourteenLeadingDigits) {
  struct Case {
    const char* name;
    QString code;
    std::optional<QString> gtin;
  };
  // After one leading separator is dropped, 01 followed by 14 ASCII digits gives the GTIN;
  // otherwise the first 14 characters do, if all are digits. In 01046012345678X0215abc the X
  // breaks the first reading, so the second returns 01046012345678 with the 01 included. A second
  // leading separator defeats both.
  const Case cases[] = {
      {"empty", QString(), {}},
      {"one leading rulesGs dropped", rulesGs + u"0104601234567890215abc"_qs, u"04601234567890"_qs},
      {"two leading rulesGs keep one", rulesGs + rulesGs + u"0104601234567890215abc"_qs, {}},
      {"01 and 14 digits, 16 characters", u"0104601234567890"_qs, u"04601234567890"_qs},
      {"01 but a letter among the 14", u"01046012345678X0215abc"_qs, u"01046012345678"_qs},
      {"fourteen leading digits", u"46012345678901abc"_qs, u"46012345678901"_qs},
      {"thirteen digits", u"4601234567890"_qs, {}},
      {"full-width digits", u"\uFF10\uFF11\uFF10\uFF14\uFF16\uFF10\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19\uFF10"_qs,
       {}},
      {"letters", u"ABCDEFGHIJKLMNOP"_qs, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extractGtinFromGs1Code(c.code), c.gtin);
  }
}

TEST(ScannedCodeRules, CameraBytesLoseOnlyAGsBeforeAi01) {
  struct Case {
    const char* name;
    // Empty when there are no raw bytes, and the text is used instead.
    std::optional<QByteArray> raw;
    QString text;
    QString expected;
  };
  // Each raw byte becomes one character, so 0xE9 reads as U+00E9 with no UTF-8 decoding. Text
  // keeps only the low 8 bits of each character, turning U+0141 into 0x41, and loses the separator
  // before 01 just as bytes do.
  const Case cases[] = {
      {"rulesGs 0 1 loses the rulesGs", QByteArray("\x1d" "0104601234567890"), QString(), u"0104601234567890"_qs},
      {"0 1 passes", QByteArray("0104601234567890"), QString(), u"0104601234567890"_qs},
      {"rulesGs 9 passes", QByteArray("\x1d" "93abc"), QString(), rulesGs + u"93abc"_qs},
      {"rulesGs 0 alone passes", QByteArray("\x1d" "0"), QString(), rulesGs + u"0"_qs},
      {"inner rulesGs kept", QByteArray("0104601234567890215ab\x1d" "93xy"), QString(),
       u"0104601234567890215ab"_qs + rulesGs + u"93xy"_qs},
      {"raw bytes win over the text", QByteArray("\xe9"), u"something else"_qs, QString(QChar(0xE9))},
      {"text cut to 8 bits", std::nullopt, QString(QChar(0x1D)) + u"01" + QChar(0x0141), u"01"_qs + QChar(0x41)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cameraCodeText(c.raw, c.text), c.expected);
  }
  // Three bytes are the shortest input that loses its separator; the case above with a separator
  // and a lone 0 keeps it.
  EXPECT_EQ(normalizeGs1Bytes(QByteArray("\x1d" "01")), QByteArray("01"));
}

TEST(ScannedCodeRules, CleanStringDropsControlCharactersOnly) {
  // The separator, U+007F, tab and newline go, while the space and é stay. U+0080 stays as well,
  // so the upper control range is not treated as control characters here.
  EXPECT_EQ(cleanString(u"01046"_qs + rulesGs + u"93\u007F\t\n ok\u0080é"_qs), u"0104693 ok\u0080é"_qs);
}

}  // namespace
}  // namespace zelmora::testing
