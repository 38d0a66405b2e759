/*
 * Holds one value of a closed set of kinds in a std::variant. The constructor that overload
 * resolution picks fixes the kind, the is… tests ask for it, and the accessors read it without
 * converting between kinds, apart from the widening in intValue. Lists and maps hold further
 * values, so one object can carry a whole tree and copying it copies the tree.
 */
#pragma once
// A value that crosses the engine's channels: the kinds the standard codec
// carries. Texts travel as UTF-8; maps keep the order of their entries.

#include <QString>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zelmora::engine {

// Declared ahead because the list and map types name it as their element while the class itself
// stores both of them.
class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;
using ByteList = std::vector<std::uint8_t>;

class EncodableValue {
 public:
  using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, ByteList,
                               EncodableList, EncodableMap>;

  EncodableValue() = default;
  // Without this overload nullptr would pick the const char* one and build a string from a null
  // pointer.
  EncodableValue(std::nullptr_t) {}
  EncodableValue(bool v) : _value(v) {}
  // The argument's width decides the kind: EncodableValue(5) holds an int32, while
  // EncodableValue(std::int64_t{5}) holds an int64.
  EncodableValue(std::int32_t v) : _value(v) {}
  EncodableValue(std::int64_t v) : _value(v) {}
  // qint64 is long long, which is not std::int64_t on this platform.
  template <typename T, std::enable_if_t<std::is_same_v<T, long long> && !std::is_same_v<long long, std::int64_t>, int> = 0>
  EncodableValue(T v) : _value(static_cast<std::int64_t>(v)) {}
  EncodableValue(double v) : _value(v) {}
  EncodableValue(std::string v) : _value(std::move(v)) {}
  // Keeps literals as texts: without it "abc" would decay to a pointer and convert to bool true.
  // The pointer must not be null.
  EncodableValue(const char* v) : _value(std::string(v)) {}
  EncodableValue(const QString& v) : _value(v.toStdString()) {}
  EncodableValue(ByteList v) : _value(std::move(v)) {}
  EncodableValue(EncodableList v) : _value(std::move(v)) {}
  EncodableValue(EncodableMap v) : _value(std::move(v)) {}

  // True for the empty state alone; an empty string, list or map is not null.
  bool isNull() const { return std::holds_alternative<std::monostate>(_value); }
  bool isBool() const { return std::holds_alternative<bool>(_value); }
  bool isInt32() const { return std::holds_alternative<std::int32_t>(_value); }
  bool isInt64() const { return std::holds_alternative<std::int64_t>(_value); }
  bool isInt() const { return isInt32() || isInt64(); }
  bool isDouble() const { return std::holds_alternative<double>(_value); }
  bool isString() const { return std::holds_alternative<std::string>(_value); }
  bool isBytes() const { return std::holds_alternative<ByteList>(_value); }
  bool isList() const { return std::holds_alternative<EncodableList>(_value); }
  bool isMap() const { return std::holds_alternative<EncodableMap>(_value); }

  // Accessors of the held kind; asking for another kind throws std::bad_variant_access.
  bool boolValue() const { return std::get<bool>(_value); }
  // Reads both integer widths, so callers need not know which one was stored. A double such as 3.0
  // still throws.
  std::int64_t intValue() const {
    return isInt32() ? std::get<std::int32_t>(_value) : std::get<std::int64_t>(_value);
  }
  double doubleValue() const { return std::get<double>(_value); }
  const std::string& stringValue() const { return std::get<std::string>(_value); }
  QString text() const { return QString::fromStdString(stringValue()); }
  const ByteList& bytes() const { return std::get<ByteList>(_value); }
  const EncodableList& list() const { return std::get<EncodableList>(_value); }
  const EncodableMap& map() const { return std::get<EncodableMap>(_value); }

  const Variant& variant() const { return _value; }
  Variant& variant() { return _value; }

  // The kind counts as well as the content: an int32 5 differs from an int64 5, and two maps with
  // the same entries in another order are unequal.
  friend bool operator==(const EncodableValue& a, const EncodableValue& b) { return a._value == b._value; }
  friend bool operator!=(const EncodableValue& a, const EncodableValue& b) { return !(a == b); }

 private:
  Variant _value;
};

}  // namespace zelmora::engine
