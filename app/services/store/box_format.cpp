/*
 * Turns keys and values into checksummed frames and reads them back. Writing goes from appendFrame
 * through a Sink, which grows the caller's array, into appendValueAt, which recurses through lists
 * and maps. Reading starts at parseFrame, which decodes the key and leaves the value as a byte
 * range; ValueReader::read then builds that value, or skipAt walks over it. The readers share a
 * cursor `p` that moves forward as bytes are consumed, and they check the bytes left before `end`
 * first. The tag switches in appendValueAt, skipAt and ValueReader::read describe one layout, so a
 * change to one must be made in the others.
 */
#include "services/store/box_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zelmora::store::format {

namespace {

// These numbers are stored in the files as the first byte of a value, so renumbering one makes
// existing boxes unreadable. A number not listed here is refused by unknownTag.
enum Tag : unsigned char {
  kNull = 0,
  kInt = 1,
  kDouble = 2,
  kBool = 3,
  kText = 4,
  kByteList = 5,
  kIntList = 6,
  kDoubleList = 7,
  kBoolList = 8,
  kTextList = 9,
  kList = 10,
  kMap = 11,
  kDateTimeOld = 16,
  kBigInt = 17,
  kDateTime = 18,
};

// Writes past the end of `out` through a raw pointer: room is made in
// geometric steps, and what was made but not written is cut when the sink
// goes (also when an encoder throws). Frames are encoded this way on the
// box's worker for every awaited write, so no byte goes through a call into
// QByteArray.
class Sink {
 public:
  // From here until the destructor, `_out` is longer than its real content and `_size` is the true
  // end. Nothing else may read or resize the array meanwhile, since `_data` points straight into
  // it.
  explicit Sink(QByteArray& out) : _out(out), _size(out.size()), _data(out.data()) {}
  ~Sink() { _out.resize(_size); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  qsizetype size() const { return _size; }
  char* at(qsizetype position) { return _data + position; }
  // Moves only the logical end back; the storage stays, and the destructor makes the cut real.
  void truncate(qsizetype size) { _size = size; }
  // Room for `n` more bytes at the end; valid until the next call.
  char* room(qsizetype n) {
    if (_size + n > _out.size()) grow(n);
    return _data + _size;
  }
  void commit(qsizetype n) { _size += n; }

  void byte(char c) {
    *room(1) = c;
    ++_size;
  }
  // `p` must not point into the sink's own array, because room() may move it before the copy.
  void bytes(const char* p, qsizetype n) {
    if (n > 0) std::memcpy(room(n), p, size_t(n));
    _size += n;
  }
  // Written byte by byte, low byte first, so the file does not depend on the byte order of the
  // machine.
  void u32(quint32 v) {
    char* d = room(4);
    d[0] = char(v & 0xff);
    d[1] = char((v >> 8) & 0xff);
    d[2] = char((v >> 16) & 0xff);
    d[3] = char((v >> 24) & 0xff);
    _size += 4;
  }
  void real(double d) {
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    char* p = room(8);
    for (int i = 0; i < 8; ++i) p[i] = char((bits >> (8 * i)) & 0xff);
    _size += 8;
  }
  // The length field has 32 bits while Qt sizes have 64. A larger size is refused here, because a
  // wrapped one would make a reader misplace everything behind it.
  void length(qsizetype n) {
    if (n < 0 || quint64(n) > 0xffffffffULL) throw BoxFormatError("Value too long for a box frame");
    u32(quint32(n));
  }

  // The text's UTF-8 bytes behind their length. Code units below the
  // surrogates are encoded here; a text with any other goes through Qt's
  // encoder, which decides what a lone surrogate becomes.
  void text(const QString& text) {
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype at = _size;
    // A code unit below the surrogates needs at most three bytes, so one request covers the worst
    // case and `d` stays valid through the loop. The first four bytes are left for the length,
    // known only at the end.
    char* d = room(4 + 3 * n) + 4;
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = s[i];
      if (c < 0x80) {
        d[w++] = char(c);
      } else if (c < 0x800) {
        // Example: U+00E9 becomes 0xc3 (0xc0 | 3) and 0xa9 (0x80 | 0x29).
        d[w++] = char(0xc0 | (c >> 6));
        d[w++] = char(0x80 | (c & 0x3f));
      } else if (c < 0xd800) {
        d[w++] = char(0xe0 | (c >> 12));
        d[w++] = char(0x80 | ((c >> 6) & 0x3f));
        d[w++] = char(0x80 | (c & 0x3f));
      } else {
        // `_size` has not moved yet, so the length and the bytes from Qt overwrite whatever the
        // loop had written. `d` must not be used after this, as the array may be moved.
        const QByteArray utf8 = text.toUtf8();
        length(utf8.size());
        bytes(utf8.constData(), utf8.size());
        return;
      }
    }
    _size = at;
    // The room is already there, so this cannot move the array and lose the text written behind
    // `_size`; the next line then takes the text in.
    u32(quint32(w));
    _size += w;
  }

