/*
 * Pins down the binary form of messages and method calls. Values are encoded and decoded again,
 * compared with exact bytes, and broken input is offered to the decoder, which must refuse it with
 * an empty result. The method codec is tested on top of that, with calls and replies wrapped
 * around the same values. Both ends of a channel must agree on these bytes, so a changed
 * expectation here means a changed protocol.
 */
#include "engine/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmora::engine {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a space may separate groups in
// the text.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

TEST(StandardMessageCodec, RoundTripsEveryKindOfValue) {
  struct Case {
    const char* name;
    EncodableValue value;
  };
  const std::string longText(70000, 'x');  // needs the 4-byte size form
  const std::string mediumText(300, 'y');  // needs the 2-byte size form
  // The last case tests alignment at two offsets. The list header and "abc" fill bytes 0 to 6, the
  // tag sits at 7, and 1.5 starts at 8 with no padding. The second double's tag is at 19, so four
  // padding bytes come before its value at 24.
  const Case cases[] = {
      {"null", EncodableValue()},
      {"true", EncodableValue(true)},
      {"false", EncodableValue(false)},
      {"int32 min", EncodableValue(std::numeric_limits<std::int32_t>::min())},
      {"int32 max", EncodableValue(std::numeric_limits<std::int32_t>::max())},
      {"int64 small stays int64", EncodableValue(std::int64_t{7})},
      {"int64 max", EncodableValue(std::numeric_limits<std::int64_t>::max())},
      {"int64 min", EncodableValue(std::numeric_limits<std::int64_t>::min())},
      {"double", EncodableValue(0.1)},
      {"negative zero", EncodableValue(-0.0)},
      {"infinity", EncodableValue(std::numeric_limits<double>::infinity())},
      {"empty string", EncodableValue(std::string())},
      {"utf8 string", EncodableValue(QStringLiteral("Счёт №5 — ☕ 𝄞"))},
      {"medium string", EncodableValue(mediumText)},
      {"long string", EncodableValue(longText)},
      {"bytes", EncodableValue(ByteList{0, 1, 255, 29, 10})},
      {"empty bytes", EncodableValue(ByteList{})},
      {"list", EncodableValue(EncodableList{1, std::int64_t{2}, "three", 4.5, nullptr, true})},
      {"map keeps order",
       EncodableValue(EncodableMap{{"b", 1}, {"a", EncodableList{}}, {3, EncodableMap{{"x", 0.25}}}})},
      {"double inside list after odd bytes", EncodableValue(EncodableList{"abc", 1.5, ByteList{9}, -2.75})},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = StandardMessageCodec::encode(c.value);
    const std::optional<EncodableValue> back = StandardMessageCodec::decode(bytes);
    ASSERT_TRUE(back.has_value()) << c.name;
    EXPECT_EQ(*back, c.value) << c.name;
    // Comparing the variant index as well keeps the kind of number fixed: an int64 of 7 must not
    // come back as an int32 of 7.
    EXPECT_EQ(back->variant().index(), c.value.variant().index()) << c.name;
  }
  // NaN is not equal to itself, so it cannot go through the equality check of the table.
  const auto nan = StandardMessageCodec::decode(StandardMessageCodec::encode(std::nan("")));
  ASSERT_TRUE(nan && nan->isDouble());
  EXPECT_TRUE(std::isnan(nan->doubleValue()));
}

TEST(StandardMessageCodec, WritesTheWireForm) {
  struct Case {
    const char* name;
    EncodableValue value;
    const char* bytes;
  };
  // Numbers are little-endian, and sizes count bytes: "hé" has two characters but size 3. The
  // double has its tag, seven padding bytes up to offset 8, then eight bytes of value.
  const Case cases[] = {
      {"null", EncodableValue(), "00"},
      {"true", true, "01"},
      {"false", false, "02"},
      {"int32", 1, "0301000000"},
      {"int64", std::int64_t{-1}, "04ffffffffffffffff"},
      // A double is aligned to 8 bytes within the message.
      {"double", 1.0, "0600000000000000000000000000f03f"},
      {"string", "hé", "070368c3a9"},
      {"bytes", ByteList{1, 2}, "08020102"},
      {"list", EncodableList{true, nullptr}, "0c020100"},
      {"map", EncodableMap{{"k", false}}, "0d0107016b02"},
  };
  for (const Case& c : cases) EXPECT_EQ(StandardMessageCodec::encode(c.value).toHex(), QByteArray(c.bytes)) << c.name;
  // Sizes from 254 take a 2-byte form.
  EXPECT_EQ(StandardMessageCodec::encode(std::string(254, 'a')).left(4).toHex(), QByteArray("07fefe00"));
}

