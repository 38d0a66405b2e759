/*
 * Implements the variant value that boxes store, its conversion to and from JSON, and comparison.
 * Lists and maps sit behind shared pointers to const data, so copying a Value copies a pointer and
 * no copy can alter another. Accessors do not throw on the wrong kind but return an empty or zero
 * result, which lets callers chain them; code that must tell the cases apart asks for the kind
 * first. JSON has fewer types, so bytes, date-times and big integers do not come back from it as
 * the same kind.
 */
#include "services/store/value.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zelmora::store {

namespace {
const Value::List& emptyList() {
  static const Value::List empty;
  return empty;
}
const Value::Map& emptyMap() {
  static const Value::Map empty;
  return empty;
}
}  // namespace

Value::Value(List items, ListKind kind) : _v(std::make_shared<const ListData>(ListData{std::move(items), kind})) {}

Value::Value(Map entries) : _v(std::make_shared<const Map>(std::move(entries))) {}

Value Value::bytes(QByteArray data) {
  Value v;
  v._v = std::move(data);
  return v;
}

Value Value::bigInt(const QString& decimal) {
  // The sign counts towards the 255 characters. "-12" passes; "" and "-" fail because no digit
  // follows `start`. Digits are stored as given, so "007" keeps its zeros.
  const int start = decimal.startsWith(u'-') ? 1 : 0;
  bool ok = decimal.size() > start && decimal.size() <= 255;
  for (int i = start; ok && i < decimal.size(); ++i) ok = decimal[i] >= u'0' && decimal[i] <= u'9';
  if (!ok) throw std::invalid_argument("Not a big integer of at most 255 characters: " + decimal.toStdString());
  Value v;
  v._v = BigIntData{decimal};
  return v;
}

Value Value::fromJson(const Json& json) { return fromJson(json, 0); }

Value Value::fromJson(const Json& json, int depth) {
  // The outermost container has depth 0, so a container at depth maxDepth is refused while a plain
  // value there still passes. The limit bounds the recursion, and with it the stack.
  if ((json.is_array() || json.is_object()) && depth >= maxDepth) {
    throw JsonReadError("JSON value nested deeper than 512 levels");
  }
  switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return Value();
    case Json::value_t::boolean:
      return Value(json.get<bool>());
    case Json::value_t::number_integer:
      return Value(qint64(json.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
      const auto u = json.get<std::uint64_t>();
      // 9223372036854775807 still becomes an Int; 9223372036854775808 and above become a Double
      // and may lose low digits.
      if (u <= std::uint64_t(std::numeric_limits<qint64>::max())) return Value(qint64(u));
      return Value(double(u));
    }
    case Json::value_t::number_float:
      return Value(json.get<double>());
    case Json::value_t::string:
      return Value(qs(json.get_ref<const std::string&>()));
    case Json::value_t::binary: {
      const auto& bin = json.get_binary();
      return bytes(QByteArray(reinterpret_cast<const char*>(bin.data()), qsizetype(bin.size())));
    }
    case Json::value_t::array: {
      List items;
      items.reserve(json.size());
      for (const auto& item : json) items.push_back(fromJson(item, depth + 1));
      return Value(std::move(items));
    }
    case Json::value_t::object: {
      Map entries;
      entries.reserve(json.size());
      for (auto it = json.begin(); it != json.end(); ++it) {
        entries.emplace_back(Value(qs(it.key())), fromJson(it.value(), depth + 1));
      }
      return Value(std::move(entries));
    }
  }
  return Value();
}


Json Value::toJson() const { return toJson(0); }

Json Value::toJson(int depth) const {
  // The same limit as in fromJson, but reported as ValueDepthError.
  if ((isList() || isMap()) && depth >= maxDepth) throw ValueDepthError("Value nested deeper than 512 levels");
  switch (kind()) {
    case Kind::Null:
      return Json();
    case Kind::Int:
      return Json(std::int64_t(std::get<qint64>(_v)));
    case Kind::Double:
      return Json(std::get<double>(_v));
    case Kind::Bool:
      return Json(std::get<bool>(_v));
    case Kind::Text:
      return Json(u8(std::get<QString>(_v)));
    case Kind::Bytes: {
      Json out = Json::array();
      // The cast keeps bytes from 128 up positive where char is signed: 0xFF is written as 255,
      // not -1. Read back, the array is a List of Ints.
      for (char c : std::get<QByteArray>(_v)) out.push_back(int(static_cast<unsigned char>(c)));
      return out;
    }
    case Kind::List: {
      Json out = Json::array();
      for (const auto& item : items()) out.push_back(item.toJson(depth + 1));
      return out;
    }
    case Kind::Map: {
      Json out = Json::object();
      for (const auto& [key, value] : entries()) {
        // JSON names must be text, so other keys are converted. Distinct keys can end up with one
        // name, such as Null and the text "null"; the later entry then replaces the earlier one.
        std::string name;
        if (key.isText()) {
          name = u8(key.toText());
        } else if (key.isNull()) {
          name = "null";
        } else {
          const Json j = key.toJson(depth + 1);
          name = j.is_string() ? j.get<std::string>() : jsonText(j);
        }
        out[name] = value.toJson(depth + 1);
      }
      return out;
    }
    case Kind::DateTime:
      return Json(u8(std::get<DateTime>(_v).toIso8601()));
    case Kind::BigInt: {
      const QString& digits = std::get<BigIntData>(_v).digits;
      // Takes the narrowest form that fits: signed, then unsigned, then text. "42" is written as a
      // number, "18446744073709551616" (2^64) as a string, so no digit is lost.
      bool ok = false;
      const qint64 i = digits.toLongLong(&ok);
      if (ok) return Json(std::int64_t(i));
      const quint64 u = digits.toULongLong(&ok);
      if (ok) return Json(std::uint64_t(u));
      return Json(u8(digits));
    }
  }
  return Json();
}

