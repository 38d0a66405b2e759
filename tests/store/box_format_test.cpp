/*
 * Pins the byte layout of frames and values by comparing the writer's output with hand-written hex
 * and reading it back. A frame is a four-byte little-endian length counting the whole frame, a key
 * kind, the key, a value unless it is a deletion, and a checksum. Values start with a one-byte tag
 * and may nest. Readers move the caller's cursor past what they consume, so several tests compare
 * it with the end.
 */
#include "services/store/box_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmora::store {
namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// The cursor must land exactly on the end: a reader that takes too few or too many bytes would put
// whatever follows the value out of step.
Value roundTrip(const Value& v) {
  QByteArray out;
  format::appendValue(out, v);
  const char* p = out.constData();
  Value back = format::readValue(p, out.constData() + out.size());
  EXPECT_EQ(p, out.constData() + out.size());
  return back;
}

TEST(BoxFormat, PutOfTextKeyWithTrueIsThirteenBytes) {
  const Value t(true);
  const QByteArray frame = format::frame(Key("a"), &t);
  // 4 for the length, 1 key kind, 1 key length, 1 for "a", 2 for tag 3 and its true byte, 4
  // checksum: 13, which is also the length field 0d.
  ASSERT_EQ(frame.size(), 13);
  EXPECT_EQ(frame.left(9), hex("0d00000001016103 01"));
  // The checksum covers the length field too and leaves out only itself, hence the first nine
  // bytes.
  const quint32 crc = format::crc32(frame.constData(), 9);
  EXPECT_EQ(frame.mid(9), QByteArray(reinterpret_cast<const char*>(&crc), 4));  // little-endian host
  // The standard CRC-32 check value for these nine digits, which tests the checksum apart from the
  // frame code.
  EXPECT_EQ(format::crc32("123456789", 9), 0xCBF43926u);
}

TEST(BoxFormat, DeletionAndIntegerKeyFrames) {
  const QByteArray del = format::frame(Key("a"), nullptr);
  // A deletion has no value bytes at all: 4 + 1 + 1 + 1 + 4 = 11, or 0b.
  EXPECT_EQ(del.left(7), hex("0b000000010161"));
  const Value n;
  const QByteArray intKey = format::frame(Key(quint32(0x01020304)), &n);
  // Key kind 0 is a fixed four-byte little-endian integer with no length byte. The last 00 is the
  // tag of a null value, and that one byte separates storing null from deleting the key.
  EXPECT_EQ(intKey.left(10), hex("0e000000000403020100"));
  int frames = 0;
  QByteArray both = del + intKey;
  const auto scan = format::scanFrames(both.constData(), both.size(), [&](const format::FrameView& f) {
    if (frames++ == 0) {
      EXPECT_TRUE(f.deleted);
      EXPECT_EQ(f.key, Key("a"));
    } else {
      EXPECT_FALSE(f.deleted);
      EXPECT_TRUE(f.key.isInt());
      EXPECT_EQ(f.key.toInt(), 0x01020304u);
    }
  });
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(scan.reason, format::StopReason::End);
}