 private:
  [[gnu::noinline]] void grow(qsizetype n) {
    // Takes the larger of what is needed and one and a half times the array plus 256. Example: a
    // full array of 100 bytes asked for 10 more grows to 406, not 110. Resizing may move the
    // storage, so `_data` is fetched again.
    _out.resize(std::max(_size + n, _out.size() + _out.size() / 2 + 256));
    _data = _out.data();
  }

  QByteArray& _out;
  qsizetype _size;
  char* _data;
};

// Milliseconds since the epoch, truncated toward zero.
double epochMs(const DateTime& dt) { return double(dt.microsecondsSinceEpoch() / 1000); }

// The list tag: typed compact forms only for lists without null whose
// declared element type holds for every element.
Tag listTag(const Value& list) {
  const auto& items = list.items();
  Value::Kind want;
  Tag tag;
  switch (list.listKind()) {
    case Value::ListKind::Int: want = Value::Kind::Int; tag = kIntList; break;
    case Value::ListKind::Double: want = Value::Kind::Double; tag = kDoubleList; break;
    case Value::ListKind::Bool: want = Value::Kind::Bool; tag = kBoolList; break;
    case Value::ListKind::Text: want = Value::Kind::Text; tag = kTextList; break;
    default: return kList;
  }
  // One item of another kind, null included, sends the whole list to kList, where each item
  // carries its own tag. An empty list keeps its typed tag, so its declared kind survives a round
  // trip.
  for (const auto& item : items) {
    if (item.kind() != want) return kList;
  }
  return tag;
}

quint32 getU32(const char*& p, const char* end) {
  if (end - p < 4) throw BoxFormatError("Not enough bytes available.");
  // Read as unsigned bytes: a plain char of 0x80 or more may be negative, and its sign bits would
  // spill into the higher bytes.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  p += 4;
  return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

double getDouble(const char*& p, const char* end) {
  if (end - p < 8) throw BoxFormatError("Not enough bytes available.");
  quint64 bits = 0;
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // The bytes are stored low first, so the loop starts at the last one and shifts it up into the
  // top position.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | u[i];
  p += 8;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

unsigned char getByte(const char*& p, const char* end) {
  if (end - p < 1) throw BoxFormatError("Not enough bytes available.");
  return static_cast<unsigned char>(*p++);
}

QString getText(const char*& p, const char* end, quint32 n) {
  if (quint64(end - p) < n) throw BoxFormatError("Not enough bytes available.");
  QString s = QString::fromUtf8(p, qsizetype(n));
  p += n;
  return s;
}

// Integers travel as doubles; reading truncates (exact up to 2^53).
qint64 truncateToInt(double d) { return Value(d).toInt(); }

// A date no calendar of ours holds comes only from damage or a foreign writer.
DateTime dateFromFrame(double ms, bool utc) {
  const auto date = DateTime::tryFromMillisecondsSinceEpoch(truncateToInt(ms), utc);
  if (!date) throw BoxFormatError("Invalid date in box frame.");
  return *date;
}

// Run before reserve() or a loop, so a damaged count cannot ask for a huge allocation. Example: a
// count of 1000 doubles with 100 bytes left needs 8000 and throws at once. The product is taken in
// 64 bits so that it cannot wrap.
void checkCount(quint32 count, const char* p, const char* end, quint32 minBytesEach) {
  if (quint64(count) * minBytesEach > quint64(end - p)) throw BoxFormatError("Not enough bytes available.");
}

}  // namespace

quint32 crc32(const char* data, size_t size) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // zlib takes the length as a uInt, so longer data goes in pieces of at most 1 GiB, each
    // continuing from the last checksum. The leading `::` picks zlib's function over this one.
    const uInt chunk = uInt(std::min<size_t>(size, 1u << 30));
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
    data += chunk;
    size -= chunk;
  }
  return quint32(crc);
}

