/*
 * Checks the small value helpers together: the text of numbers, JSON writing and strict member
 * reading, date texts, technical names and rounding to cents. Most tests walk a table of inputs
 * and exact expected results. The date tests depend on the process running in the Moscow time
 * zone, as local times are compared with their UTC texts.
 */
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zelmora;

TEST(NumberText, FormsOfReals) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole reals keep a ".0", which sets them apart from integers. Plain digits are used up to 1e20
  // and down to 0.000001; 1e21 and 1e-7 already take an exponent. 9007199254740993 has no exact
  // double and is stored as the even neighbour ending in 992, so that is what gets written.
  const Case cases[] = {
      {2.0, "2.0"},         {0.1, "0.1"},           {-5.0, "-5.0"},        {1234.56, "1234.56"},
      {1e20, "100000000000000000000.0"},            {1e21, "1e+21"},       {1.5e21, "1.5e+21"},
      {0.000001, "0.000001"}, {1e-7, "1e-7"},       {1.25e-7, "1.25e-7"},  {0.0, "0.0"},
      {-0.0, "-0.0"},       {0.30000000000000004, "0.30000000000000004"}, {123456789.125, "123456789.125"},
      // Around the whole-number path: below 1e15 digits are written directly.
      {999999999999999.0, "999999999999999.0"},    {1e15, "1000000000000000.0"}, {-350.0, "-350.0"},
      {9007199254740993.0, "9007199254740992.0"},  {-0.5, "-0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
  // The integer overload adds no ".0".
  EXPECT_EQ(numberText(qint64(42)), "42");
}

TEST(JsonText, KeepsOrderKindsAndEscapes) {
  Json j = Json::object();
  j["b"] = 1;
  j["a"] = 1.0;
  j["s"] = "Привет \"x\"\n\x01";
  j["n"] = nullptr;
  j["l"] = Json::array({true, 2.5, 1e-7});
  EXPECT_EQ(jsonText(j), "{\"b\":1,\"a\":1.0,\"s\":\"Привет \\\"x\\\"\\n\\u0001\",\"n\":null,\"l\":[true,2.5,1e-7]}");
  const Json back = parseJson(jsonText(j));
  // The kinds survive only because 1.0 was written with its ".0"; as plain 1 it would come back as
  // an integer.
  EXPECT_TRUE(back["b"].is_number_integer());
  EXPECT_TRUE(back["a"].is_number_float());
  EXPECT_EQ(jsonText(back), jsonText(j));
  // Escapes at both ends of a text, and texts with nothing to escape.
  EXPECT_EQ(jsonText(Json("\"\x1f" "mid" "\\")), "\"\\\"\\u001fmid\\\\\"");
  EXPECT_EQ(jsonText(Json::array({"", "plain"})), "[\"\",\"plain\"]");
  // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
  EXPECT_EQ(jsonText(Json(std::int64_t(-9223372036854775807LL - 1))), "-9223372036854775808");
  EXPECT_THROW(parseJson(std::string_view("{\"a\":")), JsonReadError);
  EXPECT_FALSE(tryParseJson("[1,").has_value());
}

// The readers do not convert between kinds: reqInt refuses 2.0 although it is whole, and reqReal
// refuses 3. Only reqNum is shown taking an integer as a real. The opt forms give nothing for a
// null or missing member, but still throw on a wrong kind.
TEST(JsonReaders, StrictKinds) {
  const Json o = parseJson(std::string_view(R"({"s":"x","i":3,"r":2.5,"w":2.0,"b":true,"n":null,"o":{},"a":[]})"));
  EXPECT_EQ(json::reqString(o, "s"), "x");
  EXPECT_EQ(json::reqInt(o, "i"), 3);
  EXPECT_EQ(json::reqReal(o, "r"), 2.5);
  EXPECT_EQ(json::reqNum(o, "i"), 3.0);
  EXPECT_TRUE(json::reqBool(o, "b"));
  EXPECT_FALSE(json::optString(o, "n").has_value());
  EXPECT_FALSE(json::optInt(o, "missing").has_value());
  EXPECT_NE(json::optObject(o, "o"), nullptr);
  EXPECT_NE(json::optArray(o, "a"), nullptr);

  struct Bad {
    const char* what;
    // Each read is stored as a function so that it runs inside EXPECT_THROW, not while the table
    // is built.
    std::function<void()> read;
  };
  const Bad bad[] = {
      {"string from int", [&] { json::reqString(o, "i"); }},
      {"int from real", [&] { json::reqInt(o, "w"); }},
      {"real from int", [&] { json::reqReal(o, "i"); }},
      {"bool from string", [&] { json::optBool(o, "s"); }},
      {"required null", [&] { json::reqString(o, "n"); }},
      {"required missing", [&] { json::reqNum(o, "missing"); }},
      {"object from list", [&] { json::reqObject(o, "a"); }},
      {"list from object", [&] { json::optArray(o, "o"); }},
      {"member of non-object", [&] { json::reqString(o["a"], "x"); }},
  };
  for (const auto& b : bad) EXPECT_THROW(b.read(), JsonReadError) << b.what;
}

TEST(DateTimeText, CheckAndIsoForms) {
  const DateTime local = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
  EXPECT_EQ(local.toText(), "2024-03-05 14:07:09.120");
  EXPECT_EQ(local.toIso8601(), "2024-03-05T14:07:09.120");
  // The fraction grows from three digits to six when there are microseconds below the millisecond,
  // and a UTC value ends in Z.
  const DateTime utc = DateTime::utc(2024, 3, 5, 11, 7, 9, 120, 456);
  EXPECT_EQ(utc.toText(), "2024-03-05 11:07:09.120456Z");
  EXPECT_EQ(utc.toIso8601(), "2024-03-05T11:07:09.120456Z");
  // Tests run in Moscow time (UTC+3).
  EXPECT_EQ(local.toUtc().toText(), "2024-03-05 11:07:09.120Z");
  EXPECT_EQ(DateTime::local(2024, 13, 1).toText(), "2025-01-01 00:00:00.000");
}

TEST(DateTimeText, Parses) {
  struct Case {
    const char* text;
    const char* utcText;  // nullptr: must fail
    bool isUtc;
  };
  // Fraction digits after the sixth are cut off, not rounded: .1204567891 gives .120456. A text
  // with an offset becomes a UTC value, one without a zone is local, and a date alone means local
  // midnight, here 21:00 UTC of the day before.
  const Case cases[] = {
      {"2024-03-05 14:07:09.120", "2024-03-05 11:07:09.120Z", false},
      {"2024-03-05T14:07:09.120", "2024-03-05 11:07:09.120Z", false},
      {"2024-03-05T11:07:09.120456Z", "2024-03-05 11:07:09.120456Z", true},
      {"2024-03-05 11:07:09.1204567891Z", "2024-03-05 11:07:09.120456Z", true},
      {"2024-03-05T14:07:09+03:00", "2024-03-05 11:07:09.000Z", true},
      {"2024-03-05T08:07:09-0300", "2024-03-05 11:07:09.000Z", true},
      {"2024-03-05", "2024-03-04 21:00:00.000Z", false},
      {"20240305T140709", "2024-03-05 11:07:09.000Z", false},
      {"2024-03-05 14:07", "2024-03-05 11:07:00.000Z", false},
      {"2024-3-5", nullptr, false},
      {"yesterday", nullptr, false},
      {"", nullptr, false},
  };
  for (const auto& c : cases) {
    const auto parsed = DateTime::tryParse(QString::fromUtf8(c.text));
    if (!c.utcText) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
      // Nothing more can be checked for a refused text; going on would dereference an empty
      // optional.
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->isUtc(), c.isUtc) << c.text;
    EXPECT_EQ(parsed->toUtc().toText(), QString::fromUtf8(c.utcText)) << c.text;
  }
  // Round trips of both forms keep the instant and the kind.
  for (const DateTime& d : {DateTime::local(2023, 12, 31, 23, 59, 59, 999, 1), DateTime::utc(1999, 1, 2, 3, 4, 5, 6)}) {
    EXPECT_EQ(*DateTime::tryParse(d.toText()), d);
    EXPECT_EQ(DateTime::tryParse(d.toIso8601())->isUtc(), d.isUtc());
  }
}