TEST(BoxFormat, ValueBytes) {
  struct Case {
    const char* name;
    Value value;
    const char* bytes;
  };
  // Typed lists carry a count and then bare elements; the generic list, tag 0a, puts a tag before
  // each element. A null has no bare form, so an int list holding one goes out as 0a. Text lengths
  // count UTF-8 bytes, not UTF-16 units: "Ж😀" is three units but six bytes.
  const Case cases[] = {
      {"null", Value(), "00"},
      {"int", Value(qint64(1)), "01000000000000f03f"},
      {"double", Value(1.5), "02000000000000f83f"},
      {"false", Value(false), "0300"},
      {"text", Value(QStringLiteral("Ж")), "0402000000d096"},
      {"ascii, then not", Value(QStringLiteral("aЖ")), "040300000061d096"},
      {"three bytes", Value(QStringLiteral("a€b")), "04050000006" "1e282ac62"},
      {"a pair of surrogates", Value(QStringLiteral("Ж😀")), "0406000000d096f09f9880"},
      {"text list, ascii and not", Value::list({Value("ab"), Value(QStringLiteral("Ж"))}, Value::ListKind::Text),
       "090200000002000000616202000000d096"},
      {"bytes", Value::bytes(QByteArray("\x01\x02", 2)), "05020000000102"},
      {"int list", Value::list({Value(2)}, Value::ListKind::Int), "06010000000000000000000040"},
      {"double list", Value::list({Value(0.5)}, Value::ListKind::Double), "0701000000000000000000e03f"},
      {"bool list", Value::list({Value(true), Value(false)}, Value::ListKind::Bool), "08020000000100"},
      {"text list", Value::list({Value("ab")}, Value::ListKind::Text), "0901000000020000006162"},
      {"typed list with a null", Value::list({Value(1), Value()}, Value::ListKind::Int),
       "0a0200000001000000000000f03f00"},
      {"any list", Value::list({Value(true)}), "0a010000000301"},
      {"map", Value::map({{Value("k"), Value(false)}}), "0b0100000004010000006b0300"},
      {"utc date-time", Value(DateTime::fromMillisecondsSinceEpoch(1000, true)), "120000000000408f4001"},
      {"big integer", Value::bigInt("123"), "1103313233"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray out;
    format::appendValue(out, c.value);
    EXPECT_EQ(out.toHex(), hex(c.bytes).toHex());
    EXPECT_EQ(roundTrip(c.value), c.value);
  }
}

TEST(BoxFormat, ALoneSurrogateIsWrittenAsQtWritesItAndFramesGrowPastTheirBuffer) {
  const QString lone = QStringLiteral("a") + QChar(char16_t(0xd800)) + QStringLiteral("Ж");
  QByteArray out;
  format::appendValue(out, Value(lone));
  const QByteArray utf8 = lone.toUtf8();
  // Tag 4, then a four-byte length. The text is far shorter than 256 bytes, so its size fits the
  // low byte and the other three are zero.
  QByteArray expected(1, char(4));
  expected.append(char(utf8.size())).append(3, char(0)).append(utf8);
  EXPECT_EQ(out.toHex(), expected.toHex());
  // Frames appended one after another into one buffer, each longer than the room the last left.
  QByteArray frames;
  std::vector<QByteArray> one;
  for (int i = 0; i < 40; ++i) {
    Value::List items;
    // The first value is an empty list and the last holds 780 texts (39 * 20), so the shared
    // buffer has to grow with earlier frames already in it, and those must survive unchanged.
    for (int j = 0; j < i * 20; ++j) items.push_back(Value(QStringLiteral("Позиция %1").arg(j)));
    const Value value(std::move(items));
    one.push_back(format::frame(Key(QStringLiteral("k%1").arg(i)), &value));
    format::appendFrame(frames, Key(QStringLiteral("k%1").arg(i)), &value);
  }
  QByteArray joined;
  for (const QByteArray& f : one) joined.append(f);
  EXPECT_EQ(frames, joined);
}

TEST(BoxFormat, ReadsOlderDateTimeAndKeepsKindsApart) {
  const char* p;
  const QByteArray old = hex("100000000000408f40");
  p = old.constData();
  // Tag 10 is followed by the milliseconds as a double and nothing else; with no UTC byte the date
  // does not read as UTC.
  const Value dt = format::readValue(p, old.constData() + old.size());
  ASSERT_TRUE(dt.isDateTime());
  EXPECT_FALSE(dt.toDateTime().isUtc());
  EXPECT_EQ(dt.toDateTime().millisecondsSinceEpoch(), 1000);

  EXPECT_TRUE(roundTrip(Value(qint64(3))).isInt());
  EXPECT_TRUE(roundTrip(Value(3.0)).isDouble());
  // Integers travel as doubles: above 2^53 they are not exact.
  const qint64 big = (qint64(1) << 53) + 1;
  // 2^53 + 1 lies halfway between two doubles and rounds to 2^53, so the last unit is lost.
  EXPECT_NE(roundTrip(Value(big)).toInt(), big);
  EXPECT_EQ(roundTrip(Value(qint64(1) << 53)).toInt(), qint64(1) << 53);
}

TEST(BoxFormat, JsonListsAndMapsTakeGenericTags) {
  const Json j = parseJson(std::string_view(R"({"ids":[1,2,3],"n":1,"r":1.0,"s":"x","z":null})"));
  const Value v = Value::fromJson(j);
  QByteArray out;
  format::appendValue(out, v);
  EXPECT_EQ(out[0], char(11));
  const Value back = roundTrip(v);
  EXPECT_EQ(jsonText(back.toJson()), jsonText(j));
  // A list from JSON stays generic even when its items are all integers, unlike one built with
  // ListKind::Int.
  EXPECT_EQ(back.find("ids")->listKind(), Value::ListKind::Any);
}

TEST(BoxFormat, BadInput) {
  QByteArray unknownTag = hex("0d");
  const char* p = unknownTag.constData();
  try {
    format::readValue(p, unknownTag.constData() + 1);
    FAIL();
  } catch (const BoxFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("13"), std::string::npos);
  }
  const Value t(true);
  // The key length is stored in one byte, so 255 is the longest that fits.
  EXPECT_THROW(format::frame(Key(QString(256, u'k')), &t), BoxFormatError);
  EXPECT_NO_THROW(format::frame(Key(QString(255, u'k')), &t));

  // A checked frame with key kind 2.
  QByteArray frame = hex("0a0000000200");
  // The checksum holds, so the scan has no damage to stop at; the unknown kind itself has to
  // raise.
  const quint32 crc = format::crc32(frame.constData(), 6);
  frame.append(reinterpret_cast<const char*>(&crc), 4);
  try {
    format::scanFrames(frame.constData(), frame.size(), [](const format::FrameView&) {});
    FAIL();
  } catch (const BoxFormatError& e) {
    EXPECT_STREQ(e.what(), "Unsupported key type. Frame might be corrupted.");
  }
}