namespace {

// `depth` counts the lists and maps around this value, 0 for the outermost. A list at depth 511 is
// the 512th level and is written; one at 512 throws. A throw leaves half a value in the sink,
// which appendFrame cuts off.
void appendValueAt(Sink& out, const Value& value, int depth) {
  switch (value.kind()) {
    case Value::Kind::Null:
      out.byte(char(kNull));
      return;
    case Value::Kind::Int:
      out.byte(char(kInt));
      out.real(double(value.toInt()));
      return;
    case Value::Kind::Double:
      out.byte(char(kDouble));
      out.real(value.toDouble());
      return;
    case Value::Kind::Bool:
      out.byte(char(kBool));
      out.byte(char(value.toBool() ? 1 : 0));
      return;
    case Value::Kind::Text:
      out.byte(char(kText));
      out.text(value.textRef());
      return;
    case Value::Kind::Bytes: {
      const QByteArray b = value.toBytes();
      out.byte(char(kByteList));
      out.length(b.size());
      out.bytes(b.constData(), b.size());
      return;
    }
    case Value::Kind::List: {
      if (depth >= kMaxDepth) throw BoxDepthError("No tag can hold a value nested deeper than 512 levels");
      const Tag tag = listTag(value);
      const auto& items = value.items();
      out.byte(char(tag));
      out.length(qsizetype(items.size()));
      // Items of a typed list carry no tag of their own: three integers take 1 + 4 + 3 * 8 = 29
      // bytes, against 32 as a kList.
      for (const auto& item : items) {
        switch (tag) {
          case kIntList: out.real(double(item.toInt())); break;
          case kDoubleList: out.real(item.toDouble()); break;
          case kBoolList: out.byte(char(item.toBool() ? 1 : 0)); break;
          case kTextList: out.text(item.textRef()); break;
          default: appendValueAt(out, item, depth + 1); break;
        }
      }
      return;
    }
    case Value::Kind::Map: {
      if (depth >= kMaxDepth) throw BoxDepthError("No tag can hold a value nested deeper than 512 levels");
      const auto& entries = value.entries();
      out.byte(char(kMap));
      out.length(qsizetype(entries.size()));
      for (const auto& [k, v] : entries) {
        appendValueAt(out, k, depth + 1);
        appendValueAt(out, v, depth + 1);
      }
      return;
    }
    case Value::Kind::DateTime: {
      const DateTime dt = value.toDateTime();
      out.byte(char(kDateTime));
      out.real(epochMs(dt));
      out.byte(char(dt.isUtc() ? 1 : 0));
      return;
    }
    case Value::Kind::BigInt: {
      const QByteArray digits = value.bigIntText().toLatin1();
      // The length of the digits is stored in a single byte, hence the limit of 255.
      if (digits.size() > 255) throw BoxFormatError("No tag can hold a value of type BigInt with more than 255 digits");
      out.byte(char(kBigInt));
      out.byte(char(digits.size()));
      out.bytes(digits.constData(), digits.size());
      return;
    }
  }
  throw BoxFormatError(std::string("No tag can hold a value of type ") + Value::kindName(value.kind()));
}

constexpr quint32 kLongestSharedKey = 64;

[[noreturn]] void tooDeep() {
  throw BoxDepthError("Value nested deeper than 512 levels. Frame might be corrupted.");
}

[[noreturn]] void unknownTag(unsigned char tag) {
  throw BoxFormatError("Unknown value tag " + std::to_string(tag) + ". Frame might be corrupted.");
}

void skipAt(const char*& p, const char* end, int depth) {
  const unsigned char tag = getByte(p, end);
  // Takes 64 bits so that a count times 8 cannot wrap. In calls such as skip(getU32(p, end)) the
  // argument is evaluated first, so `p` already stands behind the length field when the check
  // runs.
  const auto skip = [&](quint64 n) {
    if (quint64(end - p) < n) throw BoxFormatError("Not enough bytes available.");
    p += n;
  };
  switch (tag) {
    case kNull: return;
    case kInt:
    case kDouble:
    case kDateTimeOld: skip(8); return;
    case kBool: skip(1); return;
    case kDateTime: skip(9); return;
    case kText:
    case kByteList:
    case kBoolList: skip(getU32(p, end)); return;
    case kIntList:
    case kDoubleList: skip(quint64(getU32(p, end)) * 8); return;
    case kTextList: {
      const quint32 count = getU32(p, end);
      checkCount(count, p, end, 4);
      for (quint32 i = 0; i < count; ++i) skip(getU32(p, end));
      return;
    }
    case kBigInt: skip(getByte(p, end)); return;
    case kList:
    case kMap: {
      if (depth >= kMaxDepth) tooDeep();
      const quint32 count = getU32(p, end);
      checkCount(count, p, end, tag == kMap ? 2 : 1);
      // A map entry is two values, key and value, each at least one tag byte long; that is also
      // where the minimum of 2 above comes from.
      const quint64 values = tag == kMap ? quint64(count) * 2 : count;
      for (quint64 i = 0; i < values; ++i) skipAt(p, end, depth + 1);
      return;
    }
    default: unknownTag(tag);
  }
}

}  // namespace

