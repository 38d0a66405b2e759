#include "engine/standard_codec.h"

#include <cstring>
#include <stdexcept>

namespace zelmora::engine {

namespace {

// Type tags of the wire form.
enum Tag : std::uint8_t {
  tagNull = 0,
  tagTrue = 1,
  tagFalse = 2,
  tagInt32 = 3,
  tagInt64 = 4,
  tagFloat64 = 6,
  tagString = 7,
  tagUint8List = 8,
  tagList = 12,
  tagMap = 13,
};

class Writer {
 public:
  explicit Writer(QByteArray& out) : _out(out) {}

  void byte(std::uint8_t b) { _out.append(static_cast<char>(b)); }
  template <typename T>
  void raw(T v) {
    char buffer[sizeof(T)];
    std::memcpy(buffer, &v, sizeof(T));  // little-endian host, as the wire form
    _out.append(buffer, sizeof(T));
  }
  void size(std::size_t n) {
    if (n < 254) {
      byte(static_cast<std::uint8_t>(n));
    } else if (n <= 0xFFFF) {
      byte(254);
      raw(static_cast<std::uint16_t>(n));
    } else {
      byte(255);
      raw(static_cast<std::uint32_t>(n));
    }
  }
  void align(std::size_t to) {
    while (static_cast<std::size_t>(_out.size()) % to != 0) byte(0);
  }
  void bytes(const void* data, std::size_t n) { _out.append(static_cast<const char*>(data), static_cast<qsizetype>(n)); }

  void value(const EncodableValue& v) {
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            byte(tagNull);
          } else if constexpr (std::is_same_v<T, bool>) {
            byte(x ? tagTrue : tagFalse);
          } else if constexpr (std::is_same_v<T, std::int32_t>) {
            byte(tagInt32);
            raw(x);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            byte(tagInt64);
            raw(x);
          } else if constexpr (std::is_same_v<T, double>) {
            byte(tagFloat64);
            align(8);
            raw(x);
          } else if constexpr (std::is_same_v<T, std::string>) {
            byte(tagString);
            size(x.size());
            bytes(x.data(), x.size());
          } else if constexpr (std::is_same_v<T, ByteList>) {
            byte(tagUint8List);
            size(x.size());
            bytes(x.data(), x.size());
          } else if constexpr (std::is_same_v<T, EncodableList>) {
            byte(tagList);
            size(x.size());
            for (const auto& item : x) value(item);
          } else if constexpr (std::is_same_v<T, EncodableMap>) {
            byte(tagMap);
            size(x.size());
            for (const auto& [key, item] : x) {
              value(key);
              value(item);
            }
          }
        },
        v.variant());
  }

 private:
  QByteArray& _out;
};

struct ReadError : std::runtime_error {
  ReadError() : std::runtime_error("malformed message") {}
};

class Reader {
 public:
  explicit Reader(const QByteArray& in) : _in(in) {}

  bool atEnd() const { return _pos == static_cast<std::size_t>(_in.size()); }
  std::uint8_t byte() {
    need(1);
    return static_cast<std::uint8_t>(_in[static_cast<qsizetype>(_pos++)]);
  }
  template <typename T>
  T raw() {
    need(sizeof(T));
    T v;
    std::memcpy(&v, _in.constData() + _pos, sizeof(T));
    _pos += sizeof(T);
    return v;
  }
  std::size_t size() {
    const std::uint8_t b = byte();
    if (b < 254) return b;
    if (b == 254) return raw<std::uint16_t>();
    return raw<std::uint32_t>();
  }
  void align(std::size_t to) {
    const std::size_t pad = (to - _pos % to) % to;
    need(pad);
    _pos += pad;
  }
  std::string text() {
    const std::size_t n = size();
    need(n);
    std::string s(_in.constData() + _pos, n);
    _pos += n;
    return s;
  }