TEST(TechnicalNames, Shape) {
  // The name is a version 4 UUID in lower case, with 4 opening the third group and 8, 9, a or b
  // the fourth, then an underscore and 13 digits.
  const QRegularExpression re(QStringLiteral(
      "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_[0-9]{13}$"));
  EXPECT_TRUE(re.match(newTechnicalName()).hasMatch()) << newTechnicalName().toStdString();
  EXPECT_TRUE(newCheckTechnicalName("demo").startsWith("demo_"));
  // mid(5) drops "demo_"; the pattern is anchored at both ends, so the rest must be a complete
  // technical name.
  EXPECT_TRUE(re.match(newCheckTechnicalName("demo").mid(5)).hasMatch());
}

TEST(Money, RoundsHalfAwayFromZero) {
  struct Case {
    double units;
    qint64 cents;
  };
  // The stored double decides, not the decimal as typed: 12.345 lies slightly above the half and
  // gives 1235, while 1.005 lies below it and gives 100.
  const Case cases[] = {{0.005, 1}, {-0.005, -1}, {1.005, 100 /* 1.005 is below the half in binary */}, {12.345, 1235},
                        {33.33, 3333}, {-2.5, -250}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(money::toCents(c.units), c.cents) << c.units;
  EXPECT_EQ(money::roundHalfAwayFromZero(2.5), 3);
  EXPECT_EQ(money::roundHalfAwayFromZero(-2.5), -3);
  // A value that does not fit qint64 gives an empty optional; casting it directly would be
  // undefined.
  EXPECT_FALSE(money::roundHalfAwayFromZero(1e300).has_value());
}