void appendValue(QByteArray& out, const Value& value) {
  Sink sink(out);
  appendValueAt(sink, value, 0);
}

void skipValue(const char*& p, const char* end) { skipAt(p, end, 0); }

Value readValue(const char*& p, const char* end) {
  ValueReader reader(false);
  return reader.read(p, end);
}

// Returns the text of a map key of `n` bytes, the length having been read already. The cache is
// looked up by the raw bytes, so a repeated name is neither decoded nor allocated again. Once the
// cache is full, known names are still shared and new ones get their own copy.
QString ValueReader::key(const char*& p, const char* end, quint32 n) {
  // Field names repeat from record to record: they share one copy; a cache
  // of a few thousand covers the records of a box.
  constexpr size_t kMostShared = 4096;
  if (!_share || n > kLongestSharedKey) return getText(p, end, n);
  if (quint64(end - p) < n) throw BoxFormatError("Not enough bytes available.");
  const std::string_view bytes(p, n);
  auto it = _keys.find(bytes);
  if (it == _keys.end()) {
    if (_keys.size() >= kMostShared) return getText(p, end, n);
    it = _keys.emplace(bytes, QString::fromUtf8(p, qsizetype(n))).first;
  }
  p += n;
  return it->second;
}

Value ValueReader::read(const char*& p, const char* end, int depth) {
  const unsigned char tag = getByte(p, end);
  switch (tag) {
    case kNull:
      return Value();
    case kInt:
      return Value(truncateToInt(getDouble(p, end)));
    case kDouble:
      return Value(getDouble(p, end));
    case kBool:
      return Value(getByte(p, end) != 0);
    case kText: {
      const quint32 n = getU32(p, end);
      return Value(getText(p, end, n));
    }
    case kByteList: {
      const quint32 n = getU32(p, end);
      if (quint64(end - p) < n) throw BoxFormatError("Not enough bytes available.");
      QByteArray b(p, qsizetype(n));
      p += n;
      return Value::bytes(std::move(b));
    }
    case kIntList:
    case kDoubleList:
    case kBoolList:
    case kTextList:
    case kList: {
      // Only kList recurses into read(), so only it needs the depth check; items of the typed
      // lists are plain values.
      if (tag == kList && depth >= kMaxDepth) tooDeep();
      const quint32 count = getU32(p, end);
      checkCount(count, p, end, tag == kIntList || tag == kDoubleList ? 8 : tag == kTextList ? 4 : 1);
      Value::List items;
      items.reserve(count);
      Value::ListKind kind = Value::ListKind::Any;
      for (quint32 i = 0; i < count; ++i) {
        switch (tag) {
          case kIntList: items.emplace_back(truncateToInt(getDouble(p, end))); kind = Value::ListKind::Int; break;
          case kDoubleList: items.emplace_back(getDouble(p, end)); kind = Value::ListKind::Double; break;
          case kBoolList: items.emplace_back(getByte(p, end) != 0); kind = Value::ListKind::Bool; break;
          case kTextList: {
            const quint32 n = getU32(p, end);
            items.emplace_back(getText(p, end, n));
            kind = Value::ListKind::Text;
            break;
          }
          default: items.push_back(read(p, end, depth + 1)); break;
        }
      }
      // The loop sets the kind from the items it reads, so an empty list must take it from the
      // tag. Otherwise an empty text list would come back as Any and be written as kList next
      // time.
      if (count == 0) {
        kind = tag == kIntList ? Value::ListKind::Int
               : tag == kDoubleList ? Value::ListKind::Double
               : tag == kBoolList ? Value::ListKind::Bool
               : tag == kTextList ? Value::ListKind::Text
                                  : Value::ListKind::Any;
      }
      return Value(std::move(items), kind);
    }
    case kMap: {
      if (depth >= kMaxDepth) tooDeep();
      const quint32 count = getU32(p, end);
      checkCount(count, p, end, 2);
      Value::Map entries;
      entries.reserve(count);
      for (quint32 i = 0; i < count; ++i) {
        Value k;
        // Text keys skip the general read() so that they can go through the shared-key cache. Five
        // bytes are the tag and the length; with fewer left, read() takes over and throws.
        if (end - p >= 5 && static_cast<unsigned char>(*p) == kText) {
          ++p;
          const quint32 n = getU32(p, end);
          k = Value(key(p, end, n));
        } else {
          k = read(p, end, depth + 1);
        }
        Value v = read(p, end, depth + 1);
        entries.emplace_back(std::move(k), std::move(v));
      }
      return Value(std::move(entries));
    }
    case kDateTimeOld: {
      const double ms = getDouble(p, end);
      // The old form has no UTC byte, so the date is read as not UTC. appendValueAt writes
      // kDateTime only.
      return Value(dateFromFrame(ms, false));
    }
    case kBigInt: {
      const unsigned char n = getByte(p, end);
      if (end - p < n) throw BoxFormatError("Not enough bytes available.");
      const QString digits = QString::fromLatin1(p, n);
      p += n;
      try {
        return Value::bigInt(digits);
      } catch (const std::invalid_argument&) {
        // Turned into the format's own error so that callers need to catch only one kind for
        // damaged bytes.
        throw BoxFormatError("Invalid big integer in box frame.");
      }
    }
    case kDateTime: {
      const double ms = getDouble(p, end);
      const bool utc = getByte(p, end) != 0;
      return Value(dateFromFrame(ms, utc));
    }
    default:
      unknownTag(tag);
  }
}

