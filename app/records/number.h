#pragma once
// A JSON number of a record: an integer or a real, kept as it was read so that
// a stored 5 is written back as 5 and 5.0 as 5.0.

#include "utils/json.h"

#include <QString>

#include <optional>

#include <string_view>

namespace zelmora::sales {

class Number {
 public:
  Number() = default;
  Number(int value) : _int(value) {}
  Number(qint64 value) : _int(value) {}
  Number(double value) : _real(value), _isReal(true) {}

  // Fails with JsonReadError unless `value` is a number.
  static Number fromJson(const Json& value, std::string_view what = "value");
  Json toJson() const;

  bool isInteger() const { return !_isReal; }
  double toDouble() const { return _isReal ? _real : double(_int); }
  // Truncated toward zero; reals outside the 64-bit range saturate, NaN gives 0.
  qint64 toInt() const;
  QString toString() const;

  // Numeric equality: 10 equals 10.0.
  friend bool operator==(const Number& a, const Number& b) {
    if (!a._isReal && !b._isReal) return a._int == b._int;
    return a.toDouble() == b.toDouble();
  }

 private:
  qint64 _int = 0;
  double _real = 0;
  bool _isReal = false;
};

// The value of an optional number, 0 when absent.
inline double valueOr0(const std::optional<Number>& n) { return n ? n->toDouble() : 0.0; }

// A computed quantity as stored: an integer when it is a finite whole number.
Number quantityNumber(double value);

}  // namespace zelmora::sales