// Dates beyond any calendar we hold: 1e20 ms and the double's extremes, in
// both date tags (the old one has no UTC byte).
TEST(BoxFormat, DatesOutOfRangeAreAReadError) {
  const char* cases[] = {
      "10408cb5781daf1544",    // old tag, 1e20 ms
      "12408cb5781daf154401",  // 1e20 ms, UTC
      "12000000000000f0ff00",  // minus infinity
      "12ffffffffffffef7f00",  // largest double
  };
  for (const char* c : cases) {
    const QByteArray bytes = hex(c);
    const char* p = bytes.constData();
    EXPECT_THROW(format::readValue(p, bytes.constData() + bytes.size()), BoxFormatError) << c;
  }
  // The edge of the range still reads.
  const QByteArray ok = hex("12000000000000000000");
  const char* p = ok.constData();
  EXPECT_TRUE(format::readValue(p, ok.constData() + ok.size()).isDateTime());
}

// Lists of lists `depth` deep around a null, or maps whose one value nests.
Value nested(int depth, bool maps) {
  Value v;
  for (int i = 0; i < depth; ++i) v = maps ? Value::map({{Value("k"), v}}) : Value(Value::List{v});
  return v;
}

// Gives the bytes of nested(depth, maps) without using the writer, which refuses anything deeper
// than 512.
QByteArray nestedBytes(int depth, bool maps) {
  QByteArray out;
  for (int i = 0; i < depth; ++i) out.append(maps ? hex("0b0100000004010000006b") : hex("0a01000000"));
  out.append(char(0));
  return out;
}

TEST(BoxFormat, NestingStopsAt512Levels) {
  struct Case {
    const char* name;
    int depth;
    bool maps;
    bool readable;
  };
  const Case cases[] = {
      {"512 lists", 512, false, true},   {"513 lists", 513, false, false},
      {"512 maps", 512, true, true},     {"513 maps", 513, true, false},
      {"a million lists", 1000000, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = nestedBytes(c.depth, c.maps);
    const char* end = bytes.constData() + bytes.size();
    const char* p = bytes.constData();
    const char* q = bytes.constData();
    // nested() is called only for the readable cases, so the million-deep entry exists just as
    // 5,000,001 bytes, never as a Value.
    if (c.readable) {
      EXPECT_EQ(format::readValue(p, end), nested(c.depth, c.maps));
      format::skipValue(q, end);
      EXPECT_EQ(q, end);
      QByteArray out;
      format::appendValue(out, nested(c.depth, c.maps));
      EXPECT_EQ(out, bytes);
    } else {
      EXPECT_THROW(format::readValue(p, end), BoxDepthError);
      EXPECT_THROW(format::skipValue(q, end), BoxDepthError);
    }
  }
  // The writer refuses what the reader would refuse.
  QByteArray out;
  EXPECT_THROW(format::appendValue(out, nested(513, false)), BoxDepthError);
  EXPECT_THROW(format::appendValue(out, nested(513, true)), BoxDepthError);
  const Value deep = nested(513, false);
  EXPECT_THROW(format::frame(Key("k"), &deep), BoxDepthError);
}

TEST(BoxFormat, OneReaderSharesRepeatedMapKeysAcrossValues) {
  const Value a = Value::map({{Value("name"), Value("x")}, {Value("price"), Value(1.5)}});
  const Value b = Value::map({{Value("name"), Value("y")}, {Value(QString(100, u'n')), Value(2)}});
  QByteArray out;
  format::appendValue(out, a);
  format::appendValue(out, b);
  // The first map comes again after a different one, so anything the reader remembers from earlier
  // values must not alter later ones.
  format::appendValue(out, a);
  format::ValueReader reader;
  const char* p = out.constData();
  const char* end = out.constData() + out.size();
  EXPECT_EQ(reader.read(p, end), a);
  EXPECT_EQ(reader.read(p, end), b);
  EXPECT_EQ(reader.read(p, end), a);
  EXPECT_EQ(p, end);
}

}  // namespace
}  // namespace zelmora::store