// Works behind whatever `bytes` already holds, so many frames can be gathered in one array. On
// each throw below the sink is cut back to `start`, which leaves the earlier frames whole and no
// part of this one.
void appendFrame(QByteArray& bytes, const Key& key, const Value* value) {
  Sink out(bytes);
  const qsizetype start = out.size();
  out.u32(0);  // length, patched below
  if (key.isInt()) {
    out.byte(char(0));
    out.u32(key.toInt());
  } else {
    const QByteArray utf8 = key.text().toUtf8();
    if (utf8.size() > 255) {
      out.truncate(start);
      throw BoxFormatError("Box key is longer than 255 bytes: " + std::to_string(utf8.size()));
    }
    out.byte(char(1));
    out.byte(char(utf8.size()));
    out.bytes(utf8.constData(), utf8.size());
  }
  // A null pointer writes nothing after the key, which is how parseFrame knows a deletion. A Value
  // of kind Null still writes its tag byte and so remains a stored value.
  if (value) {
    try {
      appendValueAt(out, *value, 0);
    } catch (...) {
      out.truncate(start);
      throw;
    }
  }
  // The length counts the whole frame, its own four bytes and the checksum included. Example:
  // deleting an integer key takes 4 + 1 + 4 bytes plus 4 for the checksum, 13 in all.
  const quint64 length = quint64(out.size() - start) + 4;
  if (length > 0xffffffffULL) {
    out.truncate(start);
    throw BoxFormatError("Value too long for a box frame");
  }
  // Fetched only now, since the writes above may have moved the array. The length must be patched
  // before the checksum is taken, because scanFrames computes the checksum over the length bytes
  // too.
  char* base = out.at(start);
  base[0] = char(length & 0xff);
  base[1] = char((length >> 8) & 0xff);
  base[2] = char((length >> 16) & 0xff);
  base[3] = char((length >> 24) & 0xff);
  out.u32(crc32(out.at(start), size_t(length - 4)));
}

QByteArray frame(const Key& key, const Value* value) {
  QByteArray out;
  appendFrame(out, key, value);
  return out;
}

// Expects a frame of at least kMinFrameLength bytes whose checksum has been checked, as scanFrames
// does. The view's value pointers lead into the caller's buffer and are valid only as long as it
// is.
FrameView parseFrame(const char* frame, quint32 length, quint64 offset) {
  FrameView view;
  view.offset = offset;
  view.length = length;
  const char* p = frame + 4;
  const char* end = frame + length - 4;
  if (p >= end) throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
  const unsigned char kind = static_cast<unsigned char>(*p++);
  if (kind == 0) {
    if (end - p < 4) throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
    view.key = Key(getU32(p, end));
  } else if (kind == 1) {
    if (end - p < 1) throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
    const unsigned char n = static_cast<unsigned char>(*p++);
    if (end - p < n) throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
    view.key = Key(QString::fromUtf8(p, n));
    p += n;
  } else {
    throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
  }
  // Only the absence of value bytes marks a deletion; the value itself is not looked at here, so
  // damage inside it shows up later in readValue or skipValue.
  view.deleted = p == end;
  view.valueBegin = p;
  view.valueEnd = end;
  return view;
}

}  // namespace zelmora::store::format
