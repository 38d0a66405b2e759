#pragma once
// A value kept in a box: null, integer, real, flag, text, bytes, list, map,
// date-time or big integer. Integers and reals stay distinct. Lists and maps
// are shared and immutable once built, so copies are cheap and a value can be
// handed to the box's writer thread while the UI keeps reading it.
//
//   Value v = Value::fromJson(check.toJson());   // a record as a map
//   Json back = v.toJson();
//   Value list = Value::list({1, 2, 3}, Value::ListKind::Int);  // a typed list

#include "utils/date_time.h"
#include "utils/json.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace zelmora::store {

// Raised by Value::toJson for a value nested deeper than Value::maxDepth.
class ValueDepthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Value {
 public:
  enum class Kind { Null, Int, Double, Bool, Text, Bytes, List, Map, DateTime, BigInt };
  // The declared element type of a list. A typed list is written in its
  // compact form (when every element fits it); lists from JSON are `Any`.
  enum class ListKind { Any, Int, Double, Bool, Text };
  using List = std::vector<Value>;
  using Map = std::vector<std::pair<Value, Value>>;  // entries in insertion order

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : _v(b) {}
  Value(int i) : _v(qint64(i)) {}
  Value(long i) : _v(qint64(i)) {}
  Value(long long i) : _v(qint64(i)) {}
  Value(double d) : _v(d) {}
  Value(const QString& s) : _v(s) {}
  Value(const char* utf8) : _v(QString::fromUtf8(utf8)) {}
  Value(const DateTime& dt) : _v(dt) {}
  Value(List items, ListKind kind = ListKind::Any);
  Value(Map entries);

  static Value bytes(QByteArray data);
  static Value list(List items, ListKind kind = ListKind::Any) { return Value(std::move(items), kind); }
  static Value map(Map entries) { return Value(std::move(entries)); }
  // Decimal digits, optionally with a leading '-'; at most 255 characters.
  static Value bigInt(const QString& decimal);

  // Lists and maps nest at most this deep (as the JSON readers and the box
  // files): deeper input is refused, not recursed into.
  static constexpr int maxDepth = 512;

  // JSON objects become maps, arrays lists of kind Any, integers integers.
  // Nesting deeper than maxDepth throws JsonReadError.
  static Value fromJson(const Json& json);
  // Maps become objects (keys as text), bytes lists of integers, date-times
  // their ISO-8601 text, big integers a number when they fit, else text.
  // Nesting deeper than maxDepth throws ValueDepthError.
  Json toJson() const;

  Kind kind() const { return Kind(_v.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isInt() const { return kind() == Kind::Int; }
  bool isDouble() const { return kind() == Kind::Double; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isText() const { return kind() == Kind::Text; }
  bool isBytes() const { return kind() == Kind::Bytes; }
  bool isList() const { return kind() == Kind::List; }
  bool isMap() const { return kind() == Kind::Map; }
  bool isDateTime() const { return kind() == Kind::DateTime; }
  bool isBigInt() const { return kind() == Kind::BigInt; }

  // Accessors of the held kind; a wrong kind gives the default (0, "", empty).
  qint64 toInt() const;
  double toDouble() const;  // integers convert
  bool toBool() const;
  QString toText() const;
  const QString& textRef() const;  // the held text itself (empty for another kind)
  QByteArray toBytes() const;
  DateTime toDateTime() const;
  QString bigIntText() const;
  const List& items() const;  // list elements (empty for another kind)
  ListKind listKind() const;
  const Map& entries() const;  // map entries (empty for another kind)
  // The value of a map entry whose key is the text `key`, or nullptr.
  const Value* find(const QString& key) const;

  bool operator==(const Value& other) const;
  // The shared payload of a list or map (null for other kinds): two values
  // with the same payload are copies of one stored value.
  std::shared_ptr<const void> sharedPayload() const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  // Name of the kind for error texts.
  static const char* kindName(Kind kind);

 private:
  struct ListData {
    List items;
    ListKind kind;
  };
  struct BigIntData {
    QString digits;
  };
  static Value fromJson(const Json& json, int depth);
  Json toJson(int depth) const;
  using Variant = std::variant<std::monostate, qint64, double, bool, QString, QByteArray,
                               std::shared_ptr<const ListData>, std::shared_ptr<const Map>, DateTime, BigIntData>;
  Variant _v;
};

}  // namespace zelmora::store
