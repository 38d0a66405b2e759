/*
 * Tests the JSON reader and writer for nesting depth, number kinds, malformed text and equality of
 * written output. Fixed tables cover the known edge forms; two seeded random tests then compare
 * parseJson with the nlohmann parser, and writesSameText with a comparison of the jsonText
 * results. The helpers build deeply nested text and compare values more strictly than the
 * library's own ==.
 */
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace zelmora;

namespace {

// Arrays and objects alternate, arrays at even levels, so both kinds count toward the depth. The
// closing loop runs backwards to pair each bracket: nested(3) is [{"k":[1]}].
std::string nested(std::size_t depth, const std::string& inner = "1") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"k\":" : "[";
  text += inner;
  for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
  return text;
}

// Same kinds (signed, unsigned and real apart), same values, same key order.
bool sameValue(const Json& a, const Json& b) {
  // The library's == treats 1, 1u and 1.0 as equal, so the kinds have to be compared first.
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameValue(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // Walks both objects in step, so a different key order counts as a difference. The size check
    // above keeps ib from running past its end.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !sameValue(ia.value(), ib.value())) return false;
    return true;
  }
  if (a.is_number_float()) {
    const double x = a.get<double>(), y = b.get<double>();
    // 0.0 == -0.0 holds for doubles, so the sign is compared as well.
    return x == y && std::signbit(x) == std::signbit(y);
  }
  return a == b;
}

}  // namespace

TEST(JsonDepth, DeepTextIsRefusedWithAReadError) {
  // The shapes that used to exhaust the stack: plain nesting, and an ordered
  // object that grows after a deep child (its members were copied whole).
  const std::string deep = nested(10000);
  const std::string growing = "{\"a\":" + deep + ",\"b\":1,\"c\":2,\"d\":3,\"e\":4}";
  for (const std::string* text : {&deep, &growing}) {
    try {
      // The throwing and the optional form must both refuse the text; ADD_FAILURE marks the case
      // where parseJson returns normally.
      parseJson(*text);
      ADD_FAILURE() << "deep text was read";
    } catch (const JsonReadError& e) {
      EXPECT_NE(std::string(e.what()).find("deeper than 512"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(tryParseJson(*text).has_value());
  }
  // 512 levels are read and written back; one more is refused.
  const Json limit = parseJson(nested(512));
  EXPECT_EQ(jsonText(limit), nested(512));
  EXPECT_THROW(parseJson(nested(513)), JsonReadError);
  // The extra array makes 513 levels, so the limit holds whichever kind of container is outermost.
  EXPECT_THROW(parseJson("[" + nested(512) + "]"), JsonReadError);
}

// The writer's limit is looser than the reader's 512: 1024 levels still get written, while the
// 10,024 reached after the second loop make both jsonText and jsonBytes throw. The exact limit
// between the two is not fixed here.
TEST(JsonDepth, WriterKeepsRoomToWrapWhatWasReadAndNoMore) {
  Json v = 1;
  for (int i = 0; i < 1024; ++i) {
    Json outer = Json::array();
    // Moving the value into its new parent keeps each step cheap; a copy would duplicate the whole
    // tree at every level.
    outer.push_back(std::move(v));
    v = std::move(outer);
  }
  // 1024 opening brackets, the digit 1 and 1024 closing brackets make 2049 bytes.
  EXPECT_EQ(jsonText(v).size(), 1024u * 2 + 1);
  for (int i = 0; i < 9000; ++i) {
    Json outer = Json::object();
    outer.get_ref<Json::object_t&>().emplace_back("k", std::move(v));
    v = std::move(outer);
  }
  EXPECT_THROW(jsonText(v), JsonWriteError);
  EXPECT_THROW(jsonBytes(v), JsonWriteError);
}

TEST(JsonReader, KindsOrderAndEdgeForms) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: the read fails
  };
  // Integers beyond the 64-bit ranges become reals: 18446744073709551615 stays exact, one more is
  // written as 18446744073709552000.0. A real too small becomes 0.0, but one too large is refused.
  // A leading byte order mark is skipped, and a repeated key keeps its first place with its last
  // value.
  const Case cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "18446744073709552000.0"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-9223372036854775809", "-9223372036854776000.0"},
      {"1.5e-400", "0.0"},
      {"1e400", nullptr},
      {"\xEF\xBB\xBF [1 , 2.0 ]\r\n", "[1,2.0]"},
      {R"({"b":1,"a":2,"b":3})", R"({"b":3,"a":2})"},
      {R"("\u00e9\ud83d\ude00\/")", "\"é😀/\""},
      {R"("\ud83d")", nullptr},
      {R"("\ude00")", nullptr},
      {"\"\xC0\xAF\"", nullptr},        // overlong
      {"\"\xED\xA0\x80\"", nullptr},    // surrogate in UTF-8
      {"\"\xF4\x90\x80\x80\"", nullptr},  // beyond U+10FFFF
      {"\"a\tb\"", nullptr},
      {"01", nullptr},
      {"1.", nullptr},
      {".5", nullptr},
      {"+1", nullptr},
      {"[1,]", nullptr},
      {"{\"a\" 1}", nullptr},
      {"nul", nullptr},
      {"", nullptr},
      {"1 2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.written) {
      EXPECT_EQ(jsonText(parseJson(std::string_view(c.text))), c.written);
    } else {
      EXPECT_THROW(parseJson(std::string_view(c.text)), JsonReadError);
    }
  }
  const Json kinds = parseJson(std::string_view(R"([1,-1,1.0])"));
  EXPECT_TRUE(kinds[0].is_number_unsigned());
  // is_number_integer is also true for unsigned values, so the second condition is what shows that
  // -1 was read as signed.
  EXPECT_TRUE(kinds[1].is_number_integer() && !kinds[1].is_number_unsigned());
  EXPECT_TRUE(kinds[2].is_number_float());
}

