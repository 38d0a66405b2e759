#pragma once
// The byte form of box files: frames of [length u32][key][value][crc32], all
// little-endian, no header. Pure functions, no I/O.

#include "services/store/value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace zelmora::store {

// A box key: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
// Integer keys sort before text keys; texts sort by UTF-16 code units.
class Key {
 public:
  Key() = default;
  Key(const QString& text) : _text(text) {}
  Key(const char* utf8) : _text(QString::fromUtf8(utf8)) {}
  Key(quint32 number) : _isInt(true), _int(number) {}
  Key(int number) : _isInt(true), _int(quint32(number)) {}

  bool isInt() const { return _isInt; }
  quint32 toInt() const { return _int; }
  const QString& text() const { return _text; }
  // The key as text, for lock names and messages.
  QString toString() const { return _isInt ? QString::number(_int) : _text; }

  friend bool operator<(const Key& a, const Key& b) {
    if (a._isInt != b._isInt) return a._isInt;
    if (a._isInt) return a._int < b._int;
    return a._text < b._text;
  }
  friend bool operator==(const Key& a, const Key& b) {
    return a._isInt == b._isInt && (a._isInt ? a._int == b._int : a._text == b._text);
  }

 private:
  bool _isInt = false;
  quint32 _int = 0;
  QString _text;
};

// Raised for bytes that are not a valid frame or value.
class BoxFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised for a value nested deeper than format::kMaxDepth lists and maps.
class BoxDepthError : public BoxFormatError {
 public:
  using BoxFormatError::BoxFormatError;
};

namespace format {

constexpr quint32 kMinFrameLength = 8;
// Lists and maps nest at most this deep, as in the JSON codec: deeper bytes
// are refused, not recursed into.
constexpr int kMaxDepth = 512;

// CRC-32 (IEEE 802.3, reflected 0xEDB88320, init and final xor 0xFFFFFFFF).
quint32 crc32(const char* data, size_t size);

// Appends one frame; `value` null means a deletion frame. Throws
// BoxFormatError for a text key longer than 255 bytes or a value that no tag
// can hold.
void appendFrame(QByteArray& out, const Key& key, const Value* value);
QByteArray frame(const Key& key, const Value* value);
void appendValue(QByteArray& out, const Value& value);

// Reads one encoded value from [p, end); advances p. Throws BoxFormatError
// (BoxDepthError for nesting deeper than kMaxDepth).
Value readValue(const char*& p, const char* end);

// Walks one encoded value without building it; advances p. Throws as readValue.
void skipValue(const char*& p, const char* end);

// Reads the values of many frames. Map keys that repeat from value to value
// share one text instead of one copy each; the bytes read must outlive it.
class ValueReader {
 public:
  // `shareKeys` false: every key is its own copy (one value read alone).
  explicit ValueReader(bool shareKeys = true) : _share(shareKeys) {}
  Value read(const char*& p, const char* end) { return read(p, end, 0); }

 private:
  Value read(const char*& p, const char* end, int depth);
  QString key(const char*& p, const char* end, quint32 n);
  bool _share;
  std::unordered_map<std::string_view, QString> _keys;
};

struct FrameView {
  Key key;
  bool deleted = false;
  quint64 offset = 0;
  quint32 length = 0;
  const char* valueBegin = nullptr;  // value bytes (not decoded)
  const char* valueEnd = nullptr;
};

// Why a scan stopped before the end of the data.
enum class StopReason { End, ShortLength, BadLength, Truncated, BadChecksum };

struct ScanResult {
  quint64 validEnd = 0;
  StopReason reason = StopReason::End;
};

// Walks frames from offset 0, calling `onFrame(const FrameView&)` for each
// whole frame whose checksum holds. Throws BoxFormatError("Unsupported key
// type. Frame might be corrupted.") for a checked frame with a bad key kind.
template <typename F>
ScanResult scanFrames(const char* data, quint64 size, F&& onFrame);

// Decodes one frame's key (kind byte onwards) from a checked frame.
FrameView parseFrame(const char* frame, quint32 length, quint64 offset);

}  // namespace format

template <typename F>
format::ScanResult format::scanFrames(const char* data, quint64 size, F&& onFrame) {
  quint64 offset = 0;
  while (offset < size) {
    const quint64 left = size - offset;
    if (left < 4) return {offset, StopReason::ShortLength};
    const auto* p = reinterpret_cast<const unsigned char*>(data + offset);
    const quint32 length = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    if (length < kMinFrameLength) return {offset, StopReason::BadLength};
    if (length > left) return {offset, StopReason::Truncated};
    const auto* c = p + length - 4;
    const quint32 stored = quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16 | quint32(c[3]) << 24;
    if (crc32(data + offset, length - 4) != stored) return {offset, StopReason::BadChecksum};
    onFrame(parseFrame(data + offset, length, offset));
    offset += length;
  }
  return {offset, StopReason::End};
}

}  // namespace zelmora::store