  EncodableValue value(int depth = 0) {
    if (depth > 512) throw ReadError();  // a hostile nesting must not exhaust the stack
    switch (byte()) {
      case tagNull:
        return {};
      case tagTrue:
        return true;
      case tagFalse:
        return false;
      case tagInt32:
        return raw<std::int32_t>();
      case tagInt64:
        return raw<std::int64_t>();
      case tagFloat64:
        align(8);
        return raw<double>();
      case tagString:
        return text();
      case tagUint8List: {
        const std::size_t n = size();
        need(n);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(_in.constData() + _pos);
        _pos += n;
        return ByteList(begin, begin + n);
      }
      case tagList: {
        const std::size_t n = size();
        need(n);  // every item takes at least one byte
        EncodableList list;
        list.reserve(n);
        for (std::size_t i = 0; i < n; ++i) list.push_back(value(depth + 1));
        return list;
      }
      case tagMap: {
        const std::size_t n = size();
        need(n * 2);
        EncodableMap map;
        map.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          EncodableValue key = value(depth + 1);
          EncodableValue item = value(depth + 1);
          map.emplace_back(std::move(key), std::move(item));
        }
        return map;
      }
      default:
        throw ReadError();
    }
  }

 private:
  void need(std::size_t n) const {
    if (n > static_cast<std::size_t>(_in.size()) - _pos) throw ReadError();
  }

  const QByteArray& _in;
  std::size_t _pos = 0;
};

}  // namespace

QByteArray StandardMessageCodec::encode(const EncodableValue& value) {
  QByteArray out;
  Writer(out).value(value);
  return out;
}

std::optional<EncodableValue> StandardMessageCodec::decode(const QByteArray& bytes) {
  try {
    Reader reader(bytes);
    EncodableValue value = reader.value();
    if (!reader.atEnd()) return std::nullopt;
    return value;
  } catch (const ReadError&) {
    return std::nullopt;
  }
}

MethodResponse MethodResponse::success(EncodableValue value) {
  MethodResponse r;
  r.kind = Kind::success;
  r.value = std::move(value);
  return r;
}

MethodResponse MethodResponse::error(std::string code, std::optional<std::string> message, EncodableValue details) {
  MethodResponse r;
  r.kind = Kind::error;
  r.errorCode = std::move(code);
  r.errorMessage = std::move(message);
  r.errorDetails = std::move(details);
  return r;
}

MethodResponse MethodResponse::notImplemented() { return {}; }

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  QByteArray out;
  Writer writer(out);
  writer.value(EncodableValue(call.method.toStdString()));
  writer.value(call.arguments);
  return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray& bytes) {
  try {
    Reader reader(bytes);
    EncodableValue name = reader.value();
    EncodableValue arguments = reader.value();
    if (!name.isString() || !reader.atEnd()) return std::nullopt;
    return MethodCall{name.text(), std::move(arguments)};
  } catch (const ReadError&) {
    return std::nullopt;
  }
}

QByteArray StandardMethodCodec::encodeSuccess(const EncodableValue& value) {
  QByteArray out;
  Writer writer(out);
  writer.byte(0);
  writer.value(value);
  return out;
}

QByteArray StandardMethodCodec::encodeError(const std::string& code, const std::optional<std::string>& message,
                                            const EncodableValue& details) {
  QByteArray out;
  Writer writer(out);
  writer.byte(1);
  writer.value(EncodableValue(code));
  writer.value(message ? EncodableValue(*message) : EncodableValue());
  writer.value(details);
  return out;
}

QByteArray StandardMethodCodec::encodeResponse(const MethodResponse& response) {
  switch (response.kind) {
    case MethodResponse::Kind::success:
      return encodeSuccess(response.value);
    case MethodResponse::Kind::error:
      return encodeError(response.errorCode, response.errorMessage, response.errorDetails);
    case MethodResponse::Kind::notImplemented:
      break;
  }
  return {};
}

MethodResponse StandardMethodCodec::decodeResponse(const QByteArray& bytes) {
  if (bytes.isEmpty()) return MethodResponse::notImplemented();
  try {
    Reader reader(bytes);
    const std::uint8_t envelope = reader.byte();
    if (envelope == 0) {
      EncodableValue value = reader.value();
      if (reader.atEnd()) return MethodResponse::success(std::move(value));
    } else if (envelope == 1) {
      EncodableValue code = reader.value();
      EncodableValue message = reader.value();
      EncodableValue details = reader.value();
      if (code.isString() && (message.isNull() || message.isString()) && reader.atEnd()) {
        return MethodResponse::error(code.stringValue(),
                                     message.isNull() ? std::nullopt : std::optional(message.stringValue()),
                                     std::move(details));
      }
    }
  } catch (const ReadError&) {
  }
  return MethodResponse::error("malformed_reply", "The reply could not be read");
}

}  // namespace zelmora::engine
