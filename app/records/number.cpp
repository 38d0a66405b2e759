/*
 * Moves numbers between JSON and a tagged integer-or-real value, and narrows reals to 64-bit
 * integers.
 */
#include "records/number.h"

#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zelmora::sales {

Number Number::fromJson(const Json& value, std::string_view what) {
  // Unsigned goes first, because is_number_integer is true for unsigned values too. One above the
  // qint64 maximum becomes a real, at the cost of exactness.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return Number(double(u));
    return Number(qint64(u));
  }
  if (value.is_number_integer()) return Number(qint64(value.get<std::int64_t>()));
  if (value.is_number_float()) return Number(value.get<double>());
  json::fail(what, "a number");
}

Json Number::toJson() const {
  if (_isReal) return Json(_real);
  return Json(std::int64_t(_int));
}

qint64 Number::toInt() const {
  if (!_isReal) return _int;
  if (std::isnan(_real)) return 0;
  // As a double this literal is 2^63, one past the qint64 maximum, so equality must saturate as
  // well.
  if (_real >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
  if (_real <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return qint64(std::trunc(_real));
}

QString Number::toString() const { return _isReal ? numberText(_real) : numberText(_int); }

Number quantityNumber(double value) {
  // Doubles below 2^53, about 9.007e15, hold whole numbers exactly. So 3.0 becomes the integer 3,
  // while 2.5 stays real.
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15) return Number(qint64(value));
  return Number(value);
}

}  // namespace zelmora::sales