qint64 Value::toInt() const {
  if (isInt()) return std::get<qint64>(_v);
  if (isDouble()) {
    const double d = std::get<double>(_v);
    // Converting NaN or an out-of-range double to an integer is undefined in C++, hence the checks
    // before the cast. The literal 9223372036854775807.0 rounds to 2^63, the first value that no
    // longer fits, so >= is right. Within range the fraction is cut off: -2.9 gives -2.
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return qint64(d);
  }
  return 0;
}

double Value::toDouble() const {
  if (isDouble()) return std::get<double>(_v);
  if (isInt()) return double(std::get<qint64>(_v));
  return 0;
}

// No conversion from other kinds: Int 1 and the text "true" both give false.
bool Value::toBool() const { return isBool() && std::get<bool>(_v); }

QString Value::toText() const { return isText() ? std::get<QString>(_v) : QString(); }

// Avoids the copy toText() makes. The reference is good only while this Value lives and is not
// assigned to.
const QString& Value::textRef() const {
  static const QString empty;
  return isText() ? std::get<QString>(_v) : empty;
}

QByteArray Value::toBytes() const { return isBytes() ? std::get<QByteArray>(_v) : QByteArray(); }

DateTime Value::toDateTime() const { return isDateTime() ? std::get<DateTime>(_v) : DateTime(); }

QString Value::bigIntText() const { return isBigInt() ? std::get<BigIntData>(_v).digits : QString(); }

const Value::List& Value::items() const {
  return isList() ? std::get<std::shared_ptr<const ListData>>(_v)->items : emptyList();
}

Value::ListKind Value::listKind() const {
  return isList() ? std::get<std::shared_ptr<const ListData>>(_v)->kind : ListKind::Any;
}

const Value::Map& Value::entries() const { return isMap() ? *std::get<std::shared_ptr<const Map>>(_v) : emptyMap(); }

// Linear search that returns the first match; non-text keys are passed over, and a value that is
// not a map has no entries and gives nullptr. The pointer leads into the shared map, so some Value
// holding that map must outlive its use.
const Value* Value::find(const QString& key) const {
  for (const auto& [k, v] : entries()) {
    if (k.isText() && k.toText() == key) return &v;
  }
  return nullptr;
}

// Copies of one list or map return the same pointer, and holding it keeps the data alive. Other
// kinds, having no shared data, give nullptr.
std::shared_ptr<const void> Value::sharedPayload() const {
  if (const auto* list = std::get_if<std::shared_ptr<const ListData>>(&_v)) return *list;
  if (const auto* map = std::get_if<std::shared_ptr<const Map>>(&_v)) return *map;
  return nullptr;
}

bool Value::operator==(const Value& other) const {
  // Kinds must match first, so Int 1 and Double 1.0 differ.
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::Null:
      return true;
    case Kind::Int:
      return toInt() == other.toInt();
    case Kind::Double:
      // Follows floating-point rules: NaN is unequal even to itself, and so is a list that
      // contains it.
      return std::get<double>(_v) == std::get<double>(other._v);
    case Kind::Bool:
      return toBool() == other.toBool();
    case Kind::Text:
      return std::get<QString>(_v) == std::get<QString>(other._v);
    case Kind::Bytes:
      return std::get<QByteArray>(_v) == std::get<QByteArray>(other._v);
    case Kind::List:
      // Compares the items alone; the list kind plays no part.
      return items() == other.items();
    case Kind::Map:
      // Entries are compared in sequence, so the same pairs in another order are unequal.
      return entries() == other.entries();
    case Kind::DateTime:
      // The UTC flag is compared as well, so the same moment held as UTC and as local time is
      // unequal.
      return std::get<DateTime>(_v) == std::get<DateTime>(other._v) &&
             std::get<DateTime>(_v).isUtc() == std::get<DateTime>(other._v).isUtc();
    case Kind::BigInt:
      // Compared as text: "007" and "7" differ.
      return bigIntText() == other.bigIntText();
  }
  return false;
}

const char* Value::kindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Int: return "int";
    case Kind::Double: return "double";
    case Kind::Bool: return "bool";
    case Kind::Text: return "String";
    case Kind::Bytes: return "bytes";
    case Kind::List: return "List";
    case Kind::Map: return "Map";
    case Kind::DateTime: return "DateTime";
    case Kind::BigInt: return "BigInt";
  }
  // Reached only by a number cast to Kind that names no enumerator.
  return "?";
}

}  // namespace zelmora::store