// Seeded mutations of JSON text: our reader must agree with the library's
// parser on what is valid and on the value read, and never fail otherwise
// than with JsonReadError.
TEST(JsonReader, FuzzedTextAgreesWithTheLibraryParser) {
  const std::vector<std::string> seeds = {
      R"({"checkHumanName":"1407091","takeaway":0,"price":315.5,"list":[1,-2,3.25e2,true,false,null],)"
      R"("nested":{"a":{"b":[{"c":"\u0416\n"}]}},"big":18446744073709551615,"neg":-9223372036854775808})",
      R"([{"_id":"doc-1","name":"Блюдо «с соусом»","modifiers":[{"options":[{"addPrice":25.5}]}]}])",
      R"({"offset":0,"totalSize":2,"version":"v1","data":"W10=","nextOffset":null,"encoding":"gzip"})",
  };
  const std::vector<std::string> tokens = {"{", "}", "[", "]", "\"", ",", ":", "-", "0", "9", ".", "e", "E+",
                                           "\\", "\\u", "\\ud83d", "null", "true", "1e999", "-0", "\xFF",
                                           "\xC3", "\xE2\x82", " ", "\"k\":", "[[[[", "}}}"};
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(20261215);
  int valid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = seeds[random() % seeds.size()];
    const int edits = 1 + int(random() % 4);
    // The check for empty text keeps the modulo below from dividing by zero after an erase.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      // The four edits overwrite a byte, insert a token, erase up to eight bytes, or insert a copy
      // of up to sixteen bytes of the text itself. Overwriting can also produce invalid UTF-8.
      switch (random() % 4) {
        case 0: text[at] = char(random() % 256); break;
        case 1: text.insert(at, tokens[random() % tokens.size()]); break;
        case 2: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, text.substr(random() % text.size(), 1 + random() % 16)); break;
      }
    }
    std::optional<Json> ours;
    try {
      ours = parseJson(text);
    } catch (const JsonReadError&) {
    }
    // With exceptions turned off the library returns a discarded value for invalid text. The few
    // edits cannot nest anywhere near 512 levels, so our depth limit never causes a disagreement.
    const Json theirs = Json::parse(text.begin(), text.end(), nullptr, false);
    ASSERT_EQ(ours.has_value(), !theirs.is_discarded()) << text;
    if (ours) {
      ++valid;
      ASSERT_TRUE(sameValue(*ours, theirs)) << text;
      // What was read must also survive being written and read again, with kinds and key order
      // intact.
      ASSERT_TRUE(sameValue(parseJson(jsonText(*ours)), *ours)) << text;
    }
  }
  // Guards the test itself: if the edits broke nearly every text, the value comparisons above
  // would hardly run.
  EXPECT_GT(valid, 500);
}

// writesSameText is the writer's equality: it must agree with comparing the
// texts, also where values differ only in kind (1, 1u, 1.0), sign of zero,
// non-finite reals (written as null) or key order.
TEST(JsonText, SameTextAgreesWithComparingTheWrittenTexts) {
  const std::vector<Json> leaves = {nullptr,
                                    true,
                                    false,
                                    Json(std::int64_t(1)),
                                    Json(std::uint64_t(1)),
                                    Json(std::int64_t(-1)),
                                    Json(std::uint64_t(18446744073709551615ULL)),
                                    1.0,
                                    0.0,
                                    -0.0,
                                    0.1 + 0.2,
                                    0.3,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    "1",
                                    "",
                                    "Ж\n",
                                    Json::array(),
                                    Json::object()};
  std::mt19937 random(20261215);
  // A lambda cannot name itself, so it receives itself as self; the recursion also needs the
  // declared return type.
  const auto value = [&](auto&& self, int depth) -> Json {
    // Past depth 2 only kind 0 is possible, so containers nest at most three deep and the
    // recursion ends.
    const unsigned kind = random() % (depth > 2 ? 1 : 4);
    if (kind == 0) return leaves[random() % leaves.size()];
    if (kind == 1) {
      Json list = Json::array();
      for (unsigned i = random() % 3; i > 0; --i) list.push_back(self(self, depth + 1));
      return list;
    }
    Json object = Json::object();
    // With only the keys a and b, two draws may hit the same one and overwrite it. Such a small
    // key set also makes objects with the same members in another order likely.
    for (unsigned i = random() % 3; i > 0; --i) object[std::string(1, char('a' + random() % 2))] = self(self, depth + 1);
    return object;
  };
  int same = 0;
  for (int round = 0; round < 20000; ++round) {
    const Json a = value(value, 0);
    // About a third of the pairs are plain copies, since independent values would seldom match. A
    // copied NaN is not == to itself, yet both are written as null and so count as the same text.
    const Json b = random() % 3 == 0 ? a : value(value, 0);
    const bool texts = jsonText(a) == jsonText(b);
    same += texts;
    ASSERT_EQ(writesSameText(a, b), texts) << jsonText(a) << " vs " << jsonText(b);
  }
  EXPECT_GT(same, 1000);
}