TEST(StandardMessageCodec, RefusesBytesThatAreNotOneWholeValue) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  QByteArray deep;
  // Each pair 0c01 opens a list of one item, which gives 100000 lists inside each other. The
  // decoder must give up at some depth, as plain recursion could use up the stack.
  for (int i = 0; i < 100000; ++i) deep += hex("0c01");
  deep += hex("00");
  // A size read from the message is a claim to be checked against the bytes left. The string
  // claims 5 bytes and has 3; the list claims 2147483647 items and has none, so it must be refused
  // without reserving room for them.
  const Case cases[] = {
      {"empty", QByteArray()},
      {"unknown tag", hex("63")},
      {"truncated int32", hex("030100")},
      {"string longer than the message", hex("0705616263")},
      {"list size beyond the message", hex("0cff ffffff7f")},
      {"trailing bytes", hex("0000")},
      {"hostile nesting", deep},
  };
  for (const Case& c : cases) EXPECT_FALSE(StandardMessageCodec::decode(c.bytes).has_value()) << c.name;
}

TEST(StandardMethodCodec, CarriesCallsAndTheThreeKindsOfReply) {
  const MethodCall call{QStringLiteral("setFullscreen"), EncodableValue(true)};
  const auto decoded = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->method, QStringLiteral("setFullscreen"));
  EXPECT_EQ(decoded->arguments, EncodableValue(true));
  // An encoded number is a valid value but no call, because a call needs a method name.
  EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode(1)).has_value());

  // The text "FAIL" as a result must stay a success: the kind of reply is not guessed from its
  // value.
  const MethodResponse success = StandardMethodCodec::decodeResponse(StandardMethodCodec::encodeSuccess("FAIL"));
  EXPECT_TRUE(success.isSuccess());
  EXPECT_EQ(success.value, EncodableValue("FAIL"));

  const MethodResponse error = StandardMethodCodec::decodeResponse(
      StandardMethodCodec::encodeError("invalid_arguments", std::string("Expected a fullscreen flag"), {}));
  ASSERT_TRUE(error.isError());
  EXPECT_EQ(error.errorCode, "invalid_arguments");
  EXPECT_EQ(error.errorMessage, std::optional<std::string>("Expected a fullscreen flag"));
  EXPECT_TRUE(error.errorDetails.isNull());

  // An absent message stays absent and does not turn into an empty text, while the details still
  // come through.
  const MethodResponse noMessage = StandardMethodCodec::decodeResponse(
      StandardMethodCodec::encodeError("code", std::nullopt, EncodableMap{{"why", 1}}));
  EXPECT_FALSE(noMessage.errorMessage.has_value());
  EXPECT_EQ(noMessage.errorDetails, EncodableValue(EncodableMap{{"why", 1}}));

  // Zero bytes stand for "not implemented" in both directions, so an empty reply is not an error.
  EXPECT_TRUE(StandardMethodCodec::decodeResponse(QByteArray()).isNotImplemented());
  EXPECT_TRUE(StandardMethodCodec::encodeResponse(MethodResponse::notImplemented()).isEmpty());
  // Decoding a reply yields a response even for bytes that make no sense, so the caller gets an
  // error it can handle like a failure of the method.
  const MethodResponse garbage = StandardMethodCodec::decodeResponse(hex("0703"));
  EXPECT_TRUE(garbage.isError());
  EXPECT_EQ(garbage.errorCode, "malformed_reply");
}

}  // namespace
}  // namespace zelmora::engine
